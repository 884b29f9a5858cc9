// The body actions as the modeler runs them: the geometry's actions with
// the wait cursor, the question, the window refresh and the drawing.
#include "modeler/tools/body_shown.h"

#include <cstdint>
#include <vector>

#include "base/list.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/pkl.h"
#include "modeler/views/plot.h"
#include "geometry/body_actions.h"
#include "geometry/body_functions.h"
#include "modeler/views/dm.h"
#include "modeler/state/app_state.h"
#include "modeler/views/view.h"
#include "object_editors/drei_window.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/twin_init.h"

namespace {

// Draws the triangles a wave reached in white in every view shown now.
void draw_wave_white(void*, GEO_OBJEKT* body, const int* triangles, int count)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d || count <= 0)
        return;
    std::vector<uint32_t> corners;
    corners.reserve(3 * static_cast<size_t>(count));
    for (int k = 0; k < count; k++) {
        const Triangle& tr = d->triangles[triangles[k]];
        corners.insert(corners.end(), {tr.a, tr.b, tr.c});
    }
    ListNode* views = dm_shown_views();
    for (ListNode* n = views; n; n = n->next) {
        int view = static_cast<int>(n->data);
        ViewRecord* v = view_find(view);
        if (!v || !v->window)
            continue;
        geo_update_view_projection(&d->geo, view);
        view_clip_to_view(view);
        int keep = tdraw_get_color(v->window);
        tdraw_set_color(v->window, tdraw_white_color(v->window));
        plot_triangles_mode0(&d->geo.points, count, corners.data(), view);
        tdraw_set_color(v->window, keep);
    }
    list_free(views);
}

const BodyWaves white_waves{draw_wave_white, nullptr};

// The waves are drawn only for a body shown in the main plot-body list.
const BodyWaves* waves_for(GEO_OBJEKT* body, int draw)
{
    return draw && pkl_contains(pkl_main_id, body) ? &white_waves : nullptr;
}

// The yes/no requester; notes that it was asked.
int ask_yes_no(void* context, const char* question)
{
    *static_cast<bool*>(context) = true;
    return treq_ask(app.main_window, question);
}

}  // namespace

int body_orient_shown(GEO_OBJEKT* body, int count, const RangeList* ranges, int draw)
{
    twin_busy_on();
    int ok = body_orient(body, count, ranges, waves_for(body, draw));
    twin_busy_off();
    return ok;
}

int body_subtract_asking(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, PointGroup* from, char* msg)
{
    bool asked = false;
    const BodyConfirm confirm{ask_yes_no, &asked};
    int ok = body_subtract(body, chosen, from, msg, &confirm);
    // A body removed after the question refreshed the windows itself; one
    // that only shrank is shown anew here.
    if (ok && !asked)
        drei::window_groups_changed(drei_body(body));
    return ok;
}

int body_make_consistent_shown(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, char* msg)
{
    twin_busy_on();
    int ok = body_make_consistent(body, chosen, msg, waves_for(body, 1));
    twin_busy_off();
    if (ok)
        dm_redraw();
    return ok;
}

int body_define_connected_shown(GEO_OBJEKT* body, const char* name, char* msg)
{
    twin_busy_on();
    int ok = body_define_connected(body, name, msg);
    twin_busy_off();
    if (ok)
        dm_redraw();
    return ok;
}
