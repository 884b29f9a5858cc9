// The polygon tools' operations on 3D lines and polygons: open or close,
// copy the selected stretch onto the end, replace a stretch by a Bezier
// curve, halve an edge and replace an edge by a circular arc. The edit
// mode's tool bar drives them with the mouse.
#pragma once

struct GEO_OBJEKT;

enum { POLTOOL_MSG_SIZE = 200 };

// Closes an open line, opens a closed one. 1.
int pol_toggle_closed(GEO_OBJEKT* line);
// Appends a copy of the selected points (selection-list order, the first
// left out) shifted so that the first selected lies on the last point; the
// new points are selected. 1, or 0 with the message.
int pol_add_selected_copy(GEO_OBJEKT* line, char* msg);
// Replaces the points strictly between i and j by n points (held to 2..100)
// of the Bezier curve over the points i..j; they are selected. 1, or 0 with
// the message ("Anderen Pkt waehlen", "Nicht geklappt" for a stretch of
// more than 300 points, "Kein Speicher").
int pol_spline_stretch(GEO_OBJEKT* line, int i, int j, int n, char* msg);
// Inserts the midpoint of the edge from point i to the next. 1, or 0 with
// "Letzter Pkt nur bei geschlossenem Polygon" or "Kein Speicher".
int pol_halve_edge(GEO_OBJEKT* line, int i, char* msg);

// The arc over the edge from point i to the next, bulging towards the
// point (mx, my) of the polygon's x-y plane.
struct PolArc {
    double cx, cy, r, a1, a2;
    int side;  // 1 when the mouse lies on the normal's side (or on the edge)
};
// 1 with the arc, or 0 with the message (last point of an open line, an
// edge of length zero: "Nicht geklappt").
int pol_arc_of_edge(GEO_OBJEKT* poly, int i, double mx, double my, PolArc* arc, char* msg);
// Inserts the n inner points (n held to 1..100) of the arc after point i,
// z = 0, selected. 1, or 0 with the message.
int pol_insert_arc(GEO_OBJEKT* poly, int i, const PolArc* arc, int n, char* msg);
