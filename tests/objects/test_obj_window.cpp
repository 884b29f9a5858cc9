// The object window through a fake window library: opening, raising,
// the name group, layout on a small screen, Escape.
#include <cstring>
#include <string>

#include "objects_fixture.h"

namespace {

// Replaces the window library with captureless lambdas in tovak_svc, so object windows can be
// tested without a desktop. The fakes keep what they are given in the global fw: sizes, positions,
// call counts and the two callbacks. A test installs them first, opens an object's window, then
// plays the user by calling fw.key or fw.field_cb and reads the outcome from fw and from the
// object.
struct FakeWin {
  int screen_w = 640, screen_h = 480;
  int fronts = 0, opens = 0, disposed = 0, made = 0;
  int w = 0, h = 0, x = -1, y = -1;
  intptr_t user = 0;
  TwinKeyFn key = nullptr;
  std::string field_text;
  TgadTextFn field_cb = nullptr;
  intptr_t field_user = 0;
};
FakeWin fw;
// WIN and FIELD are only handles: the fakes hand them out and never look behind them. They just
// have to be non-null.
TwinWindow *const WIN = reinterpret_cast<TwinWindow *>(&fw);
TwinGadget *const FIELD = reinterpret_cast<TwinGadget *>(&fw.field_text);

void install_fake_window_library()
{
  // The counters are global and outlive a test, so they start again from their defaults here.
  fw = FakeWin();
  tovak_svc.twin_new_window = [](void *, int, int, int, int, const char *, TwinCloseFn, TwinRefreshFn,
                                 int) { return fw.made++, WIN; };
  tovak_svc.twin_to_front = [](TwinWindow *) { return ++fw.fronts; };
  tovak_svc.twin_set_user_word = [](TwinWindow *, intptr_t u) { fw.user = u; };
  tovak_svc.twin_user_word = [](TwinWindow *) { return fw.user; };
  tovak_svc.twin_add_key_handler = [](TwinWindow *, TwinKeyFn k) { return fw.key = k, 1; };
  tovak_svc.twin_resize_window = [](TwinWindow *, int w, int h) { return fw.w = w, fw.h = h, 1; };
  tovak_svc.twin_move_window = [](TwinWindow *, int x, int y) { return fw.x = x, fw.y = y, 1; };
  tovak_svc.twin_open_window = [](TwinWindow *) { return ++fw.opens; };
  tovak_svc.twin_dispose_window = [](TwinWindow *) { return ++fw.disposed; };
  // Side 0 is 20 thick and the other sides 4; the expected sizes in the tests are built on these
  // two values.
  tovak_svc.twin_border = [](TwinWindow *, int side) { return side == 0 ? 20 : 4; };
  tovak_svc.twin_screen_size = [](TwinWindow *, int *w, int *h) {
    *w = fw.screen_w, *h = fw.screen_h;
    return 1;
  };
  tovak_svc.tdraw_text_size = [](TwinWindow *, const char *t, int *w, int *h) {
    *w = 8 * static_cast<int>(std::strlen(t)), *h = 12;
    return 1;
  };
  tovak_svc.tgad_string_field = [](TwinWindow *, int, int, int, int, const char *, int, int, intptr_t u,
                                   TgadTextFn cb) { return fw.field_user = u, fw.field_cb = cb, FIELD; };
  tovak_svc.tgad_set_text = [](TwinGadget *, const char *t) { return fw.field_text = t, 1; };
}

using ObjectWindow = ObjWorld;

TEST_F(ObjectWindow, OpensOnceShowsTheNameAndClosesOnEscape)
{
  install_fake_window_library();
  QVL_OBJEKT *o = base("Kugel");
  ASSERT_EQ(obj_window_open(o), 1);
  EXPECT_EQ(o->window, WIN);
  EXPECT_EQ(fw.field_text, "Kugel");
  // width: field 15*8 + left border 4 + label 7*8 + 15; height: 20 + 12 + 7
  EXPECT_EQ(fw.w, 120 + 4 + 56 + 15 + 4);
  // The fake measures texts as 8 per character and 12 high, so the window comes to 199 by 53.
  // Changing a fake metric changes both sums.
  EXPECT_EQ(fw.h, 39 + 4 + 10);
  // Opening an object that already has its window makes no second one: made stays 1 and the window
  // is raised once.
  EXPECT_EQ(obj_window_open(o), 1);
  EXPECT_EQ(fw.made, 1);
  EXPECT_EQ(fw.fronts, 1);
  // the field renames the object; refreshing the group does not
  fw.field_cb(fw.field_user, "Ball");
  EXPECT_STREQ(o->name, "Ball");
  std::strcpy(o->name, "Anders");
  obj_name_group_refresh(WIN);
  EXPECT_EQ(fw.field_text, "Anders");
  // The key handler answers 1 while the window stays and 0 once Escape, code 27, has closed it.
  EXPECT_EQ(fw.key(WIN, 'a'), 1);
  EXPECT_EQ(fw.key(WIN, 27), 0);
  EXPECT_EQ(o->window, nullptr);
  EXPECT_EQ(o->groups, nullptr);
  EXPECT_EQ(fw.disposed, 1);
}

TEST_F(ObjectWindow, AWindowThatDoesNotFitIsClosed)
{
  install_fake_window_library();
  fw.screen_w = 100;
  QVL_OBJEKT *o = base("Kugel");
  // A window 199 wide cannot fit a screen of 100. The failed open disposes of it and clears
  // o->window, which lets the next open start afresh.
  EXPECT_EQ(obj_window_open(o), 0);
  EXPECT_EQ(o->window, nullptr);
  EXPECT_EQ(fw.disposed, 1);
  fw.screen_w = 250;  // fits when moved left
  ASSERT_EQ(obj_window_open(o), 1);
  EXPECT_EQ(fw.x, 0);
  ASSERT_EQ(obj_window_layout(o, 100, 0, fw.w - 4, fw.h - 14), 1);
  // A window 199 wide asked for at x 100 would end past 250, so it is pushed left to 250 - 199 - 1
  // = 50.
  EXPECT_EQ(fw.x, 250 - fw.w - 1);
  obj_delete(o);  // the release closes the window
  EXPECT_EQ(fw.disposed, 2);
}

}  // namespace
