// Plot-body lists: ids, objects with their listeners, views, plotting with
// its limit and interruption, bounds.
#include <vector>

#include "objects_fixture.h"

namespace {

using PlotBodyList = ObjWorld;

// Exercises the lists that pkl_new hands out by id: objects and views are added and removed, then
// the lists are plotted and measured. Listeners and the drawing stub are plain functions without a
// context argument, so they report through global vectors and counters. These outlive a test, and
// each use therefore clears or sets them first.
std::vector<GEO_OBJEKT *> added, removed;
void on_add(GEO_OBJEKT *o) { added.push_back(o); }
void on_remove(GEO_OBJEKT *o) { removed.push_back(o); }

TEST_F(PlotBodyList, IdsCountUpAndTheNewListIsCurrent)
{
  EXPECT_EQ(pkl_new(), 1);
  EXPECT_EQ(pkl_current_id, 1);
  EXPECT_EQ(pkl_new(), 2);
  EXPECT_EQ(pkl_current_id, 2);
  // A freed id is refused by every call tried here. Plotting reports -1, since 0 is already the
  // answer for a plot that drew nothing.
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
  // The result tells three cases apart: 1 for a view newly added, 2 for one the list already has,
  // 0 for one it cannot take.
  EXPECT_EQ(pkl_add_view(id, 1), 1);
  EXPECT_EQ(pkl_add_view(id, 1), 2);
  EXPECT_EQ(pkl_add_view(id, 77), 0);
  EXPECT_EQ(pkl_add_object(id, a), 1);
  // Adding the same object again still returns 1, but it is neither stored twice nor reported
  // again: added holds a and b once each.
  EXPECT_EQ(pkl_add_object(id, a), 1);
  EXPECT_EQ(pkl_add_object(id, b), 1);
  EXPECT_EQ(added, (std::vector<GEO_OBJEKT *>{a, b}));
  EXPECT_EQ(pkl_find(id)->object_count, 2);
  // Objects and views are joined in either order. Here the view was in the list before a; further
  // down view 2 arrives after b and still gets its projection.
  EXPECT_NE(pts_find_view_proj(&a->points, 1), nullptr);
  EXPECT_EQ(pkl_add_view(id, 2), 1);
  EXPECT_NE(pts_find_view_proj(&b->points, 2), nullptr);
  EXPECT_EQ(pkl_move_to_front(id, b), 1);
  EXPECT_EQ(pkl_get_objects(id)->data, reinterpret_cast<intptr_t>(b));
  geo_set_point_count(a, 2);
  geo_select_all_points(a);
  pkl_remove_object(id, a);
  // One removal calls the listener twice with the same object, so a listener has to bear the
  // repeat.
  EXPECT_EQ(removed, (std::vector<GEO_OBJEKT *>{a, a}));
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

std::vector<GEO_OBJEKT *> drawn;
int draw(int, GEO_OBJEKT *o) { return drawn.push_back(o), 1; }
int polls, stop_after;
// Answers 1 from the call numbered stop_after onwards, which lets a test choose the poll that
// interrupts the plot.
int poll() { return ++polls >= stop_after; }

TEST_F(PlotBodyList, PlottingSkipsSecretObjectsAndStopsAtTheLimit)
{
  shell_svc.view_draw_object = draw;
  int id = pkl_new();
  std::vector<GEO_OBJEKT *> o;
  for (int i = 0; i < 5; i++) o.push_back(geo("k")), pkl_add_object(id, o.back());
  obj_set_secret(&o[1]->obj);
  drawn.clear();
  // The limit counts drawn objects, not visited ones: o[1] is secret and costs nothing, so three
  // draws reach o[3] and o[4] is left out.
  EXPECT_EQ(pkl_plot_in_view(id, 1, nullptr, nullptr, 3), 3);
  EXPECT_EQ(drawn, (std::vector<GEO_OBJEKT *>{o[0], o[2], o[3]}));
  drawn.clear();
  // A negative limit draws nothing, unlike 0, which means no limit.
  EXPECT_EQ(pkl_plot_in_view(id, 1, nullptr, nullptr, -1), 0);
  // without a limit: polled after every object while the countdown is above 1000
  tovak_svc.twin_poll_interrupt = poll;
  polls = 0, stop_after = 2;
  EXPECT_EQ(pkl_plot_in_view(id, 1, nullptr, nullptr, 0), 1);
  // a start value of 1000 or below draws the first start + 1 objects unpolled
  pkl_set_plot_limit(2);
  polls = 0, stop_after = 1;
  // With a start of 2, 2 + 1 = 3 objects are drawn before the first poll, which stops the plot
  // with o[4] still undrawn.
  EXPECT_EQ(pkl_plot_in_view(id, 1, nullptr, nullptr, 0), 3);
  EXPECT_EQ(polls, 1);
}

int is_b(GEO_OBJEKT *o) { return o->obj.name[0] == 'b'; }
int never(GEO_OBJEKT *) { return 0; }

TEST_F(PlotBodyList, BoundsAndMatching)
{
  int id = pkl_new();
  Vec3 mn, mx;
  // An empty list still succeeds and gives a box running from 0 to 1 in x, so callers need no
  // special case.
  EXPECT_EQ(pkl_get_bounds(id, &mn, &mx, nullptr), 1);
  EXPECT_EQ(mn.x, 0.0f);
  EXPECT_EQ(mx.x, 1.0f);
  GEO_OBJEKT *a = geo("a"), *b = geo("b");
  pkl_add_object(id, a), pkl_add_object(id, b);
  Vec3 far = {10, 0, 0};
  geo_move_by(b, &far);
  EXPECT_EQ(pkl_get_bounds(id, &mn, &mx, nullptr), 1);
  // Each test object reaches 0.5 to either side of its origin. With b moved by 10 the union runs
  // from -0.5 to 10.5, and b alone starts at 9.5.
  EXPECT_EQ(mn.x, -0.5f);
  EXPECT_EQ(mx.x, 10.5f);
  EXPECT_EQ(pkl_get_bounds(id, &mn, &mx, is_b), 1);
  EXPECT_EQ(mn.x, 9.5f);
  // Despite its name the call returns a matching object, or null when none matches, and not a
  // number.
  EXPECT_EQ(pkl_count_matching(id, is_b), b);
  EXPECT_EQ(pkl_count_matching(id, never), nullptr);
  EXPECT_EQ(pkl_mark_dirty(id), 1);
  EXPECT_EQ(a->edit, 1);
  EXPECT_EQ(pkl_clear_dirty(id), 1);
  EXPECT_EQ(b->edit, 0);
}

TEST_F(PlotBodyList, CameraViewPictureOffset)
{
  int off = -1;
  shell_settings.picture_ratio = 2.0f;  // view 4 is a 400 x 100 camera view
  EXPECT_EQ(pkl_camera_view_scale(4, &off), 1);
  // At ratio 2 a view 100 high holds a picture 200 wide, which leaves (400 - 200) / 2 = 100 on
  // each side. At ratio 4 the picture fills all 400 and the call returns 0.
  EXPECT_EQ(off, 100);
  EXPECT_EQ(pkl_camera_view_scale(1, &off), 0);
  shell_settings.picture_ratio = 4.0f;
  EXPECT_EQ(pkl_camera_view_scale(4, &off), 0);
}

}  // namespace
