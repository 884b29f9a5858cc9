// "Textur-Objekte": registration, life cycle, kinds with their symbols, the
// texture-area grid, class words and geometric messages.
#include "objects/classes/textur_obj.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_slots.h"
#include "objects/classes/kamera.h"
#include "objects/geo/pkl.h"
#include "objects/geo/wire_sym.h"

// Gives texture objects their class: each holds two wire models, a symbol of the projection body
// and a grid over the covered texture area. The setters store a value, rebuild whichever model
// depends on it, transform it with the object's world matrix and redraw if the object stands in
// the current plot-body list. The public functions at the end look up the class word and call the
// matching setter or getter, so txo_class_init has to run before them. Overridden base words first
// switch to the parent class, run the base body and then bring the two models into line.
ObjectClass txo_class_desc[TXO_WORDS];
float txo_cos_table[32];
float txo_sin_table[32];

namespace {

// A counter, not a flag: a delete nested inside another one must not switch the outer delete back
// to mere clearing. txo_delete raises it, txo_release reads it.
int deleting;           // release frees the wire models
// Raised by txo_mode_changed around txo_set_kind and read by shown_again; counted, so nested use
// balances.
int redraw_suppressed;  // a mode change redraws once itself

// Looks up a class word and passes along whether the object really is a texture object. A null
// object goes in as null with the test false, so the dispatchers below need no check of their own;
// they turn a null result into 0 or nullptr.
template <typename Fn>
Fn class_word(GEO_OBJEKT* o, int word)
{
    return obj_dispatch_as<Fn>(o ? &o->obj : nullptr, o && obj_is_a(&o->obj, CLS_TEXTUR_OBJ), word);
}

// Has to stand directly before the generic call it is meant for, because it steers that call to
// the GEO_OBJEKT body. Without it, txo_init calling obj_init would land in txo_init again.
void parent() { obj_call_parent(CLS_GEO_OBJEKT); }

void invalidate(TEXTUR_OBJ* t)
{
    svc_view_invalidate_object_caches(&t->symbol.points);
    svc_view_invalidate_object_caches(&t->grid.points);
}

// The wire models follow the frame; the grid only outside an edit.
void follow_frame(TEXTUR_OBJ* t)
{
    wsym_transform(&t->symbol);
    // During an edit txo_draw leaves the grid out, so its transform can wait; txo_end_edit makes
    // up for it.
    if (!t->geo.edit)
        wsym_transform(&t->grid);
    invalidate(t);
}

// Sizes the symbol for the kind, then sets points, edges and the tags that mark the origin and the
// directions of U and V. Returns 0 only when the model cannot be sized; a kind without a case,
// such as TXO_NONE, leaves the model as it is and counts as success.
int build_symbol(TEXTUR_OBJ* t, int kind)
{
    WireModel* w = &t->symbol;
    const float *c = txo_cos_table, *s = txo_sin_table;
    switch (kind) {
    case TXO_FLAT: {
        if (!wsym_size(w, 4, 4, 3))
            return 0;
        // A unit square around the origin. Point 1 lies along x from point 0 and point 2 along y,
        // which is why they carry "U" and "V"; with this numbering the edges 0-1, 0-2, 1-3 and 2-3
        // run round the square without a diagonal.
        const double p[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}};
        for (int i = 0; i < 4; i++)
            wsym_set_point(w, i, p[i][0], p[i][1], 0);
        wsym_set_edge(w, 0, 0, 1);
        wsym_set_edge(w, 1, 0, 2);
        wsym_set_edge(w, 2, 1, 3);
        wsym_set_edge(w, 3, 2, 3);
        wsym_set_tag(w, 0, 0, "0");
        wsym_set_tag(w, 1, 1, "U");
        wsym_set_tag(w, 2, 2, "V");
        return 1;
    }
    case TXO_SPHERE: {
        // Two rings of 32 points, 0..31 in the x-y plane and 32..63 in the x-z plane. The 67 edges
        // are 32 + 32 for the rings and 3 for the axes.
        if (!wsym_size(w, 64, 67, 3))
            return 0;
        for (int k = 0; k < 32; k++) {
            wsym_set_point(w, k, -c[k], s[k], 0);
            wsym_set_point(w, 32 + k, -c[k], 0, s[k]);
            // The remainder closes the ring: k = 31 joins point 31 to point 0.
            wsym_set_edge(w, k, k, (k + 1) % 32);
            wsym_set_edge(w, 32 + k, 32 + k, 32 + (k + 1) % 32);
        }
        // The three axes, each between opposite ring points: 0 and 16 are x = -1 and x = 1, 8 and
        // 24 are y = 1 and y = -1, 40 and 56 are z = 1 and z = -1.
        wsym_set_edge(w, 64, 0, 16);
        wsym_set_edge(w, 65, 8, 24);
        wsym_set_edge(w, 66, 40, 56);
        wsym_set_tag(w, 0, 0, "0");
        wsym_set_tag(w, 1, 8, "U");
        wsym_set_tag(w, 2, 48, "V");
        return 1;
    }
    case TXO_CYLINDER: {
        // A height of exactly 0 would let both rings coincide. The replacement is written into the
        // record itself, so build_grid and later readers of the record see the same height as the
        // symbol.
        if (t->record[TXO_HEIGHT] == 0.0f)
            t->record[TXO_HEIGHT] = 1.0f;
        double h = t->record[TXO_HEIGHT];
        // 65 points are two rings of 32 and the centre of the top; 68 edges are 64 ring edges and
        // 4 struts.
        if (!wsym_size(w, 65, 68, 3))
            return 0;
        for (int k = 0; k < 32; k++) {
            wsym_set_point(w, k, -c[k], s[k], h / 2);
            wsym_set_point(w, 32 + k, -c[k], s[k], -h / 2);
            wsym_set_edge(w, k, k, (k + 1) % 32);
            wsym_set_edge(w, 32 + k, 32 + k, 32 + (k + 1) % 32);
        }
        wsym_set_point(w, 64, 0, 0, h / 2);
        // A strut every quarter turn: l = 1 joins top point 8 to bottom point 40, exactly below
        // it.
        for (int l = 0; l < 4; l++)
            wsym_set_edge(w, 64 + l, 8 * l, 32 + 8 * l);
        wsym_set_tag(w, 0, 0, "0");
        wsym_set_tag(w, 1, 8, "U");
        // Point 32 lies below point 0 on the lower ring, because V runs downwards on the cylinder,
        // as it does in build_grid.
        wsym_set_tag(w, 2, 32, "V");
        return 1;
    }
    default: return 1;
    }
}

// Places the grid points on the projection body, row by row, from u, v, du, dv and the kind. It
// only sets positions; call wsym_transform or follow_frame afterwards so that the transformed
// points agree.
void build_grid(TEXTUR_OBJ* t)
{
    int nc = t->grid_cols, nr = t->grid_rows;
    // Writes nothing unless the model holds exactly the points the loops address, for instance
    // when the grid was cleared by a release and not sized again.
    if (t->grid.points.count != nc * nr)
        return;
    // nc points enclose nc - 1 gaps: with 10 columns and du = 1 the step is 1/9, and column 9
    // lands exactly on u + du. Both counts must therefore be above 1.
    double su = t->du / (nc - 1), sv = t->dv / (nr - 1);
    double h = t->record[TXO_HEIGHT];
    for (int j = 0; j < nr; j++)
        for (int i = 0; i < nc; i++) {
            int k = j * nc + i;
            switch (t->kind) {
            // The shift by -0.5 lays the texture range 0..1 over the symbol's square: u = 0 falls
            // on x = -0.5, u = 1 on x = 0.5.
            case TXO_FLAT: wsym_set_point(&t->grid, k, t->u - 0.5 + i * su, t->v - 0.5 + j * sv, 0); break;
            case TXO_CYLINDER: {
                // u counts full turns, starting at -x like the symbol's point 0. u = 0.25 gives a
                // quarter turn and the position (0, 1), which is symbol point 8 with the tag "U".
                double a = 6.2831853 * (t->u + i * su);
                // v runs from top to bottom: 0 gives z = h/2, 1 gives z = -h/2.
                wsym_set_point(&t->grid, k, -std::cos(a), std::sin(a), h / 2 - h * (t->v + j * sv));
                break;
            }
            case TXO_SPHERE: {
                double l = 6.2831853 * (t->u + i * su);
                // Latitude from pole to pole: with v = 0 the first row has b = 1.570795, the upper
                // pole; v = 0.5 starts on the equator, and v + j * sv = 1 reaches the lower pole.
                double b = (1.0 - t->v) * 3.14159 - 1.570795 - j * sv * 3.14159;
                wsym_set_point(&t->grid, k, -std::cos(l) * std::cos(b), std::sin(l) * std::cos(b), std::sin(b));
                break;
            }
            // A kind without a projection formula keeps the grid points where they were.
            default: return;
            }
        }
}

// A grid of nc x nr points with its row and column lines.
int size_grid(TEXTUR_OBJ* t) { return wsym_make_grid(&t->grid, t->grid_cols, t->grid_rows); }

// Called after a change of shape. An object outside the current plot-body list causes no redraw;
// for one inside, the caches are dropped before the redraw, so that it shows the new points.
void shown_again(TEXTUR_OBJ* t)
{
    if (!pkl_contains(pkl_current_id, &t->geo))
        return;
    invalidate(t);
    if (!redraw_suppressed)
        svc_dm_redraw();
}

// ---- Class words ---------------------------------------------------------------------

int set_kind(GEO_OBJEKT* o, int kind)
{
    TEXTUR_OBJ* t = TXO(o);
    // The four kinds TXO_FLAT to TXO_NONE; other values are refused before anything is touched.
    if (kind < 0 || kind > 3)
        return 0;
    // The symbol comes first because it can fail: on 0 the stored kind and the grid are still the
    // old ones.
    if (!build_symbol(t, kind))
        return 0;
    // Must be stored before build_grid, which picks its formula by t->kind.
    t->kind = kind;
    build_grid(t);
    follow_frame(t);
    shown_again(t);
    return 1;
}

int get_kind(GEO_OBJEKT* o) { return TXO(o)->kind; }

// Takes a full record: rec must point to TXO_RECORD_SIZE floats. The symbol is rebuilt before the
// grid because build_symbol may replace a cylinder height of 0 by 1, and the grid has to use that
// same height.
int set_record(GEO_OBJEKT* o, const float* rec)
{
    TEXTUR_OBJ* t = TXO(o);
    std::memcpy(t->record, rec, sizeof t->record);
    // The height shapes the cylinder symbol, the rest only the grid.
    if (t->kind == TXO_CYLINDER)
        build_symbol(t, t->kind);
    build_grid(t);
    follow_frame(t);
    shown_again(t);
    return 1;
}

// The caller's buffer must have room for TXO_RECORD_SIZE floats, since the whole record is copied.
int get_record(GEO_OBJEKT* o, float* rec)
{
    std::memcpy(rec, TXO(o)->record, sizeof TXO(o)->record);
    return 1;
}

int set_material(GEO_OBJEKT* o, QVL_OBJEKT* m)
{
    // Only the pointer is kept. txo_forget_material has to clear it when the material is deleted,
    // or it would dangle.
    TXO(o)->material = m;
    // Named after the material again, "Kachel1" stays "Kachel1": its own
    // name is no rival for the new one.
    obj_set_name(&o->obj, m ? m->name : "Undefined");
    return 1;
}

QVL_OBJEKT* get_material(GEO_OBJEKT* o) { return TXO(o)->material; }

int set_projection(GEO_OBJEKT* o, float u, float v, float du, float dv)
{
    TEXTUR_OBJ* t = TXO(o);
    t->u = u, t->v = v, t->du = du, t->dv = dv;
    // During an edit the values are just stored; txo_end_edit builds the grid from them once.
    if (o->edit)
        return 1;
    // The symbol does not depend on the covered area, so only the grid is rebuilt and transformed.
    build_grid(t);
    wsym_transform(&t->grid);
    shown_again(t);
    return 1;
}

int get_projection(GEO_OBJEKT* o, float* u, float* v, float* du, float* dv)
{
    TEXTUR_OBJ* t = TXO(o);
    *u = t->u, *v = t->v, *du = t->du, *dv = t->dv;
    return 1;
}

// ---- Base words -----------------------------------------------------------------------

QVL_OBJEKT* txo_allocate(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(TEXTUR_OBJ))); }
int txo_record_size(QVL_OBJEKT*) { return sizeof(TEXTUR_OBJ); }

int txo_init(QVL_OBJEKT* o)
{
    TEXTUR_OBJ* t = TXO(GEO(o));
    // The base part comes first; it sets up the world matrix the two models are attached to below.
    parent();
    if (!obj_init(o))
        return 0;
    // Starts as a flat projection that covers the texture exactly once, with height 1 ready for a
    // change to the cylinder.
    t->kind = TXO_FLAT;
    t->u = t->v = 0.0f;
    t->du = t->dv = 1.0f;
    std::memset(t->record, 0, sizeof t->record);
    t->record[TXO_HEIGHT] = 1.0f;
    t->grid_cols = t->grid_rows = TXO_GRID_N;
    t->material = nullptr;
    if (!wire_init(&t->symbol))
        return 0;
    if (!wire_init(&t->grid)) {
        // The symbol was already set up, so it is given back when the grid fails.
        wsym_release(&t->symbol);
        return 0;
    }
    // Both models point at the matrix inside this very object. A byte copy of the struct would
    // leave them pointing into the source.
    t->symbol.points.matrix = &t->geo.world;
    t->grid.points.matrix = &t->geo.world;
    obj_set_secret(o);
    // The grid needs its size before build_grid, which does nothing while the point count does not
    // match.
    if (!size_grid(t) || !build_symbol(t, TXO_FLAT))
        return 0;
    build_grid(t);
    follow_frame(t);
    return 1;
}

int txo_delete(QVL_OBJEKT* o)
{
    // Deleted on its own (not by its camera): the camera must not keep it.
    kam_forget_texture_object(GEO(o));
    // Keeps the counter up for the whole base delete, so that a release running inside it frees
    // the wire models instead of clearing them.
    deleting++;
    parent();
    int r = obj_delete(o);
    deleting--;
    return r;
}

int txo_release(QVL_OBJEKT* o)
{
    TEXTUR_OBJ* t = TXO(GEO(o));
    parent();
    int r = obj_release(o);
    // Two kinds of release: within a delete the models are freed for good, otherwise they are
    // emptied and attached to the world matrix again, so the object can be filled anew, for
    // example by txo_copy.
    if (deleting) {
        wsym_release(&t->symbol);
        wsym_release(&t->grid);
    } else {
        wsym_clear(&t->symbol);
        wsym_clear(&t->grid);
        t->symbol.points.matrix = &t->geo.world;
        t->grid.points.matrix = &t->geo.world;
    }
    t->material = nullptr;
    t->kind = TXO_FLAT;
    return r;
}

// Copies the base part, then record and area, and has symbol and grid built anew instead of
// copying their points.
int txo_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    TEXTUR_OBJ *s = TXO(GEO(src)), *d = TXO(GEO(dst));
    parent();
    if (!obj_copy_to(src, dst))
        return 0;
    // Written directly and before txo_set_kind, which builds both models from these values; going
    // through the setters would rebuild the models several times.
    std::memcpy(d->record, s->record, sizeof d->record);
    d->u = s->u, d->v = s->v, d->du = s->du, d->dv = s->dv;
    // A target that was released before has an empty grid; it is sized again here, or build_grid
    // would skip it.
    if (d->grid.points.count != d->grid_cols * d->grid_rows && !size_grid(d))
        return 0;
    if (!txo_set_kind(&d->geo, s->kind))
        return 0;
    // Also names the copy after the material, or "Undefined" if the source has none.
    txo_set_material(&d->geo, s->material);
    return 1;
}

// The order must match the vals arrays in txo_prop_read and txo_prop_write.
const char* const prop_names[4] = {"U", "V", "DU", "DV"};

int txo_prop_count(QVL_OBJEKT* o) { return obj_prop_count_parent(o, CLS_GEO_OBJEKT) + 4; }

// Takes the values first..first + count - 1 of the numbering that starts with the parent's
// properties. With 7 parent properties, first = 6 and count = 3, v[0] belongs to the parent, v[1]
// is U and v[2] is V.
int txo_prop_read(QVL_OBJEKT* o, int count, int first, const float* v)
{
    TEXTUR_OBJ* t = TXO(GEO(o));
    int pc = obj_prop_read_parent(o, CLS_GEO_OBJEKT, count, first, v);
    // Filled with the current values, so that a stretch covering only some of the four leaves the
    // others unchanged.
    float vals[4] = {t->u, t->v, t->du, t->dv};
    bool any = false;
    for (int k = 0; k < count; k++) {
        int i = first + k - pc;
        if (i >= 0 && i < 4)
            vals[i] = v[k], any = true;
    }
    // Without a hit the setter, and with it a rebuild of the grid and a possible redraw, is
    // spared.
    if (any)
        txo_set_projection(&t->geo, vals[0], vals[1], vals[2], vals[3]);
    return 1;
}

// The counterpart of txo_prop_read with the same index shift; entries of v outside the four own
// properties are left alone here.
int txo_prop_write(QVL_OBJEKT* o, int count, int first, float* v)
{
    TEXTUR_OBJ* t = TXO(GEO(o));
    int pc = obj_prop_write_parent(o, CLS_GEO_OBJEKT, count, first, v);
    const float vals[4] = {t->u, t->v, t->du, t->dv};
    for (int k = 0; k < count; k++) {
        int i = first + k - pc;
        if (i >= 0 && i < 4)
            v[k] = vals[i];
    }
    return 1;
}

// Indices below the parent's count are passed on to the parent; an index past "DV" gives nullptr.
const char* txo_prop_name(QVL_OBJEKT* o, int i)
{
    int pc = obj_prop_count_parent(o, CLS_GEO_OBJEKT);
    if (i < pc) {
        parent();
        return obj_prop_name(o, i);
    }
    return i - pc < 4 ? prop_names[i - pc] : nullptr;
}

// ---- Geometric messages ---------------------------------------------------------------

int txo_draw(GEO_OBJEKT* o, int view)
{
    TEXTUR_OBJ* t = TXO(o);
    svc_wire_refresh_projection(&t->symbol, view);
    // The grid does not follow the frame during an edit, so it would appear in the wrong place and
    // is left out.
    if (!o->edit) {
        svc_wire_refresh_projection(&t->grid, view);
        svc_wire_draw_in_view(&t->grid, view);
    }
    svc_wire_draw_in_view(&t->symbol, view);
    return 1;
}

int txo_update_view(GEO_OBJEKT* o, int view)
{
    TEXTUR_OBJ* t = TXO(o);
    svc_wire_refresh_projection(&t->symbol, view);
    svc_wire_refresh_projection(&t->grid, view);
    return 1;
}

int txo_point_count(GEO_OBJEKT* o) { return TXO(o)->symbol.points.count + TXO(o)->grid.points.count; }
int txo_edge_count(GEO_OBJEKT* o) { return TXO(o)->symbol.edge_count + TXO(o)->grid.edge_count; }

// The box around symbol and grid together.
int txo_bounds(GEO_OBJEKT* o, Vec3* mn, Vec3* mx)
{
    TEXTUR_OBJ* t = TXO(o);
    Vec3 a, b, c, d;
    pts_get_bounds_all(&t->symbol.points, &a, &b);
    pts_get_bounds_all(&t->grid.points, &c, &d);
    // An empty symbol must not contribute its box; the grid's stands in, and extending it by
    // itself below changes nothing.
    if (t->symbol.points.count == 0)
        a = c, b = d;
    if (t->grid.points.count > 0)
        vec_bbox_extend(&a, &b, &c, &d);
    *mn = a;
    *mx = b;
    return 1;
}

int txo_screen_rect(GEO_OBJEKT* o, int view, int32_t* mn, int32_t* mx)
{
    TEXTUR_OBJ* t = TXO(o);
    int32_t a[2], b[2], c[2], d[2];
    int r1 = pts_get_screen_bounds(&t->symbol.points, view, a, b);
    int r2 = pts_get_screen_bounds(&t->grid.points, view, c, d);
    // With neither model on the view, 0 is returned and the caller's rectangle stays unwritten.
    if (!r1 && !r2)
        return 0;
    // Here the grid must have a rectangle, since the case of neither has already returned.
    if (!r1)
        a[0] = c[0], a[1] = c[1], b[0] = d[0], b[1] = d[1];
    if (r1 && r2)
        for (int k = 0; k < 2; k++) {
            if (c[k] < a[k])
                a[k] = c[k];
            if (d[k] > b[k])
                b[k] = d[k];
        }
    mn[0] = a[0], mn[1] = a[1], mx[0] = b[0], mx[1] = b[1];
    return 1;
}

int txo_add_view(GEO_OBJEKT* o, int view)
{
    TEXTUR_OBJ* t = TXO(o);
    parent();
    if (!geo_add_view(o, view))
        return 0;
    // All or nothing: if either model gets no projection for the view, the symbol's and the base's
    // are taken back, so the object is not left half entered.
    if (!pts_add_view_proj(&t->symbol.points, view) || !pts_add_view_proj(&t->grid.points, view)) {
        pts_remove_view_proj(&t->symbol.points, view);
        // Needed again for this second base call, or geo_remove_view would go to txo_remove_view.
        parent();
        geo_remove_view(o, view);
        return 0;
    }
    return 1;
}

int txo_remove_view(GEO_OBJEKT* o, int view)
{
    TEXTUR_OBJ* t = TXO(o);
    pts_remove_view_proj(&t->symbol.points, view);
    pts_remove_view_proj(&t->grid.points, view);
    parent();
    return geo_remove_view(o, view);
}

int txo_sync(GEO_OBJEKT* o)
{
    parent();
    int r = geo_sync_points(o);
    // After the base, so that the models use the world matrix it leaves behind.
    wsym_transform(&TXO(o)->symbol);
    if (!o->edit)
        wsym_transform(&TXO(o)->grid);
    return r;
}

void txo_end_edit(GEO_OBJEKT* o)
{
    // The base ends the edit first: follow_frame transforms the grid only when o->edit is off. The
    // rebuild then picks up area values that set_projection merely stored during the edit.
    parent();
    geo_end_edit(o);
    build_grid(TXO(o));
    follow_frame(TXO(o));
}

// This and the following movers share one pattern: the base changes the frame, then follow_frame
// transforms the models. In the opposite order they would show the previous placement.
int txo_set_position(GEO_OBJEKT* o, const Vec3* v)
{
    parent();
    int r = geo_set_position(o, v);
    follow_frame(TXO(o));
    return r;
}
int txo_move_by(GEO_OBJEKT* o, const Vec3* v)
{
    parent();
    int r = geo_move_by(o, v);
    follow_frame(TXO(o));
    return r;
}
int txo_set_scale(GEO_OBJEKT* o, float s)
{
    parent();
    int r = geo_set_scale(o, s);
    follow_frame(TXO(o));
    return r;
}
int txo_rotate_axes(GEO_OBJEKT* o, const Vec3* c, float s, float co, int i, int j)
{
    parent();
    int r = geo_rotate_axes(o, c, s, co, i, j);
    follow_frame(TXO(o));
    return r;
}
int txo_rotate_axes_rel(GEO_OBJEKT* o, const Vec3* c, float s, float co, int i, int j)
{
    parent();
    int r = geo_rotate_axes_rel(o, c, s, co, i, j);
    follow_frame(TXO(o));
    return r;
}
int txo_set_angles(GEO_OBJEKT* o, const float* a)
{
    parent();
    int r = geo_set_angles(o, a);
    follow_frame(TXO(o));
    return r;
}
// Changed points are treated like a move: the models are transformed again and their caches
// dropped.
int txo_points_changed(GEO_OBJEKT* o)
{
    parent();
    int r = geo_points_changed(o);
    follow_frame(TXO(o));
    return r;
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------

int txo_class_init(void)
{
    double a = 0.0;
    // The step is 2 pi / 32, so index 8 is a quarter turn and 16 a half; the symbols rely on these
    // positions. The tables must be filled before a sphere or cylinder symbol is built.
    for (int k = 0; k < 32; k++, a += 0.19634955) {
        txo_cos_table[k] = static_cast<float>(std::cos(a));
        txo_sin_table[k] = static_cast<float>(std::sin(a));
    }
    ObjectClass* d = txo_class_desc;
    // Inherits first; the slots set below then replace single base entries. Inheriting later would
    // overwrite them.
    geo_cls_inherit(d);
    // The position in this list is the word's number after GEO_WORDS and must agree with the
    // offsets 0 to 7 in the dispatchers; a new word also needs a larger TXO_WORDS.
    obj_cls_set_own_slots(d, GEO_WORDS, TXO_WORDS,
                          {
                              OBJ_SLOT_FN(txo_set_kind, set_kind),
                              OBJ_SLOT_FN(txo_get_kind, get_kind),
                              OBJ_SLOT_FN(txo_set_projection_record, set_record),
                              OBJ_SLOT_FN(txo_get_projection_record, get_record),
                              OBJ_SLOT_FN(txo_set_material, set_material),
                              OBJ_SLOT_FN(txo_get_material, get_material),
                              OBJ_SLOT_FN(txo_set_projection, set_projection),
                              OBJ_SLOT_FN(txo_get_projection, get_projection),
                          });
    OBJ_SET_SLOT(d, obj_allocate, txo_allocate);
    OBJ_SET_SLOT(d, obj_delete, txo_delete);
    OBJ_SET_SLOT(d, obj_init, txo_init);
    OBJ_SET_SLOT(d, obj_release, txo_release);
    OBJ_SET_SLOT(d, obj_get_record_size, txo_record_size);
    OBJ_SET_SLOT(d, obj_copy_to, txo_copy);
    OBJ_SET_SLOT(d, obj_prop_count, txo_prop_count);
    OBJ_SET_SLOT(d, obj_prop_read, txo_prop_read);
    OBJ_SET_SLOT(d, obj_prop_write, txo_prop_write);
    OBJ_SET_SLOT(d, obj_prop_name, txo_prop_name);
    OBJ_SET_SLOT(d, geo_draw, txo_draw);
    OBJ_SET_SLOT(d, geo_update_view_projection, txo_update_view);
    OBJ_SET_SLOT(d, geo_get_point_count, txo_point_count);
    // This slot answers with the number of edges, symbol plus grid.
    OBJ_SET_SLOT(d, geo_derived_point_count, txo_edge_count);
    OBJ_SET_SLOT(d, geo_get_bounds, txo_bounds);
    OBJ_SET_SLOT(d, geo_screen_rect, txo_screen_rect);
    OBJ_SET_SLOT(d, geo_add_view, txo_add_view);
    OBJ_SET_SLOT(d, geo_remove_view, txo_remove_view);
    OBJ_SET_SLOT(d, geo_sync_points, txo_sync);
    OBJ_SET_SLOT(d, geo_end_edit, txo_end_edit);
    OBJ_SET_SLOT(d, geo_set_position, txo_set_position);
    OBJ_SET_SLOT(d, geo_move_by, txo_move_by);
    OBJ_SET_SLOT(d, geo_set_scale, txo_set_scale);
    OBJ_SET_SLOT(d, geo_rotate_axes, txo_rotate_axes);
    OBJ_SET_SLOT(d, geo_rotate_axes_rel, txo_rotate_axes_rel);
    OBJ_SET_SLOT(d, geo_set_angles, txo_set_angles);
    OBJ_SET_SLOT(d, geo_points_changed, txo_points_changed);
    ClassTable[CLS_TEXTUR_OBJ] = d;
    return 1;
}

// ---- Dispatch -----------------------------------------------------------------------------

int txo_set_kind(GEO_OBJEKT* o, int kind)
{
    auto fn = class_word<SlotFn_txo_set_kind>(o, GEO_WORDS + 0);
    return fn ? fn(o, kind) : 0;
}
int txo_get_kind(GEO_OBJEKT* o)
{
    // The fallback 0 equals TXO_FLAT, so the result alone does not tell a flat texture object from
    // an object of another class.
    auto fn = class_word<SlotFn_txo_get_kind>(o, GEO_WORDS + 1);
    return fn ? fn(o) : 0;
}
int txo_set_projection_record(GEO_OBJEKT* o, const float* rec)
{
    auto fn = class_word<SlotFn_txo_set_projection_record>(o, GEO_WORDS + 2);
    return fn ? fn(o, rec) : 0;
}
int txo_get_projection_record(GEO_OBJEKT* o, float* rec)
{
    auto fn = class_word<SlotFn_txo_get_projection_record>(o, GEO_WORDS + 3);
    return fn ? fn(o, rec) : 0;
}
int txo_set_material(GEO_OBJEKT* o, QVL_OBJEKT* m)
{
    auto fn = class_word<SlotFn_txo_set_material>(o, GEO_WORDS + 4);
    return fn ? fn(o, m) : 0;
}
QVL_OBJEKT* txo_get_material(GEO_OBJEKT* o)
{
    auto fn = class_word<SlotFn_txo_get_material>(o, GEO_WORDS + 5);
    return fn ? fn(o) : nullptr;
}
int txo_set_projection(GEO_OBJEKT* o, float u, float v, float du, float dv)
{
    auto fn = class_word<SlotFn_txo_set_projection>(o, GEO_WORDS + 6);
    return fn ? fn(o, u, v, du, dv) : 0;
}
int txo_get_projection(GEO_OBJEKT* o, float* u, float* v, float* du, float* dv)
{
    // When 0 comes back because the word is missing, the four outputs have not been written.
    auto fn = class_word<SlotFn_txo_get_projection>(o, GEO_WORDS + 7);
    return fn ? fn(o, u, v, du, dv) : 0;
}

void txo_forget_material(QVL_OBJEKT* m)
{
    // Without this, null would match each texture object that has no material and rename it.
    if (!m)
        return;
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        // Goes through the setter rather than clearing the field, because the setter also renames
        // the object.
        if (o && obj_is_a(o, CLS_TEXTUR_OBJ) && TXO(GEO(o))->material == m)
            txo_set_material(GEO(o), nullptr);
    }
}

int txo_mode_changed(GEO_OBJEKT* o, int kind)
{
    QVL_OBJEKT* cam = svc_dm_get_camera();
    // True only if the scene camera is of class CLS_KAMERA and has this very object as its
    // material.
    bool shown = cam && obj_is_a(cam, CLS_KAMERA) && kam_get_material(GEO(cam)) == o;
    if (shown && kind == TXO_CYLINDER)
        kind = TXO_FLAT;
    // Holds back the redraw in shown_again; for a shown object one redraw follows below, after the
    // camera has placed it for the new kind.
    redraw_suppressed++;
    int ok = txo_set_kind(o, kind);
    redraw_suppressed--;
    if (shown) {
        kam_place_texture_object(GEO(cam));
        svc_dm_redraw();
    }
    // After a failure, the kind still in force is reported, so the editor can show the real state.
    return ok ? kind : txo_get_kind(o);
}

// ---- Material bindings of bodies ---------------------------------------------------------

const char* txm_display_name(const MaterialBinding* b)
{
    static char name[OBJ_NAME_LEN];
    // Emptied first, so that a null binding or one without any object gives "" and not the name
    // from the previous call.
    name[0] = 0;
    if (!b)
        return name;
    const QVL_OBJEKT* o = b->texture_object ? b->texture_object : b->material;
    if (o)
        std::snprintf(name, sizeof name, "%s", o->name);
    return name;
}

int txm_filter_binding(const MaterialBinding* b, int selected_only)
{
    if (!b || b->kind != BINDING_TEXTURE)
        return 0;
    if (!selected_only)
        return 1;
    // A texture binding without a texture object cannot be in the list and drops out here.
    return b->texture_object && pkl_contains(pkl_current_id, GEO(b->texture_object)) ? 1 : 0;
}
