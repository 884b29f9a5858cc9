// Building the wire symbols of cameras, lights and texture objects: sizing a
// shell wire model, setting its points, edges and tags, the shell's shapes,
// and clearing or releasing the model.
#pragma once
#include "objects/system/services.h"
#include "objects/geo/wire_model.h"

// Gives the model n points, e edges and t tags (old edges and tags are
// freed; the point set keeps its matrix and views): 1, or 0 when memory runs
// out.
int wsym_size(WireModel* w, int points, int edges, int tags);
void wsym_set_point(WireModel* w, int i, double x, double y, double z);
void wsym_set_edge(WireModel* w, int i, int from, int to);
// Binds a copy of text to point `point` as tag i; 0 for an index out of range.
int wsym_set_tag(WireModel* w, int i, int point, const char* text);
// Three closed rings of n points about the three axes (x-y, x-z, y-z planes).
int wsym_make_three_rings(WireModel* w, double radius, int n);
// An nx x ny grid of points (index row x nx + column) with its row and
// column lines.
int wsym_make_grid(WireModel* w, int nx, int ny);
// Transforms the points by the model's matrix (when it has one).
void wsym_transform(WireModel* w);
// Clears (re-initialises) the model through the shell.
void wsym_clear(WireModel* w);
// Releases the model's contents through the shell.
void wsym_release(WireModel* w);
