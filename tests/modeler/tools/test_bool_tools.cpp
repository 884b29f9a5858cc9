// The Boolean tools of the tool bench on two unit boxes, the second moved
// by (0.5, 0.3, 0.2): the cut polygon hung under A, the operands' handling
// in the main list, refusals, and the progress windows of the Boolean and
// subdivision tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/geometry/tools_fixture.h"
#include "tests/modeler/tools/screen_fixture.h"
#include "modeler/state/app_state.h"
#include "platform/testing.h"
#include "tovak/tdraw.h"
#include "tovak/twin_init.h"
#include "geometry/bool_ops.h"
#include "geometry/subdivide.h"
#include "modeler/tools/body_tools.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"

namespace {

class BoolTest : public BodyToolTest {};

std::string name_of(GEO_OBJEKT* o)
{
    char buf[64] = {};
    obj_get_name(OBJ(o), buf);
    return buf;
}

double line_length(GEO_OBJEKT* line)
{
    double len = 0;
    int n = geo_get_point_count(line);
    for (int i = 1; i < n; i++) {
        Vec3 p = BodyToolTest::world_point(line, i - 1), q = BodyToolTest::world_point(line, i);
        len += std::sqrt(double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y) +
                         double(p.z - q.z) * (p.z - q.z));
    }
    return len;
}

TEST_F(BoolTest, CutPolygonHangsOneClosedLineUnderA)
{
    GEO_OBJEKT* a = box("A");
    GEO_OBJEKT* b = box("B", 0.5f, 0.3f, 0.2f);
    pkl_main_id = pkl_new();
    pkl_add_object(pkl_main_id, a);
    pkl_add_object(pkl_main_id, b);
    ListNode* ops = nullptr;
    list_append(&ops, reinterpret_cast<intptr_t>(a));
    list_append(&ops, reinterpret_cast<intptr_t>(b));
    char msg[200] = "";
    int before = list_count(ObjectWorld);
    ASSERT_EQ(bool_tool_run(BOOL_CUT_POLYGON, ops, msg), 1) << msg;
    // The lines made are the newest objects.
    ASSERT_EQ(list_count(ObjectWorld) - before, 1);
    GEO_OBJEKT* line = GEO(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    EXPECT_EQ(name_of(line), "A-schnittpol_1");
    EXPECT_EQ(geo_get_father(line), a);
    EXPECT_NEAR(line_length(line), 4.0, 1e-4);
    Vec3 first = world_point(line, 0), last = world_point(line, geo_get_point_count(line) - 1);
    EXPECT_NEAR(first.x, last.x, 1e-5);
    EXPECT_NEAR(first.y, last.y, 1e-5);
    EXPECT_NEAR(first.z, last.z, 1e-5);
    list_free(ops);
}

// One view without a window, and the objects drawn into it.
ViewRecord g_view{};
ViewRecord* find_view(int view) { return view == 1 ? &g_view : nullptr; }
std::vector<GEO_OBJEKT*> g_drawn;
int record_drawn(int, GEO_OBJEKT* o)
{
    g_drawn.push_back(o);
    return 1;
}

// The cut polygon's lines are drawn in the main list's views at once when
// they joined the list with A (B outside it, so nothing else redraws the
// views); under an A outside the list they are drawn nowhere.
TEST_F(BoolTest, CutPolygonLinesAreDrawnWhenTheyJoinTheMainList)
{
    const ShellServices saved = shell_svc;
    shell_svc.view_find = find_view;
    shell_svc.view_draw_object = record_drawn;
    for (bool a_in_main : {true, false}) {
        SCOPED_TRACE(a_in_main);
        GEO_OBJEKT* a = box("A");
        GEO_OBJEKT* b = box("B", 0.5f, 0.3f, 0.2f);
        pkl_main_id = pkl_new();
        ASSERT_EQ(pkl_add_view(pkl_main_id, 1), 1);
        if (a_in_main)
            pkl_add_object(pkl_main_id, a);
        ListNode* ops = nullptr;
        list_append(&ops, reinterpret_cast<intptr_t>(a));
        list_append(&ops, reinterpret_cast<intptr_t>(b));
        char msg[200] = "";
        g_drawn.clear();
        ASSERT_EQ(bool_tool_run(BOOL_CUT_POLYGON, ops, msg), 1) << msg;
        GEO_OBJEKT* line = GEO(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        ASSERT_EQ(geo_get_father(line), a);
        EXPECT_EQ(g_drawn, a_in_main ? std::vector<GEO_OBJEKT*>{line} : std::vector<GEO_OBJEKT*>{});
        list_free(ops);
    }
    shell_svc = saved;
}

TEST_F(BoolTest, ToolReplacesOperandsInTheMainListAndRefusesApartBodies)
{
    GEO_OBJEKT* a = box("A");
    GEO_OBJEKT* b = box("B", 0.5f, 0.3f, 0.2f);
    GEO_OBJEKT* c = box("C", 0.5f, -0.8f, 0.2f);
    GEO_OBJEKT* plain = GEO(obj_create(CLS_GEO_OBJEKT));
    pkl_main_id = pkl_new();
    for (GEO_OBJEKT* o : {a, b, c})
        pkl_add_object(pkl_main_id, o);
    ListNode* ops = nullptr;
    for (GEO_OBJEKT* o : {a, b, c, plain})
        list_append(&ops, reinterpret_cast<intptr_t>(o));
    char msg[200] = "";
    ASSERT_EQ(bool_tool_check(0, ops, nullptr, msg), 1);
    // B and C joined into one operand; the plain object is skipped.
    ASSERT_EQ(bool_tool_run(BOOL_INTERSECTION, ops, msg), 1) << msg;
    EXPECT_NEAR(measure(bool_result).volume, 0.28 + 0.5 * 0.2 * 0.8, 1e-4);
    EXPECT_FALSE(pkl_contains(pkl_main_id, a));
    EXPECT_FALSE(pkl_contains(pkl_main_id, b));
    EXPECT_FALSE(pkl_contains(pkl_main_id, c));
    EXPECT_TRUE(pkl_contains(pkl_main_id, bool_result));
    list_free(ops);

    // Bodies apart along Z only, and a non-body operand.
    GEO_OBJEKT* high = box("H", 0, 0, 1.5f);
    ops = nullptr;
    list_append(&ops, reinterpret_cast<intptr_t>(a));
    list_append(&ops, reinterpret_cast<intptr_t>(high));
    EXPECT_EQ(bool_tool_check(0, ops, nullptr, msg), 0);
    EXPECT_STREQ(msg, "Objekte ueberlappen sich nicht !");
    ops->next->data = reinterpret_cast<intptr_t>(plain);
    EXPECT_EQ(bool_tool_check(0, ops, nullptr, msg), 0);
    EXPECT_STREQ(msg, "Nur fuer  Dreieck");
    list_free(ops);
}

}  // namespace

namespace {

// What the tools show while they run, in order, as the platform saw it: the
// wait cursor, the progress window's opening (with its title), its bar fed
// (white in the picture it showed last) and its closing, and the cursor
// given back.
class ToolWindows : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        screen = app.screen = tools_open_test_screen();
        ASSERT_TRUE(screen);
        main = twin_create_window(screen, 100, 50, 400, 300, "QVL3.0", nullptr, nullptr, TWIN_MOVABLE);
        ASSERT_TRUE(main);
        plat_test_run_until_idle();
        app.main_window = main;
        arrow = twin_lib.current_cursor;
        ASSERT_NE(arrow, twin_lib.wait_cursor);
        plat_test_record_windows(true);
    }
    void TearDown() override
    {
        app.main_window = nullptr;
        app.screen = nullptr;
        BodyToolTest::TearDown();
        twin_dispose_window(main);
        tools_close_test_screen();  // last: it takes the list pool with it
    }
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        const std::vector<PlatWindowEvent>& all = plat_test_window_events();
        for (size_t i = from; i < all.size(); i++) {
            const PlatWindowEvent& e = all[i];
            if (e.kind == PlatWindowEvent::CURSOR) {
                out.push_back(e.cursor == twin_lib.wait_cursor ? "wait" : e.cursor == arrow ? "done" : "other");
            } else if (e.kind == PlatWindowEvent::CREATED) {
                out.push_back("open " + e.title);
            } else {
                const int white = tdraw_white_color(main);
                if (std::count(e.picture.begin(), e.picture.end(), white) > 0)
                    out.push_back("step");
                out.push_back("close");
            }
        }
        return out;
    }
    TwinScreen* screen = nullptr;
    TwinWindow* main = nullptr;
    HCURSOR arrow = nullptr;
    size_t from = 0;  // the first event of the run watched
};

TEST_F(ToolWindows, BooleanAndSubdivisionToolsShowTheirProgressWindowOnce)
{
    struct Case {
        const char* title;
        std::function<int(ListNode*, char*)> run;
    };
    const Case cases[] = {
        {"Bool-Op", [](ListNode* l, char* msg) { return bool_tool_run(BOOL_UNION, l, msg); }},
        {"Unterteilen", [](ListNode* l, char* msg) { return subdiv_tool_run(SUBDIV_PLAIN, l, 0, msg); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        from = plat_test_window_events().size();
        ListNode* ops = nullptr;
        list_append(&ops, reinterpret_cast<intptr_t>(box("A")));
        list_append(&ops, reinterpret_cast<intptr_t>(box("B", 0.5f, 0.3f, 0.2f)));
        char msg[200] = "";
        ASSERT_EQ(c.run(ops, msg), 1) << msg;
        EXPECT_EQ(shown(), (std::vector<std::string>{"wait", std::string("open ") + c.title, "step", "close", "done"}));
        list_free(ops);
    }
}

}  // namespace
