// The melting of a triangle body's points: a line drawn from the selected
// points' centre, and the points melted onto the place where it ends.
#include "modeler/edit/ptedit_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/util.h"
#include "base/vec.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "geometry/body_functions.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/tools/body_shown.h"
#include "modeler/tools/body_window.h"
#include "modeler/views/dm.h"
#include "modeler/tools/prim_requester.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "modeler/views/view.h"

namespace ptedit {

// ---- Melting ---------------------------------------------------------------------

Melting melt;

namespace {

float axis_of(const Vec3* v, int axis) { return axis == 0 ? v->x : axis == 1 ? v->y : v->z; }
// The conditional picks the component itself, so the assignment goes straight into the vector; an
// axis other than 0 and 1 means z.
void set_axis(Vec3* v, int axis, float value) { (axis == 0 ? v->x : axis == 1 ? v->y : v->z) = value; }

// Draws from melt.start to melt.end. In complement mode a second call with the same ends takes the
// line away, so the ends must not change between the two calls.
void melt_line(int view)
{
    TwinWindow* w = view_window(view);
    int x0, y0, x1, y1;
    if (!w || !view_project_object(&melt.start, view, &x0, &y0) || !view_project_object(&melt.end, view, &x1, &y1))
        return;
    tdraw_line(w, x0, y0, x1, y1);
}

// Needs the old ends and view, so it runs before melt is reset. The drawn flag makes a repeated
// call harmless.
void melt_erase()
{
    if (melt.drawn) {
        melt_line(melt.view);
        draw_mode(melt.view, TDRAW_MODE_NORMAL);
        melt.drawn = 0;
    }
}

}  // namespace

}  // namespace ptedit

using namespace ptedit;

// ---- Melting ---------------------------------------------------------------------

int ptedit_melt_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    melt_erase();
    melt = Melting{};
    if (!drei_body(o)) {
        message(msg, "Nicht geklappt");
        return 0;
    }
    melt.body = o;
    Vec3 mn{}, mx{};
    geo_get_bounds(o, &mn, &mx);
    // The middle of the bounding box, not the mean of the points: bounds of 0 and 10 on x give 5
    // wherever the points lie between them.
    vec_midpoint(&mn, &mx, &melt.centre);
    geo_point_to_world(o, &melt.centre);
    dm_set_status_text("Punkte schmelzen");
    return 1;
}

int ptedit_melt_down(int view, int x, int y, char* msg)
{
    if (!melt.body)
        return 0;
    Vec3 p{};
    if (!dm_screen_to_space(x, y, &p)) {
        message(msg, "Pkt nicht zu erfassen");
        return 0;
    }
    melt_erase();
    dm_set_status_text("Schmelz-Bereich");
    int fx, fy;
    dm_view_axes(view, &melt.a1, &melt.a2, &fx, &fy);
    melt.view = view;
    // The pointer gives the two coordinates in the view's plane and the centre gives the depth.
    // With axes 0 and 1, centre (1, 2, 3) and pointer (7, 8, 0) the start is (7, 8, 3).
    melt.start = melt.centre;
    set_axis(&melt.start, melt.a1, axis_of(&p, melt.a1));
    set_axis(&melt.start, melt.a2, axis_of(&p, melt.a2));
    melt.end = melt.start;
    draw_mode(view, TDRAW_MODE_COMPLEMENT);
    melt_line(view);
    melt.drawn = 1;
    return 1;
}

int ptedit_melt_move(int view, int x, int y, char*)
{
    if (!melt.body || !melt.drawn)
        return 1;
    Vec3 q{};
    if (!dm_screen_to_space(x, y, &q))
        return 1;
    // The old line goes before its end changes. A position that can't be read has already returned
    // above, which leaves the line as it stands.
    melt_line(view);
    set_axis(&melt.end, melt.a1, axis_of(&q, melt.a1));
    set_axis(&melt.end, melt.a2, axis_of(&q, melt.a2));
    melt_line(view);
    return 1;
}

int ptedit_melt_up(int, int, int, char* msg)
{
    if (!melt.body || !melt.drawn)
        return 1;
    melt_erase();
    // The erase clears only the drawn flag, so both ends still hold. The end is that of the last
    // move, as the release position is not read; ends 3 and 4 apart on the two axes give radius 5.
    Vec3 span = melt.end;
    vec_sub(&span, &melt.start);
    const float radius = static_cast<float>(vec_length(&span));
    GEO_OBJEKT* o = melt.body;
    const int n = geo_get_point_count(o);
    // The range is given by first and last index, hence n - 1. With fewer than two points there is
    // nothing to melt and the call is left out.
    if (n >= 2 && drei_melt_points(o, radius, 0, n - 1, 1) == -1) {
        message(msg, "Kein Speicher");
        return 0;
    }
    redraw_body(o);
    return 1;
}

int ptedit_melt_end(void)
{
    melt_erase();
    melt = Melting{};
    return 1;
}
