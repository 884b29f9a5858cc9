// Wire models in the views: projection and drawing of the line symbols.
#include "modeler/views/wire.h"

#include "modeler/views/plot.h"
#include "modeler/views/view.h"
#include "tovak/tdraw.h"

int wire_refresh_projection(WireModel* w, int view)
{
    if (!pts_find_view_proj(&w->points, view))
        return 0;
    view_refresh_object_cache(&w->points, view);
    return 1;
}

int wire_draw_in_view(WireModel* w, int view)
{
    ViewProjection* vp = pts_find_view_proj(&w->points, view);
    if (!vp || !vp->view)
        return 0;
    // The segment plot does not poll for input, so a symbol is always drawn
    // whole.
    plot_segments_in_view(&w->points, w->edge_count, w->edge_from, w->edge_to, view);
    if (w->tag_count <= 0)
        return 1;
    TwinWindow* win = vp->view->window;
    int keep = tdraw_get_color(win);
    int colour = w->style[1] == WIRE_WINDOW_COLOUR ? tdraw_text_color(win) : static_cast<int>(w->style[1]);
    tdraw_set_color(win, colour);
    for (int t = 0; t < w->tag_count; t++) {
        int i = w->tag_points[t];
        const char* text = w->tag_texts[t];
        if (!text || !*text || i < 0 || i >= vp->count || i >= w->points.count || vp->sx[i] == PTS_NOT_PROJECTED)
            continue;
        tdraw_text(win, text, vp->sx[i], vp->sy[i]);
    }
    tdraw_set_color(win, keep);
    return 1;
}
