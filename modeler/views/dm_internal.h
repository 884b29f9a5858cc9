// What the Display-Manager's files (modeler/views/dm*.cpp) share among
// themselves beyond its public header: small helpers and the state of one
// part that another part reads or resets. Nothing outside those files
// includes this header.
#pragma once
#include "modeler/views/dm.h"

// Layout (dm_layout.cpp): the inner size of a window.
int inner_width(TwinWindow* w);
int inner_height(TwinWindow* w);

// Pens (dm_pens.cpp): the text pen of the view being drawn, which the
// colour modes fall back to; the pen of the next object drawn (its fixed
// pen or the next of the cycle); the palette entries left free for pens.
extern int current_drawing_pen;
int set_object_pen(GEO_OBJEKT* o);
int free_colours(void);

// View commands (dm_view_commands.cpp): the selected "Ansicht" entry and the
// switch to one view of a type (0-6) or to four views (7); the reference
// point and zoom of a shown parallel view kept for its slot in this mode.
extern int view_entry;
void set_mode(int mode);
void store_slot_view(int slot);

// Navigation (dm_navigation.cpp): a view of types 0-5 looks along an axis;
// the objects that count for the scene's bounds (not the camera nor its
// material).
bool is_parallel(int view);
int not_camera(GEO_OBJEKT* o);
// Turns the camera to look at a world point (taken into its father's
// coordinates when it hangs under one): 1, or 0 when the point is the eye.
int aim_camera_at_world(QVL_OBJEKT* cam, const Vec3& point);

// Hooks (dm_hooks.cpp): the edit mode's hooks of one event in turn.
int run_mouse_hooks(int code, int x, int y);
int run_key_hooks(int c);
void run_view_hooks(int view);

// Choosers and the "Skala" bar (dm_choosers.cpp), made with the window and
// freed with it.
int create_choosers(TwinWindow* win);
int create_skala_bar(TwinWindow* win);
void free_skala_bar(void);
