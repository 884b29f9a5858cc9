// Wire models: building and editing the line symbols of objects.
#include "objects/geo/wire_model.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/vec.h"

// Builds and edits models made of points, edges between point numbers, and text tags. wire_alloc
// drops the old edges and tags and sizes the arrays, the shape builders then fill in the edges,
// and wire_translate and wire_rotate_in_plane move the finished points. Coordinates exist twice,
// as x, y, z and as a world copy tx, ty, tz, which sync_point and sync_all refresh after an edit.
// A record goes through wire_init first and through wire_release or wire_delete last. The sine and
// cosine tables are shared by all models and filled once.
float wire_sin[32];
float wire_cos[32];

namespace {

bool table_built = false;

void build_table()
{
    if (table_built)
        return;
    for (int k = 0; k < 32; k++) {
        wire_sin[k] = static_cast<float>(std::sin(k * 3.14159265358979323846 / 16.0));
        wire_cos[k] = static_cast<float>(std::cos(k * 3.14159265358979323846 / 16.0));
    }
    table_built = true;
}

// Leaves null pointers and zero counts behind, so a second call frees nothing twice and wire_alloc
// can use it both to start afresh and to back out of a failed allocation.
void free_edges_and_tags(WireModel* w)
{
    std::free(w->edge_from);
    std::free(w->edge_to);
    w->edge_from = w->edge_to = nullptr;
    w->edge_count = w->edge_capacity = 0;
    // The texts go before the array that holds their pointers.
    if (w->tag_texts)
        for (int i = 0; i < w->tag_count; i++)
            std::free(w->tag_texts[i]);
    std::free(w->tag_texts);
    std::free(w->tag_points);
    w->tag_texts = nullptr;
    w->tag_points = nullptr;
    w->tag_count = 0;
}

// The world copy of point i: through the owner's matrix when it has set one.
void sync_point(WireModel* w, int i)
{
    PointSet* s = &w->points;
    Vec3 p = {s->x[i], s->y[i], s->z[i]};
    if (s->matrix)
        m4_transform_point(s->matrix, &p, &p);
    s->tx[i] = p.x, s->ty[i] = p.y, s->tz[i] = p.z;
}

// Needed after a change to many points at once, since the world copy does not follow x, y, z by
// itself.
void sync_all(WireModel* w)
{
    for (int i = 0; i < w->points.count; i++)
        sync_point(w, i);
}

void copy_name(WireModel* w, const char* name)
{
    std::memset(w->name, 0, sizeof w->name);
    if (name)
        std::strncpy(w->name, name, sizeof w->name - 1);
}

}  // namespace

// Overwrites the record without freeing anything, so a model that owns arrays has to pass through
// wire_release first, as wire_clear does.
int wire_init(WireModel* w)
{
    build_table();
    std::memset(w, 0, sizeof *w);
    w->style[0] = w->style[1] = WIRE_WINDOW_COLOUR;
    return pts_init(&w->points);
}

WireModel* wire_new(void)
{
    WireModel* w = static_cast<WireModel*>(std::calloc(1, sizeof(WireModel)));
    if (!w)
        return nullptr;
    if (!wire_init(w)) {
        std::free(w);
        return nullptr;
    }
    return w;
}

void wire_release(WireModel* w)
{
    free_edges_and_tags(w);
    pts_destroy(&w->points, 0);
}

void wire_delete(WireModel* w)
{
    if (!w)
        return;
    wire_release(w);
    std::free(w);
}

void wire_clear(WireModel* w)
{
    wire_release(w);
    wire_init(w);
}

// The old edges and tags are gone even when this returns 0. Neither name nor style may point into
// the model itself: copy_name zeroes w->name before reading the source, and memcpy does not allow
// overlap.
int wire_alloc(WireModel* w, int points, int edges, int tags, const intptr_t* style, const char* name)
{
    if (points < 0 || edges < 0 || tags < 0)
        return 0;
    // Old edges and tags go; the point set stays with the matrix and the
    // projection records its owner gave it, only its size changes.
    free_edges_and_tags(w);
    // A zero result counts as failure only when points were asked for; sizing to 0 goes on.
    if (!pts_set_count(&w->points, points) && points > 0)
        return 0;
    if (edges > 0) {
        w->edge_from = static_cast<int32_t*>(std::calloc(static_cast<size_t>(edges), sizeof(int32_t)));
        w->edge_to = static_cast<int32_t*>(std::calloc(static_cast<size_t>(edges), sizeof(int32_t)));
        if (!w->edge_from || !w->edge_to) {
            free_edges_and_tags(w);
            return 0;
        }
    }
    w->edge_count = w->edge_capacity = edges;
    if (tags > 0) {
        w->tag_points = static_cast<int32_t*>(std::calloc(static_cast<size_t>(tags), sizeof(int32_t)));
        w->tag_texts = static_cast<char**>(std::calloc(static_cast<size_t>(tags), sizeof(char*)));
        if (!w->tag_points || !w->tag_texts) {
            free_edges_and_tags(w);
            return 0;
        }
        // Set only once both arrays exist, so that the clean-up above finds a count of 0 and walks
        // no texts.
        w->tag_count = tags;
    }
    copy_name(w, name);
    if (style)
        std::memcpy(w->style, style, sizeof w->style);
    else
        wire_set_style(w, WIRE_WINDOW_COLOUR, WIRE_WINDOW_COLOUR, 0, 0);
    w->flag = 0;
    return 1;
}

// Shrinking only lowers the count. With a capacity of 12, going to 4 and back to 8 brings edges 4
// to 7 back with their former values; only slots beyond the old capacity are zeroed.
int wire_resize_edges(WireModel* w, int n)
{
    if (n < 0)
        return 0;
    if (n > w->edge_capacity) {
        size_t bytes = static_cast<size_t>(n) * sizeof(int32_t);
        int32_t* from = static_cast<int32_t*>(std::realloc(w->edge_from, bytes));
        if (!from)
            return 0;
        // Stored at once, because realloc has already given up the old block. If the second
        // realloc fails, count and capacity stay as they were and both arrays still hold that many
        // entries.
        w->edge_from = from;
        int32_t* to = static_cast<int32_t*>(std::realloc(w->edge_to, bytes));
        if (!to)
            return 0;
        w->edge_to = to;
        for (int i = w->edge_capacity; i < n; i++)
            w->edge_from[i] = w->edge_to[i] = 0;
        w->edge_capacity = n;
    }
    w->edge_count = n;
    return 1;
}

int wire_set_point(WireModel* w, int i, const Vec3* p)
{
    if (!pts_set_point(&w->points, i, p))
        return 0;
    // sync_point checks no index, so it runs only after pts_set_point has accepted i.
    sync_point(w, i);
    return 1;
}

int wire_set_point_count(WireModel* w, int n)
{
    if (n < 0 || (!pts_set_count(&w->points, n) && n > 0))
        return 0;
    return 1;
}

// The slot is checked against edge_count, not the capacity, so the edges must be sized before they
// are set.
int wire_set_edge(WireModel* w, int i, int from, int to)
{
    if (i < 0 || i >= w->edge_count)
        return 0;
    w->edge_from[i] = from;
    w->edge_to[i] = to;
    return 1;
}

int wire_set_tag(WireModel* w, int i, int point, const char* text)
{
    if (i < 0 || i >= w->tag_count || point < 0 || point >= w->points.count)
        return 0;
    // Copied before the old text is freed: a failed copy leaves the tag as it was, and text may
    // even be the tag's present string. A null or empty text is stored as a null pointer, with the
    // point still bound.
    char* copy = nullptr;
    if (text && *text && !(copy = strdup(text)))
        return 0;
    std::free(w->tag_texts[i]);
    w->tag_texts[i] = copy;
    w->tag_points[i] = point;
    return 1;
}

void wire_set_style(WireModel* w, intptr_t colour, intptr_t text_colour, intptr_t flag1, intptr_t flag2)
{
    w->style[0] = colour;
    w->style[1] = text_colour;
    w->style[2] = flag1;
    w->style[3] = flag2;
}

int wire_make_box(WireModel* w)
{
    const intptr_t style[4] = {WIRE_WINDOW_COLOUR, WIRE_WINDOW_COLOUR, 1, 2};
    // A local copy, since wire_alloc wipes w->name while it resizes.
    char name[sizeof w->name];
    std::memcpy(name, w->name, sizeof name);
    if (!wire_alloc(w, 8, 12, 0, style, name))
        return 0;
    // Each pass sets one edge of the first face, one of the second and one joining them. For k = 3
    // these are 3-0, 7-4 and 3-7.
    for (int k = 0; k < 4; k++) {
        wire_set_edge(w, k, k, (k + 1) % 4);
        wire_set_edge(w, 4 + k, 4 + k, 4 + (k + 1) % 4);
        wire_set_edge(w, 8 + k, k, 4 + k);
    }
    sync_all(w);
    return 1;
}

void wire_set_box_corners(WireModel* w, const Vec3* a, const Vec3* b)
{
    if (w->points.count < 8)
        return;
    // The order must match the edges of wire_make_box: 0 to 3 run round the face at a->z, and
    // corner k + 4 lies opposite corner k at b->z.
    const Vec3 c[8] = {{a->x, a->y, a->z}, {b->x, a->y, a->z}, {b->x, b->y, a->z}, {a->x, b->y, a->z},
                       {a->x, a->y, b->z}, {b->x, a->y, b->z}, {b->x, b->y, b->z}, {a->x, b->y, b->z}};
    for (int k = 0; k < 8; k++)
        wire_set_point(w, k, &c[k]);
}

int wire_make_grid_2d(WireModel* w, int nx, int ny)
{
    if (nx < 1 || ny < 1)
        return 0;
    // Points are only ever added here, never cut, and their positions are left to the caller.
    if (w->points.count < nx * ny && !wire_set_point_count(w, nx * ny))
        return 0;
    // For nx = 3, ny = 2 this gives 2 * 2 + 3 * 1 = 7: edges 0 to 3 along the rows, then 4 to 6
    // between them, starting with 0-3.
    if (!wire_resize_edges(w, (nx - 1) * ny + nx * (ny - 1)))
        return 0;
    int e = 0;
    for (int r = 0; r < ny; r++)
        for (int c = 0; c + 1 < nx; c++, e++)
            wire_set_edge(w, e, r * nx + c, r * nx + c + 1);
    for (int r = 1; r < ny; r++)
        for (int c = 0; c < nx; c++, e++)
            wire_set_edge(w, e, (r - 1) * nx + c, r * nx + c);
    return 1;
}

// A 2 x 2 x 2 lattice gives 4 + 4 + 4 = 12.
int wire_lattice_edge_count(int nx, int ny, int nz)
{
    return (nx - 1) * ny * nz + nx * (ny - 1) * nz + nx * ny * (nz - 1);
}

void wire_set_lattice_edges(WireModel* w, int nx, int ny, int nz)
{
    int e = 0;
    for (int z = 0; z < nz; z++)
        for (int y = 0; y < ny; y++)
            for (int x = 0; x < nx; x++) {
                const int i = x + nx * y + nx * ny * z;
                if (x + 1 < nx)
                    wire_set_edge(w, e++, i, i + 1);
                if (y + 1 < ny)
                    wire_set_edge(w, e++, i, i + nx);
                if (z + 1 < nz)
                    wire_set_edge(w, e++, i, i + nx * ny);
            }
}

WireModel* wire_new_lattice(int nx, int ny, int nz, int tags, const char* name)
{
    if (nx < 1 || ny < 1 || nz < 1)
        return nullptr;
    WireModel* w = wire_new();
    if (!w)
        return nullptr;
    const intptr_t style[4] = {WIRE_WINDOW_COLOUR, WIRE_WINDOW_COLOUR, 1, 0};
    if (!wire_alloc(w, nx * ny * nz, wire_lattice_edge_count(nx, ny, nz), tags, style, name)) {
        wire_delete(w);
        return nullptr;
    }
    wire_set_lattice_edges(w, nx, ny, nz);
    return w;
}

int wire_make_three_rings(WireModel* w, double radius, int n)
{
    build_table();
    // The cap comes before the sizing, so that every one of the 3n points
    // and edges is set.
    if (n > WIRE_RING_MAX)
        n = WIRE_RING_MAX;
    if (n < 3)
        return 0;
    char name[sizeof w->name];
    std::memcpy(name, w->name, sizeof name);
    intptr_t style[4];
    std::memcpy(style, w->style, sizeof style);
    if (!wire_alloc(w, 3 * n, 3 * n, 0, style, name))
        return 0;
    PointSet* s = &w->points;
    for (int k = 0; k < n; k++) {
        double c, si;
        // With 32 points the step of 2 pi / 32 equals the table's pi / 16, so the entries fit
        // directly.
        if (n == 32) {
            c = wire_cos[k], si = wire_sin[k];
        } else {
            double a = k * (2.0 * 3.14159265358979323846 / n);
            c = std::cos(a), si = std::sin(a);
        }
        const float rc = static_cast<float>(radius * c), rs = static_cast<float>(radius * si);
        const Vec3 p[3] = {{rc, rs, 0.0f}, {rc, 0.0f, rs}, {0.0f, rc, rs}};
        for (int r = 0; r < 3; r++) {
            pts_set_point(s, r * n + k, &p[r]);
            // The modulo closes each ring within its own block: for n = 32, ring 1 ends with edge
            // 63, from point 63 back to 32.
            wire_set_edge(w, r * n + k, r * n + k, r * n + (k + 1) % n);
        }
    }
    sync_all(w);
    return 1;
}

void wire_translate(WireModel* w, const Vec3* v)
{
    pts_translate(&w->points, v);
    sync_all(w);
}

void wire_rotate_in_plane(WireModel* w, double angle, const Vec3* centre, int i, int j)
{
    pts_transform_helper(&w->points, angle, centre, i, j);
    sync_all(w);
}
