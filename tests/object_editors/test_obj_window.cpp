// The object window on the headless desktop: opening, raising, the name
// group, layout on a small screen, Escape, and the separator between groups.
#include <algorithm>
#include <cstring>
#include <vector>

#include "object_editors/obj_window.h"
#include "objects_window_fixture.h"

namespace {

using ObjectWindow = ObjWindowWorld;

char field_text[64];
const char* text_of(TwinGadget* g)
{
    field_text[0] = 0;
    tgad_get_string(g->id, field_text, sizeof field_text);
    return field_text;
}

TEST_F(ObjectWindow, OpensOnceShowsTheNameAndClosesOnEscape)
{
    QVL_OBJEKT* o = base("Kugel");
    ASSERT_EQ(obj_window_open(o), 1);
    ASSERT_TRUE(o->window);
    EXPECT_TRUE(o->window->open);
    EXPECT_EQ(obj_window_object(o->window), o);
    TwinGadget* name = gadget(o, "OBJEKT", 0);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->type, TGAD_STRING);
    EXPECT_STREQ(text_of(name), "Kugel");
    // Inner size from the measured texts plus the main window's borders.
    int lw, lh, fw, fh;
    tdraw_text_size(main_window, "Nameppp", &lw, &lh);
    tdraw_text_size(main_window, "0123456790abcde", &fw, &fh);
    EXPECT_EQ(o->window->w, fw + twin_border(main_window, 2) + lw + 15 + twin_border(main_window, 3));
    EXPECT_EQ(o->window->h, twin_border(main_window, 0) + fh + 7 + twin_border(main_window, 1) + 10);
    TwinWindow* first = o->window;
    EXPECT_EQ(obj_window_open(o), 1);  // raised, not made again
    EXPECT_EQ(o->window, first);

    // Typing a name and Enter renames the object; refreshing the group does not.
    tgad_set_string(name->id, "Ball", 1);
    EXPECT_STREQ(o->name, "Ball");
    std::strcpy(o->name, "Anders");
    obj_name_group_refresh(o->window);
    EXPECT_STREQ(text_of(name), "Anders");
    EXPECT_STREQ(o->name, "Anders");

    EXPECT_EQ(obj_window_key(o->window, 'a'), 1);
    EXPECT_EQ(obj_window_key(o->window, 27), 0);
    EXPECT_EQ(o->window, nullptr);
    EXPECT_EQ(o->groups, nullptr);
}

// Enter in the name field as the user presses it: with the name left as it
// is the object keeps it; the name of another object typed there still
// counts as taken.
TEST_F(ObjectWindow, EnterInTheNameFieldKeepsTheOwnName)
{
    QVL_OBJEKT* ball = base("Ball");
    QVL_OBJEKT* o = base("Kugel");
    ASSERT_EQ(obj_window_open(o), 1);
    plat_test_run_until_idle();
    TwinGadget* name = gadget(o, "OBJEKT", 0);
    ASSERT_TRUE(name);
    const struct {
        const char *typed, *got;
    } cases[] = {{"\r", "Kugel"}, {"\r", "Kugel"}, {"\b\b\b\b\bball\r", "ball1"}, {"\r", "ball1"}};
    for (const auto& c : cases) {
        plat_test_click(o->window->x + name->x + name->w / 2, o->window->y + name->y + name->h / 2, 0);
        plat_test_run_until_idle();
        plat_test_type(c.typed);
        plat_test_run_until_idle();
        EXPECT_STREQ(o->name, c.got) << c.typed;
        EXPECT_STREQ(text_of(name), c.got);
    }
    EXPECT_STREQ(ball->name, "Ball");
}

TEST_F(ObjectWindow, AWindowThatDoesNotFitIsClosedAndOneNearTheEdgeMovesIn)
{
    QVL_OBJEKT* o = base("Kugel");
    ASSERT_EQ(obj_window_open(o), 1);
    int w = o->window->w, h = o->window->h;
    int inner_w = w - twin_border(main_window, 3);
    int inner_h = h - twin_border(main_window, 1) - 10;
    ASSERT_EQ(obj_window_layout(o, 1000, 0, inner_w, inner_h), 1);
    EXPECT_EQ(o->window->x, 1024 - w - 1);
    EXPECT_EQ(obj_window_layout(o, 0, 0, 2000, inner_h), 0);  // wider than the screen
    EXPECT_EQ(o->window, nullptr);
    ASSERT_EQ(obj_window_open(o), 1);
    obj_delete(o);  // the release closes the window
}

int group_draws;
int count_draw(TwinWindow*) { return ++group_draws; }

TEST_F(ObjectWindow, GroupsAreDrawnWithAnEtchedSeparatorBetweenThem)
{
    QVL_OBJEKT* o = base("Kugel");
    ASSERT_EQ(obj_window_open(o), 1);
    GadgetGroup* first = obj_find_gadget_group(o, "OBJ");
    ASSERT_TRUE(first);
    ASSERT_EQ(obj_add_gadget_group(o, "ZWEI", nullptr, 0, 10, first->bottom + 20, count_draw, nullptr), 1);
    shell_settings.separator_colour1 = 0;    // black
    shell_settings.separator_colour2 = 255;  // white
    group_draws = 0;
    obj_window_draw(o->window);
    EXPECT_EQ(group_draws, 1);
    std::vector<BYTE> px;
    int sw = 0, sh = 0;
    ASSERT_TRUE(plat_test_snapshot(o->window->data->hwnd, px, &sw, &sh));
    int x = twin_border(o->window, 2) + 10;
    ASSERT_LT(first->bottom + 1, sh);
    EXPECT_NE(px[first->bottom * sw + x], px[(first->bottom + 1) * sw + x]);
    EXPECT_EQ(obj_group_data(o, "ZWEI"), 0);
    EXPECT_EQ(obj_find_gadget_group(o, "DREI"), nullptr);
}

// The label "Name" stands inside the window, left of its field on the
// field's rows, not above the field where the caption is.
TEST_F(ObjectWindow, TheNameLabelStandsLeftOfItsFieldInsideTheWindow)
{
    QVL_OBJEKT* o = base("Kugel");
    ASSERT_EQ(obj_window_open(o), 1);
    TwinGadget* name = gadget(o, "OBJEKT", 0);
    ASSERT_TRUE(name);
    TwinWindow* w = o->window;
    std::vector<BYTE> px;
    int sw = 0, sh = 0;
    ASSERT_TRUE(plat_test_snapshot(w->data->hwnd, px, &sw, &sh));
    const int left = twin_border(w, 2), top = twin_border(w, 0);
    const BYTE ground = px[static_cast<size_t>(sh - twin_border(w, 1) - 3) * sw + left + 1];
    int ink = 0;
    for (int y = std::max(name->y, top); y < name->y + name->h && y < sh; y++)
        for (int x = left; x < name->x - 1; x++)
            ink += px[static_cast<size_t>(y) * sw + x] != ground;
    EXPECT_GT(ink, 20) << "no label left of the name field";
    EXPECT_GE(name->y, top);
}

}  // namespace

namespace {

// The gadget groups of an object on a window library that was not started.
using BaseObject = ObjWorld;

int freed_data;
void free_data(intptr_t d) { freed_data = static_cast<int>(d); }

TEST_F(BaseObject, GadgetGroupsWithoutAWindowLibrary)
{
    QVL_OBJEKT* o = base("o");
    EXPECT_EQ(obj_window_open(o), 0);  // no window can be made
    EXPECT_EQ(o->window, nullptr);
    ListNode* gadgets = nullptr;
    list_append(&gadgets, 11);
    list_append(&gadgets, 22);
    EXPECT_EQ(obj_add_gadget_group(o, "OBJEKT", nullptr, 0, 10, 20, nullptr, nullptr), 1);
    EXPECT_EQ(obj_add_gadget_group(o, "FARBE", gadgets, 5, 10, 40, nullptr, free_data), 1);
    EXPECT_EQ(obj_group_gadget(o, "FAR", 1), reinterpret_cast<TwinGadget*>(22));
    EXPECT_EQ(obj_group_gadget(o, "FARBE", 2), nullptr);
    EXPECT_EQ(obj_group_gadget(o, "FARBE", -1), nullptr);
    EXPECT_EQ(obj_group_gadget(o, "NICHT", 0), nullptr);
    EXPECT_EQ(obj_group_data(o, "FARBE"), 5);
    EXPECT_EQ(obj_find_gadget_group(o, "OBJ"), reinterpret_cast<GadgetGroup*>(o->groups->data));
    freed_data = 0;
    ListNode* groups = o->groups;
    o->groups = nullptr;
    for (ListNode* n = groups; n; n = n->next)
        obj_free_gadget_group(reinterpret_cast<GadgetGroup*>(n->data));
    list_free(groups);
    EXPECT_EQ(freed_data, 5);
}

}  // namespace
