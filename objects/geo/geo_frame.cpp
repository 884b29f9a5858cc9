// GEO_OBJEKT: frame and matrices, the common update after a frame change,
// the father and sons hierarchy, and the material.
#include <cstring>

#include "objects/geo/geo_objekt.h"
#include "objects/geo/geo_slots.h"
#include "objects/materials/grund_mat.h"

namespace {

// Keeps an object's frame, world matrix and inverse in step while frames change and objects move
// between fathers. A frame is written in the father's coordinates and combined with the father's
// world matrix, so fathers must be up to date before their sons. geo_frame_changed carries a new
// frame on to the world matrix, the subtree and the transformed points. A new world matrix raises
// matrix_version, which makes the stored inverse stale until someone needs it. Adding or detaching
// a son rewrites its frame so that it stays put in the world.
GEO_OBJEKT* father_of(const GEO_OBJEKT* o)
{
    if (!o->node || !o->node->parent)
        return nullptr;
    return reinterpret_cast<GEO_OBJEKT*>(tree_data(o->node->parent));
}

// Returns 1 whatever the sync gives, because a 0 would end the walk before the remaining objects
// are reached.
int sync_one(GEO_OBJEKT* o, intptr_t) { return geo_sync_points(o), 1; }

// Visits a node before its children; the first 0 from fn ends the whole walk and is passed up. The
// callback must not unlink nodes of this tree, as c->next is read after it has run.
int walk(TreeNode* n, GeoWalkCtxFn fn, intptr_t ctx)
{
    if (!fn(reinterpret_cast<GEO_OBJEKT*>(tree_data(n)), ctx))
        return 0;
    for (ListNode* c = tree_children(n); c; c = c->next)
        if (!walk(reinterpret_cast<TreeNode*>(c->data), fn, ctx))
            return 0;
    return 1;
}

}  // namespace

// ---- Frame and matrices ------------------------------------------------------

int geo_get_coord_system(const GEO_OBJEKT* o, Frame* out)
{
    std::memcpy(out, &o->frame, sizeof(Frame));
    return 1;
}

int geo_set_coord_system(GEO_OBJEKT* o, const Vec3* origin, const Vec3* x, const Vec3* y, const Vec3* z, float scale)
{
    o->matrix_version++;
    // Set in place so that the frame's change counter keeps counting up.
    o->frame.origin = *origin;
    o->frame.x_axis = *x;
    o->frame.y_axis = *y;
    o->frame.z_axis = *z;
    o->frame.scale = scale;
    frame_rebuild(&o->frame);
    return geo_frame_changed(o);
}

// Copies the numbers relative to each object's own father, so two objects with different fathers
// generally do not end up at the same place in the world.
int geo_copy_coord_system(const GEO_OBJEKT* src, GEO_OBJEKT* dst)
{
    return geo_set_coord_system(dst, &src->frame.origin, &src->frame.x_axis, &src->frame.y_axis, &src->frame.z_axis,
                                src->frame.scale);
}

// k is 0 for the origin and 1 to 3 for the axes; with other values out stays unwritten.
int geo_get_frame_vector(const GEO_OBJEKT* o, int k, Vec3* out)
{
    const Vec3* v[4] = {&o->frame.origin, &o->frame.x_axis, &o->frame.y_axis, &o->frame.z_axis};
    if (k < 0 || k > 3)
        return 0;
    *out = *v[k];
    return 1;
}

int geo_get_origin(const GEO_OBJEKT* o, Vec3* out) { return *out = o->frame.origin, 1; }
int geo_frame_origin(const GEO_OBJEKT* o, Vec3* out) { return *out = o->frame.origin, 1; }

// The origin is already in father coordinates, so the father's world matrix applies, not the
// object's own. An origin of (1, 0, 0) under a father shifted by (10, 0, 0) gives (11, 0, 0).
int geo_get_world_origin(const GEO_OBJEKT* o, Vec3* out)
{
    *out = o->frame.origin;
    if (GEO_OBJEKT* f = father_of(o))
        m4_transform_point(&f->world, out, out);
    return 1;
}

// Relies on the father's world matrix being current; a stale one is passed on unnoticed.
int geo_update_world_matrix(GEO_OBJEKT* o)
{
    if (GEO_OBJEKT* f = father_of(o))
        m4_multiply(&o->frame.matrix, &f->world, &o->world);
    else
        m4_copy(&o->frame.matrix, &o->world);
    o->matrix_version++;
    return 1;
}

// Leaves o itself alone: its world matrix must be right beforehand. Each son is updated before the
// descent, since its own sons multiply by the result.
void geo_update_subtree_matrices(GEO_OBJEKT* o)
{
    if (!o->node)
        return;
    for (ListNode* c = tree_children(o->node); c; c = c->next) {
        GEO_OBJEKT* son = reinterpret_cast<GEO_OBJEKT*>(tree_data(reinterpret_cast<TreeNode*>(c->data)));
        geo_update_world_matrix(son);
        geo_update_subtree_matrices(son);
    }
}

int geo_update_inverse(GEO_OBJEKT* o)
{
    // Equal versions mean the inverse belongs to the present world matrix. With matrix_version 7
    // and inverse_version 6 it is computed once, and further calls return here until the matrix
    // changes again.
    if (o->inverse_version == o->matrix_version)
        return 1;
    // On failure the version is not taken over, so the inverse keeps counting as stale and the
    // next call tries again.
    if (!matn_invert(4, o->world.m, o->inverse.m))
        return 0;
    o->inverse_version = o->matrix_version;
    return 1;
}

int geo_point_to_world(GEO_OBJEKT* o, Vec3* p) { return m4_transform_point(&o->world, p, p), 1; }

int geo_vector_to_world(GEO_OBJEKT* o, Vec3* v)
{
    // A direction must not pick up the translation, so the image of the zero point is subtracted.
    // With a world matrix that only shifts by (10, 0, 0), (1, 0, 0) becomes (11, 0, 0) and then
    // (1, 0, 0) again; rotation and scale remain in effect.
    Vec3 zero = {0, 0, 0}, t0;
    m4_transform_point(&o->world, &zero, &t0);
    m4_transform_point(&o->world, v, v);
    vec_sub(v, &t0);
    return 1;
}

int geo_point_to_object(GEO_OBJEKT* o, Vec3* p)
{
    if (!geo_update_inverse(o))
        return 0;
    m4_transform_point(&o->inverse, p, p);
    return 1;
}

int geo_vector_to_object(GEO_OBJEKT* o, Vec3* v)
{
    if (!geo_update_inverse(o))
        return 0;
    Vec3 zero = {0, 0, 0}, t0;
    m4_transform_point(&o->inverse, &zero, &t0);
    m4_transform_point(&o->inverse, v, v);
    vec_sub(v, &t0);
    return 1;
}

int geo_point_to_father(GEO_OBJEKT* o, Vec3* p) { return m4_transform_point(&o->frame.matrix, p, p), 1; }

namespace {
// Replaces the box by the axis-aligned box around its eight transformed corners. Under rotation it
// grows: a unit square turned by 45 degrees comes out about 1.41 wide. The result is collected in
// lo and hi because mn and mx are still read for the later corners.
int box_through(const Mat4* m, Vec3* mn, Vec3* mx)
{
    Vec3 lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
    for (int k = 0; k < 8; k++) {
        Vec3 c = {(k & 1) ? mx->x : mn->x, (k & 2) ? mx->y : mn->y, (k & 4) ? mx->z : mn->z};
        m4_transform_point(m, &c, &c);
        vec_bbox_extend(&lo, &hi, &c, &c);
    }
    *mn = lo;
    *mx = hi;
    return 1;
}
}  // namespace

int geo_box_corners(GEO_OBJEKT* o, Vec3* mn, Vec3* mx) { return box_through(&o->world, mn, mx); }

int geo_box_corners_inverse(GEO_OBJEKT* o, Vec3* mn, Vec3* mx)
{
    if (!geo_update_inverse(o))
        return 0;
    return box_through(&o->inverse, mn, mx);
}

int geo_frame_changed(GEO_OBJEKT* o)
{
    svc_view_invalidate_object_caches(&o->points);
    geo_update_world_matrix(o);
    // During an edit only this object's matrix follows; the change is noted in edit_changed, and
    // the sons' matrices and the transformed points are left as they were.
    if (o->edit) {
        o->edit_changed = 1;
        return 1;
    }
    // Matrices of the whole subtree come first, as syncing the points uses them.
    geo_update_subtree_matrices(o);
    geo_walk_tree(o, sync_one, 0);
    return 1;
}

// ---- Hierarchy ---------------------------------------------------------------------

int geo_for_each_son(GEO_OBJEKT* o, GeoWalkFn fn)
{
    // The walk starts at o itself and goes down through all descendants, not just the direct sons.
    // The plain function travels as the context value and is cast back in the lambda.
    return geo_walk_tree(
        o, [](GEO_OBJEKT* g, intptr_t f) { return reinterpret_cast<GeoWalkFn>(f)(g); }, reinterpret_cast<intptr_t>(fn));
}

int geo_walk_tree(GEO_OBJEKT* o, GeoWalkCtxFn fn, intptr_t context)
{
    if (!o->node)
        return fn(o, context);
    return walk(o->node, fn, context);
}

// An object does not count as its own ancestor, which is why the callers test son == father
// separately.
int geo_is_ancestor_of(const GEO_OBJEKT* a, const GEO_OBJEKT* b)
{
    for (const GEO_OBJEKT* f = father_of(b); f; f = father_of(f))
        if (f == a)
            return 1;
    return 0;
}

TreeNode* geo_get_tree_node(const GEO_OBJEKT* o) { return o->node; }

int gb_geo_add_son(GEO_OBJEKT* father, GEO_OBJEKT* son)
{
    if (!father)
        return 1;
    // An object cannot become its own son or the son of one of its sons.
    if (!son || son == father || geo_is_ancestor_of(son, father) || !father->node || !son->node)
        return 0;
    // Detaching puts the son's frame into world coordinates, which the conversion by the new
    // father's inverse below depends on. For a world origin of (12, 0, 0) and a father shifted by
    // (10, 0, 0), the new origin is (2, 0, 0).
    if (father_of(son))
        geo_detach_from_father(son);
    if (!tree_add_child(father->node, son->node))
        return 0;
    // The son keeps its place in the world: its frame goes into the
    // father's coordinates.
    if (geo_update_inverse(father))
        frame_transform(&son->frame, &father->inverse);
    // Has to follow the linking, since the father is looked up through the tree.
    geo_update_world_matrix(son);
    geo_update_subtree_matrices(son);
    return 1;
}

int gb_geo_detach_from_father(GEO_OBJEKT* o)
{
    GEO_OBJEKT* f = father_of(o);
    if (!o->node || !f)
        return 1;
    // Must come before the node leaves the tree: the frame goes from father to world coordinates,
    // and from then on its matrix is the world matrix.
    frame_transform(&o->frame, &f->world);
    m4_copy(&o->frame.matrix, &o->world);
    if (!tree_detach(o->node))
        return 0;
    // The world matrix was written directly here, so the version has to be raised by hand to make
    // the inverse stale.
    o->matrix_version++;
    geo_update_subtree_matrices(o);
    return 1;
}

// Unlike gb_geo_add_son, keeps the frame's numbers and reads them as coordinates of the new
// father: an origin of (2, 0, 0) under a father shifted by (10, 0, 0) will lie at (12, 0, 0). No
// matrix is updated here, so that is left to the caller.
int geo_link_son(GEO_OBJEKT* father, GEO_OBJEKT* son)
{
    if (!father)
        return 1;
    if (!son || son == father || geo_is_ancestor_of(son, father) || !father->node || !son->node)
        return 0;
    if (father_of(son))
        geo_detach_from_father(son);
    return tree_add_child(father->node, son->node);
}

GEO_OBJEKT* gb_geo_get_father(GEO_OBJEKT* o) { return father_of(o); }

int gb_geo_count_sons(GEO_OBJEKT* o) { return o->node ? tree_child_count(o->node) : 0; }

// Builds a separate list that the caller frees, so sons may be detached while going through it. A
// null result means no sons or a failed append.
ListNode* gb_geo_get_sons(GEO_OBJEKT* o)
{
    if (!o->node)
        return nullptr;
    ListNode* list = nullptr;
    for (ListNode* c = tree_children(o->node); c; c = c->next) {
        if (!list_append(&list, tree_data(reinterpret_cast<TreeNode*>(c->data)))) {
            list_free(list);
            return nullptr;
        }
    }
    return list;
}

// ---- Material ------------------------------------------------------------------------

int gb_geo_assign_material(GEO_OBJEKT* o, QVL_OBJEKT* m)
{
    // Assigning the material already assigned keeps it (releasing it first
    // would make the material forget this user).
    if (o->material == m)
        return 1;
    if (o->material)
        geo_release_material(o, o->material);
    o->material = m;
    return 1;
}

ListNode* gb_geo_get_materials(GEO_OBJEKT* o)
{
    ListNode* list = nullptr;
    if (o->material)
        list_push_front(&list, reinterpret_cast<intptr_t>(o->material));
    return list;
}

int gb_geo_release_material(GEO_OBJEKT* o, QVL_OBJEKT* m)
{
    // The assigned material drops this user; the field is cleared in any case.
    if (m && m == o->material && obj_is_a(m, CLS_GRUND_MAT))
        mat_remove_user(m, o);
    o->material = nullptr;
    return 1;
}
