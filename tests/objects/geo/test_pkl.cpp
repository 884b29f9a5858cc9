// Plot-body lists: ids, objects with their listeners, views, plotting with
// its limit and interruption, bounds.
#include <cstdlib>
#include <vector>

#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "tests/objects/objects_fixture.h"

namespace {

using PlotBodyList = ObjWorld;

// The list functions take plain function pointers as listeners, so the calls are recorded at file
// scope. The contents outlive a test, which is why a test that compares them clears them first.
std::vector<GEO_OBJEKT*> added, removed;
void on_add(GEO_OBJEKT* o) { added.push_back(o); }
void on_remove(GEO_OBJEKT* o) { removed.push_back(o); }

TEST_F(PlotBodyList, IdsCountUpAndTheNewListIsCurrent)
{
    // Ids start at 1 and 0 is left for failure. After pkl_free(1) the id no longer finds a list.
    // Plotting then reports -1, because 0 is a valid result there and means that nothing was
    // drawn.
    EXPECT_EQ(pkl_new(), 1);
    EXPECT_EQ(pkl_current_id, 1);
    EXPECT_EQ(pkl_new(), 2);
    EXPECT_EQ(pkl_current_id, 2);
    pkl_free(1);
    EXPECT_EQ(pkl_find(1), nullptr);
    EXPECT_EQ(pkl_add_object(1, nullptr), 0);
    EXPECT_EQ(pkl_plot_in_view(1, 1, nullptr, nullptr, 0), -1);
}

TEST_F(PlotBodyList, ObjectsListenersAndViews)
{
    added.clear(), removed.clear();
    pkl_add_listener(on_add);
    pkl_add_remove_listener(on_remove);
    int id = pkl_new();
    GEO_OBJEKT *a = geo("a"), *b = geo("b");
    // Adding a view gives 1 when it is new to the list, 2 when it is already there and 0 when the
    // view is unknown, as 77 is here.
    EXPECT_EQ(pkl_add_view(id, 1), 1);
    EXPECT_EQ(pkl_add_view(id, 1), 2);
    EXPECT_EQ(pkl_add_view(id, 77), 0);
    EXPECT_EQ(pkl_add_object(id, a), 1);
    // Adding the same object again also gives 1 but changes nothing: the listener is not called a
    // second time and the count stays at 2 once b is in.
    EXPECT_EQ(pkl_add_object(id, a), 1);
    EXPECT_EQ(pkl_add_object(id, b), 1);
    EXPECT_EQ(added, (std::vector<GEO_OBJEKT*>{a, b}));
    EXPECT_EQ(pkl_find(id)->object_count, 2);
    EXPECT_NE(pts_find_view_proj(&a->points, 1), nullptr);
    // View records must exist whichever comes first. Object a joined a list that already had view
    // 1, while view 2 joins a list that already holds b, and both ways give the object its record.
    EXPECT_EQ(pkl_add_view(id, 2), 1);
    EXPECT_NE(pts_find_view_proj(&b->points, 2), nullptr);
    EXPECT_EQ(pkl_move_to_front(id, b), 1);
    EXPECT_EQ(pkl_get_objects(id)->data, reinterpret_cast<intptr_t>(b));
    // Two selected points give the removal something to clear: leaving the list drops both the
    // selection and the object's record for view 1.
    geo_set_point_count(a, 2);
    geo_select_all_points(a);
    pkl_remove_object(id, a);
    // One removal calls the remove listener twice with the same object, so a listener has to bear
    // being called again for an object it has already dealt with.
    EXPECT_EQ(removed, (std::vector<GEO_OBJEKT*>{a, a}));
    EXPECT_EQ(pts_get_selected_count(&a->points), 0);
    EXPECT_EQ(pts_find_view_proj(&a->points, 1), nullptr);
    EXPECT_EQ(pkl_contains(id, a), 0);
    // a deleted object leaves every list
    int other = pkl_new();
    pkl_add_object(other, b);
    obj_delete(&b->obj);
    EXPECT_EQ(pkl_contains(id, b), 0);
    EXPECT_EQ(pkl_contains(other, b), 0);
    EXPECT_EQ(pkl_remove_view(id, 2), 1);
    EXPECT_EQ(pkl_remove_view(id, 2), 0);
}

std::vector<GEO_OBJEKT*> drawn;
// The comma expression records the object and then returns 1. The plot functions report how many
// objects were drawn, so the result can be checked against this record.
int draw(int, GEO_OBJEKT* o) { return drawn.push_back(o), 1; }
int polls, stop_after;
// Reports waiting input from call number stop_after onwards. With stop_after = 2 the first call
// gives 0 and the second gives 1. A test has to reset polls before each run it measures.
int poll() { return ++polls >= stop_after; }

TEST_F(PlotBodyList, PlottingSkipsSecretObjectsAndStopsAtTheLimit)
{
    shell_svc.view_draw_object = draw;
    int id = pkl_new();
    std::vector<GEO_OBJEKT*> o;
    for (int i = 0; i < 5; i++)
        o.push_back(geo("k")), pkl_add_object(id, o.back());
    // A secret object is neither drawn nor counted against the limit: with o[1] hidden, a limit of
    // 3 still draws three objects and reaches o[3].
    obj_set_secret(&o[1]->obj);
    drawn.clear();
    EXPECT_EQ(pkl_plot_in_view(id, 1, nullptr, nullptr, 3), 3);
    EXPECT_EQ(drawn, (std::vector<GEO_OBJEKT*>{o[0], o[2], o[3]}));
    drawn.clear();
    // A negative limit draws nothing, whereas a limit of 0 means that no limit is set by the
    // caller.
    EXPECT_EQ(pkl_plot_in_view(id, 1, nullptr, nullptr, -1), 0);
    // without a limit: polled after every object while the countdown is above 1000
    tovak_svc.twin_poll_interrupt = poll;
    polls = 0, stop_after = 2;
    // The first poll follows o[0] and lets the run go on. The second follows o[1], which is secret
    // and was not drawn, and ends the run, so the count stays at 1.
    EXPECT_EQ(pkl_plot_in_view(id, 1, nullptr, nullptr, 0), 1);
    // a start value of 1000 or below draws the first start + 1 objects unpolled
    pkl_set_plot_limit(2);
    polls = 0, stop_after = 1;
    // Four of the five objects can be drawn. With stop_after = 1 the first poll already ends the
    // run, so three drawn objects and a single poll show that the earlier ones went out unpolled.
    EXPECT_EQ(pkl_plot_in_view(id, 1, nullptr, nullptr, 0), 3);
    EXPECT_EQ(polls, 1);
}

int is_b(GEO_OBJEKT* o) { return o->obj.name[0] == 'b'; }
int never(GEO_OBJEKT*) { return 0; }

TEST_F(PlotBodyList, BoundsAndMatching)
{
    int id = pkl_new();
    Vec3 mn, mx;
    // An empty list still succeeds and yields a box from 0 to 1 in x, so callers get a usable
    // extent without a special case.
    EXPECT_EQ(pkl_get_bounds(id, &mn, &mx, nullptr), 1);
    EXPECT_EQ(mn.x, 0.0f);
    EXPECT_EQ(mx.x, 1.0f);
    GEO_OBJEKT *a = geo("a"), *b = geo("b");
    pkl_add_object(id, a), pkl_add_object(id, b);
    Vec3 far = {10, 0, 0};
    geo_move_by(b, &far);
    EXPECT_EQ(pkl_get_bounds(id, &mn, &mx, nullptr), 1);
    // An unmoved object reaches from -0.5 to 0.5 in x and b, moved by 10, from 9.5 to 10.5. The
    // box around both is therefore -0.5 to 10.5, and with the filter is_b it starts at 9.5.
    EXPECT_EQ(mn.x, -0.5f);
    EXPECT_EQ(mx.x, 10.5f);
    EXPECT_EQ(pkl_get_bounds(id, &mn, &mx, is_b), 1);
    EXPECT_EQ(mn.x, 9.5f);
    // Despite its name the function returns an object, not a number: the one that satisfies the
    // test function, or null when there is none.
    EXPECT_EQ(pkl_count_matching(id, is_b), b);
    EXPECT_EQ(pkl_count_matching(id, never), nullptr);
    EXPECT_EQ(pkl_mark_dirty(id), 1);
    EXPECT_EQ(a->edit, 1);
    EXPECT_EQ(pkl_clear_dirty(id), 1);
    EXPECT_EQ(b->edit, 0);
}

// A function walked over the objects may take the visited object out of
// the list; the walk goes on with the next one.
int walked_list;
std::vector<GEO_OBJEKT*> walked;
// The callback receives just the object, so the list id has to come from walked_list, which must
// be set before the walk starts.
int take_out(GEO_OBJEKT* o)
{
    walked.push_back(o);
    pkl_remove_object(walked_list, o);
    return 1;
}

TEST_F(PlotBodyList, WalkingGoesOnWhenTheVisitedObjectLeaves)
{
    walked_list = pkl_new();
    std::vector<GEO_OBJEKT*> o;
    for (int i = 0; i < 4; i++)
        o.push_back(geo("w")), pkl_add_object(walked_list, o.back());
    walked.clear();
    // Each visited object's entry is gone when the callback returns, so the walk must not depend
    // on that entry to find the next one. All four objects are still seen, in the order they were
    // added.
    EXPECT_EQ(pkl_for_each_object(walked_list, take_out), 1);
    EXPECT_EQ(walked, o);
    EXPECT_EQ(pkl_get_objects(walked_list), nullptr);
    EXPECT_EQ(pkl_for_each_object(walked_list, take_out), 1);  // empty list
    // An empty list counts as a completed walk and gives 1, while an id without a list gives 0.
    EXPECT_EQ(pkl_for_each_object(99, take_out), 0);
}

TEST_F(PlotBodyList, CameraViewPictureOffset)
{
    int off = -1;
    shell_settings.picture_ratio = 2.0f;  // view 4 is a 400 x 100 camera view
    EXPECT_EQ(pkl_camera_view_scale(4, &off), 1);
    // At 100 pixels high and a ratio of 2 the picture is 200 wide. That leaves 200 of the 400
    // pixels, half on either side, hence the offset of 100. At ratio 4 the picture fills the view
    // and the result is 0, as for view 1, which is no camera view.
    EXPECT_EQ(off, 100);
    EXPECT_EQ(pkl_camera_view_scale(1, &off), 0);
    shell_settings.picture_ratio = 4.0f;
    EXPECT_EQ(pkl_camera_view_scale(4, &off), 0);
}

// The colour is part of the record because drawing calls don't carry it: record_line stores the
// pen in force at that moment. The defaulted comparison lets whole lines be compared at once.
struct Line {
    int x0, y0, x1, y1, colour;
    bool operator==(const Line&) const = default;
};
std::vector<Line> lines;
int pen = 3, projections, compasses, destroyed;
void record_line(TwinWindow*, int x0, int y0, int x1, int y1) { lines.push_back({x0, y0, x1, y1, pen}); }
int get_pen(TwinWindow*) { return pen; }
void set_pen(TwinWindow*, int p) { pen = p; }
int count_projection(GEO_OBJEKT*, int) { return ++projections, 1; }
void count_compass(void) { compasses++; }
void count_destroy(IconWindow*) { destroyed++; }

TEST_F(PlotBodyList, ViewsOrderProjectionsAndInterruptions)
{
    int id = pkl_new();
    pkl_main_id = id;
    GEO_OBJEKT *a = geo("a"), *b = geo("b");
    pkl_add_object(id, a), pkl_add_object(id, b);
    pkl_add_view(id, 1), pkl_add_view(id, 2), pkl_add_view(id, 3);
    // New views go to the front of the list, unlike objects, which are added at the end. Moving
    // view 1 to the front reorders the three entries without adding one, and a view outside the
    // list gives 0.
    EXPECT_EQ(pkl_find(id)->views->data, 3);
    EXPECT_EQ(pkl_view_to_front(id, 1), 1);
    EXPECT_EQ(pkl_find(id)->views->data, 1);
    EXPECT_EQ(pkl_find(id)->view_count, 3);
    EXPECT_EQ(pkl_view_to_front(id, 4), 0);
    // listed points are projected into every view of the list, no others
    geo_set_point_count(a, 3);
    const Vec3 p = {1, 2, 0};
    geo_set_point(a, 2, &p);
    ListNode* pts = nullptr;
    list_append(&pts, 2);
    // Point 2 at (1, 2, 0) lands at (10, 20) in all three views. Point 0 was not listed, so asking
    // for its screen position still gives 0. The index list stays with the caller, who frees it.
    EXPECT_EQ(pkl_project_object_in_views(id, a, pts), 1);
    list_free(pts);
    for (int v : {1, 2, 3}) {
        int x = 0, y = 0;
        ASSERT_EQ(geo_get_screen_point(a, 2, v, &x, &y), 1) << v;
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
        EXPECT_EQ(geo_get_screen_point(a, 0, v, &x, &y), 0);
    }
    // showing every object in every view stops at the first waiting input
    shell_svc.view_project_points = count_projection;
    projections = 0;
    // Here 0 means that the work was completed: two objects in three views make six projections.
    // With input waiting at the first poll, one projection is made and the result is not 0.
    EXPECT_EQ(pkl_show_in_all_views(id), 0);
    EXPECT_EQ(projections, 6);
    tovak_svc.twin_poll_interrupt = poll;
    polls = 0, stop_after = 1;
    projections = 0;
    EXPECT_NE(pkl_show_in_all_views(id), 0);
    EXPECT_EQ(projections, 1);
    // plotting every view: each view once, until input waits
    shell_svc.view_draw_object = draw;
    drawn.clear();
    // This run makes far fewer than 1000 polls, so it is not interrupted and draws two objects in
    // each of the three views.
    polls = 0, stop_after = 1000;
    EXPECT_EQ(pkl_plot_all_views(id, nullptr, nullptr), 0);
    EXPECT_EQ(drawn.size(), 6u);
    drawn.clear();
    polls = 0, stop_after = 3;  // after the first view's two objects, the view
    EXPECT_EQ(pkl_plot_all_views(id, nullptr, nullptr), 1);
    EXPECT_EQ(drawn.size(), 2u);
}

TEST_F(PlotBodyList, CameraViewsGetTheirPictureFrame)
{
    tovak_svc.tdraw_line = record_line;
    tovak_svc.tdraw_get_color = get_pen;
    tovak_svc.tdraw_set_color = set_pen;
    shell_svc.dm_draw_camera_compass = count_compass;
    shell_settings.picture_ratio = 2.0f;  // view 4: 400 x 100, picture 200 wide
    shell_settings.separator_colour1 = 11;
    shell_settings.separator_colour2 = 12;
    shell_settings.hatch_colour = 13;
    lines.clear();
    pen = 3;
    ASSERT_EQ(pkl_draw_camera_view_frame(4), 1);
    // Four separator lines, then hatching on every second row of the 100 rows, 50 on the left and
    // 50 on the right. The last row hatched is 98.
    ASSERT_EQ(lines.size(), 4u + 2 * 50);
    EXPECT_EQ(lines[0], (Line{100, 0, 100, 99, 11}));
    EXPECT_EQ(lines[1], (Line{101, 0, 101, 99, 12}));
    // The picture covers columns 100 to 299, so the right separator takes 300 and 301 and the
    // hatching there starts at 302. On the left the separator lies on 100 and 101, inside the
    // picture's columns.
    EXPECT_EQ(lines[2], (Line{300, 0, 300, 99, 11}));
    EXPECT_EQ(lines[3], (Line{301, 0, 301, 99, 12}));
    EXPECT_EQ(lines[4], (Line{0, 0, 99, 0, 13}));
    EXPECT_EQ(lines[5], (Line{302, 0, 399, 0, 13}));
    EXPECT_EQ(lines.back().y0, 98);
    EXPECT_EQ(pen, 3);  // the drawing colour is restored
    lines.clear();
    EXPECT_EQ(pkl_draw_camera_view_frame(1), 0);
    EXPECT_TRUE(lines.empty());
    // plotting a camera view draws the compass and, unless the list is in an
    // edit, the frame
    shell_svc.view_get_type = [](int view) {
        ViewRecord* v = objtest::FakeViews::find(view);
        return v ? v->type : -1;
    };
    int id = pkl_new();
    compasses = 0;
    // The list is empty, so the count is 0, yet the compass and all 104 frame lines are drawn:
    // they belong to the view and do not depend on objects.
    EXPECT_EQ(pkl_plot_in_view(id, 4, nullptr, nullptr, 0), 0);
    EXPECT_EQ(compasses, 1);
    EXPECT_EQ(lines.size(), 104u);
    // With no objects to mark, the edit state must be held by the list itself. The compass is
    // still drawn, which takes the count, not reset here, from 1 to 2.
    pkl_mark_dirty(id);
    lines.clear();
    pkl_plot_in_view(id, 4, nullptr, nullptr, 0);
    EXPECT_EQ(compasses, 2);
    EXPECT_TRUE(lines.empty());
}

TEST_F(PlotBodyList, FreeingAllEndsTheManagerListsAndListeners)
{
    added.clear();
    shell_svc.icw_destroy = count_destroy;
    int manager_stand_in = 0;
    // The pointer leads to a plain int, not a window, so count_destroy must not read through its
    // argument. Freeing all lists has to destroy the manager once and clear the setting.
    shell_settings.pkl_manager = reinterpret_cast<IconWindow*>(&manager_stand_in);
    pkl_add_listener(on_add);
    int a = pkl_new(), b = pkl_new();
    GEO_OBJEKT* o = geo("o");
    pkl_add_object(a, o), pkl_add_object(b, o);
    pkl_add_view(a, 1);
    destroyed = 0;
    pkl_free_all();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(shell_settings.pkl_manager, nullptr);
    EXPECT_EQ(pkl_find(a), nullptr);
    EXPECT_EQ(pkl_find(b), nullptr);
    EXPECT_EQ(pts_find_view_proj(&o->points, 1), nullptr);
    int c = pkl_new();
    // The two additions before the freeing have already filled the record. It is cleared so that
    // an entry could come just from a listener that survived.
    added.clear();
    pkl_add_object(c, o);
    EXPECT_TRUE(added.empty());  // the listeners went with the lists
}

// The shell frees every list with its listeners at the end of each pass of
// its restart loop and registers the classes again at the start of the
// next: in every pass a body shown with its bindings, and a camera, still
// take their texture objects out of the main list when they leave a list.
TEST_F(PlotBodyList, ClassListenersAreThereInEveryPassOfARestart)
{
    auto register_classes = [] {
        mat_class_init();
        drei_class_init();
        kam_class_init();
    };
    register_classes();
    // One pass would succeed even if a class registered its listeners once per program run. The
    // later passes show that registering again after pkl_free_all really puts them back.
    for (int pass = 0; pass < 3; pass++) {
        pkl_main_id = pkl_new();
        int other = pkl_new();
        GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
        GEO_OBJEKT* cam = GEO(obj_create(CLS_KAMERA));
        GEO_OBJEKT *body_texture = geo("Textur"), *cam_texture = geo("Hintergrund");
        ASSERT_NE(body, nullptr);
        ASSERT_NE(cam, nullptr);
        // calloc leaves the fields not set below at zero. The test owns the binding, and the
        // body's list stores just its address.
        MaterialBinding* mb = static_cast<MaterialBinding*>(std::calloc(1, sizeof(MaterialBinding)));
        mb->kind = BINDING_TEXTURE;
        mb->texture_object = &body_texture->obj;
        DREI_OBJEKT* d = reinterpret_cast<DREI_OBJEKT*>(body);
        ASSERT_EQ(list_push_front(&d->bindings, reinterpret_cast<intptr_t>(mb)), 1);
        drei_set_material_display(body, 1);
        KAM(cam)->texture_object = cam_texture;
        for (GEO_OBJEKT* t : {body_texture, cam_texture})
            pkl_add_object(pkl_main_id, t);
        // Entering and leaving the second list is what triggers the class listeners. The textures
        // are in the main list, so their absence there afterwards is the listeners' work.
        for (GEO_OBJEKT* o : {body, cam})
            pkl_add_object(other, o), pkl_remove_object(other, o);
        EXPECT_EQ(pkl_contains(pkl_main_id, body_texture), 0) << "pass " << pass;
        EXPECT_EQ(pkl_contains(pkl_main_id, cam_texture), 0) << "pass " << pass;
        // The binding is unlinked before it is freed and before the body is deleted, so the
        // deletion does not meet a dangling pointer. The camera's texture pointer is cleared for a
        // like reason, as the loop below deletes the texture itself.
        list_remove(&d->bindings, reinterpret_cast<intptr_t>(mb));
        std::free(mb);
        KAM(cam)->texture_object = nullptr;
        for (GEO_OBJEKT* o : {body, cam, body_texture, cam_texture})
            obj_delete(&o->obj);
        // End of the pass; the next one registers the classes again.
        pkl_free_all();
        register_classes();
    }
}

TEST_F(PlotBodyList, BoundsInTheCoordinatesOfAReferenceObject)
{
    int id = pkl_new();
    GEO_OBJEKT *a = geo("a"), *ref = geo("ref");
    pkl_add_object(id, a);
    Vec3 at = {10, 0, 0}, rat = {4, 0, 0};
    geo_move_by(a, &at);
    geo_move_by(ref, &rat);
    geo_set_scale(ref, 0.5f);
    Vec3 mn, mx;
    pkl_bounds_reference = nullptr;
    pkl_get_bounds_inverse(id, &mn, &mx, nullptr);
    EXPECT_FLOAT_EQ(mn.x, 9.5f);
    // The reference is a global, so it is set back to null right after the call and cannot affect
    // later bounds. While it is null the box stays in world coordinates and starts at 9.5.
    pkl_bounds_reference = ref;
    pkl_get_bounds_inverse(id, &mn, &mx, nullptr);
    pkl_bounds_reference = nullptr;
    EXPECT_FLOAT_EQ(mn.x, 11.0f);  // (9.5 - 4) / 0.5
    // The upper corner follows the same way: (10.5 - 4) / 0.5 = 13. In y there is no shift, so 0.5
    // / 0.5 gives 1.
    EXPECT_FLOAT_EQ(mx.x, 13.0f);
    EXPECT_FLOAT_EQ(mx.y, 1.0f);
    EXPECT_EQ(pkl_get_bounds_inverse(99, &mn, &mx, nullptr), 0);
}

}  // namespace
