// The polygon tools on the edit mode's tool bar: their registration, the
// one-step tools and the mouse-driven tools as the edit mode calls them, at
// positions in the modeler's own view from above.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "objects/classes/pol2d_objekt.h"
#include "objects/system/tool_regs.h"
#include "tests/modeler/tools/pt_fixture.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/edit/pol_bar_tools.h"
#include "tovak/tdraw.h"

namespace {

// Calls the polygon tools directly through the records they put on the tool bar, and checks what
// they do to the object, the status line and msg. SetUp registers the tools afresh, and the tests
// then address them by fixed index, 0 to 6. One-step tools run through action. The mouse-driven
// ones keep a state between calls: start takes the object, left_down, move and left_up work on it,
// and end cancels and brings pol_tool_state back to 0.
class PolBarToolTest : public PointToolTest {
protected:
    void SetUp() override
    {
        delhook_reset();
        PointToolTest::SetUp();
        pol2d_class_init();
        pol_tools_reset();
        ASSERT_EQ(pol_register_tools(), 1);
        // The exact count matters: a tool left over from elsewhere would shift the indices the
        // tests use.
        ASSERT_EQ(edm_tool_count(), 7);
    }
    void TearDown() override
    {
        pol_tools_reset();
        edm_exit();
        PointToolTest::TearDown();
        delhook_reset();
    }
    // Points are appended in list order, so the n-th entry becomes point n, counted from 0. The
    // class defaults to the plain polygon; the arc tool needs CLS_POL2D_OBJEKT.
    static GEO_OBJEKT* line(std::initializer_list<Vec3> pts, int cls = CLS_POL_OBJEKT)
    {
        GEO_OBJEKT* l = GEO(obj_create(cls));
        for (const Vec3& p : pts)
            geo_set_point(l, geo_add_point(l), &p);
        return l;
    }
    char msg[EDM_MSG_SIZE] = "";
};

TEST_F(PolBarToolTest, SevenToolsWithTheirKindsHelpIdsAndPictures)
{
    struct Row {
        int kind;
        bool one_step;
        const char* id;
    } rows[] = {{CLS_POL_OBJEKT, true, "TL_OPEN_CLOSE_POL"},  {CLS_POL_OBJEKT, true, "TL_POL_UMDREH"},
                {CLS_POL_OBJEKT, false, "TL_POL_ADD_PT"},     {CLS_POL_OBJEKT, false, "TL_POL_SPLINE"},
                {CLS_POL_OBJEKT, false, "TL_POL_HALBKANTE"},  {CLS_POL2D_OBJEKT, false, "TL_POL_KREIS"},
                {CLS_POL_OBJEKT, true, "TL_POL_ADD_SELECTED"}};
    for (int i = 0; i < 7; i++) {
        const BarToolRecord* r = edm_tool_at(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->object_kind, rows[i].kind) << i;
        // A record with an action runs in one step; the mouse-driven tools leave it null, which is
        // how the two sorts are told apart.
        EXPECT_EQ(r->action != nullptr, rows[i].one_step) << i;
        ASSERT_NE(r->icon, nullptr);
        EXPECT_EQ(r->icon->width, 20);
        EXPECT_GT(r->icon->entries, 0);
        char id[64] = "";
        EXPECT_EQ(r->help_id(id), 2);
        EXPECT_STREQ(id, rows[i].id);
    }
}

TEST_F(PolBarToolTest, OpenCloseTwiceRestoresAndReverseAndCopyOfSelected)
{
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const BarToolRecord* toggle = edm_tool_at(0);
    ASSERT_EQ(toggle->action(l, msg), 1);
    EXPECT_EQ(pol_is_closed(l), 1);
    ASSERT_EQ(toggle->action(l, msg), 1);
    EXPECT_EQ(pol_is_closed(l), 0);
    ASSERT_EQ(edm_tool_at(1)->action(l, msg), 1);
    Vec3 p;
    geo_get_point(l, 0, &p);
    // The points ran 0, 1, 2 in x, so after the reversal point 0 holds the old last one.
    EXPECT_FLOAT_EQ(p.x, 2);
    // Fewer than two selected points are refused.
    EXPECT_EQ(edm_tool_at(6)->action(l, msg), 0);
    EXPECT_STREQ(msg, "mindestens 2 Punkte selektieren");
    geo_select_point(l, 1);
    geo_select_point(l, 2);
    ASSERT_EQ(edm_tool_at(6)->action(l, msg), 1) << msg;
    // Two selected points add one point, 3 to 4, not a copy of each.
    EXPECT_EQ(geo_get_point_count(l), 4);
}

TEST_F(PolBarToolTest, AppendingAPointFollowsTheMouseUntilRelease)
{
    GEO_OBJEKT* l = line({{0, 0, 0}});
    Vec3 at = {10, 0, 0};
    geo_set_position(l, &at);
    // The tool turns world positions into the line's own, so the matrix must carry the new
    // position before the drag starts.
    geo_update_world_matrix(l);
    const BarToolRecord* r = edm_tool_at(2);
    ASSERT_EQ(r->start(l, nullptr, msg), 1);
    EXPECT_EQ(status(), "Punkt anfuegen");
    ASSERT_EQ(r->left_down(view(), sx(12), sy(3), msg), 1);
    ASSERT_EQ(r->move(view(), sx(14), sy(5), msg), 1);
    // During the drag the line itself stays as it was; the point joins it at the release, where
    // the release position counts and not the press at (12, 3).
    EXPECT_EQ(geo_get_point_count(l), 1);
    ASSERT_EQ(r->left_up(view(), sx(14), sy(5), msg), 1);
    ASSERT_EQ(geo_get_point_count(l), 2);
    Vec3 p;
    geo_get_point(l, 1, &p);
    // World x 14 less the line's offset 10 gives 4; y has no offset, so 5 stays 5.
    EXPECT_FLOAT_EQ(p.x, 4);  // in the line's own coordinates
    EXPECT_FLOAT_EQ(p.y, 5);
    // A position off every view gives "Nicht geklappt".
    EXPECT_EQ(r->left_down(view(), -5, -5, msg), 0);
    EXPECT_STREQ(msg, "Nicht geklappt");
}

TEST_F(PolBarToolTest, SplineAndHalvingAnswerOutOfStateAndPromptByState)
{
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const BarToolRecord* spline = edm_tool_at(3);
    ASSERT_EQ(spline->start(l, nullptr, msg), 1);
    EXPECT_EQ(status(), "Selected_pkte-Spline");
    // No view is needed here: a press in this state just sets the prompt for the next step.
    spline->left_down(0, 0, 0, msg);
    EXPECT_EQ(status(), "1.Pkt anwaehlen");
    spline->end();  // cancel
    EXPECT_EQ(pol_tool_state(), 0);
    EXPECT_EQ(spline->left_up(0, 0, 0, msg), 0);
    EXPECT_STREQ(msg, "???");
    const BarToolRecord* halve = edm_tool_at(4);
    ASSERT_EQ(halve->start(l, nullptr, msg), 1);
    EXPECT_EQ(status(), "Halbiere-Kante");
    halve->left_down(0, 0, 0, msg);
    EXPECT_EQ(status(), "Pkt anwaehlen");
    halve->end();
    EXPECT_EQ(halve->left_up(0, 0, 0, msg), 0);
    EXPECT_STREQ(msg, "???");
}

TEST_F(PolBarToolTest, ArcPreviewIsMadeLockedAndGoesWithTheTool)
{
    GEO_OBJEKT* poly = line({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, CLS_POL2D_OBJEKT);
    const BarToolRecord* arc = edm_tool_at(5);
    ASSERT_EQ(arc->start(poly, nullptr, msg), 1);
    EXPECT_EQ(status(), "halb-kreis");
    GEO_OBJEKT* preview = pol_tool_arc_preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(obj_get_type(&preview->obj), static_cast<uint32_t>(CLS_POL2D_OBJEKT));
    EXPECT_EQ(geo_get_point_count(preview), 20);
    // An answer of 0 means the lock refuses the request, so the preview is protected while the
    // tool owns it.
    EXPECT_EQ(obj_lock_allows(&preview->obj, 0, 2048), 0);
    // A second click before the first does nothing.
    EXPECT_EQ(arc->left_up(0, 0, 0, msg), 1);
    arc->end();  // cancel
    EXPECT_EQ(pol_tool_arc_preview(), nullptr);
    EXPECT_EQ(pol_tool_state(), 0);
    // Deleting the polygon while the tool runs takes the preview along.
    ASSERT_EQ(arc->start(poly, nullptr, msg), 1);
    ASSERT_NE(pol_tool_arc_preview(), nullptr);
    // No end() follows: the deletion alone must remove the preview and reset the state, or the
    // tool would go on holding a dead polygon.
    obj_delete(&poly->obj);
    EXPECT_EQ(pol_tool_arc_preview(), nullptr);
    EXPECT_EQ(pol_tool_state(), 0);
}

}  // namespace
