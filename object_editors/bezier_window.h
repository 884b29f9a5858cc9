// The Bezier surface's object window: the "BEZ" gadget group (plot mode and
// the button "Netzfeinheit") with its sampling form, and the class's notice.
#pragma once

struct GEO_OBJEKT;
struct QVL_OBJEKT;
struct TwinWindow;

// Word 19: the geometric groups, then the "BEZ" group: the cycle
// "Plot-Modus" ("Stuetz", "Netz", "Stuetz+Netz": plot flags 1, 2, 3) and the
// button "Netzfeinheit" that opens the sampling form. 0 (nothing left
// behind) when a gadget or the group cannot be made.
int bez_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// Group refresh: the cycle shows the plot flags.
int bez_editor_refresh(TwinWindow* win);
// The sampling form "Netzfeinheit" of the object's editor: opens it (the
// fields hold rx and ry) at the right edge of the object window; 1, or 0.
// Its window is freed with the editor group.
int bez_sampling_form_open(GEO_OBJEKT* b);
TwinWindow* bez_sampling_form_window(GEO_OBJEKT* b);
// The form's gadgets: 0 field rx, 1 field ry, 2 button "OK".
int bez_sampling_form_gadget(GEO_OBJEKT* b, int i);
// The class's notice (bez_notice, installed by obj_editors_register): shows
// the text to the user with treq_message.
void bez_show_notice(const char* text);
