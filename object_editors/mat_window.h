// The object-window groups of the materials: "MAT" (colour rows of every
// material), "SURF" (weights, refraction and the angle curve of surface
// materials) and "NEB" (fog values). The requesters are the classes' word 19,
// installed by obj_editors_register; the show and update calls are what the
// classes reach through tovak_svc to keep a shown group in step with their
// values.
#pragma once
#include <cstdint>

#include "base/list.h"
#include "tovak/tgad.h"

struct QVL_OBJEKT;
struct TwinWindow;

// The "MAT" group's user data: the colour preview field and its pen.
struct MatGroupData {
    int pen;                       // palette index of the preview, -1: no preview
    int left, top, right, bottom;  // the colour field
    int refreshing;                // 1 while the group refresh sets the gadgets
};

// The "SURF" group's user data: the curve area.
struct SurfGroupData {
    int left, top, right, bottom;
    int dragging;
};

// The "NEB" group's user data.
struct NebGroupData {
    int refreshed;  // the one refresh after building has run
};

// Requester of the base material (word 19): the base group, then the "MAT"
// group of colour rows below it; 0 (no "MAT" group) when a gadget or the
// group cannot be made.
int mat_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// Requester of the surface material: the colour requester, then the "SURF"
// group of parameter rows and the angle curve; 0 (no "SURF" group) when a
// gadget or the area record cannot be made. Derived classes call it as their
// parent.
int surf_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// Requester of the fog: the colour requester, then the "NEB" group; 0 (no
// "NEB" group) when a gadget or its record cannot be made.
int nebel_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);

// Shows the components that differ from saved (red, green, blue) in the
// "MAT" group's fields and sliders and repaints the preview; nothing when the
// object's window does not show the group.
void mat_window_show_changed(QVL_OBJEKT* o, const float* saved);

// One value row of a material group: `field` (the row's number field, 0 when
// it could not be made) and, only when it exists, a slider from 0 to
// `maximum` at slider_x; both go onto *gadgets in that order. 1, or 0 when
// the field, the slider or the list failed.
int mat_add_slider_row(TwinWindow* win, ListNode** gadgets, int field, int slider_x, int y, int slider_w, int row_h,
                       float maximum, intptr_t user, TgadSliderFn changed);

// Sets every parameter field and slider of a shown "SURF" group from the
// material, except the slider of parameter `changing` (-1: all of them).
void surf_window_update(QVL_OBJEKT* o, int changing);
// Draws (1) or erases (0) the angle curve in a shown "SURF" group.
void surf_window_draw_curve(QVL_OBJEKT* o, int draw);
// Mouse handlers of the curve area (window coordinates): down inside the
// area starts dragging and consumes the event (0), up ends it, a move while
// dragging sets the curve value under the mouse. 1: not consumed.
int surf_curve_down(TwinWindow* win, int x, int y);
int surf_curve_up(TwinWindow* win, int x, int y);
int surf_curve_move(TwinWindow* win, int x, int y);
