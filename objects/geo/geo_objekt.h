// GEO_OBJEKT: the base of every object with a place in space. A frame with
// its object-to-world and world-to-object matrices, a place in the father
// and sons hierarchy, a point set, a cached bounding box, the interactive
// edit with its proxy box, one material, the binding to a deformer and the
// fields of the link family.
#pragma once
#include <cstdint>
#include "base/frame.h"
#include "base/tree.h"
#include "objects/geo/pointset.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"
#include "objects/geo/wire_model.h"

// During an edit of an object with more points than this the proxy box is
// moved and drawn instead of the points.
constexpr int GEO_PROXY_THRESHOLD = 10;
// Lock mode of a deformer binding.
constexpr uint32_t GEO_BIND_LOCK = 7937;

// An entry of the link family: a named position owned by one object,
// possibly pointing at another (which then lists it as incoming).
struct GeoLink {
    char name[32];
    Vec3 pos;  // in the owner's object coordinates
    GEO_OBJEKT* owner;
    GEO_OBJEKT* target;
};

struct GEO_OBJEKT {
    QVL_OBJEKT obj;
    Frame frame;   // object to father coordinates
    Mat4 world;    // object to world
    Mat4 inverse;  // world to object, on demand
    int32_t matrix_version;
    int32_t points_version;  // matrix version of the transformed points
    int32_t inverse_version;
    TreeNode* node;         // data: this object
    PointSet points;        // matrix -> world
    Vec3 box_min, box_max;  // object-space box of the points
    int32_t box_valid;
    int32_t edit;
    ListNode* edit_selection;
    int32_t edit_changed;
    QVL_OBJEKT* material;
    WireModel proxy;
    Vec3 proxy_min, proxy_max;
    float angles[3];
    GEO_OBJEKT* deformer;
    int32_t out_link_count;
    ListNode* out_links;  // GeoLink* owned by this object
    int32_t in_link_count;
    ListNode* in_links;  // GeoLink* of other objects pointing here
    intptr_t link_word1;
    intptr_t link_word2;
    ListNode* item_list;  // objects kept with this one
};

extern ObjectClass geo_class_desc[GEO_WORDS];
extern ListNode* geo_object_list;  // every geometric object, newest first

int geo_class_init(void);
// Sets the point-fetch hook of the Bezier routine of the base library.
void geo_install_curve_hook(void);

// GEO_OBJEKT bodies of the base words (for classes that extend them).
GEO_OBJEKT* geo_allocate(void);
int geo_destroy(QVL_OBJEKT* o);
int geo_init(QVL_OBJEKT* o);
int geo_release(QVL_OBJEKT* o);
int geo_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst);
char* geo_info_text(QVL_OBJEKT* o);

// Frame and matrices.
int geo_get_coord_system(const GEO_OBJEKT* o, Frame* out);
int geo_set_coord_system(GEO_OBJEKT* o, const Vec3* origin, const Vec3* x, const Vec3* y, const Vec3* z, float scale);
int geo_copy_coord_system(const GEO_OBJEKT* src, GEO_OBJEKT* dst);
int geo_get_frame_vector(const GEO_OBJEKT* o, int k, Vec3* out);
int geo_get_origin(const GEO_OBJEKT* o, Vec3* out);
int geo_frame_origin(const GEO_OBJEKT* o, Vec3* out);
int geo_get_world_origin(const GEO_OBJEKT* o, Vec3* out);
int geo_update_world_matrix(GEO_OBJEKT* o);
int geo_update_inverse(GEO_OBJEKT* o);
int geo_point_to_world(GEO_OBJEKT* o, Vec3* p);
int geo_vector_to_world(GEO_OBJEKT* o, Vec3* v);
int geo_point_to_object(GEO_OBJEKT* o, Vec3* p);
int geo_vector_to_object(GEO_OBJEKT* o, Vec3* v);
int geo_point_to_father(GEO_OBJEKT* o, Vec3* p);
int geo_box_corners(GEO_OBJEKT* o, Vec3* mn, Vec3* mx);
int geo_box_corners_inverse(GEO_OBJEKT* o, Vec3* mn, Vec3* mx);
// Common update after a frame change.
int geo_frame_changed(GEO_OBJEKT* o);

// Hierarchy.
int geo_link_son(GEO_OBJEKT* father, GEO_OBJEKT* son);
typedef int (*GeoWalkFn)(GEO_OBJEKT* o);
typedef int (*GeoWalkCtxFn)(GEO_OBJEKT* o, intptr_t context);
int geo_for_each_son(GEO_OBJEKT* o, GeoWalkFn fn);
int geo_walk_tree(GEO_OBJEKT* o, GeoWalkCtxFn fn, intptr_t context);
int geo_is_ancestor_of(const GEO_OBJEKT* a, const GEO_OBJEKT* b);
TreeNode* geo_get_tree_node(const GEO_OBJEKT* o);

// Operations called directly.
int geo_set_world_position(GEO_OBJEKT* o, Vec3* v);
int geo_get_screen_point(GEO_OBJEKT* o, int i, int view, int* x, int* y);
int geo_draw_bounds_named(GEO_OBJEKT* o, int view);
int geo_draw_marker(TwinWindow* win, int x, int y);
int geo_get_link_count(const GEO_OBJEKT* o);
int geo_get_drawn_item_count(const GEO_OBJEKT* o);
ListNode* geo_copy_item_list(const GEO_OBJEKT* o);
int geo_edit_update(GEO_OBJEKT* o, const Vec3* p);
int geo_bake_scale(GEO_OBJEKT* o);
int geo_subtree_bounds(GEO_OBJEKT* o, Vec3* mn, Vec3* mx);

// Casts between the record parts.
inline QVL_OBJEKT* OBJ(GEO_OBJEKT* g) { return &g->obj; }
inline GEO_OBJEKT* GEO(QVL_OBJEKT* o) { return reinterpret_cast<GEO_OBJEKT*>(o); }
