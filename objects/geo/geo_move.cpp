// GEO_OBJEKT: moves, rotations and scale of the frame, each followed by the
// common update, and the operations that move the origin or bake the scale
// while nothing moves in the world.
#include <cmath>
#include <vector>

#include "objects/geo/geo_objekt.h"
#include "objects/geo/geo_slots.h"

namespace {
// Changes an object's frame and then runs the common update, so that matrices, sons and points
// follow. Rotations also read the stored angles back from the frame. Two operations compensate
// instead of moving: geo_edit_update shifts the origin and pushes points, sons and links the
// opposite way, and geo_bake_scale moves the frame's rotation into the points. The subtree bounds
// at the end gather world boxes over a whole hierarchy.
void refresh_angles(GEO_OBJEKT* o) { frame_get_angles(&o->frame, &o->angles[0], &o->angles[1], &o->angles[2]); }
}  // namespace

// Shifts the frame by v instead of placing it there: from an origin of (1, 0, 0), v = (2, 0, 0)
// leads to (3, 0, 0). gb_geo_move_by is the one that takes v as the new origin.
int gb_geo_set_position(GEO_OBJEKT* o, const Vec3* v)
{
    frame_translate(&o->frame, v);
    return geo_frame_changed(o);
}

int gb_geo_move_by(GEO_OBJEKT* o, const Vec3* v)
{
    o->frame.origin = *v;
    frame_rebuild(&o->frame);
    return geo_frame_changed(o);
}

// Takes v as a displacement in world directions and converts it to the father's, without the
// father's translation. Under a father scaled by 2, (4, 0, 0) becomes (2, 0, 0). The caller's v is
// overwritten with the converted value.
int geo_set_world_position(GEO_OBJEKT* o, Vec3* v)
{
    GEO_OBJEKT* f = geo_get_father(o);
    if (f && geo_update_inverse(f)) {
        Vec3 a, b, zero = {0, 0, 0};
        m4_transform_point(&f->inverse, v, &a);
        m4_transform_point(&f->inverse, &zero, &b);
        *v = *vec_sub(&a, &b);
    }
    return geo_set_position(o, v);
}

int gb_geo_move_axis1(GEO_OBJEKT* o, float d) { return frame_move_along_x(&o->frame, d), geo_frame_changed(o); }
int gb_geo_move_axis2(GEO_OBJEKT* o, float d) { return frame_move_along_y(&o->frame, d), geo_frame_changed(o); }
int gb_geo_move_axis3(GEO_OBJEKT* o, float d) { return frame_move_along_z(&o->frame, d), geo_frame_changed(o); }

int gb_geo_set_scale(GEO_OBJEKT* o, float s)
{
    frame_set_scale(&o->frame, s);
    return geo_frame_changed(o);
}

// Turns about the frame's own axes; the stored angles follow every rotation.
namespace {
// Angles are read back from the frame and not summed up, because turns about different axes do not
// simply add.
int turned(GEO_OBJEKT* o)
{
    refresh_angles(o);
    return geo_frame_changed(o);
}
}  // namespace

int gb_geo_rotate_x(GEO_OBJEKT* o, float a) { return frame_rotate_x(&o->frame, a), turned(o); }
int gb_geo_rotate_y(GEO_OBJEKT* o, float a) { return frame_rotate_y(&o->frame, a), turned(o); }
int gb_geo_rotate_z(GEO_OBJEKT* o, float a) { return frame_rotate_z(&o->frame, a), turned(o); }

// The centre is in father coordinates, like the frame. If the rotation is refused, neither the
// angles nor the matrices are touched.
int gb_geo_rotate_axes(GEO_OBJEKT* o, const Vec3* centre, float s, float c, int i, int j)
{
    if (!frame_rotate_in_plane(&o->frame, centre, s, c, i, j))
        return 0;
    refresh_angles(o);
    return geo_frame_changed(o);
}

int gb_geo_rotate_axes_rel(GEO_OBJEKT* o, const Vec3* centre, float s, float c, int i, int j)
{
    GEO_OBJEKT* f = geo_get_father(o);
    if (!f)
        return gb_geo_rotate_axes(o, centre, s, c, i, j);
    // Everything that can be refused is tested before the frame goes to world coordinates;
    // returning after that would leave it there.
    if (i < 0 || i > 2 || j < 0 || j > 2 || !geo_update_inverse(f))
        return 0;
    frame_transform(&o->frame, &f->world);
    frame_rotate_in_plane(&o->frame, centre, s, c, i, j);
    // Taken while the frame is in world coordinates, so these are world angles; gb_geo_get_angles
    // replaces them with angles relative to the father.
    refresh_angles(o);
    frame_transform(&o->frame, &f->inverse);
    return geo_frame_changed(o);
}

// The second axis ends up pointing away from p, which is given in father coordinates: an origin of
// (0, 5, 0) and p at zero give (0, 1, 0). If p is the origin there is no direction, and the frame
// stays unchanged.
int gb_geo_aim_at(GEO_OBJEKT* o, const Vec3* p)
{
    Vec3 y = o->frame.origin;
    vec_sub(&y, p);  // from the point towards the origin
    if (!vec_normalize(&y))
        return 0;
    Vec3 u, z;
    // Only z is used from this pair; the first axis is computed below to fix the handedness.
    vec_perpendiculars(&y, &u, &z);
    // The first axis completes a right-handed frame (X = Y x Z): a
    // left-handed one would mirror the object's points, and a camera's
    // picture, as the frame's first axis is the picture's right.
    Vec3 x;
    vec_cross(&y, &z, &x);
    o->frame.x_axis = x;
    o->frame.y_axis = y;
    o->frame.z_axis = z;
    frame_rebuild(&o->frame);
    refresh_angles(o);
    return geo_frame_changed(o);
}

int gb_geo_get_angles(GEO_OBJEKT* o, float* a)
{
    // Needed because geo_set_coord_system changes the axes without touching the stored angles.
    refresh_angles(o);
    a[0] = o->angles[0], a[1] = o->angles[1], a[2] = o->angles[2];
    return 1;
}

int gb_geo_set_angles(GEO_OBJEKT* o, const float* a)
{
    frame_set_angles(&o->frame, a[0], a[1], a[2]);
    refresh_angles(o);
    return geo_frame_changed(o);
}

// ---- Origin and scale while nothing moves in the world ----------------------------

int geo_edit_update(GEO_OBJEKT* o, const Vec3* p)
{
    // Offset from the old origin to the point, in father coordinates.
    Vec3 offset = *p;
    // p is the new origin in object coordinates. With the origin at (10, 0, 0), scale 2 and p =
    // (3, 0, 0), the offset is 16 - 10 = 6 in x while the contents move by -3, so a point at 3
    // goes to 0 and still lies at 16. The offset must be worked out before the frame moves.
    geo_point_to_father(o, &offset);
    vec_sub(&offset, &o->frame.origin);
    Vec3 back = *p;
    vec_negate(&back);
    pts_translate(&o->points, &back);
    // Sons' frames and link positions are in this object's coordinates, so they take the same
    // shift as the points.
    if (ListNode* sons = geo_get_sons(o)) {
        for (ListNode* n = sons; n; n = n->next)
            geo_set_position(reinterpret_cast<GEO_OBJEKT*>(n->data), &back);
        list_free(sons);
    }
    for (ListNode* n = o->out_links; n; n = n->next)
        vec_add(&reinterpret_cast<GeoLink*>(n->data)->pos, &back);
    // The points changed without a new matrix, so the cached box and the transformed points have
    // to be invalidated explicitly.
    o->box_valid = 0;
    o->points_version = -1;
    return geo_set_position(o, &offset);
}

int geo_bake_scale(GEO_OBJEKT* o)
{
    PointSet* s = &o->points;
    std::vector<float> wx, wy, wz;
    try {
        wx.resize(s->count), wy.resize(s->count), wz.resize(s->count);
    } catch (...) {
        return 0;
    }
    // The father is remembered and the sons are detached first, so that they keep their place
    // while this object's axes turn. Once the object is detached too, its frame and its
    // transformed points share world coordinates.
    GEO_OBJEKT* father = geo_get_father(o);
    ListNode* sons = geo_get_sons(o);
    for (ListNode* n = sons; n; n = n->next)
        geo_detach_from_father(reinterpret_cast<GEO_OBJEKT*>(n->data));
    geo_detach_from_father(o);
    o->points_version = -1;
    geo_sync_points(o);
    // Dividing by the scale leaves it in force in the frame; only the rotation goes into the
    // points. With the origin at (10, 0, 0) and scale 2, a world point (10, 6, 0) is stored as (0,
    // 3, 0). A scale of 0 counts as 1 to avoid dividing by zero.
    double scale = o->frame.scale != 0.0f ? o->frame.scale : 1.0;
    for (int i = 0; i < s->count; i++) {
        s->x[i] = static_cast<float>((s->tx[i] - o->frame.origin.x) / scale);
        s->y[i] = static_cast<float>((s->ty[i] - o->frame.origin.y) / scale);
        s->z[i] = static_cast<float>((s->tz[i] - o->frame.origin.z) / scale);
    }
    frame_set_angles(&o->frame, 0, 0, 0);
    o->angles[0] = o->angles[1] = o->angles[2] = 0;
    o->matrix_version++;
    o->box_valid = 0;
    geo_frame_changed(o);
    // Sons return after the update because joining converts their frames with this object's new
    // inverse. Rejoining the father comes last and refreshes their matrices once more.
    for (ListNode* n = sons; n; n = n->next)
        geo_add_son(o, reinterpret_cast<GEO_OBJEKT*>(n->data));
    list_free(sons);
    if (father)
        geo_add_son(father, o);
    return 1;
}

namespace {
// The object's box is turned into a world box in place before it widens the shared one. Boxes are
// merged, not points, so the result can be larger than the tightest fit.
int extend_bounds(GEO_OBJEKT* o, intptr_t ctx)
{
    Vec3* box = reinterpret_cast<Vec3*>(ctx);
    Vec3 mn, mx;
    geo_get_bounds(o, &mn, &mx);
    geo_box_corners(o, &mn, &mx);
    vec_bbox_extend(&box[0], &box[1], &mn, &mx);
    return 1;
}
}  // namespace

int geo_subtree_bounds(GEO_OBJEKT* o, Vec3* mn, Vec3* mx)
{
    // Starts inside out, with minimum above maximum, so that the first box merged replaces both
    // corners.
    Vec3 box[2] = {{1e10f, 1e10f, 1e10f}, {-1e10f, -1e10f, -1e10f}};
    geo_walk_tree(o, extend_bounds, reinterpret_cast<intptr_t>(box));
    *mn = box[0];
    *mx = box[1];
    return 1;
}
