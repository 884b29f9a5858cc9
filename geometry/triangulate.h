// Planar triangulation: fills the region bounded by an outer outline and
// any number of holes with triangles, and turns a 3D line into a polygon.
#pragma once

struct GEO_OBJEKT;
struct GeoProgress;
struct ListNode;

enum { TRI_MSG_SIZE = 200 };

// Outlines: a list of lines (GEO_OBJEKT*), the first the outer border, the
// others holes inside it; their points are appended to the body (in the
// first outline's coordinates) and the triangles added counter-clockwise as
// seen in its x-y plane. The progress (may be null) rises from 0 to 1. 1,
// or 0 with the message ("Polygone ueberlappen sich", "zu komplex", "Kein
// Speicher").
int tri_triangulate(ListNode* outlines, GEO_OBJEKT* body, const GeoProgress* progress, char* msg);

// A new polygon with the line's frame and points, closed when the line is;
// null when it cannot be made.
GEO_OBJEKT* tri_line_to_polygon(GEO_OBJEKT* line);
