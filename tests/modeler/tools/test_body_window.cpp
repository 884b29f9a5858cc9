// The window "Koerper-Funktionen" driven headless: its buttons and list are
// clicked as the user would, names are typed into the name requester, list
// choices and questions are answered by script.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "objects/geo/pointset.h"
#include "platform/testing.h"
#include "tests/modeler/help_pages.h"
#include "tests/modeler/message_boxes.h"
#include "tests/modeler/tools/screen_fixture.h"
#include "tests/tovak/key_recorder.h"
#include "tests/geometry/tools_fixture.h"
#include "geometry/body_actions.h"
#include "modeler/tools/body_window.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

namespace {

using Step = std::function<void()>;
std::vector<Step> steps;
size_t next_step = 0;
// The notices and questions the window showed.
BoxTexts notices{"Meldung"}, questions{"Frage"};

int run_step()
{
    if (next_step >= steps.size())
        return 0;
    steps[next_step++]();
    return 1;
}

TwinWindow* requester()
{
    for (ListNode* n = twin_open_windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w->data && w->data->requester)
            return w;
    }
    return nullptr;
}

// Types a name into the running name requester and confirms it.
Step name(std::string text)
{
    return [text] { plat_test_type((std::string(40, '\b') + text + "\r").c_str()); };
}
// Closes the running requester through its close box.
Step cancel()
{
    return [] {
        TwinWindow* w = requester();
        ASSERT_TRUE(w);
        plat_test_click(w->x + w->w - 1 - 10, w->y + 10, 0);
    };
}

TgadListView* list_of(TwinWindow* w)
{
    for (ListNode* n = w->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->type == TGAD_LIST_VIEW)
            return reinterpret_cast<TgadListView*>(g);
    }
    return nullptr;
}

// Clicks the line of the list that shows `text`.
void click_line(TwinWindow* w, TgadListView* lv, const std::string& text)
{
    int i = 0;
    for (ListNode* n = lv->items; n; n = n->next, i++) {
        intptr_t data = reinterpret_cast<TgadListItem*>(n->data)->data;
        const char* t = lv->item_text ? lv->item_text(data) : reinterpret_cast<const char*>(data);
        if (t && text == t) {
            plat_test_click(w->x + lv->lines_x + 4, w->y + lv->lines_y + i * lv->line_h + lv->line_h / 2, 0);
            return;
        }
    }
    FAIL() << "no line " << text;
}

// Picks an entry of the running list choice.
Step pick(std::string text)
{
    return [text] {
        TwinWindow* w = requester();
        ASSERT_TRUE(w);
        TgadListView* lv = list_of(w);
        ASSERT_TRUE(lv);
        click_line(w, lv, text);
    };
}

int closed_calls = 0;
void on_closed() { closed_calls++; }

class BodyWindow : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        screen = tools_open_test_screen();
        ASSERT_TRUE(screen);
        main_window = twin_create_window(screen, 0, 0, 300, 200, "Modeler", nullptr, nullptr, TWIN_MOVABLE);
        ASSERT_TRUE(main_window);
        shell_settings.main_window = main_window;
        shell_settings.screen = screen;
        help_pages_start();
        notices.clear();
        questions.clear();
        closed_calls = 0;
        steps.clear();
        next_step = 0;
        plat_test_set_idle_hook(run_step);
        plat_test_run_until_idle();
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        body_window_set_close_callback(nullptr);
        body_window_close();
        help_exit();
        BodyToolTest::TearDown();
        tools_close_test_screen();
    }
    void script(std::vector<Step> s)
    {
        steps = std::move(s);
        next_step = 0;
    }
    // Clicks a button of the window by its number (BODY_WINDOW_BUTTONS is
    // "Info") and runs until the window library is idle; the script must
    // be used up.
    void click(int index)
    {
        TwinWindow* w = body_window_window();
        TwinGadget* g = tgad_find(body_window_gadget(index));
        ASSERT_TRUE(w && g);
        plat_test_click(w->x + g->x + g->w / 2, w->y + g->y + g->h / 2, 0);
        plat_test_run_until_idle();
        EXPECT_EQ(next_step, steps.size()) << "script not used up at button " << index;
    }
    void choose(const std::string& body)
    {
        TwinWindow* w = body_window_window();
        auto* lv = reinterpret_cast<TgadListView*>(tgad_find(body_window_list()));
        ASSERT_TRUE(w && lv);
        click_line(w, lv, body);
        plat_test_run_until_idle();
    }
    std::vector<std::string> listed()
    {
        std::vector<std::string> out;
        auto* lv = reinterpret_cast<TgadListView*>(tgad_find(body_window_list()));
        for (ListNode* n = lv ? lv->items : nullptr; n; n = n->next)
            out.emplace_back(lv->item_text(reinterpret_cast<TgadListItem*>(n->data)->data));
        return out;
    }
    static void select_upper(GEO_OBJEKT* b)
    {
        for (int i = 0; i < geo_get_point_count(b); i++) {
            Vec3 p;
            geo_get_point(b, i, &p);
            if (p.z > 0.9f)
                geo_select_point(b, i);
        }
    }
    static std::vector<int> corners(GEO_OBJEKT* b)
    {
        std::vector<int> out;
        for (int i = 0; i < drei_get_triangle_count(b); i++) {
            int a, bb, c, x;
            drei_get_triangle(b, i, &a, &bb, &c, &x);
            out.insert(out.end(), {a, bb, c});
        }
        return out;
    }
    TwinScreen* screen = nullptr;
    TwinWindow* main_window = nullptr;
};

TEST_F(BodyWindow, LayoutListAndInfo)
{
    GEO_OBJEKT* q = box("Q");
    ASSERT_EQ(body_window_show(q), 1);
    TwinWindow* w = body_window_window();
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->title, "Koerper-Funktionen");
    EXPECT_TRUE(w->open);
    const char* labels[] = {"Define",     "Sel-Pkte",    "Add",     "Addneu",        "NeuName",  "Sub",
                            "Doppeln",    "Schneiden",   "Dreiobj", "Rund",          "Eckig",    "K-Loesch",
                            "O-Loesch",   "Def_connect", "umdreh",  "gleichrichten", "Material", "Material",
                            "Unsel-Pkte", "Show",        "Hide",    "Info"};
    for (int i = 0; i <= BODY_WINDOW_BUTTONS; i++) {
        TwinGadget* g = tgad_find(body_window_gadget(i));
        ASSERT_TRUE(g) << i;
        EXPECT_STREQ(g->label, labels[i]);
        EXPECT_EQ(g->window, w);
    }
    EXPECT_EQ(listed(), std::vector<std::string>{"ALL"});
    EXPECT_EQ(body_window_object(), q);
    click(BODY_WINDOW_BUTTONS);
    EXPECT_EQ(help_pages_shown(), std::vector<std::string>{"KP_FUNCS"});

    // The object deleted while shown: the window forgets it, its buttons do nothing.
    GEO_OBJEKT* r = box("R");
    ASSERT_EQ(body_window_show(r), 1);
    obj_delete(OBJ(r));
    EXPECT_EQ(body_window_object(), nullptr);
    EXPECT_TRUE(listed().empty());
    click(14);
    EXPECT_TRUE(notices.empty());
    ASSERT_EQ(body_window_show(q), 1);

    // The close box hides the window: the object is forgotten, the callback
    // runs; shown again, its list takes clicks as before.
    body_window_set_close_callback(on_closed);
    plat_test_click(w->x + w->w - 1 - 10, w->y + 10, 0);
    plat_test_run_until_idle();
    EXPECT_FALSE(w->open);
    EXPECT_EQ(body_window_object(), nullptr);
    EXPECT_EQ(closed_calls, 1);
    ASSERT_EQ(body_window_show(q), 1);
    EXPECT_EQ(body_window_window(), w);
    choose("ALL");
    click(9);  // "Rund"
    EXPECT_NE(drei_body(q)->flags[0], 0);
    EXPECT_TRUE(notices.empty());

    // Closing disposes of the window; the object is forgotten, the callback runs.
    closed_calls = 0;
    body_window_close();
    EXPECT_EQ(body_window_object(), nullptr);
    EXPECT_EQ(closed_calls, 1);
    EXPECT_EQ(body_window_window(), nullptr);
}

// The window uses no key: typed into it (after a click on it, or shown in
// front) the keys reach the main window; a click on the main window keeps
// them there.
TEST_F(BodyWindow, KeysGoOnToTheMainWindow)
{
    keys_heard().clear();
    ASSERT_TRUE(twin_add_key_handler(main_window, hear_key));
    GEO_OBJEKT* q = box("Q");
    ASSERT_EQ(body_window_show(q), 1);
    TwinWindow* w = body_window_window();
    plat_test_type("a");
    plat_test_run_until_idle();
    plat_test_click(w->x + w->w / 2, w->y + w->h - 8, 0);  // below the buttons and the list
    plat_test_run_until_idle();
    plat_test_type("b");
    plat_test_click(main_window->x + 20, main_window->y + main_window->h - 20, 0);
    plat_test_run_until_idle();
    plat_test_type("c");
    plat_test_run_until_idle();
    EXPECT_EQ(keys_heard(), "abc");
    twin_remove_key_handler(main_window, hear_key);
}

TEST_F(BodyWindow, DefineDoubleAndDeleteThroughButtons)
{
    GEO_OBJEKT* q = box("Q");
    ASSERT_EQ(body_window_show(q), 1);
    // Without selected points "Define" asks nothing and adds nothing.
    click(0);
    EXPECT_EQ(listed(), std::vector<std::string>{"ALL"});

    select_upper(q);
    script({name("oben")});
    click(0);
    EXPECT_EQ(listed(), (std::vector<std::string>{"ALL", "oben"}));
    ASSERT_TRUE(drei_find_point_group(q, "oben"));
    EXPECT_EQ(drei_find_point_group(q, "oben")->count, 2);

    choose("oben");
    script({name("kopie")});
    click(6);  // "Doppeln"
    EXPECT_EQ(geo_get_point_count(q), 12);
    EXPECT_EQ(drei_get_triangle_count(q), 14);
    EXPECT_EQ(listed(), (std::vector<std::string>{"ALL", "oben", "kopie"}));

    // "O-Loesch" asks first; a no keeps everything.
    choose("kopie");
    click(12);
    EXPECT_EQ(drei_get_triangle_count(q), 14);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Wirklich Dreiecke der Koerper loeschen ");
    answer_yes(1);
    click(12);  // the choice stayed after the refused action
    EXPECT_EQ(geo_get_point_count(q), 8);
    EXPECT_EQ(drei_get_triangle_count(q), 12);
    EXPECT_NEAR(measure(q).volume, 1, 1e-6);
    EXPECT_TRUE(notices.empty());
}

TEST_F(BodyWindow, ChoiceWantedAndFlipTwice)
{
    GEO_OBJEKT* q = box("Q");
    ASSERT_EQ(body_window_show(q), 1);
    for (int b : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 18}) {
        notices.clear();
        click(b);
        ASSERT_EQ(notices.size(), 1u) << b;
        EXPECT_EQ(notices[0], "1 oder mehrere Koerper auswaehlen") << b;
    }
    const std::vector<int> before = corners(q);
    choose("ALL");
    click(14);  // "umdreh"
    EXPECT_NEAR(measure(q).volume, -1, 1e-6);
    choose("ALL");
    click(14);
    EXPECT_EQ(corners(q), before);

    // Show and Hide on a body without textures.
    notices.clear();
    click(19);
    click(20);
    EXPECT_EQ(notices, (std::vector<std::string>{"Q hat noch keine Texturen", "Q hat noch keine Texturen"}));
}

TEST_F(BodyWindow, SubtractAddRenameAndFlags)
{
    GEO_OBJEKT* q = box("Q");
    select_upper(q);
    ASSERT_EQ(body_window_show(q), 1);
    script({name("oben")});
    click(0);
    // All bodies chosen: refused (the choice stays).
    choose("ALL");
    choose("oben");
    click(5);
    EXPECT_EQ(notices, std::vector<std::string>{"Nicht alle Koerper zum abziehen auswaehlen"});

    // "ALL" taken from "oben" would empty it: asked, a no keeps it.
    choose("oben");  // now "ALL" alone
    script({pick("oben")});
    click(5);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "alle Dreiecke werden abgezogen. oben wird dadurch geloescht. Weiter ?");
    EXPECT_TRUE(drei_find_point_group(q, "oben"));
    // "oben" taken from "ALL" leaves ten triangles.
    choose("ALL");
    choose("oben");
    script({pick("ALL")});
    click(5);
    ASSERT_TRUE(drei_find_point_group(q, "ALL"));
    EXPECT_EQ(drei_find_point_group(q, "ALL")->count, 10);
    // ... and "Add" puts them back.
    choose("oben");
    script({pick("ALL")});
    click(2);
    EXPECT_EQ(drei_find_point_group(q, "ALL")->count, 12);

    // "NeuName" proposes the old name; "Addneu" makes a body of the union.
    choose("oben");
    script({name("deckel")});
    click(4);
    EXPECT_EQ(listed(), (std::vector<std::string>{"ALL", "deckel"}));
    choose("deckel");
    script({name("beide")});
    click(3);
    ASSERT_TRUE(drei_find_point_group(q, "beide"));
    EXPECT_EQ(drei_find_point_group(q, "beide")->count, 2);

    // "Rund" and "Eckig" set the flag byte of the chosen bodies' triangles.
    choose("deckel");
    click(9);
    DREI_OBJEKT* d = drei_body(q);
    int round = 0;
    for (int i = 0; i < d->count; i++)
        round += d->flags[i] != 0;
    EXPECT_EQ(round, 2);
    choose("deckel");
    click(10);
    round = 0;
    for (int i = 0; i < d->count; i++)
        round += d->flags[i] != 0;
    EXPECT_EQ(round, 0);

    // "K-Loesch" removes the body, the triangles stay.
    answer_yes(1);
    choose("beide");
    click(11);
    EXPECT_FALSE(drei_find_point_group(q, "beide"));
    EXPECT_EQ(drei_get_triangle_count(q), 12);
}

TEST_F(BodyWindow, CutAndMoveIntoNewObject)
{
    GEO_OBJEKT* q = box("Q");
    select_upper(q);
    ASSERT_EQ(body_window_show(q), 1);
    script({name("oben")});
    click(0);
    // "Schneiden": the body gets points of its own.
    choose("oben");
    click(7);
    EXPECT_EQ(drei_get_triangle_count(q), 12);
    EXPECT_EQ(geo_get_point_count(q), 12);
    ASSERT_TRUE(drei_find_point_group(q, "oben"));
    EXPECT_EQ(drei_find_point_group(q, "oben")->count, 2);
    EXPECT_NEAR(measure(q).area, 6, 1e-5);

    // "Dreiobj": the body moves into a new object hung under the old one.
    pkl_main_id = pkl_new();
    pkl_add_object(pkl_main_id, q);
    choose("oben");
    script({name("Deckel")});
    click(8);
    EXPECT_EQ(drei_get_triangle_count(q), 10);
    QVL_OBJEKT* lid = nullptr;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (std::strcmp(reinterpret_cast<QVL_OBJEKT*>(n->data)->name, "Deckel") == 0)
            lid = reinterpret_cast<QVL_OBJEKT*>(n->data);
    ASSERT_TRUE(lid);
    EXPECT_EQ(geo_get_father(GEO(lid)), q);
    EXPECT_EQ(drei_get_triangle_count(GEO(lid)), 2);
    EXPECT_EQ(geo_get_point_count(GEO(lid)), 4);
    EXPECT_TRUE(pkl_contains(pkl_main_id, GEO(lid)));
    // The points sit about the new origin; in the world they stay where they were.
    Vec3 p;
    for (int i = 0; i < 4; i++) {
        geo_get_point(GEO(lid), i, &p);
        EXPECT_NEAR(p.z, 0, 1e-6);
        p = world_point(GEO(lid), i);
        EXPECT_NEAR(p.z, 1, 1e-5);
    }
}

TEST_F(BodyWindow, ConsistentOrientationAndConnect)
{
    GEO_OBJEKT* q = box("Q");
    int a, b, c, x;
    drei_get_triangle(q, 5, &a, &b, &c, &x);
    drei_set_triangle(q, 5, a, c, b);
    ASSERT_EQ(body_window_show(q), 1);
    choose("ALL");
    click(15);  // "gleichrichten"
    EXPECT_TRUE(notices.empty());
    EXPECT_NEAR(measure(q).volume, 1, 1e-6);
    EXPECT_NEAR(measure(q).sum[0], 0, 1e-6);
    EXPECT_NEAR(measure(q).sum[2], 0, 1e-6);

    // "Def_connect" from one selected point takes the whole box; a cancel adds nothing.
    geo_select_point(q, 0);
    script({cancel()});
    click(13);
    EXPECT_EQ(listed(), std::vector<std::string>{"ALL"});
    script({name("zus")});
    click(13);
    ASSERT_TRUE(drei_find_point_group(q, "zus"));
    EXPECT_EQ(drei_find_point_group(q, "zus")->count, 12);
}

TEST_F(BodyWindow, MaterialsAndPointSelection)
{
    GEO_OBJEKT* q = box("Q");
    QVL_OBJEKT* red = obj_create(CLS_GRUND_MAT);
    obj_set_name(red, "Rot");
    select_upper(q);
    ASSERT_EQ(body_window_show(q), 1);
    script({name("oben")});
    click(0);

    // "Sel-Pkte" and "Unsel-Pkte" on the chosen body's points.
    pts_deselect_all(&q->points);
    choose("oben");
    click(1);
    EXPECT_EQ(pts_get_selected_count(&q->points), 4);
    choose("oben");
    click(18);
    EXPECT_EQ(pts_get_selected_count(&q->points), 0);

    // "Material" binds a material chosen from the list to the chosen bodies.
    choose("oben");
    script({pick("Rot")});
    click(16);
    DREI_OBJEKT* d = drei_body(q);
    ASSERT_EQ(d->binding_count, 1);
    auto* mb = reinterpret_cast<MaterialBinding*>(d->bindings->data);
    EXPECT_EQ(mb->material, red);
    int bound = 0;
    for (int i = 0; i < d->count; i++)
        bound += d->attrs[i] == mb->attr;
    EXPECT_EQ(bound, 2);
    // "Material" of "Define": a body from one binding's triangles, its name proposed.
    script({pick("Rot"), [] { plat_test_key(VK_RETURN, 13); }});
    click(17);
    ASSERT_TRUE(drei_find_point_group(q, "Rot"));
    EXPECT_EQ(drei_find_point_group(q, "Rot")->count, 2);
    EXPECT_TRUE(notices.empty());
}

}  // namespace
