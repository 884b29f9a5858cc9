// The polygon tools on the edit mode's tool bar. The operations on the
// points live with the line class (objects/classes/pol_tools.h); here they are tied
// to the mouse: one set of globals holds the running tool, since only one
// runs at a time.
#include "modeler/edit/pol_bar_tools.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/list.h"
#include "base/util.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol_objekt.h"
#include "objects/classes/pol_tools.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/views/dm.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"

namespace {

// Ties the polygon operations to the callbacks of the edit mode's tool bar. One-step tools change
// the object at once, while a mouse tool's start callback stores the object in the shared tool
// record and its later callbacks read that record and advance its state. Changes to the points are
// followed by new projections and a redraw. The arc tool also keeps a locked preview object, which
// drop_preview unlocks and deletes. A delete hook clears the record when an object it refers to
// disappears, and pol_register_tools hands everything to the bar.
enum { kArcPreviewPoints = 20 };

struct ToolState {
    GEO_OBJEKT* object;
    int view;
    // The meaning depends on the running tool, but 0 means that clicks are not expected. The
    // spline uses 1 to 3 for first point, second point and confirmation; the arc uses 1 while
    // waiting for an edge and 2 while the radius is being shaped.
    int state;
    Vec3 pending;  // "Punkt anfuegen": the point appended on release
    int have_pending;
    int first, second;  // the spline's chosen points
    int edge;           // the arc's edge (its first point)
    PolArc arc;
    // Owned by the arc tool and locked under the address of tool for as long as it is stored here.
    GEO_OBJEKT* preview;
    // Last accepted point counts, offered as the default next time. Starting a tool leaves them
    // alone; pol_tools_reset puts them back to 10.
    int32_t spline_answer = 10, arc_answer = 10;
};
ToolState tool;

void set_msg(char* msg, const char* text)
{
    // A caller may pass no buffer; one that is passed must hold EDM_MSG_SIZE characters, and
    // longer text is cut.
    if (msg)
        std::snprintf(msg, EDM_MSG_SIZE, "%s", text);
}
void prompt(const char* text) { dm_set_status_text(text); }

// The line's projections in every shown view, then a redraw.
void project_and_redraw(GEO_OBJEKT* o)
{
    // The list belongs to the caller, so it is freed below; each node carries a view number in its
    // data.
    ListNode* views = dm_shown_views();
    for (ListNode* n = views; n; n = n->next)
        geo_update_view_projection(o, static_cast<int>(n->data));
    list_free(views);
    dm_redraw();
}

// The mouse position on the view plane in the object's coordinates.
int mouse_point(GEO_OBJEKT* o, int x, int y, Vec3* p)
{
    if (!dm_screen_to_space(x, y, p))
        return 0;
    // The matrix is refreshed first so that the conversion works from the object's current
    // position.
    geo_update_world_matrix(o);
    geo_point_to_object(o, p);
    return 1;
}

// Gives the index of the point under the mouse, or a negative value when there is none or no
// object is set. The distance is required by the call but not used.
int pick(int view, int x, int y)
{
    int dist = 0;
    return tool.object ? geo_pick_point(tool.object, view, x, y, &dist) : -1;
}

// Asks "Wieviele Punkte" with the default; 1 with the answer, 0 when
// cancelled.
int ask_count(int32_t default_value, int32_t* result)
{
    return treq_ask_int(shell_settings.main_window, "Wieviele Punkte", default_value, result);
}

void drop_preview()
{
    GEO_OBJEKT* p = tool.preview;
    // Cleared before the deletion, so that a delete hook call for this object no longer matches
    // the preview and leaves tool.state alone.
    tool.preview = nullptr;
    if (!p)
        return;
    // The key must be the one arc_start locked with.
    obj_unlock(&p->obj, reinterpret_cast<intptr_t>(&tool));
    obj_delete(&p->obj);
}

// ---- One-step tools -------------------------------------------------------------

int open_close(GEO_OBJEKT* o, char*)
{
    pol_toggle_closed(o);
    dm_redraw();
    return 1;
}

int reverse(GEO_OBJEKT* o, char* msg)
{
    // The comma expression stores the message and then yields 0, the failure result; the same form
    // is used throughout the tools.
    if (!pol_reverse(o))
        return set_msg(msg, "Kein Speicher"), 0;
    project_and_redraw(o);
    return 1;
}

int add_selected(GEO_OBJEKT* o, char* msg)
{
    if (!pol_add_selected_copy(o, msg))
        return 0;
    project_and_redraw(o);
    return 1;
}

// ---- Appending points with the mouse ----------------------------------------------

int add_start(GEO_OBJEKT* o, TwinWindow*, char*)
{
    tool.object = o;
    tool.state = 1;
    tool.have_pending = 0;
    prompt("Punkt anfuegen");
    return 1;
}
// Only remembers the position. The object gains its point in add_release, so a cancelled press has
// nothing to undo.
int add_press(int view, int x, int y, char* msg)
{
    if (!tool.object)
        return set_msg(msg, "???"), 0;
    tool.view = view;
    if (!mouse_point(tool.object, x, y, &tool.pending))
        return set_msg(msg, "Nicht geklappt"), 0;
    // Set only after the conversion succeeded, so a set flag means that both the object and a
    // usable point exist.
    tool.have_pending = 1;
    return 1;
}
int add_move(int, int x, int y, char*)
{
    // A local point is used so that a mouse position off the view plane leaves the last good one
    // in place.
    Vec3 p;
    if (tool.have_pending && mouse_point(tool.object, x, y, &p))
        tool.pending = p;
    return 1;
}
int add_release(int, int, int, char* msg)
{
    // A release without a successful press is not an error; it just adds nothing.
    if (!tool.object || !tool.have_pending)
        return 1;
    // Cleared before the point is added, so a failure for lack of memory leaves no old point
    // waiting for the next release.
    tool.have_pending = 0;
    int i = geo_add_point(tool.object);
    if (i < 0)
        return set_msg(msg, "Kein Speicher"), 0;
    geo_set_point(tool.object, i, &tool.pending);
    project_and_redraw(tool.object);
    return 1;
}
// The object stays set, so another press can begin a new point without starting the tool again.
int add_cancel(void)
{
    tool.have_pending = 0;
    dm_redraw();
    return 1;
}
int nothing(void) { return 1; }

// ---- Spline over a stretch --------------------------------------------------------

const char* spline_prompt_of(int state)
{
    static const char* const prompts[] = {"Selected_pkte-Spline", "1.Pkt anwaehlen", "2.Pkt anwaehlen", "Bestaetigen"};
    // States outside 0 to 3 fall back to the tool's title instead of reading past the table.
    return state >= 0 && state <= 3 ? prompts[state] : prompts[0];
}
int spline_start(GEO_OBJEKT* o, TwinWindow*, char*)
{
    tool.object = o;
    tool.state = 1;
    tool.first = tool.second = -1;
    prompt("Selected_pkte-Spline");
    return 1;
}
int spline_prompt(int, int, int, char*)
{
    prompt(spline_prompt_of(tool.state));
    return 1;
}
// Walks through first point, second point and confirmation, one hit per step. Clicks on points 7,
// 3 and 7 set first = 7 and second = 3, then the last click confirms and the stretch is passed on
// as lo = 3, hi = 7. A click that hits no point leaves the step unchanged.
int spline_click(int view, int x, int y, char* msg)
{
    if (tool.state < 1 || tool.state > 3)
        return set_msg(msg, "???"), 0;
    int i = pick(view, x, y);
    if (i < 0)
        return 1;
    if (tool.state == 1) {
        tool.first = i;
        tool.state = 2;
    } else if (tool.state == 2) {
        // The stretch needs two different ends, so the tool stays in state 2 and waits for another
        // point.
        if (i == tool.first) {
            prompt("Anderen Pkt waehlen");
            return 1;
        }
        tool.second = i;
        tool.state = 3;
    } else {
        // Confirming means clicking either end again. A hit elsewhere drops the choice and returns
        // to step 1, but is not itself taken as the new first point.
        if (i != tool.first && i != tool.second) {
            tool.state = 1;
            prompt(spline_prompt_of(1));
            return 1;
        }
        int32_t n = tool.spline_answer;
        // Cancelling the question skips the spline but still leads back to state 1 below.
        if (ask_count(tool.spline_answer, &n)) {
            tool.spline_answer = n;
            int lo = tool.first < tool.second ? tool.first : tool.second;
            int hi = tool.first < tool.second ? tool.second : tool.first;
            if (!pol_spline_stretch(tool.object, lo, hi, n, msg)) {
                tool.state = 0;
                return 0;
            }
        }
        tool.state = 1;
        project_and_redraw(tool.object);
    }
    prompt(spline_prompt_of(tool.state));
    return 1;
}
int stop_and_redraw(void)
{
    tool.state = 0;
    dm_redraw();
    return 1;
}
int stop(void)
{
    tool.state = 0;
    return 1;
}

// ---- Halving an edge ------------------------------------------------------------------

int halve_start(GEO_OBJEKT* o, TwinWindow*, char*)
{
    tool.object = o;
    tool.state = 1;
    prompt("Halbiere-Kante");
    return 1;
}
int halve_prompt(int, int, int, char*)
{
    prompt(tool.state == 1 ? "Pkt anwaehlen" : "Halbiere-Kante");
    return 1;
}
// The state stays at 1 after a click, so one start allows several edges to be halved in turn, and
// a failed attempt can be repeated.
int halve_click(int view, int x, int y, char* msg)
{
    if (tool.state != 1)
        return set_msg(msg, "???"), 0;
    int i = pick(view, x, y);
    if (i < 0)
        return 1;
    if (!pol_halve_edge(tool.object, i, msg))
        return 0;
    project_and_redraw(tool.object);
    return 1;
}

// ---- Arc over an edge ------------------------------------------------------------------

// The preview follows the arc: 20 points from the edge's start to its end.
void show_arc_preview()
{
    // Needs a preview with exactly kArcPreviewPoints points, as arc_start creates it. The arc is
    // computed in x and y only, so z is 0.
    float xs[kArcPreviewPoints], ys[kArcPreviewPoints];
    const PolArc& a = tool.arc;
    curve_arc_points(a.cx, a.cy, a.r, a.a1, a.a2, a.side, kArcPreviewPoints, xs, ys);
    for (int k = 0; k < kArcPreviewPoints; k++) {
        Vec3 p = {xs[k], ys[k], 0};
        geo_set_point(tool.preview, k, &p);
    }
    project_and_redraw(tool.preview);
}

// Creates the preview as an object of the same type, under the same father and with the same
// coordinate system as the line, so that arc points in the line's coordinates land in the right
// place. If this fails, the state stays 0 and no preview is stored.
int arc_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    drop_preview();
    tool.object = o;
    tool.state = 0;
    QVL_OBJEKT* p = obj_create(obj_get_type(&o->obj));
    if (!p)
        return set_msg(msg, "Kein Speicher"), 0;
    GEO_OBJEKT* preview = GEO(p);
    if (GEO_OBJEKT* f = geo_get_father(o))
        geo_link_son(f, preview);
    geo_copy_coord_system(o, preview);
    geo_update_world_matrix(preview);
    if (!geo_set_point_count(preview, kArcPreviewPoints)) {
        // The object is neither locked nor stored yet, so a plain delete is enough here.
        obj_delete(p);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    Vec3 first = {0, 0, 0};
    if (geo_get_point_count(o) > 0)
        geo_get_point(o, 0, &first);
    // Until an edge is chosen all 20 points lie on the line's first point, or on the origin if the
    // line is empty.
    for (int k = 0; k < kArcPreviewPoints; k++)
        geo_set_point(preview, k, &first);
    obj_lock(p, reinterpret_cast<intptr_t>(&tool), 2048);
    tool.preview = preview;
    tool.state = 1;
    prompt("halb-kreis");
    return 1;
}
int arc_first(int view, int x, int y, char* msg)
{
    if (tool.state != 1 || !tool.preview)
        return 1;
    prompt("Pkt anwaehlen");
    Vec3 m;
    if (!mouse_point(tool.object, x, y, &m))
        return 1;
    int i = pick(view, x, y);
    if (i < 0)
        return 1;
    // Filled locally, so a failed calculation leaves the state at 1 and the stored arc untouched,
    // and another edge can be tried.
    PolArc a{};
    if (!pol_arc_of_edge(tool.object, i, m.x, m.y, &a, msg))
        return 0;
    tool.view = view;
    tool.edge = i;
    tool.arc = a;
    // The preview joins the main list only once an arc exists; arc_second takes it out again.
    if (pkl_main_id)
        pkl_add_object(pkl_main_id, tool.preview);
    tool.state = 2;
    prompt("radius");
    show_arc_preview();
    return 1;
}
int arc_move(int, int x, int y, char*)
{
    Vec3 m;
    if (tool.state != 2 || !mouse_point(tool.object, x, y, &m))
        return 1;
    PolArc a{};
    // Catches the message of a position that gives no arc; the last valid arc then simply stays on
    // display.
    char ignored[EDM_MSG_SIZE];
    if (!pol_arc_of_edge(tool.object, tool.edge, m.x, m.y, &a, ignored))
        return 1;
    a.side = tool.arc.side;  // the side chosen by the first click stays
    tool.arc = a;
    show_arc_preview();
    return 1;
}
int arc_second(int, int, int, char* msg)
{
    // State 1 here means the press hit no usable edge, so the tool keeps waiting instead of
    // reporting an error.
    if (tool.state == 1)
        return 1;
    if (tool.state != 2)
        return set_msg(msg, "???"), 0;
    // Done before the question, so the preview leaves the list whether the count is given or
    // cancelled.
    if (pkl_main_id && tool.preview)
        pkl_remove_object(pkl_main_id, tool.preview);
    int32_t n = tool.arc_answer;
    int ok = 1;
    if (ask_count(tool.arc_answer, &n)) {
        // Keeps the count between 1 and 100: 0 becomes 1 and 250 becomes 100. The limited value is
        // also the next default.
        n = n < 1 ? 1 : n > 100 ? 100 : n;
        tool.arc_answer = n;
        ok = pol_insert_arc(tool.object, tool.edge, &tool.arc, n, msg);
        project_and_redraw(tool.object);
    }
    // Reached after success, failure and cancelling alike; a further arc needs arc_start again.
    tool.state = 0;
    dm_redraw();
    return ok;
}
int arc_end(void)
{
    tool.state = 0;
    drop_preview();
    dm_redraw();
    return 1;
}
// Like arc_end, but without the redraw.
int arc_cancel(void)
{
    tool.state = 0;
    drop_preview();
    return 1;
}

// ---- Help ids and pictures ---------------------------------------------------------------

template <int I>
int help_id(char* buffer)
{
    static const char* const ids[] = {"TL_OPEN_CLOSE_POL", "TL_POL_UMDREH", "TL_POL_ADD_PT",      "TL_POL_SPLINE",
                                      "TL_POL_HALBKANTE",  "TL_POL_KREIS",  "TL_POL_ADD_SELECTED"};
    std::snprintf(buffer, 64, "%s", ids[I]);
    return 2;
}

// A picture of strokes on a 20 x 20 grid: polylines {0, colour, n, x, y ...}
// and filled boxes {1, colour, x0, y0, x1, y1}.
struct Picture {
    std::vector<int16_t> words;
    int16_t entries = 0;
    TwinPictureDescription desc{};
    Picture& line(std::initializer_list<int> pts)
    {
        words.push_back(0);
        words.push_back(1);
        words.push_back(static_cast<int16_t>(pts.size() / 2));
        for (int v : pts)
            words.push_back(static_cast<int16_t>(v));
        entries++;
        return *this;
    }
    Picture& box(int x0, int y0, int x1, int y1)
    {
        for (int v : {1, 1, x0, y0, x1, y1})
            words.push_back(static_cast<int16_t>(v));
        entries++;
        return *this;
    }
    // Runs again on each request for the picture and writes the same values, since no strokes are
    // added after construction.
    const TwinPictureDescription* done()
    {
        desc = {20, 20, entries, static_cast<int16_t>(words.size()), words.data()};
        return &desc;
    }
};

// The index ties a picture to its tool in pol_register_tools. As an example of the encoding, p[2]
// has three entries of 9, 7 and 6 words, 22 in all.
struct Pictures {
    Picture p[7];
    Pictures()
    {
        // Open/close: a square with a gap and the closing stroke dashed in.
        p[0].line({4, 6, 4, 16, 16, 16, 16, 4, 8, 4}).line({5, 4, 6, 4}).box(3, 5, 5, 7);
        // Reverse: a line with arrow heads both ways.
        p[1].line({3, 12, 17, 12}).line({6, 9, 3, 12, 6, 15}).line({10, 5, 17, 5}).line({14, 2, 17, 5, 14, 8});
        // Append a point: a line ending in a new dot.
        p[2].line({3, 16, 8, 8, 13, 12}).line({13, 12, 16, 5}).box(15, 4, 17, 6);
        // Spline: a smooth curve over three corner points.
        p[3].line({3, 16, 10, 4, 17, 16}).line({3, 16, 6, 10, 10, 8, 14, 10, 17, 16});
        // Halve: an edge with its midpoint.
        p[4].line({3, 15, 17, 5}).box(2, 14, 4, 16).box(16, 4, 18, 6).box(9, 9, 11, 11);
        // Arc: an edge bowed into a half circle.
        p[5].line({3, 14, 17, 14}).line({3, 14, 4, 9, 7, 6, 10, 5, 13, 6, 16, 9, 17, 14});
        // Append the selected: two dots copied to the end of a line.
        p[6].line({3, 16, 8, 16, 11, 12}).box(7, 15, 9, 17).box(10, 11, 12, 13).line({11, 12, 14, 8, 17, 4});
    }
};

const TwinPictureDescription* picture(int i)
{
    // Static, because the returned descriptions point into it and must outlive the registration.
    static Pictures pics;
    return pics.p[i].done();
}

void deleted(QVL_OBJEKT* o) { pol_tool_object_deleted(GEO(o)); }

}  // namespace

int pol_tool_state(void) { return tool.state; }
GEO_OBJEKT* pol_tool_arc_preview(void) { return tool.preview; }

void pol_tool_object_deleted(GEO_OBJEKT* o)
{
    if (!o)
        return;
    // The preview is already being deleted by someone else, so it is only forgotten, not deleted a
    // second time.
    if (o == tool.preview) {
        tool.preview = nullptr;
        tool.state = 0;
    } else if (o == tool.object) {
        // The preview has no use without the line it belongs to, so it goes as well.
        drop_preview();
        tool.object = nullptr;
        tool.state = 0;
        tool.have_pending = 0;
    }
}

void pol_tools_reset(void)
{
    // Must come first: overwriting the record would lose the only pointer kept here to the locked
    // preview.
    drop_preview();
    tool = ToolState{};
}

int pol_register_tools(void)
{
    int ok = mgr_add_delete_hook(deleted);
    // With &= every registration is still attempted after one has failed. The results are combined
    // bit by bit, so success has to be reported as 1; a 2 would count as failure, since 1 & 2 is
    // 0.
    ok &= edm_add_bar_tool(CLS_POL_OBJEKT, picture(0), open_close, help_id<0>);
    ok &= edm_add_bar_tool(CLS_POL_OBJEKT, picture(1), reverse, help_id<1>);
    ok &= edm_add_bar_tool_set(CLS_POL_OBJEKT, picture(2), add_start, add_press, add_release, add_move, add_cancel,
                               nothing, help_id<2>);
    ok &= edm_add_bar_tool_set(
        CLS_POL_OBJEKT, picture(3), spline_start, spline_prompt, spline_click, [](int, int, int, char*) { return 1; },
        stop_and_redraw, stop, help_id<3>);
    ok &= edm_add_bar_tool_set(
        CLS_POL_OBJEKT, picture(4), halve_start, halve_prompt, halve_click, [](int, int, int, char*) { return 1; },
        stop_and_redraw, stop, help_id<4>);
    // Registered for the 2D class, unlike the others, as the arc is worked out from x and y alone.
    ok &= edm_add_bar_tool_set(CLS_POL2D_OBJEKT, picture(5), arc_start, arc_first, arc_second, arc_move, arc_end,
                               arc_cancel, help_id<5>);
    ok &= edm_add_bar_tool(CLS_POL_OBJEKT, picture(6), add_selected, help_id<6>);
    return ok ? 1 : 0;
}
