// Wire models: line symbols of cameras, lights, texture objects, lattices and
// the edit mode's boxes. A point set projected like any object's points, the
// edges between its points and text tags at points.
#pragma once
#include <cstdint>

#include "objects/services.h"

// Style value meaning "the window's own colour" (white for the edges, the
// text colour for the tags), resolved when the model is drawn.
constexpr intptr_t WIRE_WINDOW_COLOUR = -1;
// Most points per ring of wire_make_three_rings.
constexpr int WIRE_RING_MAX = 195;

int wire_init(WireModel* w);
WireModel* wire_new(void);
void wire_delete(WireModel* w);
void wire_release(WireModel* w);
void wire_clear(WireModel* w);
int wire_alloc(WireModel* w, int points, int edges, int tags, const intptr_t* style, const char* name);
int wire_resize_edges(WireModel* w, int n);
int wire_set_point(WireModel* w, int i, const Vec3* p);
int wire_set_point_count(WireModel* w, int n);
int wire_set_edge(WireModel* w, int i, int from, int to);
int wire_set_tag(WireModel* w, int i, int point, const char* text);
void wire_set_style(WireModel* w, intptr_t colour, intptr_t text_colour, intptr_t flag1, intptr_t flag2);

int wire_make_box(WireModel* w);
void wire_set_box_corners(WireModel* w, const Vec3* a, const Vec3* b);
int wire_make_grid_2d(WireModel* w, int nx, int ny);
WireModel* wire_new_lattice(int nx, int ny, int nz, int tags, const char* name);
int wire_make_three_rings(WireModel* w, double radius, int n);

void wire_translate(WireModel* w, const Vec3* v);
void wire_rotate_in_plane(WireModel* w, double angle, const Vec3* centre, int i, int j);

int wire_refresh_projection(WireModel* w, int view);
int wire_draw_in_view(WireModel* w, int view);

// Installs the wire-model entries of the shell's service table and the grid
// plot of point grids (part of views_install_services).
void wire_install_services(void);

// The sine and cosine table of the 32-point rings: entry k holds k pi / 16.
extern float wire_sin[32];
extern float wire_cos[32];
