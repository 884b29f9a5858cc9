// Wire models: line symbols of cameras, lights, texture objects, lattices and
// the edit mode's boxes. A point set projected like any object's points, the
// edges between its points and text tags at points. Building and editing
// them is data; the modeler's views draw them (svc_wire_draw_in_view).
#pragma once
#include <cstdint>

#include "objects/geo/pointset.h"

// A wire model (display symbol of an object; the box proxy of a geometric
// object).
struct WireModel {
    char name[32];
    PointSet points;
    int32_t edge_count, edge_capacity;
    int32_t *edge_from, *edge_to;
    int32_t tag_count;
    int32_t* tag_points;
    char** tag_texts;
    intptr_t style[4];
    int32_t flag;
};

// Style value meaning "the window's own colour" (white for the edges, the
// text colour for the tags), resolved when the model is drawn.
constexpr intptr_t WIRE_WINDOW_COLOUR = -1;
// Most points per ring of wire_make_three_rings.
constexpr int WIRE_RING_MAX = 195;

// An empty model (1, or 0 when memory runs out); a model on the heap; its
// memory freed (release keeps the record, clear makes it empty again).
int wire_init(WireModel* w);
WireModel* wire_new(void);
void wire_delete(WireModel* w);
void wire_release(WireModel* w);
void wire_clear(WireModel* w);
// Sizes a model for n points, e edges and t tags with four style values
// (null: the window's colours, 0, 0) and a name; the point set keeps its
// matrix and projection records. 1, or 0 when memory runs out.
int wire_alloc(WireModel* w, int points, int edges, int tags, const intptr_t* style, const char* name);
// The edge count changed; the arrays grow but never shrink.
int wire_resize_edges(WireModel* w, int n);
// Point i, the point count, edge i (from, to) and tag i (a copy of text at a
// point); 0 for an index out of range.
int wire_set_point(WireModel* w, int i, const Vec3* p);
int wire_set_point_count(WireModel* w, int n);
int wire_set_edge(WireModel* w, int i, int from, int to);
int wire_set_tag(WireModel* w, int i, int point, const char* text);
void wire_set_style(WireModel* w, intptr_t colour, intptr_t text_colour, intptr_t flag1, intptr_t flag2);

// Shapes: a box of 8 points and 12 edges and its corners; an nx x ny grid
// with its row and column lines; an nx x ny x nz lattice; three closed rings
// of n points (x-y, x-z and y-z planes).
int wire_make_box(WireModel* w);
void wire_set_box_corners(WireModel* w, const Vec3* a, const Vec3* b);
int wire_make_grid_2d(WireModel* w, int nx, int ny);
WireModel* wire_new_lattice(int nx, int ny, int nz, int tags, const char* name);
// The grid lines of an nx x ny x nz point lattice (point x + nx y + nx ny z):
// their number, and the edges from 0 set to them, each point's lines along
// x, y and z in turn (the model holds that many edges).
int wire_lattice_edge_count(int nx, int ny, int nz);
void wire_set_lattice_edges(WireModel* w, int nx, int ny, int nz);
int wire_make_three_rings(WireModel* w, double radius, int n);

// Moves, and turns by an angle about a centre in the plane of axes i and j.
void wire_translate(WireModel* w, const Vec3* v);
void wire_rotate_in_plane(WireModel* w, double angle, const Vec3* centre, int i, int j);

// The sine and cosine table of the 32-point rings: entry k holds k pi / 16.
extern float wire_sin[32];
extern float wire_cos[32];
