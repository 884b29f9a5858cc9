// The modeler as a user meets the TOOL-Manager: started headless, it shows
// the TOOL-Manager in the main window; a click on the camera's icon offers
// the camera's tools, and "Clean" puts bodies, lines and Bezier surfaces in
// their groups.
#include <string>
#include <vector>

#include "app_fixture.h"
#include "modeler/managers/managers.h"
#include "objects/pkl.h"
#include "objects/geo_objekt.h"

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

class ManagerFlow : public App {};

TEST_F(ManagerFlow, CameraToolsAndCleanFromTheToolManager)
{
    QVL_OBJEKT *body = nullptr, *line = nullptr, *bez = nullptr;
    step([] {
        ASSERT_EQ(manager_in_front(), MGR_TOOL);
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
