// The modeler's drawing of wire models and point grids in the shell table,
// for the object tests that draw symbols into views.
#pragma once
#include <cstring>
#include <vector>

#include "objects/system/services.h"
#include "modeler/views/plot.h"
#include "modeler/views/wire.h"
#include "platform/testing.h"
#include "tovak/tdraw.h"
#include "tovak/twin_init.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

inline void install_wire_drawing()
{
    shell_svc.wire_draw_in_view = wire_draw_in_view;
    shell_svc.wire_refresh_projection = wire_refresh_projection;
    shell_svc.plot_grid_lines = plot_grid_lines;
}

// The plotters draw with the window library straight into a window: a test
// that watches them opens one on a fresh headless desktop, its drawing area
// up to the border, with the platform recording the drawing calls. Its
// fixture closes it once the world is empty: closing the window library
// frees the list nodes.
inline bool plot_window_is_open = false;
inline TwinWindow* plot_window_open()
{
    plot_window_is_open = true;
    plat_test_reset();
    twin_program = ProgramDescriptor{};
    twin_program.instance = GetModuleHandleA(nullptr);
    std::strcpy(twin_program.class_name, "plot");
    if (twin_init(&twin_program) != 1)
        return nullptr;
    TwinScreen* screen = twin_open_screen(1024, 768);
    TwinWindow* win =
        screen ? twin_create_window(screen, 0, 0, 320, 240, "Ansicht", nullptr, nullptr, TWIN_MOVABLE) : nullptr;
    if (!win || !win->open)
        return nullptr;
    plat_test_run_until_idle();
    tdraw_set_clip(win, 0, 0, win->w - 1, win->h - 1);
    plat_test_record_drawing(true);
    return win;
}
inline void plot_window_close()
{
    if (plot_window_is_open)
        twin_exit();
    plot_window_is_open = false;
}

// The polylines the platform drew since recording began, in order: each
// Polyline, each polyline of a PolyPolyline call and each LineTo (as two
// points).
inline std::vector<std::vector<POINT>> drawn_polylines()
{
    std::vector<std::vector<POINT>> out;
    for (const PlatDrawCall& c : plat_test_drawing()) {
        if (c.kind != PLAT_DRAW_LINE && c.kind != PLAT_DRAW_POLYLINE && c.kind != PLAT_DRAW_POLYPOLYLINE)
            continue;
        size_t at = 0;
        for (int n : c.counts) {
            out.emplace_back(c.points.begin() + static_cast<long>(at), c.points.begin() + static_cast<long>(at + n));
            at += static_cast<size_t>(n);
        }
    }
    return out;
}
