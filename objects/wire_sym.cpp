// Wire symbols built by the object classes.
#include "objects/wire_sym.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Fills wire models whose points sit in a point set and whose edges and tags are heap arrays owned
// here. wsym_size has to come first: it allocates the arrays and sets the counts that the edge and
// tag setters check their indexes against. free_extras leaves null pointers and zero counts, so it
// can run again on the same model; it does so before each resize, clear and release.
void free_extras(WireModel* w)
{
    std::free(w->edge_from);
    std::free(w->edge_to);
    w->edge_from = w->edge_to = nullptr;
    w->edge_count = w->edge_capacity = 0;
    if (w->tag_texts)
        for (int i = 0; i < w->tag_count; i++)
            std::free(w->tag_texts[i]);
    std::free(w->tag_texts);
    std::free(w->tag_points);
    w->tag_texts = nullptr;
    w->tag_points = nullptr;
    w->tag_count = 0;
}

}  // namespace

// The model must come in initialised, because its old edge and tag pointers are freed first. After
// a failure it has no edges or tags left.
int wsym_size(WireModel* w, int points, int edges, int tags)
{
    free_extras(w);
    if (points < 0 || edges < 0 || tags < 0)
        return 0;
    if (!pts_set_count(&w->points, points) && points > 0)
        return 0;
    if (edges > 0) {
        w->edge_from = static_cast<int32_t*>(std::calloc(static_cast<size_t>(edges), sizeof(int32_t)));
        w->edge_to = static_cast<int32_t*>(std::calloc(static_cast<size_t>(edges), sizeof(int32_t)));
        if (!w->edge_from || !w->edge_to) {
            free_extras(w);
            return 0;
        }
    }
    // Set only once both arrays stand, so the counts never promise entries that are not there.
    w->edge_count = w->edge_capacity = edges;
    if (tags > 0) {
        w->tag_points = static_cast<int32_t*>(std::calloc(static_cast<size_t>(tags), sizeof(int32_t)));
        w->tag_texts = static_cast<char**>(std::calloc(static_cast<size_t>(tags), sizeof(char*)));
        if (!w->tag_points || !w->tag_texts) {
            free_extras(w);
            return 0;
        }
    }
    w->tag_count = tags;
    return 1;
}

void wsym_set_point(WireModel* w, int i, double x, double y, double z)
{
    Vec3 p = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    pts_set_point(&w->points, i, &p);
}

void wsym_set_edge(WireModel* w, int i, int from, int to)
{
    if (i < 0 || i >= w->edge_count)
        return;
    w->edge_from[i] = from;
    w->edge_to[i] = to;
}

int wsym_set_tag(WireModel* w, int i, int point, const char* text)
{
    if (i < 0 || i >= w->tag_count || point < 0 || point >= w->points.count)
        return 0;
    // Copied before the old text is freed: if memory runs out, the tag keeps its former text and
    // point.
    char* copy = strdup(text);
    if (!copy)
        return 0;
    std::free(w->tag_texts[i]);
    w->tag_texts[i] = copy;
    w->tag_points[i] = point;
    return 1;
}

// Ring r takes points r * n to r * n + n - 1. With n = 4 the rings start at 0, 4 and 8, and for k
// = 3 the modulo closes them with the edges 3-0, 7-4 and 11-8.
int wsym_make_three_rings(WireModel* w, double radius, int n)
{
    if (n < 3 || !wsym_size(w, 3 * n, 3 * n, 0))
        return 0;
    for (int k = 0; k < n; k++) {
        double a = 6.283185307179586 * k / n;
        double c = radius * std::cos(a), s = radius * std::sin(a);
        wsym_set_point(w, k, c, s, 0);          // about Z
        wsym_set_point(w, n + k, 0, c, s);      // about X
        wsym_set_point(w, 2 * n + k, c, 0, s);  // about Y
        for (int r = 0; r < 3; r++)
            wsym_set_edge(w, r * n + k, r * n + k, r * n + (k + 1) % n);
    }
    return 1;
}

void wsym_transform(WireModel* w)
{
    if (w->points.matrix)
        pts_transform_by_matrix(&w->points, w->points.matrix);
}

void wsym_clear(WireModel* w)
{
    // Must go first, while the model still holds the pointers to the arrays allocated here.
    free_extras(w);
    svc_wire_clear(w);
}

void wsym_release(WireModel* w)
{
    free_extras(w);
    svc_wire_release(w);
}
