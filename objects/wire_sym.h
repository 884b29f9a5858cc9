// Building the wire symbols of cameras, lights and texture objects: sizing a
// shell wire model, setting its points, edges and tags, and freeing what
// was built here before the shell clears or releases the model.
#pragma once
#include "objects/services.h"

// Gives the model n points, e edges and t tags (old edges and tags are
// freed; points keep their set): 1, or 0 when memory runs out.
int wsym_size(WireModel* w, int points, int edges, int tags);
void wsym_set_point(WireModel* w, int i, double x, double y, double z);
void wsym_set_edge(WireModel* w, int i, int from, int to);
// Binds a copy of text to point `point` as tag i; 0 for an index out of range.
int wsym_set_tag(WireModel* w, int i, int point, const char* text);
// Three closed rings of n points about the three axes (x-y, y-z, x-z planes).
int wsym_make_three_rings(WireModel* w, double radius, int n);
// Transforms the points by the model's matrix (when it has one).
void wsym_transform(WireModel* w);
// Frees edges and tags, then clears (re-initialises) the model through the shell.
void wsym_clear(WireModel* w);
// Frees edges and tags, then releases the model's contents through the shell.
void wsym_release(WireModel* w);
