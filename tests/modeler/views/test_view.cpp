// The view registry: ids, counters, z-buffers, validity and the projection
// of points into parallel and camera views.
#include <cmath>

#include "modeler/app/shell_services.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/register.h"
#include "tests/modeler/views_fixture.h"

namespace {

// Exercises views through their numeric ids, from creation and rectangle changes to the projection
// of points onto the screen. A view becomes valid once it has a parallel reference and zoom or a
// camera frame that suits its type, and its change counter rises when its picture would differ.
// Point sets keep projected positions per view together with the counter value they were made for,
// so a counter that has moved on marks them stale. The tests therefore read the counter before an
// action and compare it afterwards.
TEST_F(ViewsTest, NewViewsCountUpAndStartEmptyAndInvalid)
{
    int a = view_create(nullptr, 0);
    int b = view_create(nullptr, 6);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    ShellView* v = view_find_shell(b);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->head.change_counter, 0u);
    EXPECT_EQ(view_has_zbuffer(b), 0);
    EXPECT_EQ(view_get_zbuffer(b), nullptr);
    EXPECT_EQ(v->valid, 0);
    // No rectangle has been set for this view yet, so there is nothing to clip to and the call
    // answers 0.
    EXPECT_EQ(view_clip_to_view(a), 0);
    EXPECT_EQ(view_get_type(b), 6);
    EXPECT_EQ(view_type_of(a), 0);
    // An id that names no view.
    EXPECT_EQ(view_get_type(99), -1);
    EXPECT_EQ(view_find(99), nullptr);
    EXPECT_EQ(view_set_type(99, 1), 0);
    view_delete(a);
    EXPECT_EQ(view_find(a), nullptr);
    // Ids are not reused: 1 was just deleted, yet the next view gets 3. A stale id thus finds no
    // view rather than a different one.
    EXPECT_EQ(view_create(nullptr, 1), 3);
}

TEST_F(ViewsTest, SameReferenceAndZoomChangeNothingAnotherBumpsTheCounter)
{
    int id = make_view(0, 0, 0, 199, 99);
    const Vec3 r = {1, 2, 3};
    // The answer is 1 only when reference and zoom were already set; a change that took effect
    // answers 0.
    EXPECT_EQ(view_set_parallel(id, &r, 10.0f), 0);
    EXPECT_EQ(view_find_shell(id)->valid, 1);
    uint32_t c = view_find(id)->change_counter;
    EXPECT_EQ(view_set_parallel(id, &r, 10.0f), 1);
    EXPECT_EQ(view_find(id)->change_counter, c);
    const Vec3 other = {1, 2, 4};
    EXPECT_EQ(view_set_parallel(id, &other, 10.0f), 0);
    EXPECT_EQ(view_find(id)->change_counter, c + 1);
    EXPECT_EQ(view_set_parallel(id, &other, 5.0f), 0);
    EXPECT_EQ(view_find(id)->change_counter, c + 2);
    // Not for a camera view.
    int cam = make_view(6, 0, 0, 99, 99);
    // This 0 means refused, the same answer a successful change gives, so the valid flag has to
    // tell the two apart.
    EXPECT_EQ(view_set_parallel(cam, &r, 10.0f), 0);
    EXPECT_EQ(view_find_shell(cam)->valid, 0);
}

TEST_F(ViewsTest, ZBufferIsClearedFarAndANewRectangleFreesItAndResetsTheZoom)
{
    int id = make_view(3, 10, 20, 29, 29);
    const Vec3 r = {0, 0, 0};
    view_set_parallel(id, &r, 10.0f);
    ASSERT_EQ(view_alloc_zbuffer(id), 1);
    EXPECT_EQ(view_has_zbuffer(id), 1);
    float* z = view_get_zbuffer(id);
    ASSERT_NE(z, nullptr);
    // Rectangle edges are inclusive: 10 to 29 gives 20 columns and 20 to 29 gives 10 rows, hence
    // 200 cells.
    for (int i = 0; i < 20 * 10; i++)
        ASSERT_EQ(z[i], 100000000.0f) << i;
    z[5] = 1.0f;
    EXPECT_EQ(view_clear_zbuffer(id), 1);
    // Clearing refills the same buffer, so the pointer taken earlier still serves here. After the
    // new rectangle below it must not be read, because the buffer is freed.
    EXPECT_EQ(z[5], 100000000.0f);

    uint32_t c = view_find(id)->change_counter;
    EXPECT_EQ(view_set_rect(id, 1.0f, 0, 0, 49, 49), 1);
    EXPECT_EQ(view_has_zbuffer(id), 0);
    EXPECT_EQ(view_get_zbuffer(id), nullptr);
    EXPECT_EQ(view_find_shell(id)->zoom, 1.0f);
    EXPECT_EQ(view_find(id)->change_counter, c + 1);
    int x0, y0, x1, y1;
    ASSERT_EQ(view_get_rect(id, &x0, &y0, &x1, &y1), 1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y1, 49);
}

TEST_F(ViewsTest, ARectangleUnderOnePixelOrARatioNotAboveZeroLeavesTheViewAsItWas)
{
    int id = make_view(0, 0, 0, 199, 99);
    ASSERT_EQ(view_alloc_zbuffer(id), 1);
    uint32_t c = view_find(id)->change_counter;
    // With inclusive edges, x from 10 to 9 is a width of 0, the smallest step below a single
    // pixel. NAN is listed because it compares false with everything, so a check for "ratio <= 0"
    // would let it through.
    const struct {
        float ratio;
        int x0, y0, x1, y1;
    } bad[] = {
        {1.0f, 10, 0, 9, 99}, {1.0f, 0, 10, 199, 9}, {0.0f, 0, 0, 99, 99}, {-1.0f, 0, 0, 99, 99}, {NAN, 0, 0, 99, 99}};
    for (auto b : bad) {
        EXPECT_EQ(view_set_rect(id, b.ratio, b.x0, b.y0, b.x1, b.y1), 0) << b.x0 << "," << b.y0;
        EXPECT_EQ(view_find(id)->width, 200);
        EXPECT_EQ(view_find(id)->height, 100);
        EXPECT_EQ(view_find(id)->change_counter, c);
        EXPECT_EQ(view_has_zbuffer(id), 1);
    }
    // A single pixel is a rectangle.
    EXPECT_EQ(view_set_rect(id, 1.0f, 5, 5, 5, 5), 1);
    EXPECT_EQ(view_find(id)->width, 1);
}

TEST_F(ViewsTest, AligningBumpsTheParallelViewsOnly)
{
    objects_reset();  // the service tables too
    // The services go in after the reset, which would otherwise wipe them again.
    shell_services_install();
    obj_class_init();
    geo_class_init();
    GEO_OBJEKT* o = GEO(obj_create(CLS_GEO_OBJEKT));
    ASSERT_NE(o, nullptr);
    const Vec3 shift = {5, 0, 0};
    geo_set_position(o, &shift);
    int par = make_view(3, 0, 0, 199, 99);
    int cam = make_view(6, 0, 0, 99, 99);
    const Vec3 ref = {0, 0, 0};
    view_set_parallel(par, &ref, 10.0f);
    // Read after the parallel setup, which bumps the counter itself.
    uint32_t cp = view_find(par)->change_counter, cc = view_find(cam)->change_counter;
    ASSERT_EQ(view_align_on_object(o), 1);
    EXPECT_EQ(view_aligned_on, o);
    EXPECT_EQ(view_find(par)->change_counter, cp + 1);
    EXPECT_EQ(view_find(cam)->change_counter, cc);
    // The parallel view shows the object's coordinates: its origin at the
    // reference point.
    int x = 0, y = 0;
    ASSERT_EQ(view_project_object(&shift, par, &x, &y), 1);
    // Aligned, the shift (5,0,0) is the object's own origin and lands on the reference point at
    // the left edge. Unaligned, further down, it is 5 world units at 200 / 10 = 20 pixels each, so
    // x is 100.
    EXPECT_EQ(x, 0);
    // A null object ends the alignment. It is done before the object is deleted, so the global
    // does not keep pointing at it.
    EXPECT_EQ(view_align_on_object(nullptr), 1);
    EXPECT_EQ(view_aligned_on, nullptr);
    ASSERT_EQ(view_project_object(&shift, par, &x, &y), 1);
    EXPECT_EQ(x, 100);
    obj_delete(&o->obj);
    obj_classes_reset();
}

// The six parallel directions and the display ratio, on view (0,0)-(199,99)
// with reference (0,0,0), zoom 10 and the point (1,2,3).
// Drawing clipped to a view reaches its right and bottom edges but leaves
// the lines at its left and top edges (its frame) as they are.
TEST_F(ViewsTest, ClipToAViewKeepsItsLeftAndTopEdges)
{
    const int v = make_view(0, 20, 30, 119, 99);
    const Vec3 r = {0, 0, 0};
    view_set_parallel(v, &r, 10.0f);
    int x0, y0, x1, y1;
    view_get_rect(v, &x0, &y0, &x1, &y1);
    const int white = tdraw_white_color(win), black = tdraw_black_color(win);
    tdraw_set_color(win, white);
    // The white ground is laid before the clip is set, so pixels the clip protects from the black
    // fill stay white.
    tdraw_fill_rect(win, 0, 0, win->w - 1, win->h - 1);
    ASSERT_EQ(view_clip_to_view(v), 1);
    tdraw_set_color(win, black);
    tdraw_fill_rect(win, 0, 0, win->w - 1, win->h - 1);
    auto painted = [](int x, int y) {
        uint8_t b = 0;
        tdraw_get_bytes(win, x, y, x, y, &b);
        return b == tdraw_black_color(win);
    };
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const struct {
        int x, y;
        bool painted;
    } cases[] = {{x0 - 1, my, false}, {x0, my, false}, {x0 + 1, my, true}, {x1, my, true}, {x1 + 1, my, false},
                 {mx, y0 - 1, false}, {mx, y0, false}, {mx, y0 + 1, true}, {mx, y1, true}, {mx, y1 + 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(painted(c.x, c.y), c.painted) << c.x << "," << c.y;
}

TEST_F(ViewsTest, ParallelProjectionOfEachType)
{
    // Width 200 over zoom 10 gives 20 pixels a unit across, height 100 gives 10 down. Type 0 puts
    // y = 2 at 40 and z = 3 at 100 - 30 = 70; type 1 mirrors it to 200 - 40 = 160. Types 4 and 5
    // show y downwards, 2 x 10 = 20. Ratio 2 halves the distance from the middle column: 100 - 60
    // / 2 = 70.
    const struct {
        int type;
        float ratio;
        int x, y;
    } cases[] = {{0, 1, 40, 70},  {1, 1, 160, 70}, {2, 1, 180, 70}, {3, 1, 20, 70},
                 {4, 1, 180, 20}, {5, 1, 20, 20},  {0, 2, 70, 70}};
    const Vec3 ref = {0, 0, 0}, p = {1, 2, 3};
    for (auto c : cases) {
        int id = make_view(c.type, 0, 0, 199, 99, c.ratio);
        view_set_parallel(id, &ref, 10.0f);
        int x = 0, y = 0;
        ASSERT_EQ(view_project_object(&p, id, &x, &y), 1) << c.type;
        EXPECT_EQ(x, c.x) << "type " << c.type << " ratio " << c.ratio;
        EXPECT_EQ(y, c.y) << "type " << c.type << " ratio " << c.ratio;
    }
    int x, y;
    // Ids start at 1, so 0 names no view.
    EXPECT_EQ(view_project_object(&p, 0, &x, &y), 0);
    // A point far away stays a far screen position, clipped by every drawing.
    int far_view = make_view(3, 0, 0, 199, 99);
    view_set_parallel(far_view, &ref, 0.001f);
    const Vec3 far = {1e30f, 0, -1e30f};
    ASSERT_EQ(view_project_object(&far, far_view, &x, &y), 1);
    EXPECT_EQ(x, 1 << 28);
    // The limit of 1 << 28 applies to the offset before the bottom line's 100 is added, which
    // keeps the sum well inside an int.
    EXPECT_EQ(y, 100 + (1 << 28));
    EXPECT_EQ(view_project_object(&p, 42, &x, &y), 0);
}

// A camera at the origin with the world axes as its frame and an opening
// angle of 45 degrees: screen distance 0.5 cot 45 = 0.5.
class CameraViewTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        id = make_view(6, 0, 0, 199, 99);
        const Vec3 eye = {0, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
        const double a = 45.0 * 0.0174533;
        // The factor turns degrees into radians; cos / (2 sin) is half the cotangent, about 0.5
        // here.
        f = static_cast<float>(std::cos(a) / (2 * std::sin(a)));
        ASSERT_EQ(view_set_camera_frame(id, &eye, &x, &y, &z, f), 1);
    }
    int id = 0;
    float f = 0.5f;
};

TEST_F(CameraViewTest, PointsInFrontProjectAndPointsBehindDoNot)
{
    // The camera looks along -y. For the second point the screen offset is 0.253 x 0.5 = 0.1265,
    // times 100 pixels 12.65, so x is 112 after truncation; y is 50 - 5.85, cut to 44. The last
    // two rows bracket the nearest depth still shown, 0.0001.
    const struct {
        Vec3 p;
        int shown, x, y;
    } cases[] = {
        // No picture set: a square one, framed in the middle 100 columns.
        {{0, -1, 0}, 1, 100, 50},       {{0.253f, -1, 0.117f}, 1, 112, 44}, {{0, 1, 0}, 0, 0, 0},
        {{0, -0.0001f, 0}, 1, 100, 50}, {{0, -0.00009f, 0}, 0, 0, 0},
    };
    for (auto c : cases) {
        int x = 0, y = 0;
        EXPECT_EQ(view_project_object(&c.p, id, &x, &y), c.shown) << c.p.y;
        if (c.shown) {
            EXPECT_EQ(x, c.x) << c.p.x;
            EXPECT_EQ(y, c.y) << c.p.x;
        }
    }
    EXPECT_EQ(view_find_shell(id)->valid, 1);
    // The same frame again changes nothing.
    uint32_t c = view_find(id)->change_counter;
    ShellView* v = view_find_shell(id);
    const Vec3 eye = v->eye, x = v->screen_x, z = v->screen_z, y = {0, 1, 0};
    // Unlike the parallel setter, this one answers 1 for a new frame as well as for an unchanged
    // one, so only the counter shows that nothing happened.
    EXPECT_EQ(view_set_camera_frame(id, &eye, &x, &y, &z, f), 1);
    EXPECT_EQ(view_find(id)->change_counter, c);
}

TEST_F(CameraViewTest, AnInterruptedProjectionLeavesTheCacheStale)
{
    std::vector<Vec3> many(600, Vec3{0, -1, 0});
    PointSet* s = points({}, id);
    pts_set_count(s, 600);
    for (int i = 0; i < 600; i++)
        s->tx[i] = 0, s->ty[i] = -1, s->tz[i] = 0;
    ViewProjection* vp = pts_find_view_proj(s, id);
    // Input waits at the second poll (after point 257).
    count_polls_from_here();
    poll_answers = {0, 1};
    view_refresh_object_cache(s, id);
    EXPECT_EQ(polls(), 2);
    EXPECT_NE(vp->cached_counter, view_find(id)->change_counter);
    // The points before the stop already hold new positions although the cache counts as stale, so
    // the counter decides whether the set can be used, not the values.
    EXPECT_EQ(vp->sx[0], 100);
    // The next refresh projects again, to the end.
    view_refresh_object_cache(s, id);
    // Three polls for 600 points show that the refresh starts over at the first point instead of
    // resuming where it stopped.
    EXPECT_EQ(polls(), 2 + 3);
    EXPECT_EQ(vp->cached_counter, view_find(id)->change_counter);
    EXPECT_EQ(vp->sx[599], 100);
    // A current cache is not projected again; a stale mark makes it project.
    vp->sx[0] = 0;
    view_refresh_object_cache(s, id);
    // The planted 0 would have become 100 had the points been projected again.
    EXPECT_EQ(vp->sx[0], 0);
    view_invalidate_object_caches(s);
    view_refresh_object_cache(s, id);
    EXPECT_EQ(vp->sx[0], 100);
}

}  // namespace
