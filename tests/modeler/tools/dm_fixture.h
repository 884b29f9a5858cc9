// The modeler's own Display-Manager in a headless window, for the edit mode
// and its tools: one parallel view with the space origin at its centre, the
// Skala step 0.5 with grid snapping on (a pointer position next to a grid
// point lands on it exactly, as a user snaps), the screen positions of space
// points through the real view, and the left button through the desktop.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "base/list.h"
#include "base/vec.h"
#include "modeler/state/app_state.h"
#include "modeler/app/shell_services.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "object_editors/editors.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/services.h"
#include "platform/testing.h"
#include "tests/modeler/tools/screen_fixture.h"
#include "tovak/twin_loop.h"

// The fixed pens the Display-Manager holds for an object, in its table's order.
inline std::vector<int> dm_fixed_pens_of(const GEO_OBJEKT* o)
{
    std::vector<int> out;
    for (const DmFixedPen& f : dm.fixed)
        if (f.object && f.object == o)
            out.push_back(f.pen);
    return out;
}

struct DmBench {
    TwinScreen* screen = nullptr;
    TwinWindow* win = nullptr;
    int saved_ui_end = 0;
    bool dm_open = false;
    bool own_screen = false;

    // The window library, the shell's services and views, and the
    // Display-Manager over the list pkl showing the view of the key ('o'
    // from above, 'v' from the south), units of space high.
    void open(int pkl, int view_key, float units = 30.0f)
    {
        own_screen = true;
        open_on(tools_open_test_screen(), pkl, view_key, units);
    }
    // The same on a screen of a window library already started.
    void open_on(TwinScreen* on, int pkl, int view_key, float units = 30.0f)
    {
        screen = on;
        ASSERT_TRUE(screen);
        obj_editors_register();
        view_init();
        shell_services_install();
        saved_ui_end = app.ui_end;
        app.ui_end = 20;  // free colours for the pens
        win = twin_create_window(screen, 0, 0, 600, 440, "Display-Manager", nullptr, nullptr, TWIN_MOVABLE);
        ASSERT_TRUE(win && win->open);
        plat_test_run_until_idle();
        ASSERT_EQ(dm_init(win, nullptr, pkl), 1);
        dm_open = true;
        ASSERT_EQ(dm_key(view_key), 0);
        ASSERT_EQ(dm_skala_value(0.5f), 1);
        dm.snap = 1;
        centre_origin(units);
    }

    // The Display-Manager closed (before the objects it shows go), then the
    // rest (after them: the window library takes the list pool with it).
    void close_dm()
    {
        if (dm_open)
            dm_close();
        dm_open = false;
    }
    void close()
    {
        close_dm();
        view_free_all();
        shell_services_reset();
        tovak_services_reset();
        app.ui_end = saved_ui_end;
        // The modeler's list of the tool windows opened meanwhile lives in
        // the pool the window library frees.
        list_free(app.tool_windows);
        app.tool_windows = nullptr;
        if (win)
            twin_dispose_window(win);
        win = nullptr;
        if (own_screen)
            tools_close_test_screen();
        own_screen = false;
    }

    static int view() { return dm.views[0]; }

    // The space origin at the view's centre, units of space over its
    // height; the Display-Manager keeps them when it lays the window out
    // again.
    static void centre_origin(float units)
    {
        Vec3 zero = {0, 0, 0}, c;
        ASSERT_NE(view_get_type(view()), VIEW_TYPE_CAMERA);
        view_set_parallel(view(), &zero, units);
        int x0, y0, x1, y1;
        view_get_rect(view(), &x0, &y0, &x1, &y1);
        int snap = dm.snap;
        dm.snap = 0;
        ASSERT_EQ(dm_screen_to_space((x0 + x1) / 2, (y0 + y1) / 2, &c), 1);
        dm.snap = snap;
        dm.single_reference = Vec3{-c.x, -c.y, -c.z};
        dm.single_zoom = units;
        view_set_parallel(view(), &dm.single_reference, units);
    }

    // Where the view shows a space point.
    static void screen_of(const Vec3& p, int* x, int* y)
    {
        *x = *y = -1;
        EXPECT_EQ(view_project_object(&p, view(), x, y), 1);
    }
    // The space point under a screen position, as the tools read it.
    static Vec3 space_at(int x, int y)
    {
        Vec3 p = {0, 0, 0};
        EXPECT_EQ(dm_screen_to_space(x, y, &p), 1);
        return p;
    }

    // Whether the view shows the object centred: the middle of its bounds
    // at the middle of the view (within a pixel). extent: the width of its
    // bounds on the screen.
    static bool shows_centred(GEO_OBJEKT* o, int* extent)
    {
        Vec3 mn, mx;
        if (!geo_subtree_bounds(o, &mn, &mx))
            return false;
        const Vec3 mid = {(mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2};
        int x, y, x0, y0, x1, y1, ax, ay, bx, by;
        screen_of(mid, &x, &y);
        screen_of(mn, &ax, &ay);
        screen_of(mx, &bx, &by);
        *extent = bx > ax ? bx - ax : ax - bx;
        view_get_rect(view(), &x0, &y0, &x1, &y1);
        const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        return x >= cx - 1 && x <= cx + 1 && y >= cy - 1 && y <= cy + 1;
    }

    // The left button through the desktop at a position of the window.
    void left_down(int x, int y) const { mouse(x, y, 1); }
    void move_to(int x, int y) const { mouse(x, y, 0); }
    void left_up(int x, int y) const { mouse(x, y, -1); }
    void mouse(int x, int y, int press) const
    {
        // The window library's positions count from the window's corner.
        int dx = win->x + x, dy = win->y + y;
        plat_test_mouse_move(dx, dy);
        plat_test_run_until_idle();
        if (press > 0)
            plat_test_mouse_down(dx, dy, 0);
        else if (press < 0)
            plat_test_mouse_up(dx, dy, 0);
        plat_test_run_until_idle();
    }
};
