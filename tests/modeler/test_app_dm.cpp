// The Display-Manager inside the modeler as a user meets it: the sample
// scene read through Projekt > Lesen > Alles and fitted into the views,
// shown in the camera view and in all four views, and a new body deleted
// again with the "Del" tool.
#include <filesystem>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "platform/presenter.h"
#include "objects/geo_objekt.h"
#include "objects/pkl.h"
#include "modeler/views/dm.h"
#include "modeler/managers/managers.h"
#include "modeler/views/view.h"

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

std::vector<std::string> chosen_titles;
ListNode* choose_new_body(const char* title, ListNode* objects)
{
    chosen_titles.emplace_back(title);
    ListNode* out = nullptr;
    for (ListNode* n = objects; n; n = n->next)
        if (std::string(reinterpret_cast<QVL_OBJEKT*>(n->data)->name) == "Neu-Drei")
            list_append(&out, n->data);
    return out;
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
    auto* saved_many = dm_choose_many;
    dm_choose_many = choose_new_body;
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
    step([&] {
        EXPECT_EQ(chosen_titles, std::vector<std::string>{"Objekte Loeschen"});
        EXPECT_FALSE(obj_find_exact("Neu-Drei"));
        ASSERT_EQ(dm.mode, 7);
        for (int s = 0; s < 4; s++)
            EXPECT_EQ(view_pixels(dm.views[s]), before[s]) << "slot " << s;
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
    dm_choose_many = saved_many;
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

}  // namespace
}  // namespace shell_test
