// Point sets: growth, insertion and deletion with selection and view
// records in step, index checks, picking, rectangles, bounds, duplicates.
#include <cmath>
#include <vector>

#include "tests/objects/objects_fixture.h"

namespace {

// Gives each test a fresh, empty point set on top of the object world. The world is set up before
// the set and torn down after it, so the set lives entirely within it.
class PointSetTest : public ObjWorld {
protected:
    PointSet s;
    void SetUp() override
    {
        ObjWorld::SetUp();
        ASSERT_EQ(pts_init(&s), 1);
    }
    void TearDown() override
    {
        pts_destroy(&s, 0);
        ObjWorld::TearDown();
    }
    // Sets the count and puts point i at (i, 0, 0). The x value thus tells which original point
    // sits at an index after insertions and deletions.
    void fill(int n)
    {
        ASSERT_EQ(pts_set_count(&s, n), 1);
        for (int i = 0; i < n; i++) {
            Vec3 p = {static_cast<float>(i), 0, 0};
            pts_set_point(&s, i, &p);
        }
    }
    // Copies the selected indices into a vector for comparison. The list returned by
    // pts_get_selected_list belongs to the caller and is freed here.
    std::vector<int> selected()
    {
        std::vector<int> r;
        ListNode* l = pts_get_selected_list(&s);
        for (ListNode* n = l; n; n = n->next)
            r.push_back(static_cast<int>(n->data));
        list_free(l);
        return r;
    }
    float x(int i) { return s.x[i]; }
};

TEST_F(PointSetTest, GrowthAndShrinking)
{
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.capacity, 0);
    // The 0 is the index of the new point, not a failure. Appending to an empty set reserves 100
    // places at once, whereas setting the count to 5 on a fresh set reserves 10.
    EXPECT_EQ(pts_append_point(&s), 0);
    EXPECT_EQ(s.capacity, 100);
    pts_destroy(&s, 0);
    pts_init(&s);
    EXPECT_EQ(pts_set_count(&s, 5), 1);
    EXPECT_EQ(s.capacity, 10);
    fill(8);
    // Shrinking keeps the storage and the remaining coordinates. A negative count is refused and
    // leaves the three points as they are.
    EXPECT_EQ(pts_set_count(&s, 3), 1);
    EXPECT_EQ(s.capacity, 10);
    EXPECT_EQ(x(2), 2.0f);
    EXPECT_EQ(pts_set_count(&s, -1), 0);
    EXPECT_EQ(s.count, 3);
}

TEST_F(PointSetTest, SelectionGrowsWithThePoints)
{
    fill(300);
    EXPECT_EQ(pts_select_point(&s, 250), 1);
    EXPECT_EQ(pts_select_point(&s, 299), 1);
    EXPECT_EQ(pts_get_selected_count(&s), 2);
    EXPECT_EQ(selected(), (std::vector<int>{250, 299}));
    // shrinking drops the selection of points that are gone
    pts_set_count(&s, 260);
    EXPECT_EQ(pts_get_selected_count(&s), 1);
}

TEST_F(PointSetTest, IndicesAreCheckedOnBothSides)
{
    fill(5);
    Vec3 p = {1, 2, 3};
    // The values are one below the range, the count itself and one far below. The last would reach
    // well outside the arrays if just the upper end were checked.
    for (int i : {-1, 5, -100000}) {
        EXPECT_EQ(pts_set_point(&s, i, &p), 0) << i;
        EXPECT_EQ(pts_get_point(&s, i, &p), 0) << i;
        EXPECT_EQ(pts_select_point(&s, i), 0) << i;
        EXPECT_EQ(pts_deselect_point(&s, i), 0) << i;
        EXPECT_EQ(pts_delete_point(&s, i), 0) << i;
        EXPECT_EQ(pts_transform_point(&s, i, nullptr), 0) << i;
    }
    EXPECT_EQ(pts_insert_point(&s, -1), 0);
    // Insertion is tested with 6, not 5: in a set of five points, 5 names the place right behind
    // the last one, and 6 would leave a gap.
    EXPECT_EQ(pts_insert_point(&s, 6), 0);
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(pts_get_selected_count(&s), 0);
}

TEST_F(PointSetTest, InsertAndDeleteMoveTheSelectionWithThePoints)
{
    fill(6);
    pts_select_point(&s, 3);
    // Inserting at 0 moves old point 3 to index 4, and its selection has to move along. Deleting
    // index 1 then brings both back to 3, which x = 3 confirms.
    EXPECT_EQ(pts_insert_point(&s, 0), 1);
    EXPECT_EQ(selected(), std::vector<int>{4});
    EXPECT_EQ(x(4), 3.0f);
    EXPECT_EQ(pts_delete_point(&s, 1), 1);  // old point 0
    EXPECT_EQ(selected(), std::vector<int>{3});
    EXPECT_EQ(x(3), 3.0f);
    EXPECT_EQ(pts_get_selected_count(&s), 1);
    EXPECT_EQ(pts_delete_point(&s, s.count), 0);
}

TEST_F(PointSetTest, DeletingAListDeletesEachValidIndexOnce)
{
    fill(6);
    pts_select_point(&s, 5);
    ListNode* l = nullptr;
    for (intptr_t i : {1, 3, 1, -2, 99, 3})
        list_append(&l, i);
    // Listed indices refer to the numbering before the call. Deleting 1 and then 3 one after the
    // other would hit old point 4, since the rest moves down. Repeated and invalid entries are
    // passed over, and selected point 5 ends up at index 3.
    EXPECT_EQ(pts_delete_listed(&s, l), 1);
    list_free(l);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ((std::vector<float>{x(0), x(1), x(2), x(3)}), (std::vector<float>{0, 2, 4, 5}));
    EXPECT_EQ(selected(), std::vector<int>{3});
    EXPECT_EQ(pts_delete_listed(&s, nullptr), 1);
}

TEST_F(PointSetTest, ViewRecordsFollowEveryChange)
{
    fill(4);
    EXPECT_EQ(pts_add_view_proj(&s, 1), 1);
    EXPECT_EQ(pts_add_view_proj(&s, 1), 2);
    EXPECT_EQ(pts_add_view_proj(&s, 9), 0);
    EXPECT_EQ(list_count(s.views), 1);
    // The pointer is kept through all the changes below, so growing the set may replace the
    // record's arrays but not the record itself.
    ViewProjection* vp = pts_find_view_proj(&s, 1);
    ASSERT_NE(vp, nullptr);
    for (int i = 0; i < 4; i++)
        vp->sx[i] = i * 10, vp->sy[i] = 0;
    pts_insert_point(&s, 1);
    EXPECT_EQ(vp->count, 5);
    // The position 10 moves with its point from index 1 to 2, and the new point starts out as not
    // projected. Deleting index 0 takes the 10 back to 1.
    EXPECT_EQ(vp->sx[2], 10);
    EXPECT_EQ(vp->sx[1], PTS_NOT_PROJECTED);
    pts_delete_point(&s, 0);
    EXPECT_EQ(vp->sx[1], 10);
    pts_append_point(&s);
    fill(150);
    EXPECT_EQ(vp->count, 150);
    EXPECT_GE(vp->capacity, 150);
    EXPECT_EQ(pts_remove_view_proj(&s, 1), 1);
    EXPECT_EQ(pts_remove_view_proj(&s, 1), 0);
}

TEST_F(PointSetTest, PickingAndRectangles)
{
    fill(4);
    pts_add_view_proj(&s, 1);
    ViewProjection* vp = pts_find_view_proj(&s, 1);
    int d = 0;
    EXPECT_EQ(pts_pick_nearest(&s, 1, 0, 0, &d), -1);  // nothing projected yet
    EXPECT_EQ(d, PTS_PICK_LIMIT);
    const int32_t xs[4] = {1000, 10, 10, 50}, ys[4] = {0, 10, 10, 50};
    for (int i = 0; i < 4; i++)
        vp->sx[i] = xs[i], vp->sy[i] = ys[i];
    EXPECT_EQ(pts_pick_nearest(&s, 1, 0, 0, &d), 1);  // tie: the lower index
    // Pick distances are squared: 10 * 10 + 10 * 10 = 200. Points 1 and 2 share that position.
    EXPECT_EQ(d, 200);
    // Hiding the others leaves point 0 at 1000 * 1000, exactly the limit. It is not picked, so the
    // limit itself is already too far.
    vp->sx[1] = vp->sx[2] = vp->sx[3] = PTS_NOT_PROJECTED;
    EXPECT_EQ(pts_pick_nearest(&s, 1, 0, 0, &d), -1);  // exactly 1000000 away
    vp->sx[1] = vp->sx[2] = 10, vp->sx[3] = 50;
    // Points 1 and 2 have x = 10, which is the left edge, so just point 3 at (50, 50) is inside.
    // Moving the edge to 0 lets all three in.
    const int32_t rect[4] = {10, 0, 60, 60};
    ListNode* in = pts_points_in_rect(&s, 1, rect);
    ASSERT_EQ(list_count(in), 1);  // points on the border are outside
    EXPECT_EQ(in->data, 3);
    list_free(in);
    const int32_t wide[4] = {0, 0, 60, 60};
    in = pts_points_in_rect(&s, 1, wide);
    EXPECT_EQ(list_count(in), 3);
    EXPECT_EQ(in->data, 3);  // highest index first
    list_free(in);
    EXPECT_EQ(pts_points_in_rect(&s, 2, wide), nullptr);
    int32_t mn[2], mx[2];
    EXPECT_EQ(pts_get_screen_bounds(&s, 1, mn, mx), 1);
    EXPECT_EQ(mn[0], 10);
    EXPECT_EQ(mx[0], 1000);
}

TEST_F(PointSetTest, BoundsChecksumAndDuplicates)
{
    Vec3 mn, mx;
    pts_get_bounds_all(&s, &mn, &mx);
    // An empty set yields a box of half a unit to either side of the origin. An empty index list
    // given to pts_get_bounds instead leaves the minimum at its start value of 1e10.
    EXPECT_EQ(mn.x, -0.5f);
    EXPECT_EQ(mx.z, 0.5f);
    pts_set_count(&s, 3);
    Vec3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 3; i++)
        pts_set_point(&s, i, &p[i]);
    int32_t map[3];
    // Both ends of the range count, so 0 to 2 covers three points. The map holds for a point the
    // index of the earlier one it repeats, or its own: point 2 equals point 0, giving 0, 1, 0.
    EXPECT_EQ(pts_find_duplicates(&s, 0, 2, 0.0f, map, 0), 1);
    EXPECT_EQ((std::vector<int>{map[0], map[1], map[2]}), (std::vector<int>{0, 1, 0}));
    Vec3 q = {0.05f, 0, 0};
    pts_set_point(&s, 2, &q);
    // Points 0 and 2 are 0.05 apart, which is a duplicate at a tolerance of 0.1 but not at 0.01.
    EXPECT_EQ(pts_find_duplicates(&s, 0, 2, 0.1f, map, 0), 1);
    EXPECT_EQ(map[2], 0);
    EXPECT_EQ(pts_find_duplicates(&s, 0, 2, 0.01f, map, 0), 0);
    pts_get_bounds_all(&s, &mn, &mx);
    EXPECT_EQ(mx.x, 1.0f);
    ListNode* none = nullptr;
    pts_get_bounds(&s, none, &mn, &mx);
    EXPECT_EQ(mn.x, 1e10f);
    // The shift stands in element 12, so x = 1 becomes 3. The result is read from tx, the array of
    // transformed coordinates.
    Mat4 shift = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1}};
    pts_transform_by_matrix(&s, &shift);
    EXPECT_EQ(s.tx[1], 3.0f);
    EXPECT_NE(pts_checksum(&s), 0u);
}

TEST_F(PointSetTest, CopyTurnAndIndexedPicking)
{
    fill(3);
    pts_select_point(&s, 2);
    PointSet d;
    ASSERT_EQ(pts_init(&d), 1);
    ASSERT_EQ(pts_copy(&s, &d), 1);
    EXPECT_EQ(d.count, 3);
    EXPECT_EQ(d.x[2], 2.0f);
    EXPECT_EQ(pts_get_selected_count(&d), 1);
    EXPECT_TRUE(bits_test(d.selection, 2));
    pts_destroy(&d, 0);
    // a quarter turn in the x-y plane about (1, 0, 0): listed points only
    ListNode* l = nullptr;
    list_append(&l, 2);
    list_append(&l, 9);  // not a point: skipped
    Vec3 c = {1, 0, 0};
    // Point 2 lies at (2, 0), one unit right of the centre, and a quarter turn takes it to (1, 1).
    // The half turn below then takes it to (1, -1) and point 0 to (2, 0).
    pts_rotate_listed_in_plane(&s, l, M_PI / 2, &c, 0, 1);
    list_free(l);
    EXPECT_NEAR(s.x[2], 1.0f, 1e-6);
    EXPECT_NEAR(s.y[2], 1.0f, 1e-6);
    EXPECT_EQ(s.x[0], 0.0f);
    pts_transform_helper(&s, M_PI, &c, 0, 1);  // every point, half a turn
    EXPECT_NEAR(s.x[0], 2.0f, 1e-6);
    EXPECT_NEAR(s.y[2], -1.0f, 1e-6);
    // picking and rectangles among named points only
    pts_add_view_proj(&s, 1);
    ViewProjection* vp = pts_find_view_proj(&s, 1);
    const int32_t xs[3] = {5, 6, 50};
    for (int i = 0; i < 3; i++)
        vp->sx[i] = xs[i], vp->sy[i] = 5;
    // Point 0 lies exactly at the pick position but is not named, so point 2 wins from 45 pixels
    // away. Index 7 does not exist in a set of three and is passed over.
    const int32_t named[2] = {2, 7};
    int dist = 0;
    EXPECT_EQ(pts_pick_nearest_indexed(&s, 1, 5, 5, &dist, 2, named), 2);
    EXPECT_EQ(dist, 45 * 45);
    const int32_t rect[4] = {0, 0, 100, 100};
    ListNode* in = pts_points_in_rect_indexed(&s, 1, rect, 2, named);
    ASSERT_EQ(list_count(in), 1);
    EXPECT_EQ(in->data, 2);
    list_free(in);
}

int chunks, chunk_points, polls_left;
void count_pixels(TwinWindow*, int n, const int32_t*, const int32_t*) { chunks++, chunk_points += n; }
// Lets polls_left calls through and then reports input: with 1 the first call gives 0 and the
// second 1.
int poll_until() { return polls_left-- <= 0; }
int marks;
void count_marks(TwinWindow*, const ListNode*, int, const int32_t*, const int32_t*) { marks++; }

TEST_F(PointSetTest, DrawingGoesOutInChunksAndStopsOnInput)
{
    tovak_svc.tdraw_pixels = count_pixels;
    tovak_svc.twin_poll_interrupt = poll_until;
    tovak_svc.tdraw_mark_listed_points = count_marks;
    ASSERT_EQ(pts_set_count(&s, 2500), 1);
    EXPECT_EQ(pts_draw_in_view(&s, 1), 0);  // no record for the view
    pts_add_view_proj(&s, 1);
    ViewProjection* vp = pts_find_view_proj(&s, 1);
    for (int i = 0; i < 2500; i++)
        vp->sx[i] = i, vp->sy[i] = 0;
    vp->sx[7] = PTS_NOT_PROJECTED;
    chunks = chunk_points = 0, polls_left = 100;
    EXPECT_EQ(pts_draw_in_view(&s, 1), 1);
    EXPECT_EQ(chunks, 3);
    // Chunks are cut by point index, 1000 at a time, and hidden points are left out afterwards.
    // Point 7 falls in the first chunk, which therefore carries 999 pixels, and the total is 2499.
    EXPECT_EQ(chunk_points, 2499);
    chunks = chunk_points = 0, polls_left = 1;  // input waits before the second chunk
    pts_draw_in_view(&s, 1);
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(chunk_points, 999);
    // markers only while something is selected
    marks = 0;
    EXPECT_EQ(pts_mark_listed_in_view(&s, nullptr, 1), 1);
    EXPECT_EQ(marks, 0);
    pts_select_point(&s, 3);
    EXPECT_EQ(pts_mark_listed_in_view(&s, nullptr, 1), 1);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(pts_mark_listed_in_view(&s, nullptr, 2), 0);
}

std::vector<int> marked;
// Copies the indices out during the call, so the record does not depend on how long the list
// lives.
void keep_marks(TwinWindow*, const ListNode* l, int, const int32_t*, const int32_t*)
{
    for (; l; l = l->next)
        marked.push_back(static_cast<int>(l->data));
}

// Markers go only to listed points of the set that are shown in the view;
// with nothing selected there is nothing to mark, whatever the view.
TEST_F(PointSetTest, MarkersOnlyForShownPointsOfTheSet)
{
    tovak_svc.tdraw_mark_listed_points = keep_marks;
    fill(5);
    marked.clear();
    EXPECT_EQ(pts_mark_listed_in_view(&s, nullptr, 1), 1);  // no record, nothing selected
    pts_add_view_proj(&s, 1);
    ViewProjection* vp = pts_find_view_proj(&s, 1);
    for (int i = 0; i < 5; i++)
        vp->sx[i] = 10 * i, vp->sy[i] = 3;
    vp->sx[2] = PTS_NOT_PROJECTED;
    // The selection just has to be non-empty for markers to be drawn. Which points get one depends
    // on the list passed in: 4 and 0 are marked without being selected.
    pts_select_point(&s, 1);
    ListNode* l = nullptr;
    for (int i : {4, 5, 1, 2, 100000, -1, 0})
        list_append(&l, i);
    EXPECT_EQ(pts_mark_listed_in_view(&s, l, 1), 1);
    // Index 5 equals the count, 2 is hidden, and 100000 and -1 are out of range. The rest keeps
    // the order of the list.
    EXPECT_EQ(marked, (std::vector<int>{4, 1, 0}));
    list_free(l);
}

}  // namespace
