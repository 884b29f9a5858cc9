// The polygon tools of the edit mode's tool bar: open or close a line,
// reverse it, append points with the mouse, append a copy of the selected
// points, replace a stretch by a Bezier curve, halve an edge and replace an
// edge of a polygon by a circular arc.
#pragma once
#include <cstdint>

struct GEO_OBJEKT;
struct TwinWindow;

// Registers the deletion hook and the seven tools with the edit mode. 1
// when every registration succeeded.
int pol_register_tools(void);
// The deletion hook: a running tool lets go of a deleted line or preview.
void pol_tool_object_deleted(GEO_OBJEKT* o);
// The state of the running interactive tool (0 none) and the arc preview.
int pol_tool_state(void);
GEO_OBJEKT* pol_tool_arc_preview(void);
// Forgets the running tool (fresh start).
void pol_tools_reset(void);
