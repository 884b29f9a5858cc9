// The lattice deformer: building the grid, binding objects into its cells
// and moving their points with the control points.
#include "objects/classes/lattice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/list.h"
#include "base/util.h"
#include "objects/system/classes.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/geo/wire_sym.h"

// Deforms bound objects through a box-shaped grid of control points. lat_build creates the grid.
// Binding converts an object's points to lattice coordinates and stores for each its cell and its
// fractions within that cell. When control points move, deform interpolates the bound points in
// the touched cells again and writes them back to their objects. During an edit the moved control
// points only collect in the changed set, and the end of the edit runs one deform for them all.
// lat_class_init must run first, as it puts these functions into the class table.
ObjectClass lat_class_desc[LAT_WORDS];

namespace {

// Owned by the lattice's bindings list, which holds it as an integer-cast pointer. U, V, W and the
// cell lists are fixed at binding, while deform rewrites X, Y, Z.
struct LatBinding {
    GEO_OBJEKT* lattice;
    GEO_OBJEKT* object;
    std::vector<std::vector<int>> cells;  // point indices per cell
    std::vector<float> X, Y, Z;           // points in the lattice's coordinates
    std::vector<float> U, V, W;           // local coordinates in their cells
    int n;
    GEO_OBJEKT* former_father;
};

LATTICE_OBJEKT* L(GEO_OBJEKT* g) { return reinterpret_cast<LATTICE_OBJEKT*>(g); }
// The checked form of L, giving null for a null object or another class. The functions outside the
// namespace use it, while the slot functions cast directly.
LATTICE_OBJEKT* lattice_of(GEO_OBJEKT* g) { return g && obj_is_a(OBJ(g), CLS_GITTER) ? L(g) : nullptr; }

// A new lattice record whose symbol joins every pair of neighbouring
// control points along the three axes (point x + sx y + sx sy z); null when
// memory runs out.
LatticeRecord* new_record(GEO_OBJEKT* g, int nx, int ny, int nz)
{
    auto* r = new (std::nothrow) LatticeRecord{};
    if (!r)
        return nullptr;
    // A row of n cells needs n + 1 control points: 2 x 1 x 1 cells give 3 x 2 x 2 = 12 points.
    r->sx = nx + 1, r->sy = ny + 1, r->sz = nz + 1;
    r->nx = nx, r->ny = ny, r->nz = nz;
    r->cell_count = nx * ny * nz;
    WireModel* w = &r->symbol;
    if (!wire_init(w)) {
        delete r;
        return nullptr;
    }
    std::snprintf(w->name, sizeof w->name, "%s", "LATTICE");
    // The symbol points at the object's own world matrix and keeps no copy, so it follows the
    // frame, and the record belongs to this one object.
    w->points.matrix = &g->world;
    const int sx = r->sx, sy = r->sy, sz = r->sz;
    if (!wsym_size(w, sx * sy * sz, wire_lattice_edge_count(sx, sy, sz), 0)) {
        wsym_release(w);
        delete r;
        return nullptr;
    }
    wire_set_lattice_edges(w, sx, sy, sz);
    return r;
}

void free_record(LatticeRecord* r)
{
    if (!r)
        return;
    wsym_release(&r->symbol);
    delete r;
}

// The symbol's points follow the control points and the frame.
void sync_symbol(GEO_OBJEKT* g)
{
    LatticeRecord* r = L(g)->lattice;
    if (!r)
        return;
    WireModel* w = &r->symbol;
    // The two counts can differ while lat_build has already resized the points and the old record
    // is still in place, so the smaller one limits the copy.
    const int n = std::min(geo_get_point_count(g), w->points.count);
    for (int i = 0; i < n; i++) {
        Vec3 p;
        geo_get_point(g, i, &p);
        wsym_set_point(w, i, p.x, p.y, p.z);
    }
    wsym_transform(w);
    svc_view_invalidate_object_caches(&w->points);
}

QVL_OBJEKT* lat_alloc(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(LATTICE_OBJEKT))); }
int lat_record_size(QVL_OBJEKT*) { return sizeof(LATTICE_OBJEKT); }

int lat_init(QVL_OBJEKT* o)
{
    // This function fills the obj_init slot itself, so the parent call has to be announced first.
    // The other overrides here follow the same pattern.
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_init(o))
        return 0;
    LATTICE_OBJEKT* l = L(GEO(o));
    l->lattice = nullptr;
    l->building = 0;
    l->bound_count = 0;
    l->bindings = nullptr;
    l->changed = nullptr;
    return 1;
}

void free_binding(LatBinding* b) { delete b; }

int unbind_impl(GEO_OBJEKT* g, GEO_OBJEKT* object)
{
    LATTICE_OBJEKT* l = L(g);
    for (ListNode* n = l->bindings; n; n = n->next) {
        LatBinding* b = reinterpret_cast<LatBinding*>(n->data);
        if (b->object != object)
            continue;
        // The function returns right after the removal, so the loop does not step on from the
        // removed node. An object that is not bound here gives 0.
        list_remove(&l->bindings, n->data);
        l->bound_count--;
        free_binding(b);
        geo_unbind(object);
        return 1;
    }
    return 0;
}

int lat_release(QVL_OBJEKT* o)
{
    LATTICE_OBJEKT* l = L(GEO(o));
    // Takes the head of the list each time, because unbind_impl removes it. The break prevents an
    // endless loop if nothing was removed. This runs before the parent's release, while the
    // lattice is still whole.
    while (l->bindings) {
        LatBinding* b = reinterpret_cast<LatBinding*>(l->bindings->data);
        if (!unbind_impl(GEO(o), b->object))
            break;
    }
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = obj_release(o);
    free_record(l->lattice);
    l->lattice = nullptr;
    bits_free(l->changed);
    l->changed = nullptr;
    return r;
}

// Cell and local coordinate of a value on one axis.
void locate(float p, float mn, float extent, int n, int* cell, float* t)
{
    // Written as a negation so that a NaN extent lands here too, and the divisions below do not
    // run with zero.
    if (!(extent > 0) || n <= 0) {
        *cell = 0;  // an axis without extent: everything in cell 0
        *t = 0;
        return;
    }
    float c = extent / float(n);
    float f = (p - mn) / c;
    // Example with mn 2, extent 10, n 4: p = 8 gives c = 2.5, f = 2.4, cell 2 and u = (6 - 5) *
    // 0.4 = 0.4. A value outside the box stays in the first or last cell with u below 0 or above
    // 1, so it is extrapolated later. A value exactly at the maximum gets the last cell with u =
    // 1.
    int k = f < 1 ? 0 : int(f);
    k = std::clamp(k, 0, n - 1);
    float u = ((p - mn) - float(k) * c) * (float(n) / extent);
    // Rounding can leave t at 1 in a cell below the last: the point then
    // belongs to the next cell.
    if (k < n - 1 && u >= 1) {
        k++;
        u -= 1;
    }
    *cell = k;
    *t = u;
}

void object_to_lattice(GEO_OBJEKT* lat, GEO_OBJEKT* object, std::vector<float>& X, std::vector<float>& Y,
                       std::vector<float>& Z)
{
    // Goes by way of world coordinates, since the two frames need not be directly related. The
    // arrays are overwritten in place.
    for (size_t i = 0; i < X.size(); i++) {
        Vec3 p{X[i], Y[i], Z[i]};
        geo_point_to_world(object, &p);
        geo_point_to_object(lat, &p);
        X[i] = p.x, Y[i] = p.y, Z[i] = p.z;
    }
}

// Sizes the binding's tables for its points and the lattice's cells;
// false when memory runs out.
bool size_binding(LatBinding* b, int cells)
{
    // The memory exception is caught here so that bind_impl can undo a half-made binding through
    // its one failure path.
    try {
        b->cells.assign(size_t(cells), {});
        for (std::vector<float>* v : {&b->X, &b->Y, &b->Z, &b->U, &b->V, &b->W})
            v->assign(size_t(b->n), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Puts each bound point (in the lattice's coordinates) into its cell with
// its place in the cell; false when memory runs out.
bool sort_into_cells(GEO_OBJEKT* g, LatBinding* b)
{
    // The cells are equal slices of the control points' box at the time of binding. In a grid as
    // lay_out leaves it, they match the spaces between the control points.
    Vec3 mn, mx;
    geo_get_bounds(g, &mn, &mx);
    const LatticeRecord& r = *L(g)->lattice;
    try {
        for (int i = 0; i < b->n; i++) {
            int cx, cy, cz;
            locate(b->X[i], mn.x, mx.x - mn.x, r.nx, &cx, &b->U[i]);
            locate(b->Y[i], mn.y, mx.y - mn.y, r.ny, &cy, &b->V[i]);
            locate(b->Z[i], mn.z, mx.z - mn.z, r.nz, &cz, &b->W[i]);
            // x runs fastest, then y, then z: with nx = 3 and ny = 2, cell (2, 1, 1) is 2 + 3 * (1
            // + 2 * 1) = 11. deform uses the same numbering.
            auto& list = b->cells[size_t(cx + r.nx * (cy + r.ny * cz))];
            list.insert(list.begin(), i);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int bind_impl(GEO_OBJEKT* g, GEO_OBJEKT* object, char* msg)
{
    LATTICE_OBJEKT* l = L(g);
    if (!l->lattice || !object || object == g)
        return 0;
    // A positive result is the number of points to bind and sizes the tables. Zero or less refuses
    // the object before anything has been changed here.
    int n = geo_bind_begin(object, g, msg);
    if (n <= 0)
        return 0;
    // Must be read before geo_add_son hangs the object under the lattice, as the failure path
    // needs it to put the object back.
    GEO_OBJEKT* father = geo_get_father(object);
    LatBinding* b = new (std::nothrow) LatBinding();
    if (b) {
        b->lattice = g;
        b->object = object;
        b->n = n;
        b->former_father = father;
    }
    // Each step runs only if the one before succeeded. geo_bind_apply fills X, Y, Z in the
    // object's own coordinates. They are converted only after the object hangs under the lattice,
    // so the frames are the ones valid from then on.
    bool ok = b && size_binding(b, l->lattice->cell_count) &&
              geo_bind_apply(object, g, 1, 0, n, b->X.data(), b->Y.data(), b->Z.data());
    bool hung = ok && geo_add_son(g, object);
    if (hung)
        object_to_lattice(g, object, b->X, b->Y, b->Z);
    // Appending comes last, so the list never holds a binding that the failure path below deletes.
    ok = hung && sort_into_cells(g, b) && list_append(&l->bindings, reinterpret_cast<intptr_t>(b));
    if (!ok) {
        // Memory ran out: the object goes back as it was.
        delete b;
        geo_unbind(object);
        // The father is restored only if the change of father took place. An object that had none
        // is detached again.
        if (hung) {
            if (father)
                geo_add_son(father, object);
            else
                geo_detach_from_father(object);
        }
        return 0;
    }
    l->bound_count++;
    return 1;
}

// Moves the bound points of every cell that shares one of the control
// points.
void deform(GEO_OBJEKT* g, const std::vector<int>& control)
{
    LATTICE_OBJEKT* l = L(g);
    if (!l->lattice || !l->bindings)
        return;
    const LatticeRecord& r = *l->lattice;
    // Marks cells already collected, so a cell shared by several moved control points is computed
    // once.
    std::vector<char> hit(size_t(r.cell_count), 0);
    std::vector<int> cells;
    for (int i : control) {
        if (i < 0 || i >= r.sx * r.sy * r.sz)
            continue;
        // Undoes the index x + sx * (y + sy * z). With sx = sy = 3, point 14 gives z = 1, y = 5 /
        // 3 = 1 and x = 2.
        int z = i / (r.sx * r.sy), y = (i % (r.sx * r.sy)) / r.sx, x = i % r.sx;
        // A control point touches the cells on both sides of it along each axis, cut off at the
        // border: eight inside the grid, one at a corner. In a 2 x 2 x 1 lattice, point 14 at (2,
        // 1, 1) touches cells 1 and 3.
        for (int cz = std::max(z - 1, 0); cz <= std::min(z, r.nz - 1); cz++)
            for (int cy = std::max(y - 1, 0); cy <= std::min(y, r.ny - 1); cy++)
                for (int cx = std::max(x - 1, 0); cx <= std::min(x, r.nx - 1); cx++) {
                    int c = cx + r.nx * (cy + r.ny * cz);
                    if (!hit[size_t(c)]) {
                        hit[size_t(c)] = 1;
                        cells.push_back(c);
                    }
                }
    }
    for (ListNode* bn = l->bindings; bn; bn = bn->next) {
        LatBinding* b = reinterpret_cast<LatBinding*>(bn->data);
        // Stays false for an object with no points in the touched cells, which is then neither
        // written nor redrawn.
        bool any = false;
        for (int c : cells) {
            const std::vector<int>& pts = b->cells[size_t(c)];
            if (pts.empty())
                continue;
            any = true;
            int cz = c / (r.nx * r.ny), cy = (c % (r.nx * r.ny)) / r.nx, cx = c % r.nx;
            Vec3 k[2][2][2];
            // Fetches the eight corners of the cell, with a, bb and cc stepping along x, y and z.
            // Control points are numbered with sx and sy, cells with nx and ny.
            for (int a = 0; a < 2; a++)
                for (int bb = 0; bb < 2; bb++)
                    for (int cc = 0; cc < 2; cc++)
                        geo_get_point(g, (cx + a) + r.sx * ((cy + bb) + r.sy * (cz + cc)), &k[a][bb][cc]);
            for (int i : pts) {
                float u = b->U[size_t(i)], v = b->V[size_t(i)], w = b->W[size_t(i)];
                auto lerp = [](const Vec3& p, const Vec3& q, float t) {
                    return Vec3{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t};
                };
                // Trilinear interpolation: U reduces eight corners to four along x, V these to two
                // along y, and W those to one point. Along one axis with corners at 0 and 10, u =
                // 0.25 gives 2.5; with the right corner moved to 14 it gives 3.5.
                Vec3 e[2][2];
                for (int bb = 0; bb < 2; bb++)
                    for (int cc = 0; cc < 2; cc++)
                        e[bb][cc] = lerp(k[0][bb][cc], k[1][bb][cc], u);
                Vec3 f0 = lerp(e[0][0], e[1][0], v), f1 = lerp(e[0][1], e[1][1], v);
                Vec3 p = lerp(f0, f1, w);
                b->X[size_t(i)] = p.x, b->Y[size_t(i)] = p.y, b->Z[size_t(i)] = p.z;
            }
        }
        if (!any)
            continue;
        // Converts copies, because the binding must keep lattice coordinates. Points in untouched
        // cells still hold their last values there, so the whole set can be written back.
        std::vector<float> X(b->X), Y(b->Y), Z(b->Z);
        for (size_t i = 0; i < X.size(); i++) {
            Vec3 p{X[i], Y[i], Z[i]};
            geo_point_to_world(g, &p);
            geo_point_to_object(b->object, &p);
            X[i] = p.x, Y[i] = p.y, Z[i] = p.z;
        }
        geo_begin_edit(b->object);
        geo_bind_apply(b->object, g, 0, 0, b->n, X.data(), Y.data(), Z.data());
        geo_end_edit(b->object);
        if (pkl_contains(pkl_main_id, b->object)) {
            // Waiting input does not cut this redraw short.
            int pushed = svc_push_never_abort();
            pkl_show_object_in_views(pkl_main_id, b->object);
            svc_pop_never_abort(pushed);
        }
    }
}

std::vector<int> selected_points(GEO_OBJEKT* g)
{
    std::vector<int> out;
    ListNode* sel = geo_get_selected_points(g);
    for (ListNode* n = sel; n; n = n->next)
        out.push_back(int(n->data));
    // The list is freed here after its indices, stored directly in the data words, have been
    // copied.
    list_free(sel);
    return out;
}

int lat_set_point_count(GEO_OBJEKT* g, int n)
{
    // The point count must match the grid, so it can change only while lat_build has the building
    // flag set.
    if (!L(g)->building)
        return 0;
    obj_call_parent(CLS_GEO_OBJEKT);
    return geo_set_point_count(g, n);
}
// Adding, inserting or deleting single points would break the fixed relation between a point's
// index and its grid place, so these four refuse.
int lat_add_point(GEO_OBJEKT*) { return -1; }
int lat_insert_point(GEO_OBJEKT*, int) { return 0; }
int lat_delete_point(GEO_OBJEKT*, int) { return 0; }
int lat_delete_selected(GEO_OBJEKT*) { return 0; }

int lat_set_point(GEO_OBJEKT* g, int i, const Vec3* p)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_set_point(g, i, p);
    LATTICE_OBJEKT* l = L(g);
    // While lay_out places the grid, bound objects are not dragged along.
    if (!r || l->building)
        return r;
    if (g->edit) {
        bits_set(l->changed, i);
    } else {
        svc_wait_cursor(1);
        deform(g, {i});
        svc_wait_cursor(0);
    }
    return r;
}

// The transform functions below move the selected points, so the selection tells which control
// points changed. Inside an edit they are only noted, otherwise the bound objects follow at once.
void after_transform(GEO_OBJEKT* g)
{
    LATTICE_OBJEKT* l = L(g);
    std::vector<int> sel = selected_points(g);
    if (g->edit) {
        for (int i : sel)
            bits_set(l->changed, i);
    } else {
        deform(g, sel);
    }
}

int lat_transform_points(GEO_OBJEKT* g, const Vec3* v)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_transform_points(g, v);
    after_transform(g);
    return r;
}
int lat_transform_points_box(GEO_OBJEKT* g, const Vec3* f)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_transform_points_box(g, f);
    after_transform(g);
    return r;
}
int lat_transform_points_ex(GEO_OBJEKT* g, float angle, const Vec3* centre, int i, int j)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_transform_points_ex(g, angle, centre, i, j);
    after_transform(g);
    return r;
}

void lat_begin_edit(GEO_OBJEKT* g)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    geo_begin_edit(g);
    // Starts with an empty set, so that the end of the edit handles only points moved during it.
    bits_clear_all(L(g)->changed);
}

void lat_end_edit(GEO_OBJEKT* g)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    geo_end_edit(g);
    LATTICE_OBJEKT* l = L(g);
    if (!l->changed || !l->lattice)
        return;
    std::vector<int> changed;
    for (int i = 0; i < l->lattice->sx * l->lattice->sy * l->lattice->sz; i++)
        if (bits_test(l->changed, i))
            changed.push_back(i);
    if (changed.empty())
        return;
    svc_wait_cursor(1);
    // One call for all noted points, so each cell is computed once and each affected object is
    // written and redrawn once, however many control points moved.
    deform(g, changed);
    svc_wait_cursor(0);
    bits_clear_all(l->changed);
}

// A bound object being deleted: its binding ended already; the record goes.
int lat_destroy_hook(GEO_OBJEKT* g, GEO_OBJEKT* dying)
{
    LATTICE_OBJEKT* l = L(g);
    for (ListNode* n = l->bindings; n; n = n->next) {
        LatBinding* b = reinterpret_cast<LatBinding*>(n->data);
        // Unlike unbind_impl, this does not call geo_unbind on the dying object. Only the record
        // and the count are brought up to date.
        if (b->object == dying) {
            list_remove(&l->bindings, n->data);
            l->bound_count--;
            free_binding(b);
            break;
        }
    }
    return 1;
}

int lat_bind_object(GEO_OBJEKT* g, GEO_OBJEKT* partner, char* msg) { return bind_impl(g, partner, msg); }
int lat_unbind_object(GEO_OBJEKT* g, GEO_OBJEKT* partner) { return unbind_impl(g, partner); }

void lay_out(GEO_OBJEKT* g, const Vec3& mn, const Vec3& mx)
{
    LATTICE_OBJEKT* l = L(g);
    const LatticeRecord& r = *l->lattice;
    // lat_build admits no axis with fewer than one cell, so the divisors are at least 1. A box
    // from 0 to 10 with 4 cells gives a step of 2.5. A flat box puts all points of that axis on
    // one value, which locate handles as cell 0.
    const float dx = (mx.x - mn.x) / float(r.nx), dy = (mx.y - mn.y) / float(r.ny), dz = (mx.z - mn.z) / float(r.nz);
    l->building = 1;
    for (int z = 0; z < r.sz; z++)
        for (int y = 0; y < r.sy; y++)
            for (int x = 0; x < r.sx; x++) {
                Vec3 p{mn.x + float(x) * dx, mn.y + float(y) * dy, mn.z + float(z) * dz};
                geo_set_point(g, x + r.sx * (y + r.sy * z), &p);
            }
    l->building = 0;
}

// ---- Drawing: the control grid as its wire symbol ------------------------------

int lat_draw(GEO_OBJEKT* g, int view)
{
    LatticeRecord* r = L(g)->lattice;
    if (!r) {
        obj_call_parent(CLS_GEO_OBJEKT);
        return geo_draw(g, view);
    }
    // Control points may have moved since the last drawing, so the symbol is refreshed before it
    // is projected.
    sync_symbol(g);
    WireModel* w = &r->symbol;
    // The symbol gets its projection for a view when it is first drawn there. If that cannot be
    // created, nothing is drawn and the result is 0.
    if (!pts_find_view_proj(&w->points, view) && !pts_add_view_proj(&w->points, view))
        return 0;
    svc_wire_refresh_projection(w, view);
    svc_wire_draw_in_view(w, view);
    if (!g->edit)
        geo_draw_selection(g, view);
    return 1;
}

int lat_draw_solid(GEO_OBJEKT* g, int view) { return lat_draw(g, view); }

int lat_update_view(GEO_OBJEKT* g, int view)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int ok = geo_update_view_projection(g, view);
    if (LatticeRecord* r = L(g)->lattice) {
        sync_symbol(g);
        // View 0 stands for all views in which the symbol already has a projection.
        if (view == 0) {
            for (ListNode* n = r->symbol.points.views; n; n = n->next) {
                auto* vp = reinterpret_cast<ViewProjection*>(n->data);
                if (vp->view)
                    svc_wire_refresh_projection(&r->symbol, vp->view->id);
            }
        } else {
            svc_wire_refresh_projection(&r->symbol, view);
        }
    }
    return ok;
}

int lat_remove_view(GEO_OBJEKT* g, int view)
{
    // The symbol keeps projections of its own besides those of the object, so they have to be
    // removed separately.
    if (LatticeRecord* r = L(g)->lattice)
        pts_remove_view_proj(&r->symbol.points, view);
    obj_call_parent(CLS_GEO_OBJEKT);
    return geo_remove_view(g, view);
}

}  // namespace

// Refused while objects are bound, because their cell lists refer to the present grid. With at
// most 255 cells per axis the grid has at most 256 * 256 * 256 = 16777216 points, which fits an
// int. Record and bit set are made before the old ones are freed.
int lat_build(GEO_OBJEKT* g, int nx, int ny, int nz)
{
    LATTICE_OBJEKT* l = lattice_of(g);
    if (!l || l->bound_count > 0 || nx < 1 || ny < 1 || nz < 1 || nx > 255 || ny > 255 || nz > 255)
        return 0;
    LatticeRecord* r = new_record(g, nx, ny, nz);
    if (!r)
        return 0;
    const int count = r->sx * r->sy * r->sz;
    BitSet* changed = bits_create(0, count);
    // A lattice without points lies over the unit box about its origin,
    // the bounds of an empty point set.
    Vec3 mn, mx;
    // Read before the point count changes, so that the new grid covers the box of the old one.
    geo_get_bounds(g, &mn, &mx);
    l->building = 1;
    int ok = changed && geo_set_point_count(g, count);
    l->building = 0;
    if (!ok) {
        // The old grid stays.
        free_record(r);
        bits_free(changed);
        return 0;
    }
    free_record(l->lattice);
    bits_free(l->changed);
    l->lattice = r;
    l->changed = changed;
    // Needs the new record in place, since it takes the cell counts from l->lattice.
    lay_out(g, mn, mx);
    return 1;
}

int lat_has_bound_objects(GEO_OBJEKT* g)
{
    LATTICE_OBJEKT* l = lattice_of(g);
    return l && l->bound_count > 0 ? 1 : 0;
}

int lat_fit_to_objects(GEO_OBJEKT* g, GEO_OBJEKT* object)
{
    LATTICE_OBJEKT* l = lattice_of(g);
    if (!l || !l->lattice || !object)
        return 0;
    // Onto the object's origin in world coordinates.
    Vec3 target, here;
    geo_get_world_origin(object, &target);
    geo_get_world_origin(g, &here);
    Vec3 d{target.x - here.x, target.y - here.y, target.z - here.z};
    if (GEO_OBJEKT* f = geo_get_father(g)) {
        // d is a displacement, but geo_point_to_object converts positions. Converting the zero
        // point as well and subtracting it cancels the father's offset. With a father at x = 5
        // scaled by 2, d = 2 becomes -1.5 and the origin -2.5, leaving 1.
        geo_update_inverse(f);
        Vec3 o{0, 0, 0};
        geo_point_to_object(f, &o);
        geo_point_to_object(f, &d);
        d = Vec3{d.x - o.x, d.y - o.y, d.z - o.z};
    }
    geo_set_position(g, &d);  // translates the frame by d
    Vec3 mn, mx;
    // The box is taken into the lattice's frame only after the move, because it depends on where
    // that frame now stands.
    geo_subtree_bounds(object, &mn, &mx);
    geo_box_corners_inverse(g, &mn, &mx);
    lay_out(g, mn, mx);
    return 1;
}

// The symbol belongs to the lattice's record, so the pointer is invalid after the next successful
// lat_build or the release.
WireModel* lat_symbol(GEO_OBJEKT* g)
{
    LATTICE_OBJEKT* l = lattice_of(g);
    return l && l->lattice ? &l->lattice->symbol : nullptr;
}

int lat_class_init(void)
{
    // Inheriting comes first, so that the slots set below replace the parent's entries.
    geo_cls_inherit(lat_class_desc);
    obj_cls_set_own_slots(lat_class_desc, GEO_WORDS, LAT_WORDS,
                          {
                              reinterpret_cast<ObjSlot>(lat_build),
                              reinterpret_cast<ObjSlot>(lat_has_bound_objects),
                              reinterpret_cast<ObjSlot>(lat_fit_to_objects),
                          });
    OBJ_SET_SLOT(lat_class_desc, obj_allocate, lat_alloc);
    OBJ_SET_SLOT(lat_class_desc, obj_init, lat_init);
    OBJ_SET_SLOT(lat_class_desc, obj_release, lat_release);
    OBJ_SET_SLOT(lat_class_desc, obj_get_record_size, lat_record_size);
    OBJ_SET_SLOT(lat_class_desc, geo_set_point_count, lat_set_point_count);
    OBJ_SET_SLOT(lat_class_desc, geo_add_point, lat_add_point);
    OBJ_SET_SLOT(lat_class_desc, geo_insert_point, lat_insert_point);
    OBJ_SET_SLOT(lat_class_desc, geo_delete_point, lat_delete_point);
    OBJ_SET_SLOT(lat_class_desc, geo_delete_selected_points, lat_delete_selected);
    OBJ_SET_SLOT(lat_class_desc, geo_set_point, lat_set_point);
    OBJ_SET_SLOT(lat_class_desc, geo_transform_points, lat_transform_points);
    OBJ_SET_SLOT(lat_class_desc, geo_transform_points_box, lat_transform_points_box);
    OBJ_SET_SLOT(lat_class_desc, geo_transform_points_ex, lat_transform_points_ex);
    OBJ_SET_SLOT(lat_class_desc, geo_begin_edit, lat_begin_edit);
    OBJ_SET_SLOT(lat_class_desc, geo_end_edit, lat_end_edit);
    OBJ_SET_SLOT(lat_class_desc, geo_bind_object, lat_bind_object);
    OBJ_SET_SLOT(lat_class_desc, geo_destroy_hook, lat_destroy_hook);
    OBJ_SET_SLOT(lat_class_desc, geo_unbind_object, lat_unbind_object);
    OBJ_SET_SLOT(lat_class_desc, geo_draw, lat_draw);
    OBJ_SET_SLOT(lat_class_desc, geo_draw_solid, lat_draw_solid);
    OBJ_SET_SLOT(lat_class_desc, geo_update_view_projection, lat_update_view);
    OBJ_SET_SLOT(lat_class_desc, geo_remove_view, lat_remove_view);
    // Entered last, when the descriptor is complete.
    ClassTable[CLS_GITTER] = lat_class_desc;
    return 1;
}
