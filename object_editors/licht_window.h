// The light's object window: the "LIGHT" gadget group (colour fields and
// sliders, the cone angle of spots, a colour preview) and the form window
// "Effects", installed by obj_editors_register.
#pragma once

struct QVL_OBJEKT;
struct TwinWindow;

// The object window's "LIGHT" group (base word 19): colour fields and
// sliders, for spots the angle, the toggle "Effects" that opens the form
// window "Effects" at the window's right edge. 1, or 0 with no group added.
int licht_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// Property begin and end (base words 24, 25): the geometric object's, and
// the end brings the gadgets of the "LIGHT" group up to date with the
// values the properties changed. Without the editors the light keeps the
// geometric object's words.
int licht_prop_begin(QVL_OBJEKT* o);
int licht_prop_end(QVL_OBJEKT* o);
// The open "Effects" form of the light's window, or none.
TwinWindow* licht_effects_form(QVL_OBJEKT* o);
