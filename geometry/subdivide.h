// Subdivision and crumpling of triangle bodies: every triangle becomes four
// through the midpoints of its edges; crumpling then moves the new points.
#pragma once
#include <cstdint>

struct GEO_OBJEKT;
struct GeoProgress;
struct ListNode;
struct QVL_OBJEKT;

enum { SUBDIV_PLAIN = 0, SUBDIV_CRUMPLE_UP = 1, SUBDIV_CRUMPLE_OUT = 2 };

// Splits every triangle of the body into four (mode 0); mode 1 lifts every
// new point along +Z, mode 2 pushes it away from the centre of the body's
// box, each by up to `factor` times its edge's length, the same way each
// time for the same body. The progress (may be null) rises from 0 once the
// arrays have grown. 1, or 0 with the body unchanged.
int body_subdivide(GEO_OBJEKT* body, int mode, float factor, const GeoProgress* progress = nullptr);

// The check of the tools "Unterteilen", "Knittern-hoch" and
// "Knittern-aussen": a triangle body whose locks allow the change.
int subdiv_tool_check(intptr_t context, ListNode* list, QVL_OBJEKT* o, char* msg);
