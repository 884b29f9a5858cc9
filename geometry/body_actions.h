// Actions of the body-functions window on the named bodies (point groups)
// of a triangle object: define, duplicate, delete, subtract, flip, orient
// and grow a connected body. Each answers 1 on success, or 0 with a text in
// msg (200 bytes) when it failed; an action that finds nothing to do
// answers 0 with an empty msg.
#pragma once
#include <vector>

struct BodyWaves;
struct GEO_OBJEKT;
struct PointGroup;

// Asks whether to go on; non-zero for yes.
struct BodyConfirm {
    int (*ask)(void* context, const char* question);
    void* context;
};

// "Define": a body from the triangles whose three points are all selected.
int body_define_selected(GEO_OBJEKT* body, const char* name, char* msg);
// "Doppeln": the group's triangles and the points they use, appended as a
// new body of that name (flag byte and attribute kept).
int body_duplicate(GEO_OBJEKT* body, PointGroup* group, const char* name, char* msg);
// "O-Loesch": deletes the chosen bodies' triangles and the points no
// triangle uses any more.
int body_delete_triangles(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, char* msg);
// "Sub": removes the chosen bodies' triangles from `from`; when nothing
// would remain the confirm is asked before `from` is removed (without a
// confirm, or answered no, `from` is kept and the answer is 0).
int body_subtract(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, PointGroup* from, char* msg,
                  const BodyConfirm* confirm = nullptr);
// "umdreh": reverses the corner order of the chosen bodies' triangles.
int body_flip(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, char* msg);
// "gleichrichten": consistent orientation of the first chosen body; the
// waves of the walk (may be null) as body_orient tells them.
int body_make_consistent(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, char* msg,
                         const BodyWaves* waves = nullptr);
// "Def_connect": a body of every triangle joined through shared edges to a
// triangle with a selected corner.
int body_define_connected(GEO_OBJEKT* body, const char* name, char* msg);
