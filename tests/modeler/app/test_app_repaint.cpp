// What goes or moves inside a window leaves nothing behind: after the edit
// mode's bars come and go, the dual-tool icon is dragged and dropped, or a
// tool button's action waits for the user, the screen shows what a fresh
// redraw of the same state shows.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/modeler/app_fixture.h"
#include "animation/sequence.h"
#include "modeler/edit/edit_mode.h"
#include "objects/geo/wire_model.h"
#include "modeler/edit/edit_mode_internal.h"
#include "objects/geo/geo_objekt.h"
#include "modeler/managers/managers.h"
#include "modeler/seq/seqman.h"
#include "modeler/views/dm_internal.h"
#include "modeler/views/view.h"
#include "geometry/primitives.h"
#include "objects/geo/pkl.h"
#include "objects/classes/kamera.h"
#include "objects/classes/drei_objekt.h"

namespace shell_test {
namespace {

IconToolButton* tool_of(IconWindow* iw, const char* name)
{
    for (ListNode* n = iw ? iw->tools : nullptr; n; n = n->next) {
        auto* t = reinterpret_cast<IconToolButton*>(n->data);
        if (!strcmp(t->name, name))
            return t;
    }
    return nullptr;
}

// The pixels of a window's rectangle (window coordinates, corners inside).
std::vector<BYTE> pixels(TwinWindow* w, int x0, int y0, int x1, int y1)
{
    std::vector<BYTE> all, out;
    int ww = 0, wh = 0;
    if (!plat_test_snapshot(w->data->hwnd, all, &ww, &wh))
        return out;
    for (int y = std::max(y0, 0); y <= y1 && y < wh; y++)
        for (int x = std::max(x0, 0); x <= x1 && x < ww; x++)
            out.push_back(all[static_cast<size_t>(y) * ww + x]);
    return out;
}
std::vector<BYTE> pixels(TwinWindow* w) { return pixels(w, 0, 0, w->w - 1, w->h - 1); }

// Two steps: the main window as it is now, then as a whole redraw (frame,
// caption and inner area) paints it; the two must be the same.
void expect_as_redrawn(const char* after, std::function<void()> then = nullptr)
{
    static std::vector<BYTE> shown;
    step([] {
        shown = pixels(app.main_window);
        ASSERT_FALSE(shown.empty());
        RedrawWindow(app.main_window->data->hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
    });
    step([after, then] {
        std::vector<BYTE> fresh = pixels(app.main_window);
        size_t differ = 0;
        for (size_t i = 0; i < fresh.size() && i < shown.size(); i++)
            differ += fresh[i] != shown[i];
        EXPECT_EQ(fresh.size(), shown.size()) << after;
        EXPECT_EQ(differ, 0u) << "pixels left behind " << after;
        if (then)
            then();
    });
}

class AppRepaint : public App {};

// A ball at the origin in the main plot-body list, of more points than an
// edit draws as they are (it is drawn as its box then).
GEO_OBJEKT* add_ball()
{
    QVL_OBJEKT* ball = obj_create(CLS_DREI_OBJEKT);
    obj_set_name(ball, "Kugel");
    const Vec3 c{0, 0, 0};
    if (prim_build_sphere(GEO(ball), &c, 1.0f, 8, 12, 1) != 1)
        return nullptr;
    pkl_add_object(pkl_main_id, GEO(ball));
    return GEO(ball);
}

// The bars of the edit mode come at the right edge of the views and go
// again; the main window's caption and the Display-Manager's tools stay
// whole, and so does the place the views had before the tool row came.
TEST_F(AppRepaint, EditModeBarsComeAndGoCleanly)
{
    step([] { plat_test_type("D"); });
    expect_as_redrawn("the Display-Manager shown", [] { click_bar_button("Geometrie"); });
    expect_as_redrawn("the edit mode on", [] {
        EXPECT_EQ(edm_is_on(), 1);
        EXPECT_EQ(dm.status[0], '\0');
        char title[64] = "";
        GetWindowTextA(app.main_window->data->hwnd, title, sizeof title);
        EXPECT_STREQ(title, "QVL3.0");
        click_bar_button("Geometrie");
    });
    expect_as_redrawn("the edit mode off", [] {
        EXPECT_EQ(edm_is_on(), 0);
        EXPECT_STREQ(dm.status, "Display-Manager");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// "Tools-2" puts the dual-tool icon into the middle of the four views, over
// the gaps between them; dragged across the views and dropped on free space,
// it is gone without a trace.
TEST_F(AppRepaint, DualToolIconDraggedAndDroppedLeavesNoFragment)
{
    choose_menu(3, 0, 0);  // Erzeugen > Dreieck > Neu: a body to choose
    step([] { plat_test_type("D"); });
    step([] { click_bar_button("Geometrie"); });  // the new body's edit mode off
    step([] {
        ASSERT_EQ(edm_is_on(), 0);
        plat_test_type("4");
    });
    step([] {
        ASSERT_EQ(dm.mode, 7);
        choices = {0};
        IconToolButton* t = tool_of(mgr_windows[MGR_DISPLAY], "Tools-2");
        ASSERT_TRUE(t);
        plat_test_click(app.main_window->x + t->x + 5, app.main_window->y + t->y + 5, 0);
    });
    expect_as_redrawn("the icon placed", [] {
        ASSERT_TRUE(dm.dual);
        const int x = app.main_window->x, y = app.main_window->y;
        plat_test_mouse_down(x + dm.dual_x, y + dm.dual_y, 0);
        plat_test_mouse_move(x + dm.dual_x + 40, y + dm.dual_y + 30);
        plat_test_mouse_move(x + 300, y + 600);
    });
    expect_as_redrawn("the icon dragged",
                      [] { plat_test_mouse_up(app.main_window->x + 300, app.main_window->y + 600, 0); });
    expect_as_redrawn("the icon dropped", [] { EXPECT_FALSE(dm.dual); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// A tool button lifted by the press is drawn again once released: "Prev"
// without sequences shows its notice, and while the notice waits for the
// user the button is there as before.
TEST_F(AppRepaint, ToolButtonStaysDrawnWhileItsActionWaits)
{
    static std::vector<BYTE> before;
    static IconToolButton* prev = nullptr;
    choose_menu(2, 0, 2);  // Kontrolle > Fenster > Sequenz
    step([] {
        ASSERT_TRUE(seqman.window && seqman.window->open);
        prev = tool_of(seqman.iw, "Prev");
        ASSERT_TRUE(prev);
        before = pixels(seqman.window, prev->x, prev->y, prev->x + prev->width - 1, prev->y + prev->height - 1);
        plat_test_msgbox_windows(true);
        plat_test_click(seqman.window->x + prev->x + 5, seqman.window->y + prev->y + 5, 0);
    });
    step([] {
        ASSERT_TRUE(plat_test_msgbox_window());
        EXPECT_EQ(pixels(seqman.window, prev->x, prev->y, prev->x + prev->width - 1, prev->y + prev->height - 1),
                  before);
        POINT ok{};
        ASSERT_TRUE(plat_test_msgbox_button(IDOK, &ok));
        plat_test_click(ok.x, ok.y, 0);
    });
    step([] {
        plat_test_msgbox_windows(false);
        EXPECT_EQ(boxes_with("Keine Sequenz da"), 1);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// "Prev" plays a sequence of the sample scene until Esc: the status line
// shows the Esc hint meanwhile and its own text again afterwards, and the
// views and tools are left as a redraw paints them.
TEST_F(AppRepaint, PreviewEndedWithEscLeavesTheWindowAsBefore)
{
    const std::string scene = home + "szenen/beispiel.q3";
    std::filesystem::copy_file(QVL3_SAMPLE_SCENE, scene);
    step([] { plat_test_type("D"); });  // the Display-Manager in front
    choose_menu(0, 0, 0, [&] { plat_test_filedlg_answer(scene.c_str()); });
    expect_as_redrawn("the scene read");
    step([] {
        QVL_OBJEKT* body = first_body(ObjectWorld);
        ASSERT_TRUE(body);
        char msg[APP_MSG] = "";
        ASSERT_EQ(seq_new_for_object(body, msg), 1) << msg;
        SequenceRecord* s = seq_find_for_object(body);
        std::vector<float> v(static_cast<size_t>(s->track_count));
        obj_prop_write(body, s->track_count, 0, v.data());
        v[0] -= 2.0f;
        trkset_insert_keys(s->tracks, 0.0f, v.data());
        v[0] += 4.0f;
        trkset_insert_keys(s->tracks, 1.0f, v.data());
    });
    choose_menu(2, 0, 2);  // Kontrolle > Fenster > Sequenz
    step([] {
        ASSERT_TRUE(seqman.window && seqman.window->open);
        ASSERT_STREQ(dm.status, "Display-Manager");
        IconToolButton* prev = tool_of(seqman.iw, "Prev");
        ASSERT_TRUE(prev);
        // The Esc waits in the queue behind the click and ends the preview.
        plat_test_click(seqman.window->x + prev->x + 5, seqman.window->y + prev->y + 5, 0);
        plat_test_key(VK_ESCAPE, 27);
    });
    expect_as_redrawn("the preview ended", [] { EXPECT_STREQ(dm.status, "Display-Manager"); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// "Tools-1" asks for the object in a list that opens over the button, then
// for the tool in a second list: while that one waits, the button is drawn
// again as it was.
TEST_F(AppRepaint, ToolsOneButtonDrawnAgainAfterItsListCloses)
{
    static std::vector<BYTE> before, while_tools;
    static IconToolButton* tools1 = nullptr;
    static auto button = [] {
        return pixels(app.main_window, tools1->x, tools1->y, tools1->x + tools1->width - 1,
                      tools1->y + tools1->height - 1);
    };
    // Looks at the button when the tool list waits, then answers as usual.
    static auto look_then_step = []() -> int {
        TwinWindow* list = popup_script::waiting_list();
        if (list && !strcmp(list->title, "Tools") && while_tools.empty())
            while_tools = button();
        return run_step();
    };
    while_tools.clear();
    choose_menu(3, 0, 0);  // Erzeugen > Dreieck > Neu: a body to choose
    step([] { plat_test_type("D"); });
    step([] { click_bar_button("Geometrie"); });  // the new body's edit mode off
    step([] {
        ASSERT_EQ(edm_is_on(), 0);
        tools1 = tool_of(mgr_windows[MGR_DISPLAY], "Tools-1");
        ASSERT_TRUE(tools1);
        before = button();
        choices = {0};
        plat_test_set_idle_hook(look_then_step);
        plat_test_click(app.main_window->x + tools1->x + 5, app.main_window->y + tools1->y + 5, 0);
    });
    step([] {
        plat_test_set_idle_hook(run_step);
        EXPECT_EQ(choice_titles, (std::vector<std::string>{"Tool1", "Tools"}));
        EXPECT_EQ(while_tools, before);
    });
    expect_as_redrawn("the tool list ended");
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The camera in the edit mode, in the bottom right of the four views beside
// the edit mode's bars; a move there ends at `to_x` and is let go over the
// bars or inside the view.
struct CameraAtTheBars {
    static inline std::vector<BYTE> bars;
    static inline DmRect area{};  // the bars right of the view
    static inline int to_x = 0, to_y = 0;

    static std::vector<BYTE> bar_pixels() { return pixels(app.main_window, area.x0, area.y0, area.x1, area.y1); }

    // The scene, the edit mode, the camera pre-selected and a move begun
    // from the middle of the view to its right edge.
    static void begin_move()
    {
        step([] { plat_test_type("D"); });
        step([] {
            plat_test_type("4");
            ASSERT_TRUE(add_ball());
            plat_test_type("Z");
        });
        step([] { click_bar_button("Geometrie"); });
        step([] {
            ASSERT_EQ(dm.mode, 7);
            ASSERT_EQ(edm_bars_shown(), 1);
            QVL_OBJEKT* camera = dm_get_camera();
            ASSERT_TRUE(camera);
            if (!pkl_contains(pkl_main_id, GEO(camera)))
                pkl_add_object(pkl_main_id, GEO(camera));
            edm.preselected = GEO(camera);
            edm.has_preselection = 1;
            edm_geo_button_press(0, 1);
            ASSERT_EQ(edm_geo_mode(), EDM_GEO_MOVE_XY);
            const DmRect& view = dm.rects[4];
            area = {view.x1 + 3, view.y0, dm.content.x1 - 2, view.y1};
            ASSERT_GT(area.x1 - area.x0, 20);
            bars = bar_pixels();
            const int x = app.main_window->x, y = app.main_window->y;
            const int from_x = (view.x0 + view.x1) / 2, from_y = (view.y0 + view.y1) / 2;
            to_x = view.x1 - 6, to_y = from_y;
            plat_test_mouse_down(x + from_x, y + from_y, 0);
            plat_test_mouse_move(x + (from_x + to_x) / 2, y + to_y);
            plat_test_mouse_move(x + to_x, y + to_y);
        });
    }
    static void release(bool over_bars)
    {
        step([over_bars] {
            ASSERT_EQ(edm.drag, 1);
            const int x = over_bars ? area.x0 + 40 : to_x;
            plat_test_mouse_up(app.main_window->x + x, app.main_window->y + to_y, 0);
        });
        step([] { EXPECT_EQ(edm.drag, 0) << "the drag still runs after the button was let go"; });
    }
};

// A move of the camera let go over the bars ends there as anywhere else:
// the camera is drawn in its new place, nothing of the drag is left, and
// the bars are as before.
TEST_F(AppRepaint, CameraMoveLetGoOverTheBarsEnds)
{
    using C = CameraAtTheBars;
    C::begin_move();
    step([] { plat_test_mouse_move(app.main_window->x + C::area.x0 + 40, app.main_window->y + C::to_y); });
    step([] { EXPECT_EQ(C::bar_pixels(), C::bars) << "the drag drew over the bars"; });
    C::release(true);
    expect_as_redrawn("the camera moved", [] { EXPECT_EQ(C::bar_pixels(), C::bars); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// A body (a ball of many points, shown as its box during the drag) or the
// camera moved with the mouse in a parallel view of the four views while the
// edit mode is on.
struct DragInTheViews {
    static inline std::vector<BYTE> start, bars;
    static inline DmRect area{};  // the bars right of the views
    static inline GEO_OBJEKT* object = nullptr;
    static inline int from_x = 0, from_y = 0, to_x = 0, to_y = 0;

    static std::vector<BYTE> bar_pixels() { return pixels(app.main_window, area.x0, area.y0, area.x1, area.y1); }

    // The outline drawn during the drag: the camera's symbol, a body's box.
    static WireModel* outline()
    {
        if (obj_is_a(OBJ(object), CLS_KAMERA))
            return &KAM(object)->symbol;
        return &reinterpret_cast<DREI_OBJEKT*>(object)->box;
    }

    // The screen rectangle of the outline in a view, its world points moved
    // back by `back`; false when a point does not project.
    static bool outline_rect(int view, const Vec3& back, DmRect* r)
    {
        WireModel* w = outline();
        *r = {1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        for (int i = 0; i < w->points.count; i++) {
            Vec3 p{w->points.x[i], w->points.y[i], w->points.z[i]}, q;
            m4_transform_point(&object->world, &p, &q);
            vec_sub(&q, &back);
            int x = 0, y = 0;
            if (!view_project_object(&q, view, &x, &y))
                return false;
            *r = {std::min(r->x0, x), std::min(r->y0, y), std::max(r->x1, x), std::max(r->y1, y)};
        }
        return w->points.count > 0;
    }

    // Whether the outline is drawn in a view: the camera is not drawn in the
    // view that looks through it.
    static bool drawn_in(int view)
    {
        return !(obj_is_a(OBJ(object), CLS_KAMERA) && view_get_type(view) == VIEW_TYPE_CAMERA);
    }

    // The ball and the camera in the four views, the edit mode on, `camera`
    // or the ball pre-selected for a move, pressed at its origin in the
    // top left view and moved by a third of its size there.
    static void begin(bool camera)
    {
        step([] { plat_test_type("D"); });
        step([] {
            plat_test_type("4");
            object = add_ball();
            ASSERT_TRUE(object);
            QVL_OBJEKT* cam = dm_get_camera();
            ASSERT_TRUE(cam);
            // The camera at the ball's middle, where the views fitted on
            // the ball show it (the scene's camera stands back from it).
            const Vec3 middle{0, 0, 0};
            geo_move_by(GEO(cam), &middle);
            if (!pkl_contains(pkl_main_id, GEO(cam)))
                pkl_add_object(pkl_main_id, GEO(cam));
            plat_test_type("Z");
        });
        step([] { click_bar_button("Geometrie"); });
        step([camera] {
            ASSERT_EQ(dm.mode, 7);
            ASSERT_EQ(edm_bars_shown(), 1);
            if (camera)
                object = GEO(dm_get_camera());
            ASSERT_GT(camera ? outline()->points.count : object->points.count - GEO_PROXY_THRESHOLD, 0);
            edm.preselected = object;
            edm.has_preselection = 1;
            edm_geo_button_press(0, 1);
            ASSERT_EQ(edm_geo_mode(), EDM_GEO_MOVE_XY);
            const DmRect& view = dm.rects[1];
            const int id = dm.views[0];
            ASSERT_NE(view_get_type(id), VIEW_TYPE_CAMERA);
            area = {dm.rects[4].x1 + 3, dm.rects[2].y0, dm.content.x1 - 2, dm.rects[4].y1};
            ASSERT_GT(area.x1 - area.x0, 20);
            bars = bar_pixels();
            start = pixels(app.main_window);
            Vec3 origin;
            geo_get_world_origin(object, &origin);
            ASSERT_TRUE(view_project_object(&origin, id, &from_x, &from_y));
            DmRect r{};
            ASSERT_TRUE(outline_rect(id, Vec3{0, 0, 0}, &r));
            to_x = from_x + std::max((r.x1 - r.x0) / 3, 8);
            to_y = from_y + std::max((r.y1 - r.y0) / 3, 8);
            ASSERT_TRUE(from_x > view.x0 && to_x < view.x1 && from_y > view.y0 && to_y < view.y1);
            const int x = app.main_window->x, y = app.main_window->y;
            plat_test_mouse_down(x + from_x, y + from_y, 0);
            plat_test_mouse_move(x + (from_x + to_x) / 2, y + (from_y + to_y) / 2);
            plat_test_mouse_move(x + to_x, y + to_y);
        });
    }

    // Mid-drag: in every view that shows the object, pixels inside the
    // outline's new rectangle but outside its old one differ from the
    // picture before the press; the bars are as they were.
    static void expect_outline_moved()
    {
        step([] {
            ASSERT_EQ(edm.drag, 1);
            EXPECT_EQ(bar_pixels(), bars) << "the drag drew over the bars";
            const std::vector<BYTE> now = pixels(app.main_window);
            ASSERT_EQ(now.size(), start.size());
            ListNode* shown = dm_shown_views();
            int checked = 0;
            for (ListNode* n = shown; n; n = n->next) {
                const int view = static_cast<int>(n->data);
                if (!drawn_in(view))
                    continue;
                DmRect to{}, from{};
                const bool projects = outline_rect(view, Vec3{0, 0, 0}, &to) && outline_rect(view, edm.moved, &from);
                if (view_get_type(view) == VIEW_TYPE_CAMERA && !projects)
                    continue;  // partly behind the eye
                ASSERT_TRUE(projects) << "view " << view;
                int x0, y0, x1, y1;
                view_get_rect(view, &x0, &y0, &x1, &y1);
                size_t differ = 0;
                for (int y = std::max(to.y0, y0 + 1); y <= std::min(to.y1, y1 - 1); y++)
                    for (int x = std::max(to.x0, x0 + 1); x <= std::min(to.x1, x1 - 1); x++) {
                        bool old_place = x >= from.x0 - 1 && x <= from.x1 + 1 && y >= from.y0 - 1 && y <= from.y1 + 1;
                        size_t i = static_cast<size_t>(y) * app.main_window->w + x;
                        differ += !old_place && now[i] != start[i];
                    }
                EXPECT_GT(differ, 0u) << "no outline at the new place in view " << view;
                checked++;
            }
            list_free(shown);
            EXPECT_GE(checked, 3);
        });
    }

    static void release()
    {
        step([] { plat_test_mouse_up(app.main_window->x + to_x, app.main_window->y + to_y, 0); });
        step([] { EXPECT_EQ(edm.drag, 0); });
    }
};

// The outline of what is dragged follows the pointer in every view while the
// button is down, never reaches over the bars, and once let go the window is
// what a fresh redraw paints.
class AppDrag : public App {
protected:
    void drag_and_let_go(bool camera)
    {
        using D = DragInTheViews;
        D::begin(camera);
        D::expect_outline_moved();
        D::release();
        expect_as_redrawn("the drag let go", [] { EXPECT_EQ(D::bar_pixels(), D::bars); });
        end_with_ende();
        EXPECT_EQ(run(), 1);
    }
};

TEST_F(AppDrag, BodyIsSeenMovingInEveryView) { drag_and_let_go(false); }
TEST_F(AppDrag, CameraIsSeenMovingInEveryView) { drag_and_let_go(true); }

}  // namespace
}  // namespace shell_test
