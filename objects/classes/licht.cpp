// Lights: registration, life cycle, class words, properties, symbols and
// drawing.
#include "objects/classes/licht.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "objects/geo/geo_slots.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/geo/wire_sym.h"

// Implements lights on top of the geometric object: a class descriptor whose slots are partly
// inherited and partly replaced, and public functions that look a slot up through class_word and
// call it, giving 0 when no function is found. A light's record carries three wire symbols, the
// cone and two ring sets, which follow the light's own world matrix. Drawing rebuilds the cone for
// the view at hand before it is shown, so the symbol's size belongs to the view updated last.
// licht_class_init has to fill the descriptor before a light can be dispatched.
ObjectClass licht_class_desc[LICHT_WORDS];

namespace {

// Depth of running licht_delete calls, which licht_release reads to choose between freeing the
// symbols and emptying them. It is a counter, so a delete nested in another leaves it non-zero
// until the outermost one has ended.
int deleting;

constexpr float EFFECT_DATA[LICHT_EFFECT_VALUES] = {0.02f, 1.0f, 0.25f, 0.0f,  0.15f, 0.155f, 0.7f, 10.0f, 0.01f,
                                                    0.03f, 0.5f, 0.02f, 0.25f, 1.0f,  0.1f,   0.3f, 8.0f};
// In the order of the light's own property numbers: 0 to 2 colour, 3 cone angle, 4 a dummy that
// reads as 0 and ignores what is stored to it.
constexpr const char* PROP_NAMES[5] = {"Rot", "Gruen", "Blau", "Winkel", "Dummy"};

// Looks up one class word. A null object or one that is no light passes false for the class test,
// and the callers turn a null function into the result 0.
template <typename Fn>
Fn class_word(GEO_OBJEKT* o, int word)
{
    return obj_dispatch_as<Fn>(o ? &o->obj : nullptr, o && obj_is_a(&o->obj, CLS_LICHT), word);
}

// Has to stand directly before the dispatched call it is meant for: without it, obj_init(o) inside
// licht_init, for example, would come back to licht_init.
void parent() { obj_call_parent(CLS_GEO_OBJEKT); }

bool is_spot(const LICHT* l) { return (l->kind & LICHT_SPOT) != 0; }
bool is_local(const LICHT* l) { return (l->kind & LICHT_LOCAL) != 0; }

// A value that is no number (from a damaged file) counts as 0.
float clamp01(float v) { return v >= 1.0f ? 1.0f : !(v > 0.0f) ? 0.0f : v; }

void set_defaults(LICHT* l)
{
    l->kind = 0;
    l->angle = 30.0f;
    l->reserved = 1.0f;
    l->colour[0] = l->colour[1] = l->colour[2] = 1.0f;
}

int build_rings(LICHT* l)
{
    if (!wsym_make_three_rings(&l->ring1, 1.0, LICHT_RING_POINTS))
        return 0;
    if (!wsym_make_three_rings(&l->ring2, 1.7320508, LICHT_RING_POINTS))
        return 0;
    return 1;
}

// The matrix pointers aim into the light's own record, so they cannot be taken over from another
// light. They are set again for a copy and after the symbols were cleared.
void link_matrices(LICHT* l)
{
    l->cone.points.matrix = &l->geo.world;
    l->ring1.points.matrix = &l->geo.world;
    l->ring2.points.matrix = &l->geo.world;
}

// ---- Class words ----------------------------------------------------------------------

int set_kind(GEO_OBJEKT* o, int kind)
{
    if (kind < 0 || kind > 3)
        return 0;
    LIGHT(o)->kind = static_cast<uint32_t>(kind);
    return 1;
}
int get_kind(GEO_OBJEKT* o) { return static_cast<int>(LIGHT(o)->kind); }

int set_colour(GEO_OBJEKT* o, const float* rgb)
{
    for (int c = 0; c < 3; c++)
        LIGHT(o)->colour[c] = clamp01(rgb[c]);
    return 1;
}
int get_colour(GEO_OBJEKT* o, float* rgb)
{
    std::memcpy(rgb, LIGHT(o)->colour, sizeof LIGHT(o)->colour);
    return 1;
}

// Fails for a light without the cone bit and leaves its stored angle alone. For a spot the value
// is limited, so 120 becomes 85 and 0 becomes 0.1; the upper limit keeps the tangent in
// licht_build_cone finite. The cone symbol takes the new angle when licht_update_view next
// rebuilds it.
int set_angle(GEO_OBJEKT* o, float a)
{
    LICHT* l = LIGHT(o);
    if (!is_spot(l))
        return 0;
    if (a >= 85.0f)
        a = 85.0f;
    if (a <= 0.1f)
        a = 0.1f;
    l->angle = a;
    return 1;
}
int get_angle(GEO_OBJEKT* o, float* out)
{
    *out = LIGHT(o)->angle;
    return 1;
}

int get_effects(GEO_OBJEKT* o, uint32_t* out)
{
    *out = LIGHT(o)->effects;
    return 1;
}

// Replaces all effect bits at once and sets up the flare values to match. With the flare bit, the
// light gets 10 circles of 6 segments (flare[1] + 1) and a radius of 0.05 of the view width;
// without it the count drops to 0.
int set_effects(GEO_OBJEKT* o, uint32_t bits)
{
    LICHT* l = LIGHT(o);
    l->effects = bits;
    if (bits & LICHT_FX_FLARES) {
        l->flare[0] = 10;
        l->flare[1] = 5;
        l->flare_size[0] = 0.05f;
    } else {
        l->flare[0] = 0;
    }
    return 1;
}

// The values are one constant table shared by all lights. The caller must provide room for
// LICHT_EFFECT_VALUES floats, and the buffer stays untouched when the light has no effects.
int get_effect_data(GEO_OBJEKT* o, float* out)
{
    if (!LIGHT(o)->effects)
        return 0;
    std::memcpy(out, EFFECT_DATA, sizeof EFFECT_DATA);
    return 1;
}

int has_effects(GEO_OBJEKT* o) { return LIGHT(o)->effects ? 1 : 0; }

// ---- Base words -----------------------------------------------------------------------

QVL_OBJEKT* licht_allocate(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(LICHT))); }
int licht_record_size(QVL_OBJEKT*) { return sizeof(LICHT); }

int licht_init(QVL_OBJEKT* o)
{
    LICHT* l = LIGHT(GEO(o));
    parent();
    if (!obj_init(o))
        return 0;
    // The rim count is the one the cone is built for, so that a copy rebuilds
    // the same cone.
    l->rim_count = LICHT_RIM_POINTS;
    // The defaults must come before the cone is built, because licht_build_cone takes the tangent
    // of the stored angle.
    set_defaults(l);
    Vec3 zero = {0, 0, 0};
    geo_move_by(&l->geo, &zero);
    if (!wire_init(&l->cone) || !wire_init(&l->ring1) || !wire_init(&l->ring2))
        return 0;
    link_matrices(l);
    if (!licht_build_cone(&l->geo, 1.0, l->rim_count) || !build_rings(l))
        return 0;
    l->effects = 0;
    std::memset(l->flare, 0, sizeof l->flare);
    std::memset(l->flare_size, 0, sizeof l->flare_size);
    return 1;
}

// Raises the counter around the parent's delete, so that a licht_release running inside it frees
// the symbols for good.
int licht_delete(QVL_OBJEKT* o)
{
    deleting++;
    parent();
    int r = obj_delete(o);
    deleting--;
    return r;
}

int licht_release(QVL_OBJEKT* o)
{
    LICHT* l = LIGHT(GEO(o));
    parent();
    if (!obj_release(o))
        return 0;
    set_defaults(l);
    WireModel* models[3] = {&l->cone, &l->ring1, &l->ring2};
    for (WireModel* w : models) {
        if (deleting)
            wsym_release(w);
        else
            wsym_clear(w);
    }
    // A light that is released without being deleted goes on being used, so its emptied symbols
    // are tied to its world matrix again. During a delete this would be pointless.
    if (!deleting)
        link_matrices(l);
    return 1;
}

// The parent copies the geometric part. The symbols are built anew for the target instead of being
// copied, since they own their points and refer to the matrix of their light.
int licht_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    LICHT *s = LIGHT(GEO(src)), *d = LIGHT(GEO(dst));
    parent();
    if (!obj_copy_to(src, dst))
        return 0;
    d->rim_count = s->rim_count;
    link_matrices(d);
    if (!licht_build_cone(&d->geo, 1.0, d->rim_count) || !build_rings(d))
        return 0;
    d->kind = s->kind;
    d->angle = s->angle;
    d->reserved = s->reserved;
    std::memcpy(d->colour, s->colour, sizeof d->colour);
    d->effects = s->effects;
    std::memcpy(d->flare, s->flare, sizeof d->flare);
    std::memcpy(d->flare_size, s->flare_size, sizeof d->flare_size);
    return 1;
}

int licht_prop_count(QVL_OBJEKT* o) { return obj_prop_count_parent(o, CLS_GEO_OBJEKT) + 5; }

// Takes values into the light; licht_prop_write gives them out. Numbers below pc belong to the
// parent, so own index = first + k - pc: with pc = 9, first = 10 and count = 2, the values go to
// green and blue. Components outside the request keep their present value because rgb starts from
// the stored colour.
int licht_prop_read(QVL_OBJEKT* o, int count, int first, const float* v)
{
    LICHT* l = LIGHT(GEO(o));
    int pc = obj_prop_read_parent(o, CLS_GEO_OBJEKT, count, first, v);
    float rgb[3] = {l->colour[0], l->colour[1], l->colour[2]};
    bool colour = false;
    for (int k = 0; k < count; k++) {
        int i = first + k - pc;
        if (i >= 0 && i < 3)
            rgb[i] = v[k], colour = true;
        if (i == 3 && is_spot(l) && v[k] != l->angle)
            licht_set_angle(&l->geo, v[k]);
    }
    // The colour is set once, after the loop, so that the components arrive together and pass
    // through the clamping of the class word.
    if (colour)
        licht_set_colour(&l->geo, rgb);
    return 1;
}

int licht_prop_write(QVL_OBJEKT* o, int count, int first, float* v)
{
    LICHT* l = LIGHT(GEO(o));
    int pc = obj_prop_write_parent(o, CLS_GEO_OBJEKT, count, first, v);
    // Every requested value is written, for lights of every kind: the angle
    // as stored, the dummy as 0.
    const float own[5] = {l->colour[0], l->colour[1], l->colour[2], l->angle, 0.0f};
    for (int k = 0; k < count; k++) {
        int i = first + k - pc;
        if (i >= 0 && i < 5)
            v[k] = own[i];
    }
    return 1;
}

// The parent's count is fetched before parent() is called, since the redirection has to meet
// obj_prop_name and not the count query. An index past the five own names gives null.
const char* licht_prop_name(QVL_OBJEKT* o, int i)
{
    int pc = obj_prop_count_parent(o, CLS_GEO_OBJEKT);
    if (i < pc) {
        parent();
        return obj_prop_name(o, i);
    }
    return i - pc < 5 ? PROP_NAMES[i - pc] : nullptr;
}

// ---- Geometric messages ---------------------------------------------------------------

int refuse(GEO_OBJEKT*) { return 0; }
// Together with refuse, this fills the slots for adding, inserting and counting points: a light
// has no points to edit, so the request fails with 0.
int refuse_i(GEO_OBJEKT*, int) { return 0; }

// Cone length for a view. Below VIEW_TYPE_CAMERA it is the view's scale; from there on it is the
// edge of the cube around the bounds of pkl_main_id. An unknown view or missing bounds give 1.0.
double cone_length(int view)
{
    ViewRecord* v = svc_view_find(view);
    if (!v)
        return 1.0;
    if (v->type < VIEW_TYPE_CAMERA)
        return v->scale;
    Vec3 mn, mx;
    if (!pkl_get_bounds(pkl_main_id, &mn, &mx, nullptr))
        return 1.0;
    vec_cube_about_mid(&mn, &mx);
    return mx.x - mn.x;
}

// Brings the symbols up to date for one view, in a fixed order: shape, world transform,
// invalidating the old projection, new projection. A later step works on the result of the earlier
// one. The cone is rebuilt here on every call because its length depends on the view, while the
// rings keep their shape.
int licht_update_view(GEO_OBJEKT* o, int view)
{
    LICHT* l = LIGHT(o);
    if (is_spot(l)) {
        licht_build_cone(o, cone_length(view), l->rim_count);
        wsym_transform(&l->cone);
        svc_view_invalidate_object_view(&l->cone.points, view);
        svc_wire_refresh_projection(&l->cone, view);
    }
    if (is_local(l)) {
        WireModel* rings[2] = {&l->ring1, &l->ring2};
        for (WireModel* w : rings) {
            wsym_transform(w);
            svc_view_invalidate_object_view(&w->points, view);
            svc_wire_refresh_projection(w, view);
        }
    }
    return 1;
}

// Draws a closed polygon of n segments, with n held between 3 and 200. The last point repeats the
// first to close the line, which is why the arrays hold 201 entries.
void draw_circle(TwinWindow* win, int cx, int cy, double r, int n)
{
    if (n > 200)
        n = 200;
    if (n < 3)
        n = 3;
    int32_t xs[201], ys[201];
    for (int k = 0; k <= n; k++) {
        double a = 6.28318 * k / n;
        xs[k] = cx + static_cast<int32_t>(r * std::cos(a));
        ys[k] = cy + static_cast<int32_t>(r * std::sin(a));
    }
    svc_tdraw_polyline(win, n + 1, xs, ys);
}

// Serves several drawing slots alike. The projected origin places the bulb and the lens effects,
// and these are left out when the projection reports it as not shown. Bounds, cone and rings are
// drawn regardless, since they may reach into the view even then.
int licht_draw(GEO_OBJEKT* o, int view)
{
    LICHT* l = LIGHT(o);
    ViewRecord* vr = svc_view_find(view);
    if (!vr)
        return 0;
    Vec3 at = {0, 0, 0};
    geo_point_to_world(o, &at);
    int x = 0, y = 0;
    int shown = svc_view_project_object(&at, view, &x, &y);
    licht_update_view(o, view);
    TwinWindow* win = vr->window;
    if (shown) {
        // The bulb takes a twentieth of the view but at least 10 pixels: a width of 640 gives 32,
        // and 150 gives 7, raised to 10.
        int w = vr->width / 20 < 10 ? 10 : vr->width / 20;
        int h = vr->height / 20 < 10 ? 10 : vr->height / 20;
        // A small bulb: round top, narrow socket.
        const int32_t bx[10] = {x - w / 4, x - w / 2, x - w / 2, x - w / 4, x + w / 4,
                                x + w / 2, x + w / 2, x + w / 4, x + w / 4, x - w / 4};
        const int32_t by[10] = {y + h / 4, y, y - h / 4, y - h / 2, y - h / 2,
                                y - h / 4, y, y + h / 4, y + h / 2, y + h / 2};
        svc_tdraw_polyline(win, 10, bx, by);
    }
    geo_draw_bounds_named(o, view);
    if (is_spot(l))
        svc_wire_draw_in_view(&l->cone, view);
    if (is_local(l) && !o->edit) {
        // Dashing changes the window's drawing state, so colour and line style are saved first and
        // put back after the rings. A style of 0 is not restored.
        int colour = svc_tdraw_get_color(win), style = svc_tdraw_get_line_style(win);
        svc_tdraw_line_dashed(win);
        svc_wire_draw_in_view(&l->ring1, view);
        svc_wire_draw_in_view(&l->ring2, view);
        svc_tdraw_set_color(win, colour);
        if (style)
            svc_tdraw_set_line_style(win, style);
    }
    if (shown && vr->type >= VIEW_TYPE_CAMERA && (l->effects & 0x1F)) {
        double vw = vr->width;
        if (l->effects & LICHT_FX_KREIS)
            draw_circle(win, x, y, 0.05 * vw, 10);
        if (l->effects & LICHT_FX_HALO)
            draw_circle(win, x, y, 0.3 * vw, 30);
        if (l->effects & LICHT_FX_RING) {
            draw_circle(win, x, y, 0.2 * vw, 30);
            draw_circle(win, x, y, 0.21 * vw, 30);
        }
        int c = l->flare[0];
        // The bit is tested as well as the count, because licht_toggle_effect clears the bit and
        // leaves flare[0] at 10.
        if ((l->effects & LICHT_FX_FLARES) && c > 0) {
            // The flares lie on the line from the light through the view's centre to the mirrored
            // point. With the light at x = 120, the centre at 320 and 10 circles, the step is 40:
            // circle 5 sits on the centre and circle 10 at 520.
            double cx = vr->origin_x + vr->width / 2.0, cy = vr->origin_y + vr->height / 2.0;
            double sx = 2.0 * (cx - x) / c, sy = 2.0 * (cy - y) / c;
            for (int k = 1; k <= c; k++)
                draw_circle(win, x + static_cast<int>(k * sx), y + static_cast<int>(k * sy), l->flare_size[0] * vw,
                            l->flare[1] + 1);
        }
    }
    return 1;
}

int licht_draw_point(GEO_OBJEKT* o, int, int view) { return licht_draw(o, view); }

int licht_add_view(GEO_OBJEKT* o, int view)
{
    LICHT* l = LIGHT(o);
    parent();
    if (!geo_add_view(o, view))
        return 0;
    bool ok = true;
    if (is_spot(l))
        ok = pts_add_view_proj(&l->cone.points, view);
    if (ok && is_local(l)) {
        ok = pts_add_view_proj(&l->ring1.points, view) && pts_add_view_proj(&l->ring2.points, view);
        // ring2 is the last one added, so after a failure there is at most a projection of ring1
        // and the cone to take back.
        if (!ok) {
            pts_remove_view_proj(&l->ring1.points, view);
            pts_remove_view_proj(&l->cone.points, view);
        }
    }
    // The parent has already added the view at this point and must give it up again, so that a
    // failed call leaves the light without a half-made view.
    if (!ok) {
        parent();
        geo_remove_view(o, view);
        return 0;
    }
    return 1;
}

int licht_remove_view(GEO_OBJEKT* o, int view)
{
    LICHT* l = LIGHT(o);
    if (is_spot(l))
        pts_remove_view_proj(&l->cone.points, view);
    if (is_local(l)) {
        pts_remove_view_proj(&l->ring1.points, view);
        pts_remove_view_proj(&l->ring2.points, view);
    }
    parent();
    geo_remove_view(o, view);
    return 1;
}

// Gives the box around the projected origin, half a twentieth of the view to either side: in a
// view of 640 by 480 it reaches 16 pixels left and right and 12 up and down.
int licht_screen_rect(GEO_OBJEKT* o, int view, int32_t* mn, int32_t* mx)
{
    ViewRecord* vr = svc_view_find(view);
    if (!vr)
        return 0;
    Vec3 at = {0, 0, 0};
    geo_point_to_world(o, &at);
    int x = 0, y = 0;
    svc_view_project_object(&at, view, &x, &y);
    int w = vr->width / 20 / 2, h = vr->height / 20 / 2;
    mn[0] = x - w, mn[1] = y - h;
    mx[0] = x + w, mx[1] = y + h;
    return 1;
}

}  // namespace

// ---- Cone -----------------------------------------------------------------------------------

int licht_build_cone(GEO_OBJEKT* o, double length, int n)
{
    LICHT* l = LIGHT(o);
    if (n < 0)
        return 0;
    int have_edges = l->cone.edge_count;
    // The symbol is resized only when the counts differ, which spares a new allocation on the
    // rebuild at every view update. For n = 8 it has 10 points and 9 edges.
    if (l->cone.points.count != n + 2 || have_edges != n + 1) {
        if (!wsym_size(&l->cone, n + 2, n + 1, 0))
            return 0;
    }
    // Length 1 and 30 degrees give r = 0.577. Point 0 is the apex and point 1 the end of the axis
    // at -length; the rim circle lies at half that depth, and each rim point is joined to the
    // apex.
    double r = length * std::tan(l->angle * 3.14159265358979323846 / 180.0);
    wsym_set_point(&l->cone, 0, 0, 0, 0);
    wsym_set_point(&l->cone, 1, 0, -length, 0);
    wsym_set_edge(&l->cone, 0, 0, 1);
    for (int k = 0; k < n; k++) {
        double a = 6.28318 / n * k;
        wsym_set_point(&l->cone, 2 + k, r * std::sin(a), -length / 2, r * std::cos(a));
        wsym_set_edge(&l->cone, 1 + k, 0, 2 + k);
    }
    return 1;
}

// ---- Editor logic ------------------------------------------------------------------------

float licht_colour_from_field(GEO_OBJEKT* o, int c, int value, int* clamped)
{
    int n = value < 0 ? 0 : value > 255 ? 255 : value;
    // The flag is written before the component is checked, so the caller learns about the range
    // even when the call then fails.
    if (clamped)
        *clamped = n != value;
    float rgb[3];
    if (c < 0 || c > 2 || !licht_get_colour(o, rgb))
        return 0.0f;
    // The factor is 1/255: a typed 128 is stored as about 0.50196, and licht_colour_from_slider
    // turns that back into 128.
    rgb[c] = static_cast<float>(n * 0.003921569);
    licht_set_colour(o, rgb);
    return rgb[c];
}

int licht_colour_from_slider(GEO_OBJEKT* o, int c, float value)
{
    float rgb[3];
    if (c < 0 || c > 2 || !licht_get_colour(o, rgb))
        return 0;
    rgb[c] = value;
    licht_set_colour(o, rgb);
    // Read back after storing so that the result shows the clamped value: a slider value of 1.7 is
    // stored as 1.0 and gives 255.
    licht_get_colour(o, rgb);
    return static_cast<int>(rgb[c] * 255.0 + 0.5);
}

int licht_toggle_effect(GEO_OBJEKT* o, uint32_t bit, int on)
{
    uint32_t bits = 0;
    if (!licht_get_effects(o, &bits))
        return 0;
    if (on)
        return licht_set_effects(o, bits | bit);
    // Writing to the record directly is possible here because licht_get_effects has succeeded,
    // which it does for lights alone. The flare values stay as they are.
    LIGHT(o)->effects = bits & ~bit;
    return 1;
}

// ---- Registration ---------------------------------------------------------------------------

int licht_class_init(void)
{
    ObjectClass* d = licht_class_desc;
    // Inheriting comes first, so that the slots set below replace the parent's entries instead of
    // being overwritten by them.
    geo_cls_inherit(d);
    // The order of this list is fixed by the dispatch functions, which address the same entries as
    // GEO_WORDS + 0 to GEO_WORDS + 9. A new word goes at the end and needs LICHT_WORDS raised.
    obj_cls_set_own_slots(d, GEO_WORDS, LICHT_WORDS,
                          {
                              OBJ_SLOT_FN(licht_set_kind, set_kind),
                              OBJ_SLOT_FN(licht_get_kind, get_kind),
                              OBJ_SLOT_FN(licht_set_colour, set_colour),
                              OBJ_SLOT_FN(licht_get_colour, get_colour),
                              OBJ_SLOT_FN(licht_set_angle, set_angle),
                              OBJ_SLOT_FN(licht_get_angle, get_angle),
                              OBJ_SLOT_FN(licht_get_effects, get_effects),
                              OBJ_SLOT_FN(licht_set_effects, set_effects),
                              OBJ_SLOT_FN(licht_get_effect_data, get_effect_data),
                              OBJ_SLOT_FN(licht_has_effects, has_effects),
                          });
    OBJ_SET_SLOT(d, obj_allocate, licht_allocate);
    OBJ_SET_SLOT(d, obj_get_record_size, licht_record_size);
    OBJ_SET_SLOT(d, obj_init, licht_init);
    OBJ_SET_SLOT(d, obj_delete, licht_delete);
    OBJ_SET_SLOT(d, obj_release, licht_release);
    OBJ_SET_SLOT(d, obj_copy_to, licht_copy);
    OBJ_SET_SLOT(d, obj_prop_count, licht_prop_count);
    OBJ_SET_SLOT(d, obj_prop_read, licht_prop_read);
    OBJ_SET_SLOT(d, obj_prop_write, licht_prop_write);
    OBJ_SET_SLOT(d, obj_prop_name, licht_prop_name);
    OBJ_SET_SLOT(d, geo_draw, licht_draw);
    OBJ_SET_SLOT(d, geo_draw_solid, licht_draw);
    OBJ_SET_SLOT(d, geo_draw_points, licht_draw);
    OBJ_SET_SLOT(d, geo_draw_point, licht_draw_point);
    OBJ_SET_SLOT(d, geo_draw_selection, licht_draw);
    OBJ_SET_SLOT(d, geo_update_view_projection, licht_update_view);
    OBJ_SET_SLOT(d, geo_add_point, refuse);
    OBJ_SET_SLOT(d, geo_set_point_count, refuse_i);
    OBJ_SET_SLOT(d, geo_insert_point, refuse_i);
    OBJ_SET_SLOT(d, geo_add_view, licht_add_view);
    OBJ_SET_SLOT(d, geo_remove_view, licht_remove_view);
    OBJ_SET_SLOT(d, geo_screen_rect, licht_screen_rect);
    ClassTable[CLS_LICHT] = d;
    return 1;
}

// ---- Dispatch -------------------------------------------------------------------------------

int licht_set_kind(GEO_OBJEKT* l, int kind)
{
    auto fn = class_word<SlotFn_licht_set_kind>(l, GEO_WORDS + 0);
    return fn ? fn(l, kind) : 0;
}
int licht_get_kind(GEO_OBJEKT* l)
{
    auto fn = class_word<SlotFn_licht_get_kind>(l, GEO_WORDS + 1);
    return fn ? fn(l) : 0;
}
int licht_set_colour(GEO_OBJEKT* l, const float* rgb)
{
    auto fn = class_word<SlotFn_licht_set_colour>(l, GEO_WORDS + 2);
    return fn ? fn(l, rgb) : 0;
}
int licht_get_colour(GEO_OBJEKT* l, float* rgb)
{
    auto fn = class_word<SlotFn_licht_get_colour>(l, GEO_WORDS + 3);
    return fn ? fn(l, rgb) : 0;
}
int licht_set_angle(GEO_OBJEKT* l, float degrees)
{
    auto fn = class_word<SlotFn_licht_set_angle>(l, GEO_WORDS + 4);
    return fn ? fn(l, degrees) : 0;
}
int licht_get_angle(GEO_OBJEKT* l, float* out)
{
    auto fn = class_word<SlotFn_licht_get_angle>(l, GEO_WORDS + 5);
    return fn ? fn(l, out) : 0;
}
int licht_get_effects(GEO_OBJEKT* l, uint32_t* out)
{
    auto fn = class_word<SlotFn_licht_get_effects>(l, GEO_WORDS + 6);
    return fn ? fn(l, out) : 0;
}
int licht_set_effects(GEO_OBJEKT* l, uint32_t bits)
{
    auto fn = class_word<SlotFn_licht_set_effects>(l, GEO_WORDS + 7);
    return fn ? fn(l, bits) : 0;
}
int licht_get_effect_data(GEO_OBJEKT* l, float* out)
{
    auto fn = class_word<SlotFn_licht_get_effect_data>(l, GEO_WORDS + 8);
    return fn ? fn(l, out) : 0;
}
int licht_has_effects(GEO_OBJEKT* l)
{
    auto fn = class_word<SlotFn_licht_has_effects>(l, GEO_WORDS + 9);
    return fn ? fn(l) : 0;
}
