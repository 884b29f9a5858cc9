// The Display-Manager inside the modeler as a user meets it: the sample
// scene read through Projekt > Lesen > Alles and fitted into the views,
// shown in the camera view and in all four views, and a new body deleted
// again with the "Del" tool.
#include <strings.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/modeler/app_fixture.h"
#include "tests/modeler/list_answers.h"
#include "platform/presenter.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/views/dm.h"
#include "modeler/managers/managers.h"
#include "modeler/views/view.h"
#include "modeler/edit/edit_mode.h"

namespace shell_test {
namespace {

// The pixels of a view that are not the background.
int drawn_in(int view)
{
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    int w = 0, h = 0;
    BYTE* p = plat_window_buffer(app.main_window->data->hwnd, &w, &h);
    int lit = 0;
    for (int y = y0 + 20; y < y1 && y < h; y++)  // below the label
        for (int x = x0 + 1; x < x1 && x < w; x++)
            lit += p[static_cast<size_t>(y) * w + x] != 0;
    return lit;
}

std::vector<BYTE> view_pixels(int view)
{
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    int w = 0, h = 0;
    BYTE* p = plat_window_buffer(app.main_window->data->hwnd, &w, &h);
    std::vector<BYTE> out;
    for (int y = y0; y <= y1 && y < h; y++)
        for (int x = x0; x <= x1 && x < w; x++)
            out.push_back(p[static_cast<size_t>(y) * w + x]);
    return out;
}

void click_in_main(int x, int y) { plat_test_click(app.main_window->x + x, app.main_window->y + y, 0); }

IconToolButton* dm_tool(const char* name)
{
    IconWindow* iw = mgr_windows[MGR_DISPLAY];
    for (ListNode* n = iw ? iw->tools : nullptr; n; n = n->next) {
        auto* t = reinterpret_cast<IconToolButton*>(n->data);
        if (std::string(t->name) == name)
            return t;
    }
    return nullptr;
}

// The choice of several objects: the user takes "Neu-Drei" when it is
// offered and escapes the list otherwise.
std::vector<std::string>& chosen_titles = list_answers::titles;
void choose_new_body()
{
    step([] { ASSERT_EQ(list_answers::choose({"Neu-Drei"}), 1) << "no list shown"; });
}

// What went to the renderer: the objects of the main list and the camera
// whose names the scene written for it holds.
int rendered_count = -1;
bool rendered_camera = false;
void read_rendered_scene(const std::string& file)
{
    const std::string written = read_file(file);
    auto in_scene = [&](QVL_OBJEKT* o) { return o && !written.empty() && written.find(o->name) != std::string::npos; };
    rendered_count = 0;
    for (ListNode* n = pkl_get_objects(app.main_pkl); n; n = n->next)
        rendered_count += in_scene(reinterpret_cast<QVL_OBJEKT*>(n->data)) ? 1 : 0;
    rendered_camera = in_scene(dm_get_camera());
}

class AppDm : public App {};

TEST_F(AppDm, SampleSceneInTheViewsAndANewBodyDeletedAgain)
{
    const std::string scene = home + "szenen/beispiel.q3";
    std::filesystem::copy_file(QVL3_SAMPLE_SCENE, scene);
    chosen_titles.clear();
    int camera_empty = 0;
    std::vector<std::vector<BYTE>> before(4);
    // The Display-Manager to the front; the camera view shows the empty scene.
    step([&] { plat_test_type("D"); });
    step([&] {
        ASSERT_EQ(manager_in_front(), MGR_DISPLAY);
        ASSERT_EQ(dm.mode, 6);
        camera_empty = drawn_in(dm.views[0]);
    });
    choose_menu(0, 0, 0, [&] { plat_test_filedlg_answer(scene.c_str()); });
    step([&] {
        EXPECT_GT(list_count(pkl_get_objects(app.main_pkl)), 5) << transcript_text();
        // The bodies show in the camera view.
        EXPECT_GT(drawn_in(dm.views[0]), camera_empty + 500);
        plat_test_type("4");
    });
    step([&] {
        ASSERT_EQ(dm.mode, 7);
        EXPECT_EQ(view_get_type(dm.views[1]), 6);
        // Fitted: every view shows the scene.
        for (int s = 0; s < 4; s++)
            EXPECT_GT(drawn_in(dm.views[s]), 500) << "slot " << s;
        // "Render" clicked: the list's objects and the camera go to the
        // renderer once the click's drop is over.
        IconToolButton* render = dm_tool("Render");
        ASSERT_TRUE(render);
        click_in_main(render->x + 5, render->y + 5);
    });
    step([&] {
        read_rendered_scene(home + "tmp/tmp.q3");
        EXPECT_GT(rendered_count, 5);
        EXPECT_TRUE(rendered_camera);
    });
    // Erzeugen > Dreieck > Neu (the views centre on the new body), then
    // "Del" on it: the views as they were with it.
    choose_menu(3, 0, 0);
    step([&] {
        ASSERT_TRUE(obj_find_exact("Neu-Drei"));
        // A new body opens in the edit mode's panels; back to the views.
        plat_test_type("D");
    });
    step([&] {
        IconToolButton* del = dm_tool("Del");
        ASSERT_TRUE(del);
        for (int s = 0; s < 4; s++)
            before[s] = view_pixels(dm.views[s]);
        plat_test_msgbox_answer(IDYES);
        click_in_main(del->x + 5, del->y + 5);
    });
    choose_new_body();
    step([&] {
        EXPECT_EQ(chosen_titles, std::vector<std::string>{"Objekte Loeschen"});
        EXPECT_FALSE(obj_find_exact("Neu-Drei"));
        ASSERT_EQ(dm.mode, 7);
        for (int s = 0; s < 4; s++)
            EXPECT_EQ(view_pixels(dm.views[s]), before[s]) << "slot " << s;
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The tool buttons above the views act in edit mode as in navigation mode:
// after "Geometrie" and a way of moving chosen, "Tools-2" offers its list and makes the chosen object
// the dual-tool object, and "Del" offers its list.
TEST_F(AppDm, ToolButtonsActInEditMode)
{
    const std::string scene = home + "szenen/beispiel.q3";
    std::filesystem::copy_file(QVL3_SAMPLE_SCENE, scene);
    chosen_titles.clear();
    step([&] { plat_test_type("D"); });
    choose_menu(0, 0, 0, [&] { plat_test_filedlg_answer(scene.c_str()); });
    step([&] {
        ASSERT_EQ(manager_in_front(), MGR_DISPLAY);
        click_bar_button("Geometrie");
    });
    // A way of moving chosen on the bars (key "$"): presses in the views
    // are the edit mode's now.
    step([&] { plat_test_type("$"); });
    step([&] {
        ASSERT_EQ(dm.nav_mode, 0);
        ASSERT_GE(edm_geo_mode(), 0);
        choices.push_back(0);
        IconToolButton* tools2 = dm_tool("Tools-2");
        ASSERT_TRUE(tools2);
        click_in_main(tools2->x + 5, tools2->y + 5);
    });
    step([&] {
        EXPECT_EQ(choice_titles, std::vector<std::string>{"Tool2"});
        EXPECT_TRUE(dm.dual);
        IconToolButton* del = dm_tool("Del");
        ASSERT_TRUE(del);
        click_in_main(del->x + 5, del->y + 5);
    });
    choose_new_body();  // the scene has no "Neu-Drei": nothing chosen
    step([&] {
        EXPECT_EQ(chosen_titles, std::vector<std::string>{"Objekte Loeschen"});
        EXPECT_EQ(dm.nav_mode, 0);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The materials and texture objects of a scene file: the top-level SURF,
// TXM1 and TXO1 chunks, each as its id and the name of its first ROBJ.
std::set<std::string> material_chunks(const std::string& scene)
{
    auto be = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes && at + i < scene.size(); i++)
            v = v << 8 | static_cast<unsigned char>(scene[at + i]);
        return v;
    };
    std::set<std::string> found;
    for (size_t at = 12; at + 8 <= scene.size(); at += 8 + be(at + 4, 4)) {
        const std::string id = scene.substr(at, 4);
        if (id != "SURF" && id != "TXM1" && id != "TXO1")
            continue;
        size_t robj = scene.find("ROBJ", at + 8);
        if (robj != std::string::npos && robj + 10 <= scene.size())
            found.insert(id + " " + scene.substr(robj + 10, be(robj + 8, 2)));
    }
    return found;
}

// "Render" hands kalto3 the scene with what its objects need: in the
// effects scene the surfaces of the bodies, the floor's texture material
// and its texture object go into the file written for the renderer.
TEST_F(AppDm, RenderToolHandsOverTheMaterials)
{
    const std::string scene = home + "szenen/effekte.q3";
    std::filesystem::copy_file(std::filesystem::path(QVL3_SAMPLE_SCENE).parent_path() / "effekte.q3", scene);
    step([&] { plat_test_type("D"); });
    choose_menu(0, 0, 0, [&] { plat_test_filedlg_answer(scene.c_str()); });
    step([&] {
        ASSERT_EQ(manager_in_front(), MGR_DISPLAY);
        IconToolButton* render = dm_tool("Render");
        ASSERT_TRUE(render);
        click_in_main(render->x + 5, render->y + 5);
    });
    step([&] {
        const std::set<std::string> used = {"SURF Blau",    "SURF Glas",    "SURF Rot",
                                            "SURF Spiegel", "TXM1 Kacheln", "TXO1 Kacheln1"};
        EXPECT_EQ(material_chunks(read_file(home + "tmp/tmp.q3")), used);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The texts of the list choice that waits for an answer, in the order its
// list view shows them.
std::vector<std::string> shown_choices(TwinWindow* list)
{
    std::vector<std::string> texts;
    for (ListNode* n = list ? list->data->gadgets : nullptr; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->type != TGAD_LIST_VIEW)
            continue;
        auto* lv = reinterpret_cast<TgadListView*>(g);
        for (ListNode* i = lv->items; i; i = i->next)
            texts.emplace_back(lv->item_text(reinterpret_cast<TgadListItem*>(i->data)->data));
    }
    return texts;
}
bool sorted_ignoring_case(const std::vector<std::string>& texts)
{
    for (size_t i = 1; i < texts.size(); i++)
        if (strcasecmp(texts[i - 1].c_str(), texts[i].c_str()) > 0)
            return false;
    return true;
}

// The choosers that show objects or windows by name list them sorted, letter
// case ignored, whatever order they are offered in; Escape leaves them
// without a choice.
TEST_F(AppDm, ChoosersShowTheirEntriesSorted)
{
    const std::string scene = home + "szenen/beispiel.q3";
    std::filesystem::copy_file(QVL3_SAMPLE_SCENE, scene);
    struct Row {
        const char* title;
        std::function<void()> open;  // the user's click that opens the list
    };
    auto tool = [](const char* name) {
        return [name] {
            IconToolButton* t = dm_tool(name);
            ASSERT_TRUE(t) << name;
            click_in_main(t->x + 5, t->y + 5);
        };
    };
    const Row rows[] = {
        {"Objekte Loeschen", tool("Del")},
        {"Objekte aus PKL loeschen", tool("Del-PKL")},
        {"Welches Window",
         [] {
             POINT p{};
             ASSERT_TRUE(plat_test_menu_bar_item(app.bar_window->data->hwnd, 4, &p));  // Bild
             plat_test_click(p.x, p.y, 0);
         }},
    };
    int objects = 0, listed = 0;
    step([&] { plat_test_type("D"); });
    choose_menu(0, 0, 0, [&] { plat_test_filedlg_answer(scene.c_str()); });
    step([&] {
        // The scene's list is not in name order: only a sort puts it there.
        std::vector<std::string> names;
        for (ListNode* n = pkl_get_objects(app.main_pkl); n; n = n->next)
            if (!reinterpret_cast<QVL_OBJEKT*>(n->data)->secret)
                names.emplace_back(reinterpret_cast<QVL_OBJEKT*>(n->data)->name);
        objects = static_cast<int>(names.size());
        listed = list_count(pkl_get_objects(app.main_pkl));
        ASSERT_GT(objects, 2) << transcript_text();
        ASSERT_FALSE(sorted_ignoring_case(names));
    });
    for (const Row& row : rows) {
        step(row.open);
        if (std::string(row.title) == "Welches Window")
            step([] {
                POINT p{};
                ASSERT_TRUE(plat_test_menu_popup_item(0, 3, &p));  // Window->CMAP
                plat_test_click(p.x, p.y, 0);
            });
        step([&row, &objects] {
            TwinWindow* list = requester();
            ASSERT_TRUE(list) << row.title;
            EXPECT_STREQ(list->title, row.title);
            std::vector<std::string> shown = shown_choices(list);
            EXPECT_GT(shown.size(), 1u) << row.title;
            if (std::string(row.title) != "Welches Window") {
                EXPECT_EQ(static_cast<int>(shown.size()), objects) << row.title;
            }
            EXPECT_TRUE(sorted_ignoring_case(shown)) << row.title << ": " << ::testing::PrintToString(shown);
            plat_test_key(VK_ESCAPE, 27);
        });
        step([&row, &listed] {
            EXPECT_FALSE(requester()) << row.title;
            EXPECT_EQ(list_count(pkl_get_objects(app.main_pkl)), listed) << row.title;
        });
    }
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The main window's pixels of a view, as a snapshot of the window shows them.
std::vector<BYTE> view_snapshot(int view)
{
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    std::vector<BYTE> all;
    int w = 0, h = 0;
    if (!plat_test_snapshot(app.main_window->data->hwnd, all, &w, &h))
        return {};
    std::vector<BYTE> out;
    for (int y = y0; y <= y1 && y < h; y++)
        for (int x = x0; x <= x1 && x < w; x++)
            out.push_back(all[static_cast<size_t>(y) * w + x]);
    return out;
}

// A window over the views goes away: closed, moved off them, or a file
// requester that ends. The views show again what they showed before.
TEST_F(AppDm, UncoveredViewsShowWhatTheyShowedBefore)
{
    const std::string scene = home + "szenen/beispiel.q3";
    std::filesystem::copy_file(QVL3_SAMPLE_SCENE, scene);
    std::vector<std::vector<BYTE>> before(4);
    auto views_as_before = [&](const char* after) {
        for (int s = 0; s < 4; s++)
            EXPECT_EQ(view_snapshot(dm.views[s]), before[s]) << after << ", slot " << s;
    };
    step([&] { plat_test_type("D"); });
    choose_menu(0, 0, 0, [&] { plat_test_filedlg_answer(scene.c_str()); });
    step([&] { plat_test_type("4"); });
    step([&] {
        ASSERT_EQ(dm.mode, 7);
        for (int s = 0; s < 4; s++) {
            before[s] = view_snapshot(dm.views[s]);
            ASSERT_FALSE(before[s].empty());
        }
        click_bar_button("Erzeugen");
    });
    // The panel dragged by its caption into the middle of the first view,
    // then back off the views.
    step([&] {
        TwinWindow* p = app.create_panel;
        ASSERT_TRUE(p && p->open);
        int x0, y0, x1, y1;
        view_get_rect(dm.views[0], &x0, &y0, &x1, &y1);
        const int cx = app.main_window->x + (x0 + x1) / 2, cy = app.main_window->y + (y0 + y1) / 2;
        plat_test_mouse_down(p->x + 20, p->y + 8, 0);
        plat_test_mouse_move(cx, cy);
        plat_test_mouse_up(cx, cy, 0);
    });
    step([&] {
        TwinWindow* p = app.create_panel;
        ASSERT_EQ(plat_test_window_at(p->x + p->w / 2, p->y + p->h / 2), p->data->hwnd);
        ASSERT_GT(p->y, app.main_window->y + 100);  // it stands over the view now
        plat_test_mouse_down(p->x + 20, p->y + 8, 0);
        plat_test_mouse_move(20, 8);
        plat_test_mouse_up(20, 8, 0);
    });
    step([&] {
        ASSERT_LT(app.create_panel->y, app.main_window->y);
        views_as_before("panel moved off");
        click_bar_button("Erzeugen");
    });
    step([&] {
        ASSERT_FALSE(app.create_panel->open);
        views_as_before("panel closed");
        plat_test_filedlg_interactive(true);
    });
    // The file requester over the views, ended with Escape.
    choose_menu(0, 0, 0);
    step([&] {
        HWND top = plat_test_window_at(512, 400);
        ASSERT_NE(top, app.main_window->data->hwnd);
        plat_test_key(VK_ESCAPE, 27);
    });
    step([&] {
        plat_test_filedlg_interactive(false);
        views_as_before("requester ended");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// "Geometrie" brings the edit mode's bars beside the four views and takes
// them away again: the parallel views keep the part of the scene they
// showed (here zoomed in with key 5 after the scene was fitted) and show it
// again as before once the bars are gone.
TEST_F(AppDm, EditModeBarsKeepWhatTheFourViewsShow)
{
    const std::string scene = home + "szenen/beispiel.q3";
    std::filesystem::copy_file(QVL3_SAMPLE_SCENE, scene);
    std::vector<std::vector<BYTE>> before(4);
    std::vector<int> ink(4);
    std::vector<float> zoom(4);
    auto zoom_of = [](int slot) {
        ShellView* v = view_find_shell(dm.views[slot]);
        return v ? v->zoom : -1.0f;
    };
    step([&] { plat_test_type("D"); });
    choose_menu(0, 0, 0, [&] { plat_test_filedlg_answer(scene.c_str()); });
    step([&] { plat_test_type("4"); });
    step([&] { plat_test_type("5"); });
    step([&] {
        ASSERT_EQ(dm.mode, 7);
        for (int s = 0; s < 4; s++) {
            before[s] = view_snapshot(dm.views[s]);
            ink[s] = drawn_in(dm.views[s]);
            zoom[s] = zoom_of(s);
            ASSERT_GT(ink[s], 500) << "slot " << s;
        }
        click_bar_button("Geometrie");
    });
    step([&] {
        ASSERT_EQ(edm_is_on(), 1);
        for (int s : {0, 2, 3}) {
            EXPECT_EQ(zoom_of(s), zoom[s]) << "slot " << s;
            // A little narrower beside the bars, but the same scene.
            EXPECT_GT(drawn_in(dm.views[s]), ink[s] / 2) << "slot " << s;
        }
        click_bar_button("Geometrie");
    });
    step([&] {
        ASSERT_EQ(edm_is_on(), 0);
        for (int s = 0; s < 4; s++)
            EXPECT_EQ(view_snapshot(dm.views[s]), before[s]) << "slot " << s;
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
