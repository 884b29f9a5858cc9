// The primitive panels with their previews on a headless window library,
// and the meshes of every kind.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "pictures/picture.h"
#include "tests/modeler/message_boxes.h"
#include "tests/modeler/tools/dm_fixture.h"
#include "tests/tovak/tovak_fixture.h"
#include "tests/tovak/key_recorder.h"
#include "modeler/state/app_state.h"
#include "modeler/tools/prim_requester.h"
#include "geometry/primitives.h"
#include "tovak/treq_panels.h"

namespace {

// The notices shown over the main window.
BoxTexts notice{"Meldung"};

// Sets up the object system, the primitive panels and a main window without a Display-Manager.
// Tests reach a panel through prim_window, prim_values and prim_preview, and press its buttons by
// calling the callbacks in its treq_param_data.
class PrimPanelTest : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        // The pools come before the classes and lists, which take their nodes from them.
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        pkl_reset();
        toolreg_reset();
        delhook_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        drei_class_init();
        pol_class_init();
        treq_panels_reset();
        prim_reset();
        prim_install();
        notice.clear();
        // Previews are entered in this list, so it has to exist before a panel opens, and it must
        // be made after pkl_reset.
        pkl_main_id = pkl_new();
        main = open_window(100, 50, 400, 300);
        shell_settings.main_window = main;
        shell_settings.screen = screen;
    }
    void TearDown() override
    {
        // The panels go first, while their previews and windows still exist; the loop below then
        // deletes whatever objects the test left.
        prim_reset();
        treq_panels_exit();
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        pkl_reset();
        // The panels listed themselves as the program's tool windows; the
        // list's nodes go with the pool.
        list_free(app.tool_windows);
        app.tool_windows = nullptr;
        // Cleared before the window is disposed of, so the settings do not point at a dead window.
        shell_settings.main_window = nullptr;
        twin_dispose_window(main);
        TovakTest::TearDown();
    }
    // Changes a value as the panel does and runs the panel's check.
    void change(int kind) { treq_param_data(prim_window(kind))->change(); }
    static int points(GEO_OBJEKT* o) { return geo_get_point_count(o); }
    static int tris(GEO_OBJEKT* o) { return drei_get_triangle_count(o); }
    // Answers -1 for a missing group, which keeps it apart from a group with a count of 0.
    static int group(GEO_OBJEKT* o, const char* name)
    {
        PointGroup* g = drei_find_point_group(o, name);
        return g ? g->count : -1;
    }
    TwinWindow* main = nullptr;
};

// A file-level counter, because the hook is a plain function and gets nothing but the object. The
// test sets it to 0 itself.
int deleted_count = 0;
void count_deleted(QVL_OBJEKT*) { deleted_count++; }

TEST_F(PrimPanelTest, SpherePanelRebuildsOnlyOnChangeAndKeepsTheObject)
{
    ASSERT_EQ(prim_requester(PRIM_SPHERE, "Kugel"), 1);
    GEO_OBJEKT* demo = prim_preview(PRIM_SPHERE);
    ASSERT_NE(demo, nullptr);
    EXPECT_STREQ(demo->obj.name, "Kugel_demo");
    EXPECT_EQ(pkl_contains(pkl_main_id, demo), 1);
    // A closed body of triangles without a hole has 2 * points - 4 of them: 2 * 92 - 4 = 180. Each
    // further ring adds 10 points and 20 triangles, so twelve rings give 112 and 220.
    EXPECT_EQ(points(demo), 92);
    EXPECT_EQ(tris(demo), 180);
    EXPECT_TRUE(prim_window(PRIM_SPHERE)->open);
    // Twelve rings: one rebuild; back to ten: one more; no change: none.
    mgr_add_delete_hook(count_deleted);
    // A rebuild deletes the old preview and makes a new one, so deletions count rebuilds. For the
    // same reason the preview is fetched again after a change; demo is no longer valid then.
    deleted_count = 0;
    prim_values(PRIM_SPHERE)->n[0] = 12;
    change(PRIM_SPHERE);
    EXPECT_EQ(deleted_count, 1);
    EXPECT_EQ(points(prim_preview(PRIM_SPHERE)), 112);
    EXPECT_EQ(tris(prim_preview(PRIM_SPHERE)), 220);
    prim_values(PRIM_SPHERE)->n[0] = 10;
    change(PRIM_SPHERE);
    // The same values a second time: the count below stays at 2 because the panel compares before
    // it rebuilds.
    change(PRIM_SPHERE);
    EXPECT_EQ(deleted_count, 2);
    EXPECT_EQ(points(prim_preview(PRIM_SPHERE)), 92);
    // "Erzeuge": the preview becomes "Kugel", unlocked, the panel closes.
    GEO_OBJEKT* kept = prim_preview(PRIM_SPHERE);
    // The panel gives the object up instead of deleting it, so kept stays valid after the panel
    // has closed.
    treq_param_data(prim_window(PRIM_SPHERE))->create(PRIM_SPHERE);
    EXPECT_EQ(prim_preview(PRIM_SPHERE), nullptr);
    EXPECT_STREQ(kept->obj.name, "Kugel");
    EXPECT_EQ(obj_lock_allows(&kept->obj, 0, 0xFFFF), 1);
    EXPECT_FALSE(prim_window(PRIM_SPHERE)->open);
    // Opening again builds a fresh preview; a second request closes it.
    ASSERT_EQ(prim_requester(PRIM_SPHERE, "Kugel"), 1);
    GEO_OBJEKT* again = prim_preview(PRIM_SPHERE);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(prim_window(PRIM_SPHERE)->open);
    // The closing request answers 1 just as the opening one did, so the return value does not tell
    // which of the two happened.
    ASSERT_EQ(prim_requester(PRIM_SPHERE, "Kugel"), 1);
    EXPECT_EQ(prim_preview(PRIM_SPHERE), nullptr);
    EXPECT_FALSE(prim_window(PRIM_SPHERE)->open);
    EXPECT_EQ(obj_find_exact("Kugel_demo"), nullptr);
}

// The panels beside the modeler's own Display-Manager, its view from above.
class PrimPanelDm : public PrimPanelTest {
protected:
    void SetUp() override
    {
        PrimPanelTest::SetUp();
        // Opened after the base SetUp, which makes the screen and the object list it shows, and
        // closed before the base TearDown takes them away.
        bench.open_on(screen, pkl_main_id, 'o');
    }
    void TearDown() override
    {
        bench.close();
        PrimPanelTest::TearDown();
    }
    DmBench bench;
};

TEST_F(PrimPanelDm, PreviewDrawnWithThePreviewPenAndCentred)
{
    // The display's pen cycle: the drawing pen 20, then 21 to 24.
    dm_build_pen_cycle(5, 20, 21);
    // Starting from no fixed pens, the 1 counted below must be the preview's.
    ASSERT_EQ(dm.fixed_count, 0);
    // The view looks far away; the preview brings it back, centred on it.
    const Vec3 away = {100, 100, 0};
    view_set_parallel(DmBench::view(), &away, 30.0f);
    ASSERT_EQ(prim_requester(PRIM_BOX, "Quader"), 1);
    GEO_OBJEKT* demo = prim_preview(PRIM_BOX);
    ASSERT_EQ(dm.fixed_count, 1);
    // The preview takes the first pen after the drawing pen 20, not the drawing pen itself.
    EXPECT_EQ(dm_fixed_pens_of(demo), std::vector<int>{21});
    int extent = 0, rebuilt_extent = 0;
    EXPECT_TRUE(DmBench::shows_centred(demo, &extent));
    // A rebuild centres on the new preview: twice as wide, it fills the
    // view as the first did; "Erzeuge" frees the pen.
    prim_values(PRIM_BOX)->f[0] = 2;
    change(PRIM_BOX);
    EXPECT_TRUE(DmBench::shows_centred(prim_preview(PRIM_BOX), &rebuilt_extent));
    // The extents are whole numbers, so rounding may shift them by one.
    EXPECT_NEAR(rebuilt_extent, extent, 1);
    GEO_OBJEKT* kept = prim_preview(PRIM_BOX);
    treq_param_data(prim_window(PRIM_BOX))->create(PRIM_BOX);
    EXPECT_TRUE(dm_fixed_pens_of(kept).empty());
    EXPECT_EQ(dm.fixed_count, 0);
}

TEST_F(PrimPanelTest, EscapeClosesEveryPanelAndADeletedPreviewClosesItsPanel)
{
    ASSERT_EQ(prim_requester(PRIM_BOX, "Quader"), 1);
    ASSERT_EQ(prim_requester(PRIM_TORUS, "Torus"), 1);
    EXPECT_NE(prim_preview(PRIM_BOX), nullptr);
    TwinWindow* torus = prim_window(PRIM_TORUS);
    // Just the torus panel has the focus, yet the Esc typed into it must close the box panel too.
    twin_focus(torus);
    plat_test_key(27, 27);
    plat_test_run_until_idle();
    EXPECT_EQ(prim_preview(PRIM_BOX), nullptr);
    EXPECT_EQ(prim_preview(PRIM_TORUS), nullptr);
    EXPECT_FALSE(prim_window(PRIM_BOX)->open);
    EXPECT_FALSE(torus->open);
    EXPECT_EQ(obj_find_exact("Quader_demo"), nullptr);
    // Deleted from a manager: the panel forgets the preview and closes.
    ASSERT_EQ(prim_requester(PRIM_TETRA, "Tetra"), 1);
    GEO_OBJEKT* demo = prim_preview(PRIM_TETRA);
    // The manager's order: the hooks run first, while the object they are handed is still alive,
    // and the deletion follows.
    delhook_run(&demo->obj);
    obj_delete(&demo->obj);
    EXPECT_EQ(prim_preview(PRIM_TETRA), nullptr);
    EXPECT_FALSE(prim_window(PRIM_TETRA)->open);
}

// A panel keeps only Esc: the other keys typed into it go on to the main
// window, whose hotkeys they are.
TEST_F(PrimPanelTest, KeysOtherThanEscapeGoOnToTheMainWindow)
{
    keys_heard().clear();
    ASSERT_TRUE(twin_add_key_handler(main, hear_key));
    ASSERT_EQ(prim_requester(PRIM_BOX, "Quader"), 1);
    twin_focus(prim_window(PRIM_BOX));
    plat_test_type("z");
    plat_test_run_until_idle();
    EXPECT_EQ(keys_heard(), "z");
    EXPECT_TRUE(prim_window(PRIM_BOX)->open);
    // The handler comes off while the window still exists; TearDown disposes of it.
    twin_remove_key_handler(main, hear_key);
}

// Point and triangle counts of every kind at its defaults.
TEST_F(PrimPanelTest, EveryKindAtItsDefaults)
{
    // The box, tetra and cylinder are closed and follow 2 * points - 4, as 2 * 32 - 4 = 60; the
    // torus has a hole and gets 2 * 200 = 400. The open grids have two triangles per cell: 9 x 9
    // points make 8 * 8 * 2 = 128, and 8 x 8 make 7 * 7 * 2 = 98.
    struct Case {
        int kind;
        int points, triangles;
    } cases[] = {{PRIM_BOX, 8, 12},       {PRIM_TETRA, 4, 4},    {PRIM_TORUS, 200, 400},
                 {PRIM_CYLINDER, 32, 60}, {PRIM_BOARD, 81, 128}, {PRIM_FORMULA, 64, 98}};
    for (const Case& c : cases) {
        ASSERT_EQ(prim_requester(c.kind, nullptr), 1) << c.kind;
        GEO_OBJEKT* demo = prim_preview(c.kind);
        ASSERT_NE(demo, nullptr) << c.kind;
        EXPECT_EQ(points(demo), c.points) << c.kind;
        EXPECT_EQ(tris(demo), c.triangles) << c.kind;
        prim_close_requester(c.kind);
    }
}

TEST_F(PrimPanelTest, FormulaSurfaceInDegreesAndErrorsShown)
{
    ASSERT_EQ(prim_requester(PRIM_FORMULA, nullptr), 1);
    GEO_OBJEKT* demo = prim_preview(PRIM_FORMULA);
    ASSERT_NE(demo, nullptr);
    EXPECT_STREQ(demo->obj.name, "SIN(X*60)*0.5+COS(Y*30)_demo");
    // On the 8 x 8 grid these are the first corner, an inner point one step in both ways, and the
    // last corner.
    for (int k : {0, 9, 63}) {
        Vec3 p;
        geo_get_point(demo, k, &p);
        // The formula counts in degrees, std::sin in radians. X = 1 and Y = 0 would give 0.866 *
        // 0.5 + 1 = 1.433.
        double want = std::sin(p.x * 60 * M_PI / 180) * 0.5 + std::cos(p.y * 30 * M_PI / 180);
        EXPECT_NEAR(p.z, want, 1e-4) << k;
    }
    // A formula that breaks off must raise a notice and take the old preview away, so that no
    // outdated surface stays on show.
    std::snprintf(prim_values(PRIM_FORMULA)->name, PRIM_NAME_SIZE, "%s", "SIN(X*+");
    change(PRIM_FORMULA);
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(prim_preview(PRIM_FORMULA), nullptr);
    std::snprintf(prim_values(PRIM_FORMULA)->name, PRIM_NAME_SIZE, "%s", "Z*2");
    // Emptied, so that the refusal of Z in a formula over X and Y has to raise a notice of its
    // own.
    notice.clear();
    change(PRIM_FORMULA);
    EXPECT_FALSE(notice.empty());
}

// Gives the mesh builders a bare body to fill, without a panel or preview in between.
class PrimBuildTest : public PrimPanelTest {
protected:
    void SetUp() override
    {
        PrimPanelTest::SetUp();
        body = GEO(obj_create(CLS_DREI_OBJEKT));
    }
    GEO_OBJEKT* body = nullptr;
};

TEST_F(PrimBuildTest, CylinderCapsAndWallsAreClosed)
{
    ASSERT_EQ(prim_build_cylinder(body, 0.1f, 1.0f, 10, 2), 1);
    // Three rings of 10 points and two cap centres make 32. The two bands of wall have 2 * 10
    // triangles each, 40 in all, and each cap has 10.
    ASSERT_EQ(points(body), 32);
    ASSERT_EQ(tris(body), 60);
    int caps = 0, walls = 0;
    // Every edge is shared by exactly two triangles: the body is closed.
    std::map<std::pair<int, int>, int> edges;
    for (int i = 0; i < 60; i++) {
        (drei_get_triangle_flag(body, i) ? walls : caps)++;
        int a, b, c, x;
        drei_get_triangle(body, i, &a, &b, &c, &x);
        // The smaller index goes first in the key, so both directions of an edge count together:
        // triangle (5, 3, 9) counts 3-5, 3-9 and 5-9.
        for (auto e : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(c, a)})
            edges[{std::min(e.first, e.second), std::max(e.first, e.second)}]++;
    }
    EXPECT_EQ(caps, 20);
    EXPECT_EQ(walls, 40);
    for (auto& [edge, uses] : edges)
        EXPECT_EQ(uses, 2) << edge.first << "-" << edge.second;
}

// Chess groups of boards: square and not, and the single cell.
TEST_F(PrimBuildTest, BoardGroupsFormAChessPattern)
{
    // The white and black figures count triangles, two per cell: 4 x 3 points make 3 * 2 = 6
    // cells, 3 of each colour, so 6 triangles each. The -1 is group()'s answer for no group.
    struct Case {
        int nx, ny;  // points
        int white, black;
    } cases[] = {{9, 9, 64, 64}, {4, 3, 6, 6}, {3, 4, 6, 6}, {2, 2, -1, -1}};
    for (const Case& c : cases) {
        // One body serves all four cases, so the builder must replace the former mesh and not add
        // to it.
        ASSERT_EQ(prim_build_height_field(body, 1, 1, -1, -1, c.nx, c.ny, nullptr, nullptr), 1);
        EXPECT_EQ(group(body, "Weiss"), c.white) << c.nx << "x" << c.ny;
        EXPECT_EQ(group(body, "Schwarz"), c.black) << c.nx << "x" << c.ny;
        if (c.nx == 2) {
            EXPECT_EQ(points(body), 4);
            EXPECT_EQ(tris(body), 2);
            EXPECT_EQ(drei_find_point_group(body, "Schwarz"), nullptr) << "single cell: no groups";
            continue;
        }
        // Neighbouring cells differ in colour.
        PointGroup* white = drei_find_point_group(body, "Weiss");
        // One bit per triangle, set if it is white. Cell k owns triangles 2k and 2k + 1, numbered
        // row by row.
        BitSet* set = bits_create(0, tris(body));
        bits_from_ranges(set, white->ranges);
        int cols = c.nx - 1;
        for (int cell = 0; cell < (c.nx - 1) * (c.ny - 1); cell++) {
            EXPECT_EQ(!!bits_test(set, 2 * cell), !!bits_test(set, 2 * cell + 1));
            // The last cell of a row has no right neighbour: with 3 columns, cell 2 gives 2 + 1 =
            // 3 and is skipped.
            if (cell % cols + 1 < cols) {
                EXPECT_NE(!!bits_test(set, 2 * cell), !!bits_test(set, 2 * cell + 2)) << cell;
            }
            // Rows are compared as well, because the cell number's parity is not enough: with 2
            // columns, cells 0 and 2 are both even but lie in adjoining rows and must differ.
            if (cell + cols < (c.nx - 1) * (c.ny - 1)) {
                EXPECT_NE(!!bits_test(set, 2 * cell), !!bits_test(set, 2 * (cell + cols))) << cell;
            }
        }
        bits_free(set);
    }
}

TEST_F(PrimBuildTest, BoardOfOnePointEachWay)
{
    prim_values(PRIM_BOARD)->n[0] = 1;
    prim_values(PRIM_BOARD)->n[1] = 1;
    ASSERT_EQ(prim_make_board(body), 1);
    // One point each way spans no cell, so the count is raised to two: 2 * 2 = 4 points and a
    // single cell.
    EXPECT_EQ(points(body), 4);
    EXPECT_EQ(tris(body), 2);
    EXPECT_EQ(drei_get_point_group_count(body) <= 1, true);
    EXPECT_EQ(drei_find_point_group(body, "Weiss"), nullptr);
}

TEST_F(PrimBuildTest, TetraCorners)
{
    Vec3 c = {5, 5, 5};
    ASSERT_EQ(prim_build_tetra(body, &c, 2, 2, 2), 1);
    const float want[4][3] = {{4, 4, 4}, {6, 4, 4}, {0, 6, 4}, {0, 0, 6}};
    for (int i = 0; i < 4; i++) {
        Vec3 p;
        geo_get_point(body, i, &p);
        EXPECT_FLOAT_EQ(p.x, want[i][0]);
        EXPECT_FLOAT_EQ(p.y, want[i][1]);
        EXPECT_FLOAT_EQ(p.z, want[i][2]);
    }
    EXPECT_EQ(tris(body), 4);
}

TEST_F(PrimBuildTest, PictureSurfaceReadsTheLastRowAndColumn)
{
    // A 4 x 3 picture whose far corner (last row, last column) is white.
    std::string file = ::testing::TempDir() + "prim_height.tif";
    ASSERT_EQ(img_open_write(file.c_str(), 3, 4, IMG_TYPE_TIFF24, 0), 1);
    for (int r = 0; r < 3; r++) {
        uint8_t row[4];
        // The other pixels run from 0 to 100 in steps of 10, so none can be taken for the white
        // corner.
        for (int c = 0; c < 4; c++)
            row[c] = r == 2 && c == 3 ? 255 : static_cast<uint8_t>(10 * (r * 4 + c));
        ASSERT_EQ(img_write_line(row, row, row), 1);
    }
    // The file has to be finished before it is loaded below.
    ASSERT_EQ(img_close_write(), 1);
    char msg[PRIM_MSG_SIZE] = "";
    ASSERT_EQ(prim_load_height_picture(file.c_str(), msg), 1) << msg;
    PrimValues* v = prim_values(PRIM_PICTURE);
    v->n[0] = 10, v->n[1] = 10, v->f[2] = 2.0f;
    // Works on the picture that prim_load_height_picture loaded before, so the load has to come
    // first.
    ASSERT_EQ(prim_make_picture_surface(body), 1);
    Vec3 last, first;
    geo_get_point(body, 99, &last);
    geo_get_point(body, 0, &first);
    // Point 99 is the last of the 10 x 10 grid: 255 * 2 / 256 is about 1.99. Stopping one column
    // short would read 100 and give 0.78.
    EXPECT_NEAR(last.z, 255 * 2.0f / 256, 1e-5);
    EXPECT_NEAR(first.z, 0, 1e-6);
    std::remove(file.c_str());
}

}  // namespace
