// The modeler's managers as a user meets them: the one whose face the main
// window shows is the one that takes the clicks there, at start (the
// Display-Manager) and after switching with the bar's buttons; in the
// TOOL-Manager a click on the camera's icon offers the camera's tools, and
// "Clean" puts bodies, lines and Bezier surfaces in their groups.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/modeler/app_fixture.h"
#include "modeler/managers/managers.h"
#include "modeler/views/dm.h"
#include "objects/geo/pkl.h"
#include "objects/geo/geo_objekt.h"
#include "tovak/tdraw.h"

namespace shell_test {
namespace {

// The labels of every choice list shown so far, without their titles.
std::vector<std::vector<std::string>> offered_labels()
{
    std::vector<std::vector<std::string>> out;
    for (const std::vector<std::string>& list : popup_script::shown)
        out.emplace_back(list.begin() + 1, list.end());
    return out;
}

// A left click at a point of the main window, as the mouse gives it.
void click_in_main(int x, int y) { plat_test_click(app.main_window->x + x, app.main_window->y + y, 0); }

// A tool button's face in its window's coordinates: its double frame from
// (x0, y0) to (x1, y1), the black shadow 3 pixels off to the lower right.
struct Face {
    int x0, y0, x1, y1;
    bool operator==(const Face& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    bool operator<(const Face& o) const { return y0 != o.y0 ? y0 < o.y0 : x0 < o.x0; }
};
Face face_of(const IconToolButton* t) { return {t->x, t->y, t->x + t->width - 4, t->y + t->height - 4}; }

// The desktop as the screen shows it, and the colour index of one of its
// pixels given in a window's coordinates (-1 off the screen).
struct Screen {
    std::vector<BYTE> px;
    int w = 0, h = 0;
    Screen() { plat_test_snapshot(nullptr, px, &w, &h); }
    int at(TwinWindow* win, int x, int y) const
    {
        x += win->x, y += win->y;
        return x >= 0 && y >= 0 && x < w && y < h ? px[static_cast<size_t>(y) * w + x] : -1;
    }
};

// Whether the screen shows a window at a point of it (no other window over
// it).
bool shown_at(TwinWindow* win, int x, int y)
{
    return win->open && plat_test_window_at(win->x + x, win->y + y) == win->data->hwnd;
}

// The button faces the screen shows in a window, read from its pixels: a
// run of the text colour whose next row is the inner frame (one pixel in),
// closed below by a run of the same width, with the shadow right of it and
// below it.
std::vector<Face> faces_on_screen(TwinWindow* win = app.main_window)
{
    const Screen s;
    const int ink = tdraw_text_color(win), shadow = tdraw_black_color(win);
    auto at = [&](int x, int y) { return shown_at(win, x, y) ? s.at(win, x, y) : -1; };
    auto row_is = [&](int y, int a, int b, int colour) {
        for (int x = a; x <= b; x++)
            if (at(x, y) != colour)
                return false;
        return true;
    };
    std::vector<Face> out;
    for (int y = 0; y + 12 < win->h; y++)
        for (int x = 0; x < win->w; x++) {
            if (at(x, y) != ink || at(x - 1, y) == ink)
                continue;
            int b = x;
            while (at(b + 1, y) == ink)
                b++;
            if (b - x < 12 || at(x + 1, y - 1) == ink || !row_is(y + 1, x + 1, b - 1, ink))
                continue;
            for (int y1 = y + 6; y1 < y + 40 && y1 < win->h; y1++)
                if (row_is(y1, x, b, ink)) {
                    while (row_is(y1 + 1, x, b, ink))  // the inner frame's bottom first
                        y1++;
                    if (at(b + 2, (y + y1) / 2) == shadow && at((x + b) / 2, y1 + 2) == shadow)
                        out.push_back({x, y, b, y1});
                    break;
                }
            x = b;
        }
    std::sort(out.begin(), out.end());
    return out;
}

// The faces of a manager's framed tool buttons (the ones with a shadow)
// where the screen shows its window, in screen order.
std::vector<Face> faces_of(int manager)
{
    std::vector<Face> out;
    TwinWindow* win = icw_get_window(mgr_windows[manager]);
    for (ListNode* n = mgr_windows[manager]->tools; n; n = n->next) {
        auto* t = reinterpret_cast<IconToolButton*>(n->data);
        Face f = face_of(t);
        if (t->kind == 2 && shown_at(win, f.x0, f.y0) && shown_at(win, f.x1 + 3, f.y1 + 3))
            out.push_back(f);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The manager whose faces are the ones the screen shows in a window, or -1.
int manager_on_screen(TwinWindow* win = app.main_window)
{
    const std::vector<Face> shown = faces_on_screen(win);
    for (int m = 0; m < MGR_COUNT; m++)
        if (!shown.empty() && icw_get_window(mgr_windows[m]) == win && faces_of(m) == shown)
            return m;
    return -1;
}

// A click on the middle of the face a manager's tool has on the screen.
void click_face_of(int manager, const char* name)
{
    TwinWindow* win = icw_get_window(mgr_windows[manager]);
    for (const Face& f : faces_on_screen(win))
        for (ListNode* n = mgr_windows[manager]->tools; n; n = n->next) {
            auto* t = reinterpret_cast<IconToolButton*>(n->data);
            if (face_of(t) == f && std::string(t->name) == name) {
                plat_test_click(win->x + (f.x0 + f.x1) / 2, win->y + (f.y0 + f.y1) / 2, 0);
                return;
            }
        }
    FAIL() << "no face of " << name << " on the screen";
}

// The text-coloured pixels of the status line on the screen.
int status_ink()
{
    const Screen s;
    int n = 0;
    for (int y = dm.status_top; y < dm.status_top + dm.status_height; y++)
        for (int x = dm.content.x0; x < dm.content.x1; x++)
            n += shown_at(app.main_window, x, y) && s.at(app.main_window, x, y) == tdraw_text_color(app.main_window);
    return n;
}

class ManagerFlow : public App {};

// At start the main window shows the Display-Manager (its tool buttons, its
// status line) and that is what takes the clicks: a click on its "Center"
// asks for the object, one where the TOOL-Manager keeps the camera's icon
// offers no tools. The PKL-Manager, switched in by the bar's "Kontrolle",
// then shows its own buttons, takes the click on "Clear", and is not drawn
// over when the views are redrawn; the bar's "Display" brings the
// Display-Manager back, face and clicks.
TEST_F(ManagerFlow, TheManagerOnScreenTakesTheClicks)
{
    QVL_OBJEKT* body = nullptr;
    std::vector<BYTE> pkl_face;
    step([&] {
        EXPECT_EQ(manager_in_front(), MGR_DISPLAY);
        EXPECT_EQ(manager_on_screen(), MGR_DISPLAY);
        EXPECT_EQ(faces_on_screen().size(), 10u);
        EXPECT_EQ(std::string(dm.status), "Display-Manager");
        EXPECT_GT(status_ink(), 20);
        body = obj_create(CLS_DREI_OBJEKT);
        obj_set_name(body, "Koerper");
        pkl_add_object(pkl_main_id, GEO(body));
        int x, y;
        ASSERT_EQ(icw_get_icon_pos(mgr_windows[MGR_TOOL], reinterpret_cast<intptr_t>(app.camera), &x, &y), 1);
        click_in_main(x + 4, y + 4);
    });
    step([] { click_face_of(MGR_DISPLAY, "Center"); });
    step([] {
        EXPECT_EQ(choice_titles, std::vector<std::string>{"Zentrieren auf"});
        click_bar_button("Kontrolle");
    });
    step([] { click_panel_button(app.control_panel, 2); });
    step([] { click_panel_button(app.control_subs[2], 0); });
    step([] {
        // The two panels closed as their close boxes would.
        for (TwinWindow* panel : {app.control_subs[2], app.control_panel})
            PostMessageA(panel->data->hwnd, WM_CLOSE, 0, 0);
    });
    step([&] {
        ASSERT_EQ(manager_in_front(), MGR_PKL);
        EXPECT_EQ(manager_on_screen(), MGR_PKL);
        // The views redrawn, as after every change of the scene: the
        // PKL-Manager stays on the screen as it was.
        const Screen before;
        dm_redraw();
        dm_set_status_text("Display-Manager");
        EXPECT_TRUE(Screen().px == before.px);
        ASSERT_TRUE(pkl_contains(pkl_main_id, GEO(body)));
        click_face_of(MGR_PKL, "Clear");
    });
    step([&] {
        EXPECT_FALSE(pkl_contains(pkl_main_id, GEO(body)));
        EXPECT_EQ(manager_on_screen(), MGR_PKL);
        pkl_add_object(pkl_main_id, GEO(body));
        click_bar_button("Display");
    });
    step([] {
        ASSERT_EQ(manager_in_front(), MGR_DISPLAY);
        EXPECT_EQ(manager_on_screen(), MGR_DISPLAY);
        EXPECT_GT(status_ink(), 20);
        click_face_of(MGR_DISPLAY, "Center");
    });
    step([] { EXPECT_EQ(choice_titles, (std::vector<std::string>{"Zentrieren auf", "Zentrieren auf"})); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// "Save" of the PKL-Manager, clicked without a drag, writes the whole scene
// into the file the user picks once the click is over, as Projekt >
// Schreiben > Alles does: both files hold the same bytes.
TEST_F(ManagerFlow, TheManagersSaveWritesTheWholeSceneAsTheMenuDoes)
{
    const std::string by_save = home + "save.q3", by_menu = home + "alles.q3";
    step([] {
        QVL_OBJEKT* body = obj_create(CLS_DREI_OBJEKT);
        obj_set_name(body, "Koerper");
        pkl_add_object(pkl_main_id, GEO(body));
        click_bar_button("Kontrolle");
    });
    step([] { click_panel_button(app.control_panel, 2); });
    step([] { click_panel_button(app.control_subs[2], 0); });
    step([] {
        for (TwinWindow* panel : {app.control_subs[2], app.control_panel})
            PostMessageA(panel->data->hwnd, WM_CLOSE, 0, 0);
    });
    step([&] {
        ASSERT_EQ(manager_on_screen(), MGR_PKL);
        plat_test_filedlg_answer(by_save.c_str());
        click_face_of(MGR_PKL, "Save");
    });
    choose_menu(0, 1, 0, [&] { plat_test_filedlg_answer(by_menu.c_str()); });
    step([&] {
        const std::string saved = read_file(by_save);
        EXPECT_NE(saved.find("Koerper"), std::string::npos) << by_save;
        EXPECT_EQ(saved, read_file(by_menu));
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// With a drag-drop window the managers that follow the objects show there,
// the TOOL-Manager first, and the main window keeps the Display-Manager.
// "P" opens the window titled "PKL" with the PKL-Manager's face, which takes
// the click on "Clear"; closed, the window takes the PKL-Manager with it, and
// "P" brings both back.
TEST_F(ManagerFlow, ADragDropWindowShowsTheManagerThatTakesItsClicks)
{
    std::string cfg = read_file(home + "qvl3.cfg");
    size_t at = cfg.find("DRAGDROP_WINDOW 0");
    ASSERT_NE(at, std::string::npos);
    write_file(home + "qvl3.cfg", cfg.replace(at, strlen("DRAGDROP_WINDOW 0"), "DRAGDROP_WINDOW 1"));
    QVL_OBJEKT* body = nullptr;
    step([&] {
        ASSERT_TRUE(app.dragdrop_window);
        EXPECT_EQ(manager_in_front(), MGR_DISPLAY);
        EXPECT_EQ(manager_on_screen(), MGR_DISPLAY);
        EXPECT_EQ(icw_get_window(mgr_windows[MGR_TOOL]), app.dragdrop_window);
        EXPECT_TRUE(icw_is_open(mgr_windows[MGR_TOOL]));
        EXPECT_EQ(mgr_open_manager(), mgr_windows[MGR_TOOL]);
        body = obj_create(CLS_DREI_OBJEKT);
        obj_set_name(body, "Koerper");
        pkl_add_object(pkl_main_id, GEO(body));
        plat_test_type("P");
    });
    step([&] {
        ASSERT_TRUE(app.dragdrop_window->open);
        char title[40] = "";
        GetWindowTextA(app.dragdrop_window->data->hwnd, title, sizeof title);
        EXPECT_EQ(std::string(title), "PKL");
        EXPECT_EQ(manager_on_screen(app.dragdrop_window), MGR_PKL);
        click_face_of(MGR_PKL, "Clear");
    });
    step([&] {
        EXPECT_FALSE(pkl_contains(pkl_main_id, GEO(body)));
        PostMessageA(app.dragdrop_window->data->hwnd, WM_CLOSE, 0, 0);
    });
    step([] {
        EXPECT_FALSE(app.dragdrop_window->open);
        EXPECT_FALSE(icw_is_open(mgr_windows[MGR_PKL]));
        EXPECT_EQ(mgr_open_manager(), mgr_windows[MGR_DISPLAY]);
        plat_test_type("P");
    });
    step([] {
        ASSERT_TRUE(app.dragdrop_window->open);
        EXPECT_EQ(manager_on_screen(app.dragdrop_window), MGR_PKL);
        PostMessageA(app.dragdrop_window->data->hwnd, WM_CLOSE, 0, 0);  // the bar shows again
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The TOOL-Manager, brought into the main window (no key or button of the
// bar brings it there), as a user meets it.
TEST_F(ManagerFlow, CameraToolsAndCleanFromTheToolManager)
{
    QVL_OBJEKT *body = nullptr, *line = nullptr, *bez = nullptr;
    step([] {
        ASSERT_EQ(manager_in_front(), MGR_DISPLAY);
        manager_show(MGR_TOOL, app.main_window);
    });
    step([] {
        ASSERT_EQ(manager_in_front(), MGR_TOOL);
        EXPECT_EQ(manager_on_screen(), MGR_TOOL);
        IconWindow* bench = mgr_windows[MGR_TOOL];
        ASSERT_TRUE(icw_is_open(bench));
        EXPECT_EQ(icw_get_window(bench), app.main_window);
        int x, y;
        ASSERT_EQ(icw_get_icon_pos(bench, reinterpret_cast<intptr_t>(app.camera), &x, &y), 1);
        choices = {1};
        click_in_main(x + 4, y + 4);
    });
    step([&] {
        std::vector<std::vector<std::string>> offered = offered_labels();
        ASSERT_EQ(offered.size(), 1u);
        ASSERT_GE(offered[0].size(), 2u);
        EXPECT_EQ(offered[0][0], "Information");
        EXPECT_EQ(offered[0][1], "Zeige-Textur");
        EXPECT_EQ(choice_titles.back(), "Tools");
        EXPECT_EQ(boxes_with("Kamera hat keine Textur"), 1) << transcript_text();

        bez = obj_create(CLS_BEZIER);
        obj_set_name(bez, "Flaeche");
        line = obj_create(CLS_POL_OBJEKT);
        obj_set_name(line, "Linie");
        body = obj_create(CLS_DREI_OBJEKT);
        obj_set_name(body, "Koerper");
        IconToolButton* clean = nullptr;
        for (ListNode* n = mgr_windows[MGR_TOOL]->tools; n; n = n->next)
            if (std::string(reinterpret_cast<IconToolButton*>(n->data)->name) == "Clean")
                clean = reinterpret_cast<IconToolButton*>(n->data);
        ASSERT_TRUE(clean);
        click_in_main(clean->x + 5, clean->y + 5);
    });
    step([&] {
        IconWindow* bench = mgr_windows[MGR_TOOL];
        int xb, yb, xl, yl, xz, yz;
        ASSERT_EQ(icw_get_icon_pos(bench, reinterpret_cast<intptr_t>(body), &xb, &yb), 1);
        ASSERT_EQ(icw_get_icon_pos(bench, reinterpret_cast<intptr_t>(line), &xl, &yl), 1);
        ASSERT_EQ(icw_get_icon_pos(bench, reinterpret_cast<intptr_t>(bez), &xz, &yz), 1);
        EXPECT_EQ(xb, xl);
        EXPECT_EQ(xl, xz);
        EXPECT_LT(yb, yl);
        EXPECT_LT(yl, yz);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// "P" brings the PKL-Manager to the front; a body dragged from the plot-body
// list into "Geo-Objekte" leaves the list the views draw.
TEST_F(ManagerFlow, PklManagerFromItsKey)
{
    QVL_OBJEKT* body = nullptr;
    step([&] {
        body = obj_create(CLS_DREI_OBJEKT);
        obj_set_name(body, "Koerper");
        pkl_add_object(pkl_main_id, GEO(body));
        plat_test_type("P");
    });
    step([&] {
        ASSERT_EQ(manager_in_front(), MGR_PKL);
        IconWindow* iw = mgr_windows[MGR_PKL];
        ASSERT_TRUE(icw_is_open(iw));
        int x, y, x0, y0, x1, y1;
        ASSERT_EQ(icw_get_icon_pos(iw, reinterpret_cast<intptr_t>(body), &x, &y), 1);
        icw_get_content_rect(iw, &x0, &y0, &x1, &y1);
        ASSERT_GT(x, x0 + (x1 - x0) / 3);  // in the right column
        int sx = app.main_window->x + x + 4, sy = app.main_window->y + y + 4;
        int tx = app.main_window->x + x0 + 20, ty = sy + 60;
        plat_test_mouse_down(sx, sy, 0);
        plat_test_mouse_move((sx + tx) / 2, (sy + ty) / 2);
        plat_test_mouse_move(tx, ty);
        plat_test_mouse_up(tx, ty, 0);
    });
    step([&] {
        EXPECT_FALSE(pkl_contains(pkl_main_id, GEO(body)));
        EXPECT_EQ(std::string(mgr_label_pkl(reinterpret_cast<intptr_t>(body))), "- Koerper");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
