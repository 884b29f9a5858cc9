// The modeler's drawing of wire models and point grids in the shell table,
// for the object tests that draw symbols into views.
#pragma once
#include "objects/system/services.h"
#include "modeler/views/plot.h"
#include "modeler/views/wire.h"

inline void install_wire_drawing()
{
    shell_svc.wire_draw_in_view = wire_draw_in_view;
    shell_svc.wire_refresh_projection = wire_refresh_projection;
    shell_svc.plot_grid_lines = plot_grid_lines;
}
