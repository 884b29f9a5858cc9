// The body point-editing tools of the object tool bar: extrusion, melting,
// the edge and triangle pickers, turning, and the TOOL-Manager's
// "Zeige-Textur" and "Körper bearb.", driven through their callbacks with
// pointer positions in the modeler's own view from above.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "objects/system/tool_regs.h"
#include "tests/modeler/message_boxes.h"
#include "tests/modeler/requester_answers.h"
#include "tests/modeler/tools/bar_art.h"
#include "tests/modeler/tools/pt_fixture.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/edit/ptedit.h"
#include "modeler/tools/body_window.h"

namespace {

// The notices come as message boxes over the Display-Manager's window; the
// name of extruded triangles is typed into the text requester (its proposal
// read from the field as shown), or the requester is cancelled.
class PtEdit : public PointToolTest {
public:
    BoxTexts notices{"Meldung"};
    static inline std::string asked_proposal;
    static inline const char* name_answer = nullptr;
    char msg[PTEDIT_MSG_SIZE] = "";

    static int answer_name()
    {
        TwinWindow* w = requester_answers::shown();
        if (w && w != requester_answers::typed_into)
            requester_answers::script({name_answer ? std::optional<std::string>(name_answer) : std::nullopt});
        const int answered = requester_answers::answer();
        if (!requester_answers::proposals.empty())
            asked_proposal = requester_answers::proposals.back();
        return answered;
    }

    void SetUp() override
    {
        PointToolTest::SetUp();
        notices.clear();
        asked_proposal.clear();
        name_answer = nullptr;
        // A requester of an earlier test that closed on its typed answer
        // must not pass for a new one that comes at the same address.
        requester_answers::script({});
        shell_settings.main_window = bench.win;
        plat_test_set_idle_hook(answer_name);
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        shell_settings.main_window = nullptr;
        ptedit_extrude_end();
        ptedit_melt_end();
        ptedit_edge_end();
        ptedit_triangle_end();
        PointToolTest::TearDown();
    }
    // A box 0..1 in every axis with its four upper points selected.
    static GEO_OBJEKT* box_with_top_selected()
    {
        GEO_OBJEKT* b = box("Quader");
        for (int i = 4; i < 8; i++)
            geo_select_point(b, i);
        return b;
    }
    // Undirected edges with exactly two users among the listed triangles
    // must run opposite ways in them.
    static void expect_consistent(GEO_OBJEKT* b, const std::vector<int>& list)
    {
        std::map<std::pair<int, int>, std::vector<int>> uses;  // key: min, max; value: +1 for min->max, -1
        for (int t : list) {
            int v[3], x;
            drei_get_triangle(b, t, &v[0], &v[1], &v[2], &x);
            for (int k = 0; k < 3; k++) {
                int a = v[k], c = v[(k + 1) % 3];
                uses[{std::min(a, c), std::max(a, c)}].push_back(a < c ? 1 : -1);
            }
        }
        for (auto& [edge, dirs] : uses) {
            if (dirs.size() == 2) {
                EXPECT_EQ(dirs[0] + dirs[1], 0) << edge.first << "-" << edge.second;
            }
        }
    }
};

TEST_F(PtEdit, ExtrudingTheTopOfABoxAddsFourPointsAndTenWallTriangles)
{
    GEO_OBJEKT* b = box_with_top_selected();
    ASSERT_EQ(ptedit_extrude_start(b, nullptr, msg), 1) << msg;
    EXPECT_EQ(hooks(), 1);
    const std::vector<Vec3> before = points(b);

    // Press at world (0.5, 0.5): four copies, two walls per recorded edge
    // (four rim edges and the top diagonal).
    ASSERT_EQ(ptedit_extrude_down(view(), sx(0.5f), sy(0.5f), msg), 1) << msg;
    EXPECT_EQ(geo_get_point_count(b), 12);
    EXPECT_EQ(drei_get_triangle_count(b), 22);
    EXPECT_EQ(status(), "Bewege Punkte");
    ListNode* sel = geo_get_selected_points(b);
    std::vector<int> selected;
    for (ListNode* n = sel; n; n = n->next)
        selected.push_back(static_cast<int>(n->data));
    list_free(sel);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int>{8, 9, 10, 11}));

    // The drag moves the copies only.
    ptedit_extrude_move(view(), sx(1.5f), sy(-0.5f), msg);
    ptedit_extrude_up(view(), sx(1.5f), sy(-0.5f), msg);
    const std::vector<Vec3> after = points(b);
    for (int i = 0; i < 8; i++)
        EXPECT_TRUE(vec_equal(&before[i], &after[i])) << i;
    for (int k = 0; k < 4; k++) {
        EXPECT_FLOAT_EQ(after[8 + k].x, before[4 + k].x + 1.0f) << k;
        EXPECT_FLOAT_EQ(after[8 + k].y, before[4 + k].y - 1.0f) << k;
        EXPECT_FLOAT_EQ(after[8 + k].z, before[4 + k].z) << k;
    }

    // The name asked at the end (proposal: the body's name) makes a group of
    // the added triangles, oriented with the side triangle the first edge
    // came from.
    name_answer = "Deckel";
    ptedit_extrude_end();
    EXPECT_EQ(hooks(), 0);
    EXPECT_EQ(asked_proposal, "Quader");
    PointGroup* g = drei_find_point_group(b, "Deckel");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->count, 10);
    ASSERT_NE(g->ranges, nullptr);
    EXPECT_EQ(g->ranges[0], 12);
    EXPECT_EQ(g->ranges[1], 21);
    EXPECT_EQ(g->ranges[2], -1);
    std::vector<int> walls = {1};
    for (int t = 12; t < 22; t++)
        walls.push_back(t);
    expect_consistent(b, walls);
}

TEST_F(PtEdit, ExtrusionWithoutANameAddsNoGroupAndASecondPressExtrudesTheRim)
{
    GEO_OBJEKT* b = box_with_top_selected();
    ASSERT_EQ(ptedit_extrude_start(b, nullptr, msg), 1);
    ptedit_extrude_down(view(), sx(0), sy(0), msg);
    ptedit_extrude_up(view(), sx(0), sy(0), msg);
    ptedit_extrude_down(view(), sx(0), sy(0), msg);
    ptedit_extrude_up(view(), sx(0), sy(0), msg);
    EXPECT_EQ(geo_get_point_count(b), 16);
    EXPECT_EQ(drei_get_triangle_count(b), 32);
    const int groups = drei_get_point_group_count(b);
    ptedit_extrude_end();
    EXPECT_EQ(drei_get_point_group_count(b), groups);
}

TEST_F(PtEdit, ExtrudingOnePointCopiesItWithoutATriangle)
{
    GEO_OBJEKT* b = box("Quader");
    geo_select_point(b, 6);
    ASSERT_EQ(ptedit_extrude_start(b, nullptr, msg), 1);
    ASSERT_EQ(ptedit_extrude_down(view(), sx(0), sy(0), msg), 1);
    EXPECT_EQ(geo_get_point_count(b), 9);
    EXPECT_EQ(drei_get_triangle_count(b), 12);
    ptedit_extrude_move(view(), sx(2), sy(0), msg);
    ptedit_extrude_up(view(), sx(2), sy(0), msg);
    Vec3 p6{}, p8{};
    geo_get_point(b, 6, &p6);
    geo_get_point(b, 8, &p8);
    EXPECT_FLOAT_EQ(p6.x, 1.0f);
    EXPECT_FLOAT_EQ(p8.x, 3.0f);
    ptedit_extrude_end();
    EXPECT_TRUE(asked_proposal.empty());  // nothing added, nothing asked
}

TEST_F(PtEdit, ExtrusionNeedsSelectedPoints)
{
    GEO_OBJEKT* b = box("Quader");
    EXPECT_EQ(ptedit_extrude_start(b, nullptr, msg), 0);
    EXPECT_STREQ(msg, "Zuerst Punkte selektieren");
    EXPECT_EQ(hooks(), 0);
}

// A body whose selected points share many more edges than ten per point: the
// edge list grows instead of running past its end.
TEST_F(PtEdit, ExtrusionRecordsMoreEdgesThanTenPerSelectedPoint)
{
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    const int n = 25;
    geo_set_point_count(b, n);
    for (int i = 0; i < n; i++) {
        Vec3 p = {float(i % 5), float(i / 5), float(i % 3)};
        geo_set_point(b, i, &p);
        geo_select_point(b, i);
    }
    // Triangles (0, i, j) and (1, i, j) join every pair of points.
    int pairs = 0;
    for (int i = 1; i < n; i++)
        for (int j = i + 1; j < n; j++)
            drei_add_triangle(b, i == 1 ? 0 : 1, i, j), pairs++;
    drei_add_triangle(b, 0, 1, 2);
    const int edges = n * (n - 1) / 2;
    ASSERT_GT(edges, 10 * n);
    const int t0 = drei_get_triangle_count(b);
    ASSERT_EQ(ptedit_extrude_start(b, nullptr, msg), 1) << msg;
    ASSERT_EQ(ptedit_extrude_down(view(), sx(0), sy(0), msg), 1) << msg;
    EXPECT_EQ(geo_get_point_count(b), 2 * n);
    EXPECT_EQ(drei_get_triangle_count(b), t0 + 2 * edges);
    ptedit_extrude_up(view(), sx(0), sy(0), msg);
}

TEST_F(PtEdit, MeltingJoinsSelectedPointsWithinTheDraggedRadius)
{
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    const Vec3 pts[4] = {{0, 0, 0}, {0.2f, 0, 0}, {5, 0, 0}, {0, 5, 0}};
    geo_set_point_count(b, 4);
    for (int i = 0; i < 4; i++)
        geo_set_point(b, i, &pts[i]);
    drei_add_triangle(b, 0, 1, 2);  // collapses when 0 and 1 melt
    drei_add_triangle(b, 1, 2, 3);
    geo_select_point(b, 0);
    geo_select_point(b, 1);
    ASSERT_EQ(ptedit_melt_start(b, nullptr, msg), 1);
    EXPECT_EQ(status(), "Punkte schmelzen");
    ASSERT_EQ(ptedit_melt_down(view(), sx(0), sy(0), msg), 1);
    EXPECT_EQ(status(), "Schmelz-Bereich");
    ptedit_melt_move(view(), sx(0.5f), sy(0), msg);
    ASSERT_EQ(ptedit_melt_up(view(), sx(0.5f), sy(0), msg), 1) << msg;
    EXPECT_EQ(geo_get_point_count(b), 3);
    EXPECT_EQ(drei_get_triangle_count(b), 1);
}

// Two triangles on the edge 1-2 of a square: (0, 1, 2) and (2, 1, 3).
GEO_OBJEKT* square(int flag_of_second)
{
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    drei_set_plot_mode(b, 0);
    const Vec3 pts[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    geo_set_point_count(b, 4);
    for (int i = 0; i < 4; i++)
        geo_set_point(b, i, &pts[i]);
    drei_add_triangle(b, 0, 1, 2);
    drei_add_triangle(b, 2, 1, 3);
    drei_set_triangle_flag(b, 1, flag_of_second);
    return b;
}

// z of the normal of triangle t (the square lies in the x-y plane).
float normal_z(GEO_OBJEKT* b, int t)
{
    int a, c, d, x;
    drei_get_triangle(b, t, &a, &c, &d, &x);
    Vec3 p, q, r;
    geo_get_point(b, a, &p);
    geo_get_point(b, c, &q);
    geo_get_point(b, d, &r);
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

TEST_F(PtEdit, HalvingAnEdgeOfTwoTrianglesSplitsBothAtOneNewPoint)
{
    GEO_OBJEKT* b = square(1);
    project(b);
    ASSERT_EQ(ptedit_halve_edge_start(b, nullptr, msg), 1);
    const int clicks[3] = {1, 2, 2};
    for (int k = 0; k < 3; k++) {
        Vec3 w = world_point(b, clicks[k]);
        ptedit_edge_down(view(), sx(w.x), sy(w.y), msg);
        ptedit_edge_up(view(), sx(w.x), sy(w.y), msg);
    }
    EXPECT_EQ(ptedit_edge_step(), 0);
    ASSERT_EQ(geo_get_point_count(b), 5);
    ASSERT_EQ(drei_get_triangle_count(b), 4);
    Vec3 m{};
    geo_get_point(b, 4, &m);
    EXPECT_FLOAT_EQ(m.x, 1.0f);
    EXPECT_FLOAT_EQ(m.y, 1.0f);
    for (int t = 0; t < 4; t++) {
        EXPECT_GT(normal_z(b, t), 0.0f) << t;  // every part faces the way its triangle did
        int v[3], x;
        drei_get_triangle(b, t, &v[0], &v[1], &v[2], &x);
        EXPECT_TRUE(v[0] == 4 || v[1] == 4 || v[2] == 4) << t;
    }
    // The split of the round triangle is marked as added, the other plain.
    EXPECT_EQ(drei_get_triangle_flag(b, 2), 0);
    EXPECT_EQ(drei_get_triangle_flag(b, 3), DREI_FLAG_ADDED);
    EXPECT_EQ(drei_get_triangle_flag(b, 1), 1);
}

// Halving an edge of a closed body splits only the two triangles on the
// edge, not the others at one of its ends: the body stays closed, its
// volume and area as they were.
TEST_F(PtEdit, HalvingAnEdgeOfAClosedBodySplitsOnlyTheTrianglesOnIt)
{
    GEO_OBJEKT* b = box("Quader");
    const Measure before = measure(b);
    const int points = geo_get_point_count(b), tris = drei_get_triangle_count(b);
    int v[3], x;
    ASSERT_TRUE(drei_get_triangle(b, 0, &v[0], &v[1], &v[2], &x));
    ASSERT_EQ(ptedit_halve_edge(b, v[0], v[1], msg), 1) << msg;
    EXPECT_EQ(geo_get_point_count(b), points + 1);
    EXPECT_EQ(drei_get_triangle_count(b), tris + 2);
    const Measure after = measure(b);
    EXPECT_NEAR(after.volume, before.volume, 1e-5);
    EXPECT_NEAR(after.area, before.area, 1e-5);
    for (double s : after.sum)
        EXPECT_NEAR(s, 0.0, 1e-5);
}

TEST_F(PtEdit, EdgePickerDeletesTheEdgesTrianglesAndRefusesAMissingEdge)
{
    GEO_OBJEKT* b = square(0);
    project(b);
    ASSERT_EQ(ptedit_delete_edge_start(b, nullptr, msg), 1);
    auto click = [&](int i) {
        Vec3 w = world_point(b, i);
        ptedit_edge_down(view(), sx(w.x), sy(w.y), msg);
        ptedit_edge_up(view(), sx(w.x), sy(w.y), msg);
    };
    ptedit_edge_down(view(), 0, 0, msg);
    EXPECT_EQ(status(), "1.Pkt der Kante anklicken");
    click(0);
    click(3);  // no triangle holds 0 and 3
    EXPECT_EQ(ptedit_edge_step(), 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "kante existiert nicht");
    click(1);
    EXPECT_EQ(ptedit_edge_step(), 2);
    EXPECT_EQ(status(), "Zur Bestätigung einen der beiden pkte anklicken");
    click(3);  // not one of the two: back to the start, nothing deleted
    EXPECT_EQ(ptedit_edge_step(), 0);
    EXPECT_EQ(drei_get_triangle_count(b), 2);
    click(1);
    click(2);
    click(1);
    EXPECT_EQ(drei_get_triangle_count(b), 0);
    EXPECT_EQ(geo_get_point_count(b), 4);

    // The same point twice is no edge, though triangles hold it.
    GEO_OBJEKT* c = square(0);
    project(c);
    ASSERT_EQ(ptedit_delete_edge_start(c, nullptr, msg), 1);
    b = c;
    click(3);
    click(3);
    EXPECT_EQ(ptedit_edge_step(), 1);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], "kante existiert nicht");
    EXPECT_EQ(drei_get_triangle_count(c), 2);
}

TEST_F(PtEdit, TrianglePickerWantsThreeDifferentPoints)
{
    GEO_OBJEKT* b = square(0);
    project(b);
    auto click = [&](int i) {
        Vec3 w = world_point(b, i);
        ptedit_triangle_up(view(), sx(w.x), sy(w.y), msg);
    };
    ASSERT_EQ(ptedit_new_triangle_start(b, nullptr, msg), 1);
    click(0);
    click(3);
    click(3);  // picked twice
    EXPECT_EQ(ptedit_triangle_step(), 2);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "3 verschiedene Pkte auswaehlen !!");
    click(1);
    EXPECT_EQ(ptedit_triangle_step(), 3);
    click(0);
    EXPECT_EQ(drei_get_triangle_count(b), 3);
    auto t = triangles(b)[2];
    EXPECT_EQ(std::vector<uint32_t>({t.a, t.b, t.c}), (std::vector<uint32_t>{0, 3, 1}));

    // The same three again: it exists already.
    click(0);
    click(3);
    click(1);
    EXPECT_EQ(notices.back(), "Dreieck existiert bereits");
    EXPECT_EQ(ptedit_triangle_step(), 2);
    ptedit_triangle_end();

    // Deleting it: the first two must form an edge.
    ASSERT_EQ(ptedit_delete_triangle_start(b, nullptr, msg), 1);
    EXPECT_EQ(ptedit_triangle_step(), 0);
    click(1);
    click(2);
    click(0);
    click(2);
    EXPECT_EQ(drei_get_triangle_count(b), 2);
    const auto left = triangles(b);
    for (const auto& tr : left)
        EXPECT_FALSE(tr.a == 0 && tr.b == 1 && tr.c == 2);
}

TEST_F(PtEdit, TurningTwiceRestoresAndTouchesOnlyFullySelectedTriangles)
{
    GEO_OBJEKT* b = box("Quader");
    const auto start = triangles(b);
    EXPECT_EQ(ptedit_turn_selected(b, msg), 1);  // nothing selected: nothing happens
    for (int i = 4; i < 8; i++)
        geo_select_point(b, i);
    ASSERT_EQ(ptedit_turn_selected(b, msg), 1);
    auto once = triangles(b);
    for (size_t t = 0; t < start.size(); t++) {
        const bool top = t == 8 || t == 9;
        EXPECT_EQ(once[t].a, start[t].a);
        EXPECT_EQ(once[t].b, top ? start[t].c : start[t].b) << t;
        EXPECT_EQ(once[t].c, top ? start[t].b : start[t].c) << t;
    }
    ASSERT_EQ(ptedit_turn_selected(b, msg), 1);
    auto twice = triangles(b);
    EXPECT_EQ(std::memcmp(twice.data(), start.data(), start.size() * sizeof(Triangle)), 0);
}

TEST_F(PtEdit, ShowTexturesWithoutBindingsNamesTheBody)
{
    GEO_OBJEKT* b = box("Kiste");
    EXPECT_EQ(ptedit_show_textures_check(b, msg), 0);
    EXPECT_STREQ(msg, "Kiste hat noch keine Texturen");
    EXPECT_EQ(ptedit_show_textures(b, msg), 0);
}

TEST_F(PtEdit, RegistrationFillsTheBarInOrderAndTheBench)
{
    toolreg_reset();
    const int before = edm_tool_count();
    ASSERT_EQ(ptedit_register_tools(), 1);
    const char* ids[8] = {"KP_FUNCS",    "TL_DREI_DBL_SEL_PTS", "TL_SCHMELZ_DREI", "TL_DELKANT",
                          "TL_HALBKANT", "TL_NEWDREI",          "TL_DELDREI",      "TL_DREI_UMDREH"};
    ASSERT_EQ(edm_tool_count(), before + 8);
    for (int k = 0; k < 8; k++) {
        const BarToolRecord* r = edm_tool_at(before + k);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->object_kind, CLS_DREI_OBJEKT);
        EXPECT_EQ(r->action != nullptr, k == 0 || k == 7) << ids[k];
        char id[64] = "";
        EXPECT_EQ(r->help_id(id), 2);
        EXPECT_STREQ(id, ids[k]);
    }
    GEO_OBJEKT* b = box("Kiste");
    EXPECT_EQ(toolreg_apply("Zeige-Textur", OBJ(b), msg), 0);
    EXPECT_STREQ(msg, "Kiste hat noch keine Texturen");
    ASSERT_NE(toolreg_find("Körper bearb."), nullptr);
    toolreg_reset();
}

// The melting tool's cell on the object tool bar: the selected points drawn
// together, four strokes from the corners towards a dot in the middle.
TEST_F(PtEdit, MeltingToolShowsPointsDrawnTogether)
{
    toolreg_reset();
    start_edit_mode();
    const int before = edm_tool_count();
    ASSERT_EQ(ptedit_register_tools(), 1);
    GEO_OBJEKT* b = box("Quader");
    pkl_add_object(pkl_main_id, b);
    edm_set_object(b);
    ASSERT_TRUE(bar(3)->shown);
    const int cell = before + 2;
    ASSERT_EQ(edm_tool_in_cell(cell), edm_tool_at(cell));
    const std::string melt =
        "...................\n"
        "...................\n"
        "...................\n"
        "...#............#..\n"
        "....#..........#...\n"
        ".....#........#....\n"
        "......#.......#....\n"
        ".......#.....#.....\n"
        "...................\n"
        ".........###.......\n"
        ".........###.......\n"
        ".........###.......\n"
        "...................\n"
        ".......#.....#.....\n"
        ".....##.......#....\n"
        "....#..........#...\n"
        "...#............#..\n"
        "...................\n"
        "...................\n";
    EXPECT_EQ(bar_cell_art(bar(3), cell), melt);
    toolreg_reset();
}

// The body-functions window needs a screen to open on.
class PtEditWindow : public PtEdit {
protected:
    void SetUp() override
    {
        PtEdit::SetUp();
        screen = bench.screen;  // the Display-Manager's screen
        ASSERT_TRUE(screen);
        shell_settings.screen = screen;
    }
    void TearDown() override
    {
        body_window_set_close_callback(nullptr);
        body_window_close();
        shell_settings.screen = nullptr;
        PtEdit::TearDown();
    }
    TwinScreen* screen = nullptr;
};

TEST_F(PtEditWindow, EditBodyOpensThePointSetAndTheBodyFunctionsOnTheBody)
{
    GEO_OBJEKT* b = box("Kiste");
    ASSERT_EQ(ptedit_edit_body(b, msg), 1) << msg;
    EXPECT_EQ(edm_is_on(), 1);
    EXPECT_EQ(edm_active_set(), 1);
    EXPECT_EQ(edm_edited_object(), b);
    EXPECT_EQ(body_window_object(), b);
    edm_toggle();
    body_window_close();
}

// A body deleted while the extrusion holds it: the tool lets go of it and
// its end asks nothing.
TEST_F(PtEdit, DeletingTheBodyDuringAnExtrusionEndsItQuietly)
{
    toolreg_reset();
    ASSERT_EQ(ptedit_register_tools(), 1);
    GEO_OBJEKT* b = box_with_top_selected();
    ASSERT_EQ(ptedit_extrude_start(b, nullptr, msg), 1);
    ASSERT_EQ(ptedit_extrude_down(view(), sx(0), sy(0), msg), 1);
    obj_delete(OBJ(b));
    EXPECT_EQ(hooks(), 0);
    name_answer = "x";
    EXPECT_EQ(ptedit_extrude_end(), 1);
    EXPECT_TRUE(asked_proposal.empty());
    toolreg_reset();
}

TEST_F(PtEditWindow, BodyFunctionsShowTheBodyAndFollowAnotherBody)
{
    GEO_OBJEKT* a = box("A");
    GEO_OBJEKT* b = box("B");
    ASSERT_EQ(ptedit_body_functions(a, msg), 1);
    EXPECT_EQ(body_window_object(), a);
    ASSERT_EQ(ptedit_body_functions(a, msg), 1);
    EXPECT_EQ(body_window_object(), a);
    ASSERT_EQ(ptedit_body_functions(b, msg), 1);
    EXPECT_EQ(body_window_object(), b);
    body_window_close();
    EXPECT_EQ(body_window_object(), nullptr);
}

}  // namespace
