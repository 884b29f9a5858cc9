// What the generator tools' files (modeler/tools/gen_tools*.cpp) share
// among themselves beyond their public header: the definitions' state, the
// small helpers, the steps of a live definition and the tools' checks and
// runs the registration hands to the tool bench. Nothing outside those files
// includes this header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "modeler/tools/gen_tools.h"

struct ListNode;
struct Vec3;

namespace gen_tools {

// The lock levels of a definition's inputs, its body and its fixed helpers.
constexpr uint32_t kLockInput = 2048, kLockBody = 2304, kLockFixed = 2560;

// One kind's live definition.
struct Def {
    int running;
    int finishing;
    int self_deleting;
    GEO_OBJEKT* in[2];  // the inputs, the main one first
    GEO_OBJEKT* aux;    // the band's copy "DEMO", the axis "Achse"
    GEO_OBJEKT* body;
    GEO_OBJEKT* father;  // father of the body at the run
    TwinWindow* panel;
    int px, py, placed;  // last panel position
    int polygon;         // the band runs as "3D-Polygon"
    int32_t modus;       // "3D-Polygon" closing mode
    float radius_min, radius_max;
    GenValues v, built;
};

// The definitions, by kind (gen_tools.cpp).
extern Def defs[GEN_DEFINITIONS];

// Helpers (gen_tools.cpp): the lock owner of a kind, a name cut between
// whole characters, the world box of an object's points (0 without points)
// and its longest edge, the deletion of a definition's own object, the
// display's pens of generator work, the message, the one object of a tool's
// list and whether an object is a line.
intptr_t owner(int kind);
void copy_name(char* dst, size_t size, const char* src);
int world_box(GEO_OBJEKT* o, Vec3* mn, Vec3* mx);
float cube_edge(GEO_OBJEKT* o);
void delete_own(int kind, GEO_OBJEKT*& o);
void preview_pen(GEO_OBJEKT* o);
void input_pen(GEO_OBJEKT* o);
void clear_pen(GEO_OBJEKT* o);
void set_msg(char* msg, const char* text);
GEO_OBJEKT* only_object(ListNode* list);
bool is_line(GEO_OBJEKT* o);

// The live definition (gen_tools_definition.cpp): rebuilt after a change,
// finished ("Erzeuge", a closed panel, a lost input), its parameter panel,
// and the start of a definition whose body is a triangle body.
void rebuild(int kind);
void finish(int kind);
int open_panel(int kind, const char* title);
int start_body(int kind, GEO_OBJEKT* frame_from, const char* title, char* msg);

// Tube, band and 3D polygon, rotation and helix bodies, the wrap onto a
// sphere (gen_tools_bodies.cpp): the check and run of each tool, the
// band's and the 3D polygon's begin.
int tube_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg);
int tube_run(ListNode* list, intptr_t, char* msg);
int band_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg);
intptr_t band_begin();
intptr_t polygon_begin();
int band_run(ListNode* list, intptr_t, char* msg);
int rotation_check(intptr_t c, ListNode* l, QVL_OBJEKT* o, char* msg);
int helix_check(intptr_t c, ListNode* l, QVL_OBJEKT* o, char* msg);
int rotation_run(ListNode* list, intptr_t, char* msg);
int helix_run(ListNode* list, intptr_t, char* msg);
int wrap_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg);
int wrap_run(ListNode* list, intptr_t, char* msg);

// Triangulation, line to polygon, lattice and points to a sequence
// (gen_tools_convert.cpp).
int tri_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg);
int tri_run(ListNode* list, intptr_t, char* msg);
int to_polygon_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg);
int to_polygon_run(ListNode* list, intptr_t, char* msg);
int lattice_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg);
int lattice_run(ListNode* list, intptr_t, char* msg);
int to_sequence_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg);
int to_sequence_run(ListNode* list, intptr_t, char* msg);

// Pair tools (gen_tools_pairs.cpp): the sweep of a line around a line, the
// sub-polygons and the added points.
int polumpol_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg);
int polumpol_run(ListNode* list, intptr_t, char* msg);
int sub_pol_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg);
int free_sub_pol_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg);
int add_points_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg);
GEO_OBJEKT* nth_object(ListNode* list, int i);
template <int SelectedOnly>
int add_points_run(ListNode* list, intptr_t, char* msg)
{
    return gen_add_points(nth_object(list, 0), nth_object(list, 1), SelectedOnly, msg);
}

int sub_pol_run(ListNode* list, intptr_t, char* msg);
int free_sub_pol_run(ListNode* list, intptr_t, char* msg);

}  // namespace gen_tools
