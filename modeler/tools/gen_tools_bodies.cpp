// The generator tools that start a live definition from one line or
// object: tube, band and 3D polygon, rotation and helix bodies, and the wrap
// onto a sphere.
#include "modeler/tools/gen_tools_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/list.h"
#include "base/utf8.h"
#include "objects/classes/drei_objekt.h"
#include "objects/classes/lattice.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/tools/tool_progress.h"
#include "modeler/views/dm.h"
#include "geometry/generators.h"
#include "geometry/triangulate.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"

namespace gen_tools {

// ---- Tube ---------------------------------------------------------------------

int tube_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    // The slot holds a single tube, so a second start is refused until the first has finished.
    if (defs[GEN_TUBE].running)
        return set_msg(msg, "Zuerst aktuelle Schlauchdefinition beenden"), 0;
    if (!is_line(GEO(o)))
        return set_msg(msg, "Nur für 3D-Linien oder Polygone"), 0;
    return 1;
}

// Derives the radius and its panel limits from the line's size, fills the slot, then lets
// start_body build the tube and open the panel.
int tube_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* path = only_object(list);
    Def& d = defs[GEN_TUBE];
    float e = cube_edge(path);
    // A line with a longest side of 4 gets a radius of 0.2, adjustable from 0.01 to 0.4.
    d.radius_min = 0.0025f * e, d.radius_max = 0.1f * e;
    d.v.f[0] = 0.05f * e;
    // Zero means not set yet; a count chosen in an earlier run is kept, while radius and name are
    // derived anew.
    if (d.v.n[0] == 0)
        d.v.n[0] = 5;
    d.in[0] = path;
    // make_body hangs the tube under this father; null leaves it a root.
    d.father = geo_get_father(path);
    char text[300];
    std::snprintf(text, sizeof text, "%s_schlauch", path->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    // Locked before start_body, because finish, which start_body calls on failure, releases this
    // lock.
    obj_lock(&path->obj, owner(GEN_TUBE), kLockInput);
    return start_body(GEN_TUBE, path, "Schlauch", msg);
}

// ---- Band and 3D polygon ------------------------------------------------------

int band_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    // Both tools use the GEN_BAND slot, so a running 3D polygon blocks a band and the reverse.
    if (defs[GEN_BAND].running)
        return set_msg(msg, "Zuerst aktuelle band/3D-Polygon-definition beenden"), 0;
    if (!is_line(GEO(o)))
        return set_msg(msg, "Nur für 3D-Linien oder Polygone"), 0;
    return 1;
}

// Records which of the two tools was started. band_run reads the flag for the panel title,
// open_panel for the Modus row and finish for closing the ends.
intptr_t band_begin() { return defs[GEN_BAND].polygon = 0, 1; }
intptr_t polygon_begin() { return defs[GEN_BAND].polygon = 1, 1; }

// The band spans the line and a shifted copy of it, which is the second edge. The copy stays a
// separate object while the definition runs, so moving it reshapes the band through
// gen_object_moved; finish deletes it.
int band_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* line = only_object(list);
    Def& d = defs[GEN_BAND];
    // The copy is made in the line's own class. Nothing is locked or stored yet, so a failure only
    // has to delete the new object.
    QVL_OBJEKT* c = obj_create(obj_get_type(&line->obj));
    if (!c || !obj_copy_to(&line->obj, c)) {
        if (c)
            obj_delete(c);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    GEO_OBJEKT* copy = GEO(c);
    // Under the same father, the line's frame puts the copy exactly on the line before the shift.
    if (GEO_OBJEKT* f = geo_get_father(line))
        geo_link_son(f, copy);
    geo_copy_coord_system(line, copy);
    // A tenth of the longest side along z: a side of 5 starts the copy 0.5 away, so the first band
    // has a visible width.
    Vec3 up = {0, 0, 0.1f * cube_edge(line)};
    geo_set_position(copy, &up);  // shifts the frame by the vector
    geo_update_world_matrix(copy);
    obj_set_name(c, "DEMO");
    d.in[0] = line;
    d.aux = copy;
    // Each run starts with open ends; the panel or gen_set_polygon_modus changes this afterwards.
    d.modus = 0;
    obj_lock(&line->obj, owner(GEN_BAND), kLockInput);
    obj_lock(c, owner(GEN_BAND), kLockInput);
    char text[300];
    std::snprintf(text, sizeof text, "%s_band", line->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    int ok = start_body(GEN_BAND, line, d.polygon ? "3D-Polygon" : "Band", msg);
    // Tests ok first, because after a failed start finish has already deleted the copy.
    if (ok && pkl_main_id)
        pkl_move_to_front(pkl_main_id, copy);
    return ok;
}

// ---- Rotation and helix -------------------------------------------------------

namespace {

int rot_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg, int kind)
{
    // Rotation and helix have a slot each, so one of each can run at the same time.
    if (defs[kind].running)
        return set_msg(msg, "Zuerst aktuelle Rotationskoerper-definition beenden"), 0;
    if (!is_line(GEO(o)))
        return set_msg(msg, "Es muss ein Polygon sein"), 0;
    return 1;
}

}  // namespace

int rotation_check(intptr_t c, ListNode* l, QVL_OBJEKT* o, char* msg) { return rot_check(c, l, o, msg, GEN_ROTATION); }
int helix_check(intptr_t c, ListNode* l, QVL_OBJEKT* o, char* msg) { return rot_check(c, l, o, msg, GEN_HELIX); }

namespace {

// The axis "Achse" beside the profile: five points along X.
GEO_OBJEKT* make_axis(GEO_OBJEKT* p)
{
    // world_box leaves these zeros alone when the profile has no points; the axis then lies at the
    // origin with its points on one spot.
    Vec3 mn = {0, 0, 0}, mx = {0, 0, 0};
    world_box(p, &mn, &mx);
    float s = std::fmax(mx.x - mn.x, std::fmax(mx.y - mn.y, mx.z - mn.z));
    QVL_OBJEKT* a = obj_create(CLS_POL_OBJEKT);
    if (!a)
        return nullptr;
    GEO_OBJEKT* axis = GEO(a);
    obj_set_name(a, "Achse");
    // Middle of the box in x, its upper edge in y and its lower edge in z. A box from (0,0,0) to
    // (4,2,1) puts the axis at (2,2,0), with points from x -8 to 8 in its own frame.
    Vec3 at = {(mn.x + mx.x) / 2, mx.y, mn.z};
    geo_set_position(axis, &at);
    geo_update_world_matrix(axis);
    for (float k : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}) {
        Vec3 q = {k * s, 0, 0};
        geo_set_point(axis, geo_add_point(axis), &q);
    }
    return axis;
}

}  // namespace

// Makes an axis and hangs the profile under it; the body joins them there, as the axis is also
// d.father. The angle restarts at a full turn, while the segment count of an earlier run is kept.
int rotation_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* p = only_object(list);
    Def& d = defs[GEN_ROTATION];
    d.v.f[0] = 360;
    if (d.v.n[0] == 0)
        d.v.n[0] = 10;
    // Created before any lock or slot pointer is set, so a failure leaves none of them to undo.
    GEO_OBJEKT* axis = make_axis(p);
    if (!axis)
        return set_msg(msg, "Kein Speicher"), 0;
    geo_add_son(axis, p);
    d.in[0] = p;
    d.aux = axis;
    d.father = axis;
    obj_lock(&p->obj, owner(GEN_ROTATION), kLockFixed);
    obj_lock(&axis->obj, owner(GEN_ROTATION), kLockFixed);
    char text[300];
    std::snprintf(text, sizeof text, "%s_rotat", p->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    int ok = start_body(GEN_ROTATION, axis, "Rotationskoerper", msg);
    if (ok && pkl_main_id)
        pkl_move_to_back(pkl_main_id, p);
    return ok;
}

// Uses a copy of the profile as the end profile. build reads the end's offset, scale and turn from
// the difference between the two frames, so moving or turning the copy shapes the helix.
int helix_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* p = only_object(list);
    Def& d = defs[GEN_HELIX];
    d.v.n[1] = 1;
    if (d.v.n[0] == 0)
        d.v.n[0] = 10;
    QVL_OBJEKT* c = obj_create(obj_get_type(&p->obj));
    if (!c || !obj_copy_to(&p->obj, c)) {
        if (c)
            obj_delete(c);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    GEO_OBJEKT* q = GEO(c);
    Vec3 mn = {0, 0, 0}, mx = {0, 0, 0};
    // Measured before the profile is hung under the axis.
    world_box(p, &mn, &mx);
    GEO_OBJEKT* axis = make_axis(p);
    if (!axis) {
        // The copy is not in the slot yet, so finish would not find it; it is deleted here.
        obj_delete(c);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    // The axis carries both profiles; the end profile starts one x extent on.
    geo_add_son(axis, p);
    geo_link_son(axis, q);
    geo_copy_coord_system(p, q);
    // A profile from x 1 to 3 moves its copy by 2, so the two lie side by side along x.
    Vec3 by = {mx.x - mn.x, 0, 0};
    geo_set_position(q, &by);  // shifts the frame by the vector
    geo_update_world_matrix(q);
    d.father = axis;
    d.in[0] = p;
    // The copy sits in in[1] and the axis in aux; finish deletes both and leaves the profile.
    d.in[1] = q;
    d.aux = axis;
    for (GEO_OBJEKT* o : {p, q, axis})
        obj_lock(&o->obj, owner(GEN_HELIX), kLockFixed);
    char text[300];
    std::snprintf(text, sizeof text, "%s_rotat", p->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    int ok = start_body(GEN_HELIX, axis, "Helixkoerper", msg);
    if (ok && pkl_main_id)
        pkl_move_to_back(pkl_main_id, p);
    return ok;
}

// ---- Wrap onto a sphere ---------------------------------------------------------

int wrap_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (defs[GEN_WRAP].running)
        return set_msg(msg, "Nicht geklappt"), 0;
    if (!obj_is_a(o, CLS_GEO_OBJEKT))
        return set_msg(msg, "Nicht geklappt"), 0;
    // The sphere's radius is scaled from the box of the points, so an object without points is
    // refused.
    if (geo_get_point_count(GEO(o)) <= 0) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s hat keine Punkte", o->name);
        return 0;
    }
    return 1;
}

// The body here is a copy of the source in its own class, not a new triangle body, so start_body
// does not fit. The slot, locks, list entry, pen and name are set here before rebuild bends the
// copy.
int wrap_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* src = only_object(list);
    Def& d = defs[GEN_WRAP];
    // The first value is a factor, not a length: 2 on an object with a longest side of 3 gives a
    // radius of 6 in rebuild. The others are degrees.
    d.v.f[0] = 2.0f, d.v.f[1] = 90, d.v.f[2] = 90, d.v.f[3] = 45;
    QVL_OBJEKT* c = obj_create(obj_get_type(&src->obj));
    if (!c || !obj_copy_to(&src->obj, c)) {
        if (c)
            obj_delete(c);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    GEO_OBJEKT* copy = GEO(c);
    geo_detach_from_father(copy);
    Vec3 o = {0, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    // Without a father and with a unit frame, the copy's own coordinates are world coordinates.
    geo_set_coord_system(copy, &o, &x, &y, &z, 1.0f);
    geo_update_world_matrix(copy);
    d.in[0] = src;
    d.body = copy;
    // Must be set before rebuild, which returns at once for a definition that is not running.
    d.running = 1;
    obj_lock(&src->obj, owner(GEN_WRAP), kLockFixed);
    obj_lock(c, owner(GEN_WRAP), kLockBody);
    if (pkl_main_id) {
        // The copy takes the source's place in the list; finish puts the source back if the copy
        // is gone.
        pkl_remove_object(pkl_main_id, src);
        pkl_add_object(pkl_main_id, copy);
    }
    preview_pen(copy);
    char text[300];
    std::snprintf(text, sizeof text, "%s_kug", src->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    char cut[OBJ_NAME_LEN];
    copy_name(cut, sizeof cut, d.v.name);
    obj_set_name(c, cut);
    rebuild(GEN_WRAP);
    dm_center_on(copy, 0);
    if (!open_panel(GEN_WRAP, "Kugel-Wickel")) {
        // The body goes first, so finish finds none and returns the source to the list.
        delete_own(GEN_WRAP, d.body);
        finish(GEN_WRAP);
        return set_msg(msg, "Nicht geklappt"), 0;
    }
    return 1;
}

}  // namespace gen_tools
