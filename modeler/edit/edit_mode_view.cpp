// The edit mode in the view window: picking an object, an object's
// deletion, the overlay on the views, the keys, the work plane and the
// slider's factor.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/tool_regs.h"
#include "tovak/twin_loop.h"
#include "modeler/tools/body_tools.h"
#include "modeler/edit/edit_mode_internal.h"
#include "modeler/edit/edit_pictures.h"
#include "modeler/edit/ptedit.h"
#include "modeler/edit/pttool.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"

using namespace edit_mode;

// ---- Picking ----------------------------------------------------------------------------

namespace {
GEO_OBJEKT* pick(int x, int y, bool locked, uint32_t mask)
{
    int view = dm_activate_view_at(x, y);
    if (!view)
        return nullptr;
    GEO_OBJEKT* best = nullptr;
    long best_d = 0;
    for (ListNode* n = pkl_get_objects(pkl_main_id); n; n = n->next) {
        auto* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        if (!o || (locked && !lock_allows(o, mask)))
            continue;
        int32_t mn[2], mx[2];
        if (!geo_screen_rect(o, view, mn, mx))
            continue;
        if (x < mn[0] - 2 || x > mx[0] + 2 || y < mn[1] - 2 || y > mx[1] + 2)
            continue;
        long d = std::labs((mn[0] + mx[0]) / 2 - x) + std::labs((mn[1] + mx[1]) / 2 - y);
        if (!best || d < best_d) {
            best = o;
            best_d = d;
        }
    }
    return best;
}
}  // namespace

GEO_OBJEKT* edm_pick_object_at(int x, int y) { return pick(x, y, false, 0); }

GEO_OBJEKT* edm_pick_locked(int x, int y, uint32_t mask)
{
    if (mask == 256 && edm.has_preselection && edm.preselected) {
        dm_activate_view_at(x, y);
        return edm.preselected;
    }
    GEO_OBJEKT* o = pick(x, y, true, mask);
    if (o && mask == 256)
        show_origin_of(o);
    return o;
}

void edm_object_deleted(GEO_OBJEKT* o)
{
    if (!o)
        return;
    if (edm.poll_pushed) {  // a mode-0 drag picks among objects that change now
        edm_end_switch_drag();
        edm.drag = 0;
    }
    if (edm.drag_object == o || edm.object == o) {
        edm_end_switch_drag();
        if (edm.drag)
            edm_cancel_drag();
    }
    if (edm.drag_object == o)
        edm.drag_object = nullptr;
    if (edm.last_dragged == o)
        edm.last_dragged = nullptr;
    if (edm.object == o) {
        if (edm.set == 1) {
            run_hooks(edm.release_hooks, o);
            edm.object = nullptr;
            edm_switch_set();
        }
        edm.object = nullptr;
        for (auto& c : edm.cells)
            c = nullptr;
    }
    if (edm.preselected == o) {
        int b = 0;
        release_cell(EDM_BAR_GEO_TOOLS, geo_cell_of_mode(EDM_GEO_SELECT, &b));
        set_preselection(nullptr);
    }
}

// ---- View overlay -----------------------------------------------------------------------

void edm_view_overlay(int view)
{
    if (!edm.on)
        return;
    if (edm.set == 1 && edm.object) {
        geo_draw_points(edm.object, view);
        geo_draw_selection(edm.object, view);
    }
    if (edm.has_preselection && edm.preselected)
        geo_draw_bounds_named(edm.preselected, view);
}

// ---- Keys -------------------------------------------------------------------------------

int edm_key(int key)
{
    if (!edm.on)
        return 1;
    if (key == 't' || key == 'T') {
        edm_coord_window_open();
        return 0;
    }
    if (key == 'q' || key == 'Q')
        return edm_abort_drag() ? 0 : 1;
    if (edm.drag)
        return 1;
    struct KeyCell {
        int key, geo_mode, point_tool;
    };
    const KeyCell keys[] = {{'!', 0, 0}, {'"', 14, 1}, {0xA7, 15, 2}, {'$', 4, 3},
                            {'%', 6, 5}, {'&', 8, -1}, {'/', 9, -1}};
    for (const KeyCell& k : keys) {
        if (k.key != key)
            continue;
        if (edm.set == 0) {
            int bar = 0;
            int cell = geo_cell_of_mode(k.geo_mode, &bar);
            press_cell(bar, cell);
            return 0;
        }
        if (k.point_tool < 0)
            return 1;
        press_cell(EDM_BAR_POINT_BUTTONS, k.point_tool);
        return 0;
    }
    return 1;
}

// ---- Work plane -------------------------------------------------------------------------

void edm_work_plane_points(const Vec3* mn, const Vec3* mx, int a1, int a2, Vec3 out[12])
{
    auto get = [](const Vec3* v, int i) { return i == 0 ? v->x : i == 1 ? v->y : v->z; };
    auto set = [](Vec3* v, int i, float f) { (i == 0 ? v->x : i == 1 ? v->y : v->z) = f; };
    int a3 = 3 - a1 - a2;
    float mid = (get(mn, a3) + get(mx, a3)) * 0.5f;
    float l1 = get(mn, a1), h1 = get(mx, a1), l2 = get(mn, a2), h2 = get(mx, a2);
    const float w[2] = {0.3333f, 0.6666f};
    auto put = [&](int i, float u, float v) {
        out[i] = {0, 0, 0};
        set(&out[i], a1, u);
        set(&out[i], a2, v);
        set(&out[i], a3, mid);
    };
    put(0, l1, l2);
    put(1, h1, l2);
    put(2, h1, h2);
    put(3, l1, h2);
    // 4, 5 on the low side of the first axis, 6, 7 on its high side.
    put(4, l1, l2 + (h2 - l2) * w[0]);
    put(5, l1, l2 + (h2 - l2) * w[1]);
    put(6, h1, l2 + (h2 - l2) * w[0]);
    put(7, h1, l2 + (h2 - l2) * w[1]);
    put(8, l1 + (h1 - l1) * w[0], l2);
    put(9, l1 + (h1 - l1) * w[1], l2);
    put(10, l1 + (h1 - l1) * w[0], h2);
    put(11, l1 + (h1 - l1) * w[1], h2);
}

float edm_slider_factor(int x, int left, int width)
{
    float t = width > 0 ? static_cast<float>(x - left) / static_cast<float>(width) : 0.5f;
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    return t < 0.5f ? 2.0f * t : (t - 0.5f) * 2.0f + 1.0f;
}
