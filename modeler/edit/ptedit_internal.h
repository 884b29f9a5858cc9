// What the point-editing tools' files (modeler/edit/ptedit*.cpp) share
// among themselves beyond their public header: the small helpers and the
// state of each running tool, which the deletion hook resets. Nothing outside
// those files includes this header.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "base/vec.h"
#include "objects/system/services.h"
#include "modeler/edit/ptedit.h"
#include "modeler/views/dm.h"

struct PointSet;

namespace ptedit {

// Helpers (ptedit.cpp): the message, whether a body is shown in the main
// plot-body list, its views drawn anew after a change, the window and the
// drawing mode of a view, whether a body has selected points and whether a
// point is selected.
void message(char* msg, const char* text);
bool in_main_list(GEO_OBJEKT* o);
void redraw_body(GEO_OBJEKT* o);
TwinWindow* view_window(int view);
void draw_mode(int view, int mode);
bool has_selected(GEO_OBJEKT* o);
bool is_selected(const PointSet* s, int i);

// The running extrusion (ptedit_extrude.cpp) and its view hook that draws
// the triangles added so far.
struct Extrusion {
    GEO_OBJEKT* body = nullptr;
    std::vector<int32_t> map;  // old point -> its newest copy
    // The recorded edges (from, to); they follow the rim after each press.
    std::vector<std::pair<int32_t, int32_t>> edges;
    int first_edge_triangle = -1;  // the first triangle that gave an edge
    int first_added = 0;           // the triangle count at the start
    int dragging = 0;
    int view = 0;
    int a1 = 0, a2 = 1;
    Vec3 last{};
    int hooked = 0;
};
extern Extrusion ex;
void draw_added_triangles(int view);

// The running melt (ptedit_melt.cpp).
struct Melting {
    GEO_OBJEKT* body = nullptr;
    Vec3 centre{}, start{}, end{};
    int view = 0, a1 = 0, a2 = 1;
    int drawn = 0;  // the line is on the screen
};
extern Melting melt;

// The pickers of edges and triangles (ptedit_pick.cpp), their view hooks
// and their reset.
enum PickOp { OP_DELETE_EDGE, OP_HALVE_EDGE, OP_NEW_TRIANGLE, OP_DELETE_TRIANGLE };

struct Picker {
    GEO_OBJEKT* body = nullptr;
    int op = OP_DELETE_EDGE;
    int step = 0;
    int pts[3] = {-1, -1, -1};
    int hooked = 0;
};
extern Picker edge_pick, tri_pick;
void draw_edge_pick(int view);
void draw_tri_pick(int view);
void picker_reset(Picker& p, DmViewHook hook);

}  // namespace ptedit
