// KAMERA: registration, life cycle, class words, geometric messages, the
// background texture coupling and the tool "Zeige-Textur".
#include "objects/classes/kamera.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/geo/geo_slots.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"
#include "objects/geo/wire_sym.h"

// Implements the camera class as a geometric object that carries a wire symbol and, if it has a
// texture material, a coupled background object. Registration copies the parent's class table and
// replaces entries; the public kam_ functions then look up the class words in that table. Moves
// run the parent's body first and afterwards refresh the symbol and the background. The opening
// angle sets the symbol's depth, which also places a flat background. The counters deleting and
// coupling alter how nested calls behave, so they must be set and reset around exactly those
// calls.
ObjectClass kam_class_desc[KAM_WORDS];
// New entries go to the front through kam_add_listener, so a walk from the head meets the latest
// registration first.
ListNode* kam_hierarchy_listeners;

// Optional hook, null until someone sets it. kam_end_edit calls it after an edit that changed
// something.
void (*kam_camera_views_follow)(GEO_OBJEKT* cam) = nullptr;

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;
// A counter and not a plain flag, so a delete nested inside another does not end the outer one's
// state.
int deleting;  // set while a camera is deleted: release frees the symbol
// While it is set, kam_assign_material returns at once, which keeps the coupling from creating a
// second background object.
int coupling;  // set while a coupling is being made

// Finds a class word for an object. A null object or one that is not a camera is passed on as a
// failed check, and callers turn a null function into the result 0.
template <typename Fn>
Fn class_word(GEO_OBJEKT* o, int word)
{
    return obj_dispatch_as<Fn>(o ? &o->obj : nullptr, o && obj_is_a(&o->obj, CLS_KAMERA), word);
}

// Directs the next dispatched call to the parent's body. It must stand directly before that call:
// without it, a body such as kam_init calling obj_init would reach itself again.
void parent() { obj_call_parent(CLS_GEO_OBJEKT); }

// Point 0 is the eye, 1 to 4 are the corners of a unit square at y = -depth, 5 is its centre, and
// 6 to 8 form a small triangle beside the eye. build_symbol_edges relies on this numbering.
void build_symbol_points(KAMERA* k)
{
    double d = k->symbol_depth;
    const double p[9][3] = {{0, 0, 0},  {-0.5, -d, -0.5}, {0.5, -d, -0.5},  {-0.5, -d, 0.5}, {0.5, -d, 0.5},
                            {0, -d, 0}, {0.1, 0, -0.05},  {-0.1, 0, -0.05}, {0, 0, 0.2}};
    for (int i = 0; i < 9; i++)
        wsym_set_point(&k->symbol, i, p[i][0], p[i][1], p[i][2]);
}

void build_symbol_edges(KAMERA* k)
{
    // The first four edges run from the eye to the corners, the next four close the square, then
    // comes the view axis, and the last three draw the small triangle.
    const int e[12][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {2, 4},
                          {4, 3}, {3, 1}, {0, 5}, {6, 7}, {7, 8}, {6, 8}};
    for (int i = 0; i < 12; i++)
        wsym_set_edge(&k->symbol, i, e[i][0], e[i][1]);
}

// After every move: the background texture object is re-placed and the
// symbol's caches marked stale and its points transformed again.
void symbol_refresh(KAMERA* k)
{
    kam_place_texture_object(&k->geo);
    svc_view_invalidate_object_caches(&k->symbol.points);
    wsym_transform(&k->symbol);
}

// ---- Class words ---------------------------------------------------------------------

int set_opening_angle(GEO_OBJEKT* o, float degrees)
{
    KAMERA* k = KAM(o);
    k->opening_angle = degrees;
    double a = degrees * DEG;
    // Half the square's width divided by the tangent gives the depth: 30 degrees gives about 0.866
    // and 45 degrees gives 0.5. The angle is therefore measured from the axis to the middle of a
    // side, half the full width of view.
    double d = 0.5 * std::cos(a) / std::sin(a);
    // An angle without a sine would put the picture square at infinity; the
    // symbol keeps its last depth then.
    if (std::isfinite(d))
        k->symbol_depth = static_cast<float>(d);
    // The points must be rebuilt from the new depth before they are transformed, and a flat
    // background is placed last because it uses the same depth.
    build_symbol_points(k);
    svc_view_invalidate_object_caches(&k->symbol.points);
    wsym_transform(&k->symbol);
    kam_place_texture_object(o);
    return 1;
}

// Turns a picture position into an aim point, with u and v at 0.5 meaning the centre: that gives
// the local point (depth, 0, 0). Moving u or v away from 0.5 shifts the point sideways by the
// difference.
int aim_through(GEO_OBJEKT* o, float u, float v)
{
    // The aim takes the point where the frame lives: in the father's
    // coordinates when the camera hangs under one.
    Vec3 p = {KAM(o)->symbol_depth, u - 0.5f, v - 0.5f};
    geo_point_to_father(o, &p);
    return geo_aim_at(o, &p);
}

// Switching off clears just the flag, so a distance set earlier returns when focus is switched on
// again. The second value does not survive; it is set to 20 each time.
int set_focus(GEO_OBJEKT* o, int on)
{
    KAMERA* k = KAM(o);
    if (!on) {
        k->flags &= ~static_cast<uint32_t>(KAM_FOCUS_ON);
        return 1;
    }
    k->flags |= KAM_FOCUS_ON;
    // A zero distance would put the focus on the eye itself, so 10 is used until another value is
    // set.
    if (k->focus[0] == 0.0f)
        k->focus[0] = 10.0f;
    k->focus[1] = 20.0f;
    return 1;
}

int has_focus(GEO_OBJEKT* o) { return (KAM(o)->flags & KAM_FOCUS_ON) ? 1 : 0; }

int set_focus_params(GEO_OBJEKT* o, const float* block)
{
    KAMERA* k = KAM(o);
    // Parameters are refused while focus is off, so callers must switch it on first, as kam_copy
    // does.
    if (!(k->flags & KAM_FOCUS_ON))
        return 0;
    std::memcpy(k->focus, block, sizeof k->focus);
    return 1;
}

int get_focus_params(GEO_OBJEKT* o, float* block)
{
    KAMERA* k = KAM(o);
    // The block is cleared first, so a caller gets zeros and not leftovers when focus is off.
    std::memset(block, 0, sizeof k->focus);
    if (!(k->flags & KAM_FOCUS_ON))
        return 0;
    std::memcpy(block, k->focus, sizeof k->focus);
    return 1;
}

int get_opening_angle(GEO_OBJEKT* o, float* out)
{
    *out = KAM(o)->opening_angle;
    return 1;
}

// ---- Base words -----------------------------------------------------------------------

QVL_OBJEKT* kam_allocate(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(KAMERA))); }
int kam_record_size(QVL_OBJEKT*) { return sizeof(KAMERA); }

int kam_init(QVL_OBJEKT* o)
{
    KAMERA* k = KAM(GEO(o));
    // The parent's part is initialised first, because the matrix and the move functions used below
    // belong to it.
    parent();
    if (!obj_init(o))
        return 0;
    k->symbol_model = nullptr;
    k->texture_object = nullptr;
    k->flags = 0;
    std::memset(k->focus, 0, sizeof k->focus);
    if (!wire_init(&k->symbol))
        return 0;
    // Room for nine points and twelve edges has to exist before the two build functions fill it.
    if (!wsym_size(&k->symbol, 9, 12, 0))
        return 0;
    // The symbol refers to the camera's own world matrix by pointer, so a later wsym_transform
    // picks up moves without any copying.
    k->symbol.points.matrix = &k->geo.world;
    k->symbol_depth = 0.0f;
    build_symbol_points(k);
    build_symbol_edges(k);
    Vec3 zero = {0, 0, 0};
    // A zero move changes no position but goes through the camera's move body, which refreshes the
    // symbol.
    geo_move_by(&k->geo, &zero);
    // The dispatched setter works out the real depth, about 0.866, and replaces the provisional 0
    // and the points built from it.
    kam_set_opening_angle(&k->geo, 30.0f);
    Vec3 target = {1, 0, 0};
    geo_aim_at(&k->geo, &target);
    wsym_transform(&k->symbol);
    return 1;
}

int kam_delete(QVL_OBJEKT* o)
{
    // The counter is raised around the parent's delete, so that a release running inside it frees
    // the symbol completely and does not merely empty it.
    deleting++;
    parent();
    int r = obj_delete(o);
    deleting--;
    return r;
}

int kam_release(QVL_OBJEKT* o)
{
    KAMERA* k = KAM(GEO(o));
    parent();
    // If the parent refuses, the background object and the symbol are left untouched.
    if (!obj_release(o))
        return 0;
    if (k->texture_object) {
        GEO_OBJEKT* t = k->texture_object;
        // The pointer is cleared before the delete, so code reached from there no longer finds the
        // dying object through this camera.
        k->texture_object = nullptr;
        obj_delete(&t->obj);
    }
    if (deleting)
        wsym_release(&k->symbol);
    else
        wsym_clear(&k->symbol);
    if (k->symbol_model) {
        // The model inside the wrapper is an object of its own and must be deleted before the
        // plain memory that points to it.
        if (k->symbol_model->model)
            obj_delete(k->symbol_model->model);
        std::free(k->symbol_model);
        k->symbol_model = nullptr;
    }
    return 1;
}

int kam_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    KAMERA *s = KAM(GEO(src)), *d = KAM(GEO(dst));
    parent();
    if (!obj_copy_to(src, dst))
        return 0;
    if (QVL_OBJEKT* m = s->geo.material) {
        if (s->texture_object) {
            // The copy gets a background object of its own, of the same type as the source's, so
            // deleting one camera leaves the other's background alone.
            QVL_OBJEKT* t = obj_create(obj_get_type(&s->texture_object->obj));
            if (!t)
                return 0;
            if (!obj_copy_to(&s->texture_object->obj, t)) {
                // Until it is coupled the new object has no owner, so it is deleted here when its
                // contents cannot be copied.
                obj_delete(t);
                return 0;
            }
            // The copy hangs under the new camera, not under the source's.
            geo_add_son(&d->geo, GEO(t));
            // Coupling attaches the object and the material in one go. Assigning the material in
            // the ordinary way would create another background object.
            kam_couple_texture_object(&d->geo, GEO(t), m);
            kam_place_texture_object(&d->geo);
        } else {
            mat_assign_to(m, &d->geo);
        }
    }
    // Going through the setter derives the depth, rebuilds the symbol and places the background
    // again with the final depth.
    kam_set_opening_angle(&d->geo, s->opening_angle);
    if (s->flags & KAM_FOCUS_ON) {
        // Focus is switched on before the values are copied. The other order would fail twice: the
        // values are refused while it is off, and switching on resets the second one.
        kam_set_focus(&d->geo, 1);
        kam_set_focus_params(&d->geo, s->focus);
    } else {
        kam_set_focus(&d->geo, 0);
    }
    return 1;
}

char* kam_info_text(QVL_OBJEKT* o)
{
    KAMERA* k = KAM(GEO(o));
    parent();
    char* p = obj_info_text(o);
    if (!p)
        return nullptr;
    std::string text = p;
    // The parent's text is heap memory owned by this function once returned, and the result is
    // again heap memory that the caller must free.
    std::free(p);
    char line[200];
    if (k->geo.material) {
        std::snprintf(line, sizeof line, "Material : %s\n", k->geo.material->name);
        text += line;
    }
    std::snprintf(line, sizeof line, "Oeffnungs-winkel : %3.3f\n", k->opening_angle);
    text += line;
    if (k->flags & KAM_FOCUS_ON) {
        std::snprintf(line, sizeof line, "Focus eingestellt\nFocusentfernung : %f", k->focus[0]);
        text += line;
    }
    return strdup(text.c_str());
}

// The camera adds two properties after those of its parent: first the opening angle, then the
// focus distance.
int kam_prop_count(QVL_OBJEKT* o) { return obj_prop_count_parent(o, CLS_GEO_OBJEKT) + 2; }

int kam_prop_read(QVL_OBJEKT* o, int count, int first, const float* v)
{
    KAMERA* k = KAM(GEO(o));
    int pc = obj_prop_read_parent(o, CLS_GEO_OBJEKT, count, first, v);
    for (int j = 0; j < count; j++) {
        // Converts a running property number into one of the camera's own. With 10 parent
        // properties, first = 9 and count = 3, i runs -1, 0, 1: the parent handles the first
        // value, then come angle and focus.
        int i = first + j - pc;
        if (i == 0) {
            kam_set_opening_angle(&k->geo, v[j]);
        } else if (i == 1) {
            float block[KAM_FOCUS_WORDS];
            // The whole block is copied and one word replaced, so the other focus values survive.
            // While focus is off the setter refuses, and the value read is dropped.
            std::memcpy(block, k->focus, sizeof block);
            block[0] = v[j];
            kam_set_focus_params(&k->geo, block);
        }
    }
    return 1;
}

int kam_prop_write(QVL_OBJEKT* o, int count, int first, float* v)
{
    KAMERA* k = KAM(GEO(o));
    int pc = obj_prop_write_parent(o, CLS_GEO_OBJEKT, count, first, v);
    for (int j = 0; j < count; j++) {
        int i = first + j - pc;
        if (i == 0)
            v[j] = k->opening_angle;
        if (i == 1)
            v[j] = k->focus[0];
    }
    return 1;
}

const char* kam_prop_name(QVL_OBJEKT* o, int i)
{
    int pc = obj_prop_count_parent(o, CLS_GEO_OBJEKT);
    // parent() is called in this branch alone, right before the name lookup, so no redirection is
    // left pending for the camera's own names.
    if (i < pc) {
        parent();
        return obj_prop_name(o, i);
    }
    if (i == pc)
        return "Oeffnungswinkel";
    if (i == pc + 1)
        return "Focus";
    return nullptr;
}

ListNode* kam_dependents(QVL_OBJEKT* o)
{
    KAMERA* k = KAM(GEO(o));
    parent();
    ListNode* list = obj_get_dependents(o);
    if (k->texture_object)
        list_append(&list, reinterpret_cast<intptr_t>(k->texture_object));
    // The ambient light is a global object, not part of the camera, yet it is reported as a
    // dependent while it exists.
    if (mat_ambient_light)
        list_append(&list, reinterpret_cast<intptr_t>(mat_ambient_light));
    return list;
}

// ---- Geometric messages ---------------------------------------------------------------

int focus_point(KAMERA* k, Vec3* eye, Vec3* focus)
{
    // The camera looks along its local -Y axis. Transforming the origin and a point one step down
    // that axis and subtracting gives the direction in the world. Unrotated at (2,3,0) with
    // distance 10, the focus lies at (2,-7,0).
    Vec3 o = {0, 0, 0}, y = {0, -1, 0};
    geo_point_to_world(&k->geo, &o);
    geo_point_to_world(&k->geo, &y);
    Vec3 dir = y;
    vec_sub(&dir, &o);
    // A matrix that collapses the axis leaves no direction, and then neither output is written.
    if (!vec_normalize(&dir))
        return 0;
    *eye = o;
    *focus = o;
    vec_scale(&dir, k->focus[0]);
    vec_add(focus, &dir);
    return 1;
}

int kam_draw(GEO_OBJEKT* o, int view)
{
    KAMERA* k = KAM(o);
    // The projection is brought up to date before any of the early returns below, so it is current
    // even when the symbol is not drawn.
    svc_wire_refresh_projection(&k->symbol, view);
    // The background is drawn from here if it is in the main list and the camera is not being
    // edited.
    if (k->texture_object && !o->edit && pkl_contains(pkl_main_id, k->texture_object))
        geo_draw(k->texture_object, view);
    // A camera view does not show the symbol of the camera it looks through, as the eye would sit
    // inside it.
    if (svc_view_get_type(view) == VIEW_TYPE_CAMERA && svc_dm_get_camera() == &o->obj)
        return 1;
    // A symbol model replaces the wire symbol, and the focus line is left out with it.
    if (k->symbol_model)
        return 1;
    svc_wire_draw_in_view(&k->symbol, view);
    if (!(k->flags & KAM_FOCUS_ON))
        return 1;
    Vec3 eye, focus;
    int ex, ey, fx, fy;
    if (!focus_point(k, &eye, &focus))
        return 1;
    // The line needs both ends on the screen plane. If one cannot be projected the marker is
    // skipped, which does not count as an error.
    if (!svc_view_project_object(&eye, view, &ex, &ey) || !svc_view_project_object(&focus, view, &fx, &fy))
        return 1;
    ViewRecord* vr = svc_view_find(view);
    if (!vr)
        return 1;
    TwinWindow* win = vr->window;
    svc_tdraw_line(win, ex, ey, fx, fy);
    svc_tdraw_fill_rect(win, fx - 2, fy - 2, fx + 2, fy + 2);
    // The larger square was drawn in the current colour and forms a border around the
    // marker-coloured one. The pen is put back because it belongs to the window and later drawing
    // relies on it.
    int pen = svc_tdraw_get_color(win);
    svc_tdraw_set_color(win, shell_settings.marker_colour);
    svc_tdraw_fill_rect(win, fx - 1, fy - 1, fx + 1, fy + 1);
    svc_tdraw_set_color(win, pen);
    return 1;
}

int kam_draw_point(GEO_OBJEKT* o, int, int view) { return kam_draw(o, view); }

int kam_refresh_view(GEO_OBJEKT* o, int view) { return svc_wire_refresh_projection(&KAM(o)->symbol, view); }
int kam_project_to_view(GEO_OBJEKT* o, int, int view) { return kam_refresh_view(o, view); }

// The camera's points are not open to editing: adding, inserting or changing their number is
// refused.
int refuse(GEO_OBJEKT*) { return 0; }
int refuse_i(GEO_OBJEKT*, int) { return 0; }

void kam_end_edit(GEO_OBJEKT* o)
{
    // The flag is read before the parent ends the edit, since that call may reset it.
    int changed = o->edit_changed;
    parent();
    geo_end_edit(o);
    if (!changed)
        return;
    symbol_refresh(KAM(o));
    if (kam_camera_views_follow)
        kam_camera_views_follow(o);
}

// The extent on the screen is that of the symbol's points, as these are what the user sees of a
// camera.
int kam_screen_rect(GEO_OBJEKT* o, int view, int32_t* mn, int32_t* mx)
{
    return pts_get_screen_bounds(&KAM(o)->symbol.points, view, mn, mx);
}

int kam_add_view(GEO_OBJEKT* o, int view)
{
    parent();
    if (!geo_add_view(o, view))
        return 0;
    // Camera and symbol each keep a projection per view. If the symbol's cannot be added, the
    // parent's is taken back, so the view is registered for both or for neither.
    if (!pts_add_view_proj(&KAM(o)->symbol.points, view)) {
        parent();
        geo_remove_view(o, view);
        return 0;
    }
    return 1;
}

int kam_remove_view(GEO_OBJEKT* o, int view)
{
    pts_remove_view_proj(&KAM(o)->symbol.points, view);
    parent();
    geo_remove_view(o, view);
    return 1;
}

// The pattern for all moves: the parent changes the frame, then symbol_refresh brings the symbol
// and the background after it. The reverse order would transform the symbol with the old matrix.
int kam_set_position(GEO_OBJEKT* o, const Vec3* v)
{
    parent();
    geo_set_position(o, v);
    symbol_refresh(KAM(o));
    return 1;
}
int kam_move_by(GEO_OBJEKT* o, const Vec3* v)
{
    parent();
    geo_move_by(o, v);
    symbol_refresh(KAM(o));
    return 1;
}
int kam_aim_at(GEO_OBJEKT* o, const Vec3* p)
{
    parent();
    geo_aim_at(o, p);
    symbol_refresh(KAM(o));
    return 1;
}
int kam_rotate_axes(GEO_OBJEKT* o, const Vec3* c, float s, float co, int i, int j)
{
    parent();
    geo_rotate_axes(o, c, s, co, i, j);
    symbol_refresh(KAM(o));
    return 1;
}
int kam_rotate_axes_rel(GEO_OBJEKT* o, const Vec3* c, float s, float co, int i, int j)
{
    parent();
    geo_rotate_axes_rel(o, c, s, co, i, j);
    symbol_refresh(KAM(o));
    return 1;
}

// One body for the moves that take a single number. Op is the dispatch function whose entry this
// body fills, so parent() is what stops it from calling itself. A refused move leaves the symbol
// as it is.
template <int (*Op)(GEO_OBJEKT*, float)>
int checked_move(GEO_OBJEKT* o, float a)
{
    parent();
    if (!Op(o, a))
        return 0;
    symbol_refresh(KAM(o));
    return 1;
}

// Move along the third axis: no dispatch function exists for the word, so
// the GEO body is called; it moves along the frame's Z axis.
int kam_move_axis3(GEO_OBJEKT* o, float d)
{
    if (!gb_geo_move_axis3(o, d))
        return 0;
    symbol_refresh(KAM(o));
    return 1;
}

// Reports success without changing anything, so the symbol keeps its unit square and its depth
// continues to follow from the opening angle.
int kam_set_scale(GEO_OBJEKT*, float) { return 1; }

int kam_sync_points(GEO_OBJEKT* o)
{
    parent();
    geo_sync_points(o);
    // The transform comes after the parent's synchronisation, because it reads the world matrix.
    wsym_transform(&KAM(o)->symbol);
    return 1;
}

int kam_points_changed(GEO_OBJEKT* o)
{
    // The caches are marked before parent() is called, so that nothing stands between parent() and
    // the call it redirects.
    svc_view_invalidate_object_caches(&KAM(o)->symbol.points);
    parent();
    return geo_points_changed(o);
}

int kam_assign_material(GEO_OBJEKT* o, QVL_OBJEKT* m)
{
    KAMERA* k = KAM(o);
    // During a coupling, kam_couple_texture_object has already set the material and the background
    // object, so there is nothing left to do.
    if (coupling)
        return 1;
    // Releasing the old material also deletes its background object, so the camera does not end up
    // with two.
    if (o->material)
        geo_release_material(o, o->material);
    // A texture material needs something to show it on, so a background object is created and hung
    // under the camera. Other materials are just recorded.
    if (m && obj_is_a(m, CLS_TEXTUR_MAT)) {
        QVL_OBJEKT* t = obj_create(CLS_TEXTUR_OBJ);
        if (!t)
            return 0;
        GEO_OBJEKT* tg = GEO(t);
        geo_add_son(o, tg);
        txo_set_material(tg, m);
        // The lock names the camera as holder, the same way kam_couple_texture_object does it.
        obj_lock(t, reinterpret_cast<intptr_t>(o), KAM_TEXTURE_LOCK);
        Vec3 zero = {0, 0, 0};
        geo_move_by(tg, &zero);
        // The pointer must be set before placing, because kam_place_texture_object finds the
        // object through it.
        k->texture_object = tg;
        kam_place_texture_object(o);
        // The background joins the main list if the camera is already there; on_pkl_remove takes
        // it out again with the camera.
        if (pkl_contains(pkl_main_id, o))
            pkl_add_object(pkl_main_id, tg);
    }
    o->material = m;
    return 1;
}

int kam_release_material(GEO_OBJEKT* o, QVL_OBJEKT* m)
{
    KAMERA* k = KAM(o);
    if (m && m == o->material) {
        mat_remove_user(m, o);
        if (GEO_OBJEKT* t = k->texture_object) {
            // As in kam_release, the pointer goes first and the object afterwards, so the delete
            // cannot lead back to it through the camera.
            k->texture_object = nullptr;
            obj_delete(&t->obj);
        }
    }
    o->material = nullptr;
    return 1;
}

// ---- PKL listeners and the tool -----------------------------------------------------------

void on_pkl_add(GEO_OBJEKT*) {}

void on_pkl_remove(GEO_OBJEKT* o)
{
    // The type is compared exactly, so objects of a derived class are passed over here, unlike in
    // the checks that use obj_is_a.
    if (!o || obj_get_type(&o->obj) != CLS_KAMERA)
        return;
    if (GEO_OBJEKT* t = KAM(o)->texture_object)
        if (pkl_contains(pkl_main_id, t))
            pkl_remove_object(pkl_main_id, t);
}

void show_help(TwinWindow*) {}
intptr_t tool_begin(void) { return 1; }

// Accepts a camera whose background exists and is not yet in the main list. The two refusals that
// concern the texture explain themselves in msg; a wrong object type is refused without text.
int show_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (!o || !obj_is_a(o, CLS_KAMERA))
        return 0;
    GEO_OBJEKT* t = KAM(GEO(o))->texture_object;
    if (!t) {
        std::snprintf(msg, TOOLREG_MSG_SIZE, "%s hat keine Textur", o->name);
        return 0;
    }
    if (pkl_contains(pkl_main_id, t)) {
        std::snprintf(msg, TOOLREG_MSG_SIZE, "Textur ist schon in PKL");
        return 0;
    }
    return 1;
}

// Works on the first entry of the list and ignores the others. It tests the object and its texture
// again and does not rely on show_check for that.
int show_run(ListNode* list, intptr_t, char*)
{
    QVL_OBJEKT* o = list ? reinterpret_cast<QVL_OBJEKT*>(list->data) : nullptr;
    if (!o || !obj_is_a(o, CLS_KAMERA))
        return 0;
    GEO_OBJEKT* t = KAM(GEO(o))->texture_object;
    if (!t)
        return 0;
    pkl_add_object(pkl_main_id, t);
    // The object must be in the list before it can be moved to its front.
    pkl_move_to_front(pkl_main_id, t);
    return 1;
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------

int kam_class_init(void)
{
    ObjectClass* d = kam_class_desc;
    // The parent's entries are copied first. Done later, this would overwrite the camera's own.
    geo_cls_inherit(d);
    // The order of this list fixes the word numbers: the first entry is GEO_WORDS + 0 and the last
    // GEO_WORDS + 6. The dispatch functions below use these numbers, so an insertion in the middle
    // shifts them.
    obj_cls_set_own_slots(d, GEO_WORDS, KAM_WORDS,
                          {
                              OBJ_SLOT_FN(kam_set_opening_angle, set_opening_angle),
                              OBJ_SLOT_FN(kam_aim_through, aim_through),
                              OBJ_SLOT_FN(kam_set_focus, set_focus),
                              OBJ_SLOT_FN(kam_has_focus, has_focus),
                              OBJ_SLOT_FN(kam_set_focus_params, set_focus_params),
                              OBJ_SLOT_FN(kam_get_focus_params, get_focus_params),
                              OBJ_SLOT_FN(kam_get_opening_angle, get_opening_angle),
                          });
    OBJ_SET_SLOT(d, obj_allocate, kam_allocate);
    OBJ_SET_SLOT(d, obj_get_record_size, kam_record_size);
    OBJ_SET_SLOT(d, obj_init, kam_init);
    OBJ_SET_SLOT(d, obj_delete, kam_delete);
    OBJ_SET_SLOT(d, obj_release, kam_release);
    OBJ_SET_SLOT(d, obj_copy_to, kam_copy);
    OBJ_SET_SLOT(d, obj_info_text, kam_info_text);
    OBJ_SET_SLOT(d, obj_prop_count, kam_prop_count);
    OBJ_SET_SLOT(d, obj_prop_read, kam_prop_read);
    OBJ_SET_SLOT(d, obj_prop_write, kam_prop_write);
    OBJ_SET_SLOT(d, obj_prop_name, kam_prop_name);
    OBJ_SET_SLOT(d, obj_get_dependents, kam_dependents);
    // Drawing the object, its points or its selection all comes down to drawing the symbol.
    OBJ_SET_SLOT(d, geo_draw, kam_draw);
    OBJ_SET_SLOT(d, geo_draw_points, kam_draw);
    OBJ_SET_SLOT(d, geo_draw_point, kam_draw_point);
    OBJ_SET_SLOT(d, geo_draw_selection, kam_draw);
    OBJ_SET_SLOT(d, geo_update_view_projection, kam_refresh_view);
    OBJ_SET_SLOT(d, geo_project_to_view, kam_project_to_view);
    OBJ_SET_SLOT(d, geo_refresh_in_view, kam_refresh_view);
    OBJ_SET_SLOT(d, geo_add_point, refuse);
    OBJ_SET_SLOT(d, geo_set_point_count, refuse_i);
    OBJ_SET_SLOT(d, geo_insert_point, refuse_i);
    OBJ_SET_SLOT(d, geo_end_edit, kam_end_edit);
    OBJ_SET_SLOT(d, geo_screen_rect, kam_screen_rect);
    OBJ_SET_SLOT(d, geo_add_view, kam_add_view);
    OBJ_SET_SLOT(d, geo_remove_view, kam_remove_view);
    OBJ_SET_SLOT(d, geo_set_position, kam_set_position);
    OBJ_SET_SLOT(d, geo_move_by, kam_move_by);
    OBJ_SET_SLOT(d, geo_aim_at, kam_aim_at);
    OBJ_SET_SLOT(d, geo_rotate_axes, kam_rotate_axes);
    OBJ_SET_SLOT(d, geo_rotate_axes_rel, kam_rotate_axes_rel);
    OBJ_SET_SLOT(d, geo_rotate_x, checked_move<geo_rotate_x>);
    OBJ_SET_SLOT(d, geo_rotate_z, checked_move<geo_rotate_z>);
    OBJ_SET_SLOT(d, geo_rotate_y, checked_move<geo_rotate_y>);
    OBJ_SET_SLOT(d, geo_move_axis1, checked_move<geo_move_axis1>);
    OBJ_SET_SLOT(d, geo_move_axis2, checked_move<geo_move_axis2>);
    OBJ_SET_SLOT(d, geo_move_axis3, kam_move_axis3);
    OBJ_SET_SLOT(d, geo_set_scale, kam_set_scale);
    OBJ_SET_SLOT(d, geo_sync_points, kam_sync_points);
    OBJ_SET_SLOT(d, geo_points_changed, kam_points_changed);
    OBJ_SET_SLOT(d, geo_assign_material, kam_assign_material);
    OBJ_SET_SLOT(d, geo_release_material, kam_release_material);
    // The class is entered in the table once its entries are complete, so a lookup does not meet a
    // half-filled one.
    ClassTable[CLS_KAMERA] = d;
    pkl_add_listener(on_pkl_add);
    pkl_add_remove_listener(on_pkl_remove);
    return 1;
}

// ---- Dispatch of the class words ------------------------------------------------------------

int kam_set_opening_angle(GEO_OBJEKT* cam, float degrees)
{
    // The word offset must match the position in the list given to obj_cls_set_own_slots. If the
    // word cannot be found, the call answers 0 and does nothing.
    auto fn = class_word<SlotFn_kam_set_opening_angle>(cam, GEO_WORDS + 0);
    return fn ? fn(cam, degrees) : 0;
}
int kam_set_focus(GEO_OBJEKT* cam, int on)
{
    // Offset 2, because word 1 belongs to aim_through.
    auto fn = class_word<SlotFn_kam_set_focus>(cam, GEO_WORDS + 2);
    return fn ? fn(cam, on) : 0;
}
int kam_has_focus(GEO_OBJEKT* cam)
{
    auto fn = class_word<SlotFn_kam_has_focus>(cam, GEO_WORDS + 3);
    return fn ? fn(cam) : 0;
}
int kam_set_focus_params(GEO_OBJEKT* cam, const float* block)
{
    auto fn = class_word<SlotFn_kam_set_focus_params>(cam, GEO_WORDS + 4);
    return fn ? fn(cam, block) : 0;
}
int kam_get_focus_params(GEO_OBJEKT* cam, float* block)
{
    auto fn = class_word<SlotFn_kam_get_focus_params>(cam, GEO_WORDS + 5);
    return fn ? fn(cam, block) : 0;
}
int kam_get_opening_angle(GEO_OBJEKT* cam, float* out)
{
    auto fn = class_word<SlotFn_kam_get_opening_angle>(cam, GEO_WORDS + 6);
    return fn ? fn(cam, out) : 0;
}

// ---- Texture coupling ---------------------------------------------------------------------

GEO_OBJEKT* kam_get_material(GEO_OBJEKT* cam)
{
    // What comes back is the background object and not the material. Null or an object that is not
    // a camera gives null.
    return cam && obj_is_a(&cam->obj, CLS_KAMERA) ? KAM(cam)->texture_object : nullptr;
}

int kam_place_texture_object(GEO_OBJEKT* cam)
{
    GEO_OBJEKT* t = kam_get_material(cam);
    // A camera without a background has nothing to place, which counts as success, so every move
    // can call this unconditionally.
    if (!t)
        return 1;
    const float zero_angles[3] = {0, 0, 0};
    Vec3 zero = {0, 0, 0};
    int kind = txo_get_kind(t);
    if (kind == TXO_FLAT) {
        // The angles start from zero each time. Otherwise the three quarter turns below would add
        // up with every move of the camera.
        geo_set_angles(t, zero_angles);
        // Sine -1 and cosine 0 make a turn of -90 degrees, applied in the axis planes 0-1, 1-2 and
        // 0-2 in that order. Turns do not commute, so the order has to stay.
        geo_rotate_axes(t, nullptr, -1.0f, 0.0f, 0, 1);
        geo_rotate_axes(t, nullptr, -1.0f, 0.0f, 1, 2);
        geo_rotate_axes(t, nullptr, -1.0f, 0.0f, 0, 2);
        // This offset is the depth of the symbol's square, so the flat picture belongs at the
        // plane the opening angle defines.
        Vec3 at = {0, -KAM(cam)->symbol_depth, 0};
        geo_move_by(t, &at);
    } else if (kind == TXO_SPHERE) {
        // The sphere's angles are reset while it has no father, and it is then hung under the
        // camera again. It gets no depth offset, as it surrounds the eye.
        geo_detach_from_father(t);
        geo_set_angles(t, zero_angles);
        geo_add_son(cam, t);
        geo_move_by(t, &zero);
    } else {
        return 1;
    }
    // The points are synchronised before the views are told to show the object, so they see its
    // new place.
    geo_sync_points(t);
    if (pkl_contains(pkl_main_id, t))
        pkl_show_object_in_views(pkl_main_id, t);
    return 1;
}

int kam_couple_texture_object(GEO_OBJEKT* cam, GEO_OBJEKT* txo, QVL_OBJEKT* m)
{
    if (!cam || !txo || !m || !obj_is_a(&cam->obj, CLS_KAMERA))
        return 0;
    KAMERA* k = KAM(cam);
    // Releasing the old material deletes the old background object; the one
    // being coupled must not be taken along.
    if (k->texture_object == txo)
        k->texture_object = nullptr;
    if (cam->material)
        geo_release_material(cam, cam->material);
    // Only after the old material is gone are the lock and both pointers set, since releasing it
    // clears the camera's material field.
    obj_lock(&txo->obj, reinterpret_cast<intptr_t>(cam), KAM_TEXTURE_LOCK);
    k->texture_object = txo;
    cam->material = m;
    txo_set_material(txo, m);
    // Assigning the material may call back into kam_assign_material. With the flag set, that
    // returns 1 without releasing the material or making another background object.
    coupling = 1;
    mat_assign_to(m, cam);
    coupling = 0;
    return 1;
}

// Clears the reference in each camera of the object world that uses this background, without
// deleting anything. It prevents a camera from drawing or deleting an object that has gone by
// another route.
void kam_forget_texture_object(GEO_OBJEKT* txo)
{
    if (!txo)
        return;
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (o && obj_is_a(o, CLS_KAMERA) && KAM(GEO(o))->texture_object == txo)
            KAM(GEO(o))->texture_object = nullptr;
    }
}

int kam_add_listener(KamHierarchyListener fn)
{
    return list_push_front(&kam_hierarchy_listeners, reinterpret_cast<intptr_t>(fn));
}

int kam_register_show_texture_tool(void)
{
    // The tool manager receives the check and the run function separately; the check decides
    // whether a camera qualifies, and the run adds its texture to the main list.
    return tman_register_tool("Zeige-Textur", CLS_KAMERA, show_help, tool_begin, show_check, show_run);
}
