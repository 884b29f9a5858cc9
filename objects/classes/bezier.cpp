// Bezier surfaces: registration, net, surface sampling, class words,
// geometric messages and the deformer binding.
#include "objects/classes/bezier.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/geo/geo_slots.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"

// Implements the Bezier surface class as replacements for words of the geometric base class plus
// the class's own words, which the bez_ functions at the end dispatch to. Control points live in
// the object's point set and are mirrored in a B-spline patch. bez_compute_surface samples the
// patch into a second point set, carries that into world space and lays the bound objects onto the
// surface. Outside an edit, point changes go straight through to patch and samples; inside one,
// net_changed records them and bez_end_edit catches up. bez_class_init fills the descriptor and
// enters it in the class table.
ObjectClass bez_class_desc[BEZ_WORDS];

// No notice is shown until the editors library installs bez_show_notice.
void (*bez_notice)(const char* text) = [](const char*) {};

namespace {

// Counts deletes in progress rather than flagging one, so a nested delete does not end the outer
// one's state. bez_release reads it to choose between destroying and clearing the sample set.
int deleting;

// A null object is passed on as null together with a false class test, so its obj member is never
// addressed. The callers check the returned function before calling it.
template <typename Fn>
Fn class_word(GEO_OBJEKT* o, int word)
{
    return obj_dispatch_as<Fn>(o ? &o->obj : nullptr, o && obj_is_a(&o->obj, CLS_BEZIER), word);
}

// Goes directly before a base word, so that the word runs the base version instead of coming back
// to the replacement here. It holds for one call: bez_add_view calls it again before its second
// base word.
void parent() { obj_call_parent(CLS_GEO_OBJEKT); }

// Row and column polylines of a w x h grid of points.
int build_lines(int w, int h, int32_t** lengths, int32_t** indices, int32_t* lines)
{
    // The arrays are replaced, not reused, so the old ones go first; free accepts the null
    // pointers of a new object.
    std::free(*lengths);
    std::free(*indices);
    *lengths = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(w + h)));
    *indices = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 2 * static_cast<size_t>(w) * h));
    // Either allocation may have succeeded alone, so both are freed. The line count of 0 then
    // matches the null arrays.
    if (!*lengths || !*indices) {
        std::free(*lengths);
        std::free(*indices);
        *lengths = *indices = nullptr;
        *lines = 0;
        return 0;
    }
    // Rows come first, then columns, and each point is named twice. For w = 3, h = 2 the lengths
    // are 3 3 2 2 2 and the indices 0 1 2, 3 4 5, 0 3, 1 4, 2 5: five lines, twelve indices.
    int k = 0;
    for (int j = 0; j < h; j++) {
        (*lengths)[j] = w;
        for (int i = 0; i < w; i++)
            (*indices)[k++] = j * w + i;
    }
    for (int i = 0; i < w; i++) {
        (*lengths)[h + i] = h;
        for (int j = 0; j < h; j++)
            (*indices)[k++] = i + j * w;
    }
    *lines = w + h;
    return 1;
}

void free_lines(int32_t** lengths, int32_t** indices, int32_t* lines)
{
    std::free(*lengths);
    std::free(*indices);
    *lengths = *indices = nullptr;
    *lines = 0;
}

// The product is tested in 64 bits because rx * ry may not fit an int: 100000 x 100000 would
// overflow, while the limit of 4096 x 4096 fits. After that test the int product given to the
// point set is exact. rx and ry are stored last, once both points and lines exist for them.
int set_sampling(BEZIER* b, int rx, int ry)
{
    // A sampling too large to hold is refused before anything is counted.
    if (rx < 1 || ry < 1 || int64_t{rx} * ry > BEZ_SAMPLES_MAX)
        return 0;
    if (!pts_set_count(&b->surface, rx * ry))
        return 0;
    if (!build_lines(rx, ry, &b->surf_lengths, &b->surf_indices, &b->surf_lines))
        return 0;
    b->rx = rx;
    b->ry = ry;
    return 1;
}

// Leaves the object's own control points alone and drops what was derived from them. Zeroing nx
// along with the patch matters, since set_net_size refuses an object that still has either.
void free_net(BEZIER* b)
{
    bsp_free_patch(b->patch);
    b->patch = nullptr;
    free_lines(&b->net_lengths, &b->net_indices, &b->net_lines);
    free_lines(&b->surf_lengths, &b->surf_indices, &b->surf_lines);
    pts_set_count(&b->surface, 0);
    b->nx = b->ny = b->nx1 = b->ny1 = b->count = 0;
    b->rx = b->ry = 0;
}

// Builds patch, polylines and default sampling for a net, but copies no coordinates; the callers
// do that. With allocate 0 the points the object already holds are kept. The sampling starts at
// four per control point each way, so a 5 x 4 net gets 20 x 16 samples. b->patch is set last, so
// the new patch is attached only when everything else succeeded.
int build_net(BEZIER* b, int nx, int ny, uint32_t resolution, int allocate)
{
    BsplinePatch* p = bsp_create_patch(nx, ny, 0);
    if (!p)
        return 0;
    pts_set_count(&b->surface, 0);
    if (allocate && !pts_set_count(&b->geo.points, nx * ny)) {
        bsp_free_patch(p);
        return 0;
    }
    // On failure the new patch is still owned here and must be freed, and lines and samples are
    // emptied together so that no count outlives its array.
    if (!build_lines(nx, ny, &b->net_lengths, &b->net_indices, &b->net_lines) || !set_sampling(b, 4 * nx, 4 * ny)) {
        bsp_free_patch(p);
        free_lines(&b->net_lengths, &b->net_indices, &b->net_lines);
        free_lines(&b->surf_lengths, &b->surf_indices, &b->surf_lines);
        pts_set_count(&b->surface, 0);
        b->rx = b->ry = 0;
        return 0;
    }
    b->nx = nx;
    b->ny = ny;
    b->nx1 = nx - 1;
    b->ny1 = ny - 1;
    b->count = nx * ny;
    b->resolution = resolution;
    b->patch = p;
    return 1;
}

// The object's points into the patch.
void patch_from_points(BEZIER* b)
{
    if (!b->patch)
        return;
    PointSet* s = &b->geo.points;
    // Points are row-major, so index k is column k % nx, row k / nx: with nx = 4, point 6 is
    // column 2, row 1. Both limits are needed because the object may hold fewer points than the
    // net has. The last argument 1 writes into the patch; bez_copy reads with 0.
    for (int k = 0; k < b->count && k < s->count; k++) {
        float xyz[3] = {s->x[k], s->y[k], s->z[k]};
        bsp_control_point(b->patch, k % b->nx, k / b->nx, xyz, 1);
    }
}

// Has to run again whenever the samples or the object's world matrix change, since world positions
// are not derived on the fly.
void transform_surface(BEZIER* b) { pts_transform_by_matrix(&b->surface, &b->geo.world); }

// ---- Deformer binding -------------------------------------------------------------------

void free_binding(BezBinding* r)
{
    float* arrays[6] = {r->u, r->v, r->h, r->x, r->y, r->z};
    for (float* a : arrays)
        std::free(a);
    std::free(r);
}

// The record keeps plain pointers to both objects and owns only its six arrays of n floats. Any
// failed allocation gives back everything and returns null.
BezBinding* new_binding(GEO_OBJEKT* bez, GEO_OBJEKT* o, int n)
{
    auto* r = static_cast<BezBinding*>(std::calloc(1, sizeof(BezBinding)));
    if (!r)
        return nullptr;
    r->bez = bez;
    r->object = o;
    r->n = n;
    float** arrays[6] = {&r->u, &r->v, &r->h, &r->x, &r->y, &r->z};
    for (float** a : arrays) {
        *a = static_cast<float*>(std::calloc(static_cast<size_t>(n), sizeof(float)));
        if (!*a) {
            free_binding(r);
            return nullptr;
        }
    }
    return r;
}

// A parameter across a box extent; a flat extent puts every point in its
// middle instead of dividing by zero.
float across(double value, double lo, double hi)
{
    double extent = hi - lo;
    // The negated comparison also catches a NaN extent, which would pass a test for equality with
    // zero.
    if (!(std::fabs(extent) > 0.0))
        return 0.5f;
    return static_cast<float>((value - lo) / extent);
}

// Moves a bound object's points to follow the patch. u, v and h were fixed when binding; x, y, z
// are in the bound object's own frame and are overwritten with the result. The patch is evaluated
// directly, so the outcome does not depend on the sampling rx x ry.
void lay_onto_surface(BEZIER* b, BezBinding* r)
{
    GEO_OBJEKT* o = r->object;
    for (int k = 0; k < r->n; k++) {
        Vec3 p;
        // Points that lay beside the surface's box when bound have a parameter outside 0..1 and
        // keep their place: they go to world and back through the same object frame.
        if (r->u[k] >= 0.0f && r->u[k] <= 1.0f && r->v[k] >= 0.0f && r->v[k] <= 1.0f) {
            float pt[3], nn[3];
            bsp_surface_point_normal(b->patch, r->u[k], r->v[k], pt, nn);
            // The height is taken off along the normal, not added. At surface point (0, 0, 0) with
            // normal (0, 0, -1) and h = 2 the point lands at (0, 0, 2).
            p = {pt[0] - nn[0] * r->h[k], pt[1] - nn[1] * r->h[k], pt[2] - nn[2] * r->h[k]};
            geo_point_to_world(&b->geo, &p);
        } else {
            p = {r->x[k], r->y[k], r->z[k]};
            geo_point_to_world(o, &p);
        }
        // Both branches leave p in world space, so one conversion brings it into the bound
        // object's frame.
        geo_point_to_object(o, &p);
        r->x[k] = p.x, r->y[k] = p.y, r->z[k] = p.z;
    }
    // Third argument 0 hands the coordinates to the object; bez_bind passes 1 to fetch them.
    geo_bind_apply(o, &b->geo, 0, 0, r->n, r->x, r->y, r->z);
    if (pkl_contains(pkl_main_id, o))
        pkl_show_object_in_views(pkl_main_id, o);
}

// Binds o to the surface and records where each point lies over it. The object is not moved yet;
// that happens at the next bez_compute_surface. Returns 0 when the binding cannot begin or memory
// runs out, and in the latter case the begun binding is taken back.
int bez_bind(GEO_OBJEKT* g, GEO_OBJEKT* o, char* msg)
{
    BEZIER* b = BEZ(g);
    int n = geo_bind_begin(o, g, msg);
    if (n <= 0)
        return 0;
    BezBinding* r = new_binding(g, o, n);
    // The list stores the record's address as an integer. If only the append fails, the record is
    // still owned here and has to be freed.
    if (!r || !list_append(&b->bound, reinterpret_cast<intptr_t>(r))) {
        if (r)
            free_binding(r);
        if (msg)
            std::snprintf(msg, 200, "Kein Speicher");
        geo_unbind(o);
        return 0;
    }
    b->bound_count++;
    geo_bind_apply(o, g, 1, 0, n, r->x, r->y, r->z);
    geo_add_son(g, o);
    Vec3 mn = {0, 0, 0}, mx = {0, 0, 0};
    geo_get_bounds(g, &mn, &mx);
    // Each point goes from its own frame through world into the surface's frame, where x and y
    // become fractions of the surface's box and z the height. With the box from x = -10 to 30, a
    // point at x = 0 gets u = 10 / 40 = 0.25.
    for (int k = 0; k < n; k++) {
        Vec3 p = {r->x[k], r->y[k], r->z[k]};
        geo_point_to_world(o, &p);
        geo_point_to_object(g, &p);
        r->u[k] = across(p.x, mn.x, mx.x);
        r->v[k] = across(p.y, mn.y, mx.y);
        r->h[k] = p.z;
    }
    return 1;
}

BezBinding* find_binding(BEZIER* b, GEO_OBJEKT* o)
{
    // A linear search; the first record for the object wins, and null means it is not bound here.
    for (ListNode* n = b->bound; n; n = n->next) {
        auto* r = reinterpret_cast<BezBinding*>(n->data);
        if (r->object == o)
            return r;
    }
    return nullptr;
}

// The record leaves the list before it is freed, because the list finds it by its address and
// bez_compute_surface walks that list.
void drop_binding(BEZIER* b, BezBinding* r)
{
    list_remove(&b->bound, reinterpret_cast<intptr_t>(r));
    b->bound_count--;
    free_binding(r);
}

// Returns 0 without touching o when it is not bound to this surface. The record is freed first, so
// r must not be used after drop_binding.
int bez_unbind(GEO_OBJEKT* g, GEO_OBJEKT* o)
{
    BezBinding* r = find_binding(BEZ(g), o);
    if (!r)
        return 0;
    drop_binding(BEZ(g), r);
    geo_unbind(o);
    return 1;
}

// A bound object being deleted has let go already; only its record goes.
int bez_destroy_hook(GEO_OBJEKT* g, GEO_OBJEKT* dying)
{
    if (BezBinding* r = find_binding(BEZ(g), dying))
        drop_binding(BEZ(g), r);
    return 1;
}

// ---- Class words -----------------------------------------------------------------------

int set_net_size(GEO_OBJEKT* g, int nx, int ny)
{
    BEZIER* b = BEZ(g);
    if (b->patch || b->nx)
        return 0;
    if (nx < BEZ_NET_MIN || nx > BEZ_NET_MAX || ny < BEZ_NET_MIN || ny > BEZ_NET_MAX)
        return 0;
    if (!build_net(b, nx, ny, b->resolution, 1)) {
        b->nx = b->ny = 0;
        return 0;
    }
    return 1;
}

int resize_net(GEO_OBJEKT* g, int rx, int ry)
{
    BEZIER* b = BEZ(g);
    if (!b->patch)
        return 0;
    // The sampling is raised to at least the net's size, so asking 3 x 30 of a 5 x 5 net gives 5 x
    // 30. bez_compute_surface relies on this: its step per sample stays at most one segment, and
    // it moves on by no more than one segment at a time.
    if (rx < b->nx)
        rx = b->nx;
    if (ry < b->ny)
        ry = b->ny;
    if (!set_sampling(b, rx, ry))
        return 0;
    bez_compute_surface(g);
    // When the object is in the main list, the sample set must have a projection for each of that
    // list's views, or bez_draw finds none and gives up. Those already present are kept.
    if (pkl_contains(pkl_main_id, g))
        if (PKL* p = pkl_find(pkl_main_id))
            for (ListNode* v = p->views; v; v = v->next)
                if (!pts_find_view_proj(&b->surface, static_cast<int>(v->data)))
                    pts_add_view_proj(&b->surface, static_cast<int>(v->data));
    return 1;
}

int set_plot_flags(GEO_OBJEKT* g, uint32_t flags)
{
    BEZIER* b = BEZ(g);
    // While the surface is hidden, point changes update the patch but not the samples, so
    // switching it on has to compute them afresh. Setting a flag that is already on computes
    // nothing.
    bool newly = (flags & BEZ_PLOT_SURFACE) && !(b->plot_flags & BEZ_PLOT_SURFACE);
    b->plot_flags = flags;
    if (newly)
        bez_compute_surface(g);
    return 1;
}

int get_plot_flags(GEO_OBJEKT* g) { return static_cast<int>(BEZ(g)->plot_flags); }

// Each output pointer may be null when the caller does not want that value.
int get_net_size(GEO_OBJEKT* g, int* nx, int* ny, int* rx, int* ry)
{
    BEZIER* b = BEZ(g);
    if (nx)
        *nx = b->nx;
    if (ny)
        *ny = b->ny;
    if (rx)
        *rx = b->rx;
    if (ry)
        *ry = b->ry;
    return 1;
}

int set_resolution(GEO_OBJEKT* g, uint32_t value)
{
    BEZ(g)->resolution = value;
    return 1;
}
uint32_t get_resolution(GEO_OBJEKT* g) { return BEZ(g)->resolution; }

// The point comes back in the object's own frame, not in world space. Without a net the result is
// 0 and out is left untouched.
int surface_point(GEO_OBJEKT* g, float u, float v, float* out)
{
    if (!BEZ(g)->patch)
        return 0;
    bsp_surface_point(BEZ(g)->patch, u, v, out);
    return 1;
}

int surface_point_normal(GEO_OBJEKT* g, float u, float v, float* p, float* n)
{
    if (!BEZ(g)->patch)
        return 0;
    bsp_surface_point_normal(BEZ(g)->patch, u, v, p, n);
    return 1;
}

// ---- Base words -------------------------------------------------------------------------

QVL_OBJEKT* bez_allocate(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(BEZIER))); }
int bez_record_size(QVL_OBJEKT*) { return sizeof(BEZIER); }

// The base part is initialised first, then the fields of this class, so that a later release or
// first draw finds null pointers and zero counts. A new object shows its control net only.
int bez_init(QVL_OBJEKT* o)
{
    BEZIER* b = BEZ(GEO(o));
    parent();
    if (!obj_init(o))
        return 0;
    std::strcpy(b->name_copy, "---");
    b->patch = nullptr;
    b->nx = b->ny = b->nx1 = b->ny1 = b->count = 0;
    b->rx = b->ry = 0;
    b->resolution = 0;
    b->net_changed = 0;
    b->plot_flags = BEZ_PLOT_NET;
    b->net_lengths = b->net_indices = b->surf_lengths = b->surf_indices = nullptr;
    b->net_lines = b->surf_lines = 0;
    b->bound_count = 0;
    b->bound = nullptr;
    if (!pts_init(&b->surface))
        return 0;
    // The sample set borrows the address of this object's matrix, so the record must not be moved
    // in memory while the set is in use.
    b->surface.matrix = &b->geo.world;
    // Comes last because bez_end_edit, the replacement for this word, reads net_changed, patch and
    // the sample set.
    geo_end_edit(&b->geo);
    return 1;
}

int bez_delete(QVL_OBJEKT* o)
{
    // Raised around the base delete so that a bez_release running inside it destroys the sample
    // set for good.
    deleting++;
    parent();
    int r = obj_delete(o);
    deleting--;
    return r;
}

int bez_set_name(QVL_OBJEKT* o, const char* name)
{
    parent();
    if (!obj_set_name(o, name))
        return 0;
    // Copied from the name the object now holds, not from the argument, and cut to 99 characters
    // if longer.
    std::snprintf(BEZ(GEO(o))->name_copy, sizeof BEZ(GEO(o))->name_copy, "%s", o->name);
    return 1;
}

int bez_release(QVL_OBJEKT* o)
{
    BEZIER* b = BEZ(GEO(o));
    // Bound objects are let go before the base release, while the surface is still whole. Each
    // round removes one record, which ends the loop.
    while (b->bound) {
        auto* r = reinterpret_cast<BezBinding*>(b->bound->data);
        bez_unbind(&b->geo, r->object);
    }
    b->bound_count = 0;
    parent();
    if (!obj_release(o))
        return 0;
    free_net(b);
    // Outside a delete the object lives on, so its sample set is only emptied and tied to the
    // world matrix again.
    if (deleting) {
        pts_destroy(&b->surface, 0);
    } else {
        pts_clear(&b->surface);
        b->surface.matrix = &b->geo.world;
    }
    return 1;
}

// Copies net and samples' settings but no bindings. The target gets its own patch, and the control
// points are read from the source's patch and written to both the target's patch and its point
// set. A source without a net ends after the base copy.
int bez_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    BEZIER *s = BEZ(GEO(src)), *d = BEZ(GEO(dst));
    // Cleared so that the bez_set_plot_flags call at the end sees the surface flag as newly set
    // and computes the samples from the copied patch.
    d->plot_flags = 0;
    parent();
    if (!obj_copy_to(src, dst))
        return 0;
    if (!s->patch)
        return 1;
    if (d->patch)
        free_net(d);
    // The points are allocated only if the base copy did not already leave the right number.
    if (!build_net(d, s->nx, s->ny, s->resolution, d->geo.points.count != s->count))
        return 0;
    for (int j = 0; j < s->ny; j++)
        for (int i = 0; i < s->nx; i++) {
            float xyz[3];
            bsp_control_point(s->patch, i, j, xyz, 0);
            bsp_control_point(d->patch, i, j, xyz, 1);
            Vec3 p = {xyz[0], xyz[1], xyz[2]};
            pts_set_point(&d->geo.points, j * s->nx + i, &p);
        }
    bez_set_plot_flags(&d->geo, s->plot_flags);
    return 1;
}

// The base text is freed after being taken over, and the result comes from strdup, so the caller
// frees it with free.
char* bez_info_text(QVL_OBJEKT* o)
{
    BEZIER* b = BEZ(GEO(o));
    parent();
    char* p = obj_info_text(o);
    if (!p)
        return nullptr;
    std::string text = p;
    std::free(p);
    char line[100];
    std::snprintf(line, sizeof line, "%s: %d %d\n", "Stuetzstellen", b->nx, b->ny);
    text += line;
    std::snprintf(line, sizeof line, "%s: %d %d\n", "Netzfeinheit", b->rx, b->ry);
    text += line;
    std::snprintf(line, sizeof line, "%s: %d\n", "Netzpunkte", b->surface.count);
    text += line;
    return strdup(text.c_str());
}

// ---- Geometric messages ------------------------------------------------------------------

// Row and column polylines through the projected points (the shell's grid
// plot): broken at points that are not projected; stops when input waits.
int plot_grid(const PointSet* set, int lines, const int32_t* lengths, const int32_t* indices, int view)
{
    return svc_plot_grid_lines(set, lines, lengths, indices, view);
}

int bez_draw(GEO_OBJEKT* g, int view)
{
    BEZIER* b = BEZ(g);
    if (b->plot_flags == 0)
        return 1;
    // The points tested for a projection depend on the mode: during an edit only the net is drawn,
    // whatever the flags, so the samples need not be projected then.
    bool net_only = (b->plot_flags & BEZ_PLOT_NET) || g->edit;
    PointSet* shown = net_only ? &g->points : &b->surface;
    if (!pts_find_view_proj(shown, view))
        return 0;
    ViewRecord* vr = svc_view_find(view);
    TwinWindow* win = vr ? vr->window : nullptr;
    // Read before drawing because the branches below switch between solid and dashed.
    int style = svc_tdraw_get_line_style(win);
    if (g->edit) {
        svc_tdraw_line_solid(win);
        plot_grid(&g->points, b->net_lines, b->net_lengths, b->net_indices, view);
    } else if (b->plot_flags == BEZ_PLOT_NET) {
        plot_grid(&g->points, b->net_lines, b->net_lengths, b->net_indices, view);
    } else if (b->plot_flags == BEZ_PLOT_SURFACE) {
        plot_grid(&b->surface, b->surf_lines, b->surf_lengths, b->surf_indices, view);
    } else if (b->plot_flags == (BEZ_PLOT_NET | BEZ_PLOT_SURFACE)) {
        // The mesh dashed under the solid control net.
        svc_tdraw_line_dashed(win);
        plot_grid(&b->surface, b->surf_lines, b->surf_lengths, b->surf_indices, view);
        svc_tdraw_line_solid(win);
        plot_grid(&g->points, b->net_lines, b->net_lengths, b->net_indices, view);
    }
    if (style)
        svc_tdraw_set_line_style(win, style);
    geo_draw_selection(g, view);
    geo_draw_bounds_named(g, view);
    parent();
    geo_draw(g, view);
    return 1;
}

int bez_draw_solid(GEO_OBJEKT* g, int view)
{
    BEZIER* b = BEZ(g);
    if (g->edit)
        return plot_grid(&g->points, b->net_lines, b->net_lengths, b->net_indices, view);
    // Fewer than two samples in a direction make no cell; that counts as drawn, not as a failure.
    if (b->rx < 2 || b->ry < 2)
        return 1;
    int cells = (b->rx - 1) * (b->ry - 1);
    auto* tri = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * 6 * static_cast<size_t>(cells)));
    if (!tri)
        return 0;
    int t = 0;
    for (int j = 0; j + 1 < b->ry; j++)
        for (int i = 0; i + 1 < b->rx; i++) {
            // Each cell is cut along one diagonal into two triangles of the same winding. With rx
            // = 3 the first cell gives 0 1 3 and 1 4 3. The array holds six indices per cell,
            // which these loops fill exactly.
            int k = j * b->rx + i;
            int cell[6] = {k, k + 1, k + b->rx, k + 1, k + 1 + b->rx, k + b->rx};
            for (int c : cell)
                tri[t++] = static_cast<uint32_t>(c);
        }
    // Light grey stands in when the object has no material.
    float rgb[3] = {0.9f, 0.9f, 0.9f};
    if (g->material)
        mat_get_colour(g->material, rgb);
    int r = svc_plot_solid(&b->surface, 2 * cells, tri, rgb, view);
    std::free(tri);
    return r;
}

int bez_update_view(GEO_OBJEKT* g, int view)
{
    parent();
    int r = geo_update_view_projection(g, view);
    // During an edit or with the mesh hidden the samples are not drawn, so their projection is
    // left as it is.
    if (!g->edit && (BEZ(g)->plot_flags & BEZ_PLOT_SURFACE))
        svc_view_refresh_object_cache(&BEZ(g)->surface, view);
    return r;
}

void bez_begin_edit(GEO_OBJEKT* g)
{
    parent();
    geo_begin_edit(g);
    // Reset so that bez_end_edit reacts only to points changed in this edit.
    BEZ(g)->net_changed = 0;
}

// Catches up with what the edit held back: patch first, then samples computed from it, then both
// point sets carried into world space. An edit that changed neither frame nor shown surface leaves
// the caches valid.
void bez_end_edit(GEO_OBJEKT* g)
{
    BEZIER* b = BEZ(g);
    // Taken before the base word ends the edit, so the test below sees the state the edit left.
    int frame_changed = g->edit_changed;
    parent();
    geo_end_edit(g);
    bool surface_changed = false;
    if (b->net_changed && b->patch) {
        patch_from_points(b);
        if (b->plot_flags & BEZ_PLOT_SURFACE) {
            bez_compute_surface(g);
            surface_changed = true;
        }
    }
    if (frame_changed || surface_changed) {
        svc_view_invalidate_object_caches(&g->points);
        svc_view_invalidate_object_caches(&b->surface);
        pts_transform_by_matrix(&g->points, &g->world);
        transform_surface(b);
    }
    b->net_changed = 0;
}

void net_moved(BEZIER* b)
{
    if (b->geo.edit) {
        b->net_changed = 1;
        return;
    }
    // Outside an edit the patch follows the points at once.
    patch_from_points(b);
    if (b->plot_flags & BEZ_PLOT_SURFACE)
        bez_compute_surface(&b->geo);
}

// The patch takes the new point at once even during an edit; only the sampling waits for
// bez_end_edit. The base word goes first, so a refused index never reaches the patch.
int bez_set_point(GEO_OBJEKT* g, int i, const Vec3* p)
{
    BEZIER* b = BEZ(g);
    parent();
    int r = geo_set_point(g, i, p);
    if (!r)
        return 0;
    if (b->patch && b->nx > 0) {
        float xyz[3] = {p->x, p->y, p->z};
        bsp_control_point(b->patch, i % b->nx, i / b->nx, xyz, 1);
    }
    if (g->edit)
        b->net_changed = 1;
    else if (b->plot_flags & BEZ_PLOT_SURFACE)
        bez_compute_surface(g);
    return r;
}

// This and the next two words move points in bulk, so net_moved refreshes the whole patch
// afterwards, and only if the base word succeeded.
int bez_transform_points(GEO_OBJEKT* g, const Vec3* v)
{
    parent();
    int r = geo_transform_points(g, v);
    if (r)
        net_moved(BEZ(g));
    return r;
}
int bez_transform_box(GEO_OBJEKT* g, const Vec3* f)
{
    parent();
    int r = geo_transform_points_box(g, f);
    if (r)
        net_moved(BEZ(g));
    return r;
}
int bez_transform_ex(GEO_OBJEKT* g, float a, const Vec3* c, int i, int j)
{
    parent();
    int r = geo_transform_points_ex(g, a, c, i, j);
    if (r)
        net_moved(BEZ(g));
    return r;
}

// Moving the frame leaves the samples' own coordinates valid, so only their world positions are
// redone here and in the scale and rotation words. During an edit this is left to bez_end_edit.
int bez_set_position(GEO_OBJEKT* g, const Vec3* v)
{
    parent();
    geo_set_position(g, v);
    if (!g->edit)
        transform_surface(BEZ(g));
    return 1;
}
int bez_set_scale(GEO_OBJEKT* g, float s)
{
    parent();
    geo_set_scale(g, s);
    if (!g->edit)
        transform_surface(BEZ(g));
    return 1;
}
int bez_rotate_axes(GEO_OBJEKT* g, const Vec3* c, float s, float co, int i, int j)
{
    parent();
    geo_rotate_axes(g, c, s, co, i, j);
    if (!g->edit)
        transform_surface(BEZ(g));
    return 1;
}
int bez_rotate_axes_rel(GEO_OBJEKT* g, const Vec3* c, float s, float co, int i, int j)
{
    parent();
    geo_rotate_axes_rel(g, c, s, co, i, j);
    if (!g->edit)
        transform_surface(BEZ(g));
    return 1;
}
int bez_sync(GEO_OBJEKT* g)
{
    parent();
    int r = geo_sync_points(g);
    if (!g->edit && (BEZ(g)->plot_flags & BEZ_PLOT_SURFACE))
        transform_surface(BEZ(g));
    return r;
}

// The net needs exactly nx * ny points, and an index gives row and column, so adding, inserting or
// deleting single points is refused.
int refuse_add(GEO_OBJEKT*) { return -1; }
int refuse_i(GEO_OBJEKT*, int) { return 0; }
int refuse(GEO_OBJEKT*) { return 0; }

// A count can be set only while there are no points. bez_setup_from_points can then take points
// loaded this way as its control net.
int bez_set_point_count(GEO_OBJEKT* g, int n)
{
    if (g->points.count > 0)
        return 0;
    parent();
    return geo_set_point_count(g, n);
}

int bez_add_view(GEO_OBJEKT* g, int view)
{
    parent();
    if (!geo_add_view(g, view))
        return 0;
    // Control points and samples need a projection for the same views, so if the second cannot be
    // added the first is taken back.
    if (!pts_add_view_proj(&BEZ(g)->surface, view)) {
        parent();
        geo_remove_view(g, view);
        return 0;
    }
    return 1;
}

int bez_remove_view(GEO_OBJEKT* g, int view)
{
    pts_remove_view_proj(&BEZ(g)->surface, view);
    parent();
    geo_remove_view(g, view);
    return 1;
}

int bez_edge_count(GEO_OBJEKT* g)
{
    BEZIER* b = BEZ(g);
    int n = 0;
    // Counts the lines between neighbouring control points: the first row has nx - 1, and each
    // further row adds nx - 1 along it and nx up to it. For 4 x 3 that is 3 + 7 * 2 = 17.
    if (b->plot_flags & BEZ_PLOT_NET)
        n += (b->nx - 1) + (2 * (b->nx - 1) + 1) * (b->ny - 1);
    if (b->plot_flags & BEZ_PLOT_SURFACE)
        n += (2 * b->ry + 1) * b->rx + b->ry;
    return n;
}

// Mixes sizes only, so moving points leaves the value alone while a new sampling can change it. A
// 4 x 4 net with 16 x 16 samples gives 3 ^ 3 ^ 16 ^ 16 ^ 16 = 16.
int bez_topology(GEO_OBJEKT* g, uint32_t* r)
{
    BEZIER* b = BEZ(g);
    *r = static_cast<uint32_t>((b->nx - 1) ^ (b->ny - 1) ^ (b->nx * b->ny) ^ b->rx ^ b->ry);
    return 1;
}

int bez_points_changed(GEO_OBJEKT* g)
{
    svc_view_invalidate_object_caches(&BEZ(g)->surface);
    parent();
    return geo_points_changed(g);
}

// Textures and fog are refused with a notice, leaving the present material in place. Null passes
// both tests and goes on to the base word.
int bez_assign_material(GEO_OBJEKT* g, QVL_OBJEKT* m)
{
    if (m && obj_is_a(m, CLS_TEXTUR_MAT)) {
        bez_notice("Textur kann (noch) nicht an Bezierflaeche vergeben werden");
        return 0;
    }
    if (m && obj_is_a(m, CLS_NEBEL)) {
        bez_notice("Nebel kann nicht an Bezierflaeche vergeben werden");
        return 0;
    }
    parent();
    return geo_assign_material(g, m);
}

}  // namespace

// ---- Surface --------------------------------------------------------------------------------

int bez_compute_surface(GEO_OBJEKT* g)
{
    BEZIER* b = BEZ(g);
    // Needs two samples each way, since the steps below divide by rx - 1 and ry - 1, and room for
    // all of them in the sample set.
    if (!b->patch || b->rx < 2 || b->ry < 2 || b->surface.count < b->rx * b->ry)
        return 0;
    // Must come before the loop, which evaluates the patch segment by segment.
    bsp_build_bezier_net(b->patch);
    // The net has nx - 1 segments across rx - 1 steps; s and t number the segment, lu and lv run
    // from 0 to 1 inside it. With nx = 4 and rx = 7, du is 0.5 and the columns fall at (0, 0), (0,
    // 0.5), (1, 0), (1, 0.5), (2, 0), (2, 0.5) and (2, 1).
    float du = static_cast<float>(b->nx - 1) / static_cast<float>(b->rx - 1);
    float dv = static_cast<float>(b->ny - 1) / static_cast<float>(b->ry - 1);
    float lv = 0.0f;
    int t = 0, k = 0;
    for (int j = 0; j < b->ry; j++) {
        float lu = 0.0f;
        int s = 0;
        for (int i = 0; i < b->rx; i++) {
            float out[3];
            bsp_segment_point(b->patch, s, t, lu, lv, out);
            Vec3 p = {out[0], out[1], out[2]};
            pts_set_point(&b->surface, k++, &p);
            lu += du;
            // A sample on a segment's end starts the next segment, so that the
            // column before the last stands in the last segment even when the
            // sampling is as fine as the net (du = 1).
            if (i + 1 == b->rx - 1) {
                lu = 1.0f;
            } else if (lu >= 1.0f) {
                lu -= 1.0f;
                s++;
            }
        }
        lv += dv;
        // Same rule for rows: the last one is set to the end of the last segment instead of being
        // summed, so rounding cannot pull the edge off.
        if (j + 1 == b->ry - 1) {
            lv = 1.0f;
        } else if (lv >= 1.0f) {
            lv -= 1.0f;
            t++;
        }
    }
    transform_surface(b);
    for (ListNode* n = b->bound; n; n = n->next)
        lay_onto_surface(b, reinterpret_cast<BezBinding*>(n->data));
    return 1;
}

int bez_has_net(GEO_OBJEKT* g) { return g && obj_is_a(&g->obj, CLS_BEZIER) && BEZ(g)->patch ? 1 : 0; }

// Refuses an object of another class or one that already has a net. The samples are computed
// whatever the plot flags say.
int bez_setup_from_points(GEO_OBJEKT* g, int nx, int ny, uint32_t resolution, const float* xyz)
{
    if (!g || !obj_is_a(&g->obj, CLS_BEZIER))
        return 0;
    BEZIER* b = BEZ(g);
    if (b->patch)
        return 0;
    if (nx == 0 && ny == 0) {
        b->resolution = resolution;
        return 1;
    }
    if (nx < BEZ_NET_MIN || nx > BEZ_NET_MAX || ny < BEZ_NET_MIN || ny > BEZ_NET_MAX)
        return 0;
    // Without given coordinates the points the object holds already (read
    // before the net's size) become the control points.
    if (!build_net(b, nx, ny, resolution, g->points.count != nx * ny)) {
        b->nx = b->ny = 0;
        return 0;
    }
    // With xyz null the loop does not run and the held points stay. Otherwise point k takes floats
    // 3k to 3k + 2, so point 5 reads 15, 16 and 17.
    for (int k = 0; xyz && k < nx * ny; k++) {
        Vec3 p = {xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]};
        pts_set_point(&g->points, k, &p);
    }
    // The patch has to be filled before bez_compute_surface, which reads the patch and not the
    // points.
    patch_from_points(b);
    g->box_valid = 0;
    geo_points_changed(g);
    bez_compute_surface(g);
    return 1;
}

const char* bez_plot_mode_label(uint32_t flags)
{
    // Only the two plot bits count; with neither set the label is the same as for the net alone.
    switch (flags & 3u) {
    case 2: return "Netz";
    case 3: return "Stuetz+Netz";
    default: return "Stuetz";
    }
}

// ---- Registration ------------------------------------------------------------------------------

int bez_class_init(void)
{
    ObjectClass* d = bez_class_desc;
    // Inheriting comes first because the later steps replace single base words; done afterwards it
    // would overwrite them.
    geo_cls_inherit(d);
    // The order of this list fixes each word's number: entry 0 is GEO_WORDS + 0, and so on up to +
    // 8. The dispatch functions below use these numbers directly, so both must change together,
    // along with BEZ_WORDS.
    obj_cls_set_own_slots(d, GEO_WORDS, BEZ_WORDS,
                          {
                              OBJ_SLOT_FN(bez_set_net_size, set_net_size),
                              OBJ_SLOT_FN(bez_resize_net, resize_net),
                              OBJ_SLOT_FN(bez_set_plot_flags, set_plot_flags),
                              OBJ_SLOT_FN(bez_get_plot_flags, get_plot_flags),
                              OBJ_SLOT_FN(bez_get_net_size, get_net_size),
                              OBJ_SLOT_FN(bez_set_resolution, set_resolution),
                              OBJ_SLOT_FN(bez_get_resolution, get_resolution),
                              OBJ_SLOT_FN(bez_surface_point, surface_point),
                              OBJ_SLOT_FN(bez_surface_point_normal, surface_point_normal),
                          });
    OBJ_SET_SLOT(d, obj_allocate, bez_allocate);
    OBJ_SET_SLOT(d, obj_get_record_size, bez_record_size);
    OBJ_SET_SLOT(d, obj_init, bez_init);
    OBJ_SET_SLOT(d, obj_delete, bez_delete);
    OBJ_SET_SLOT(d, obj_set_name, bez_set_name);
    OBJ_SET_SLOT(d, obj_release, bez_release);
    OBJ_SET_SLOT(d, obj_copy_to, bez_copy);
    OBJ_SET_SLOT(d, obj_info_text, bez_info_text);
    OBJ_SET_SLOT(d, geo_draw, bez_draw);
    OBJ_SET_SLOT(d, geo_draw_solid, bez_draw_solid);
    OBJ_SET_SLOT(d, geo_update_view_projection, bez_update_view);
    OBJ_SET_SLOT(d, geo_begin_edit, bez_begin_edit);
    OBJ_SET_SLOT(d, geo_end_edit, bez_end_edit);
    OBJ_SET_SLOT(d, geo_set_point, bez_set_point);
    OBJ_SET_SLOT(d, geo_transform_points, bez_transform_points);
    OBJ_SET_SLOT(d, geo_transform_points_box, bez_transform_box);
    OBJ_SET_SLOT(d, geo_transform_points_ex, bez_transform_ex);
    OBJ_SET_SLOT(d, geo_set_position, bez_set_position);
    OBJ_SET_SLOT(d, geo_set_scale, bez_set_scale);
    OBJ_SET_SLOT(d, geo_rotate_axes, bez_rotate_axes);
    OBJ_SET_SLOT(d, geo_rotate_axes_rel, bez_rotate_axes_rel);
    OBJ_SET_SLOT(d, geo_sync_points, bez_sync);
    OBJ_SET_SLOT(d, geo_add_point, refuse_add);
    OBJ_SET_SLOT(d, geo_delete_point, refuse_i);
    OBJ_SET_SLOT(d, geo_insert_point, refuse_i);
    OBJ_SET_SLOT(d, geo_delete_selected_points, refuse);
    OBJ_SET_SLOT(d, geo_set_point_count, bez_set_point_count);
    OBJ_SET_SLOT(d, geo_add_view, bez_add_view);
    OBJ_SET_SLOT(d, geo_remove_view, bez_remove_view);
    OBJ_SET_SLOT(d, geo_derived_point_count, bez_edge_count);
    OBJ_SET_SLOT(d, geo_topology_checksum, bez_topology);
    OBJ_SET_SLOT(d, geo_points_changed, bez_points_changed);
    OBJ_SET_SLOT(d, geo_assign_material, bez_assign_material);
    OBJ_SET_SLOT(d, geo_bind_object, bez_bind);
    OBJ_SET_SLOT(d, geo_unbind_object, bez_unbind);
    OBJ_SET_SLOT(d, geo_destroy_hook, bez_destroy_hook);
    // Entered once all words are in place, so the table does not point to a half-filled
    // descriptor.
    ClassTable[CLS_BEZIER] = d;
    return 1;
}

// ---- Dispatch ----------------------------------------------------------------------------------

int bez_set_net_size(GEO_OBJEKT* b, int nx, int ny)
{
    // The number is the word's place in the list given to obj_cls_set_own_slots. Without a
    // function the call counts as refused.
    auto fn = class_word<SlotFn_bez_set_net_size>(b, GEO_WORDS + 0);
    return fn ? fn(b, nx, ny) : 0;
}
int bez_resize_net(GEO_OBJEKT* b, int rx, int ry)
{
    auto fn = class_word<SlotFn_bez_resize_net>(b, GEO_WORDS + 1);
    return fn ? fn(b, rx, ry) : 0;
}
int bez_set_plot_flags(GEO_OBJEKT* b, uint32_t flags)
{
    auto fn = class_word<SlotFn_bez_set_plot_flags>(b, GEO_WORDS + 2);
    return fn ? fn(b, flags) : 0;
}
int bez_get_plot_flags(GEO_OBJEKT* b)
{
    auto fn = class_word<SlotFn_bez_get_plot_flags>(b, GEO_WORDS + 3);
    // Answers -1 because 0 is a valid set of flags, meaning nothing is drawn.
    return fn ? fn(b) : -1;
}
int bez_get_net_size(GEO_OBJEKT* b, int* nx, int* ny, int* rx, int* ry)
{
    auto fn = class_word<SlotFn_bez_get_net_size>(b, GEO_WORDS + 4);
    return fn ? fn(b, nx, ny, rx, ry) : 0;
}
int bez_set_resolution(GEO_OBJEKT* b, uint32_t value)
{
    auto fn = class_word<SlotFn_bez_set_resolution>(b, GEO_WORDS + 5);
    return fn ? fn(b, value) : 0;
}
uint32_t bez_get_resolution(GEO_OBJEKT* b)
{
    auto fn = class_word<SlotFn_bez_get_resolution>(b, GEO_WORDS + 6);
    // Here 0 can also be a stored value, so it does not tell the caller that the word was missing.
    return fn ? fn(b) : 0;
}
int bez_surface_point(GEO_OBJEKT* b, float u, float v, float* out)
{
    auto fn = class_word<SlotFn_bez_surface_point>(b, GEO_WORDS + 7);
    return fn ? fn(b, u, v, out) : 0;
}
int bez_surface_point_normal(GEO_OBJEKT* b, float u, float v, float* p, float* n)
{
    auto fn = class_word<SlotFn_bez_surface_point_normal>(b, GEO_WORDS + 8);
    return fn ? fn(b, u, v, p, n) : 0;
}
