// Wire symbols built by the object classes, through the shell's wire models.
#include "objects/geo/wire_sym.h"

#include <cstring>

// Passes calls from the object classes on to the wire_ functions. Sizing keeps the model's own
// name and style by handing local copies to wire_alloc, which rewrites both fields. Points, edges
// and tags are set after sizing, as their indices are checked against the new counts.
int wsym_size(WireModel* w, int points, int edges, int tags)
{
    if (points < 0 || edges < 0 || tags < 0)
        return 0;
    intptr_t style[4];
    std::memcpy(style, w->style, sizeof style);
    char name[sizeof w->name];
    std::memcpy(name, w->name, sizeof name);
    name[sizeof name - 1] = '\0';
    // Four zeros count as no style, so null is passed and wire_alloc puts in the window's colours.
    bool unset = !style[0] && !style[1] && !style[2] && !style[3];
    return wire_alloc(w, points, edges, tags, unset ? nullptr : style, name);
}

void wsym_set_point(WireModel* w, int i, double x, double y, double z)
{
    Vec3 p = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    wire_set_point(w, i, &p);
}

void wsym_set_edge(WireModel* w, int i, int from, int to) { wire_set_edge(w, i, from, to); }

int wsym_set_tag(WireModel* w, int i, int point, const char* text) { return wire_set_tag(w, i, point, text); }

int wsym_make_three_rings(WireModel* w, double radius, int n) { return wire_make_three_rings(w, radius, n); }

int wsym_make_grid(WireModel* w, int nx, int ny) { return wire_make_grid_2d(w, nx, ny); }

void wsym_transform(WireModel* w)
{
    if (w->points.matrix)
        pts_transform_by_matrix(&w->points, w->points.matrix);
}

void wsym_clear(WireModel* w) { wire_clear(w); }

void wsym_release(WireModel* w) { wire_release(w); }
