// The Display-Manager's view commands: the view keys and the "Ansicht"
// entries (parallel, camera and four views, the scale ruler), the plot modes
// and the solid switch of a view.
#include "modeler/views/dm_internal.h"

#include <cstring>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/state/app_state.h"
#include "modeler/views/view.h"
#include "tovak/treq.h"

namespace {
// The position of a key is its entry number for dm_choose_view_entry: v is 0, k is 6, K is 7, 4 is
// 8 and s is 9. Reordering the string changes what the keys do.
constexpr const char* VIEW_KEYS = "vhlruokK4s";
}  // namespace

// Saves the reference point and zoom of a parallel view. Where they go depends on dm.mode, so it
// has to run while dm.mode still names the mode being left.
void store_slot_view(int slot)
{
    int id = dm.views[slot];
    if (!id || !is_parallel(id))
        return;
    float ratio;
    Vec3 r;
    float zoom;
    if (!view_get_parallel(id, &ratio, &r, &zoom))
        return;
    if (dm.mode == 7) {
        dm.slot_reference[slot] = r;
        dm.slot_zoom[slot] = zoom;
    } else {
        dm.single_reference = r;
        dm.single_zoom = zoom;
    }
}

int view_entry = 6;  // the selected "Ansicht" entry

// ---- View commands --------------------------------------------------------------------------

void set_mode(int mode)
{
    if (mode == dm.mode)
        return;
    int n = dm.mode == 7 ? 4 : 1;
    // Slot 1 is the camera view of the four and has no parallel settings to keep. In the single
    // modes only slot 0 is visited.
    for (int s = 0; s < n; s++)
        if (s != 1)
            store_slot_view(s);
    dm.mode = mode;
    if (mode == 7) {
        view_set_type(dm.views[0], 0);
        view_set_type(dm.views[1], 6);
        view_set_type(dm.views[2], 2);
        view_set_type(dm.views[3], 4);
    } else {
        view_set_type(dm.views[0], mode);
    }
    // The window parts need existing views. The types are set before this, because
    // dm_find_shown_view_of_type(6) has to find the camera view.
    if (dm.views[0]) {
        dm_layout_window(dm.window);
        if (dm.mode == 7 || dm.mode == 6)
            if (QVL_OBJEKT* cam = dm_get_camera())
                view_set_camera_view(dm_find_shown_view_of_type(6), GEO(cam));
        for (int s = 0; s < (mode == 7 ? 4 : 1); s++)
            pkl_add_view(dm.pkl, dm.views[s]);
    }
    dm_redraw();
}

int dm_view_command(int key)
{
    // Key 0 is kept away from strchr, which would find the string's terminator and yield entry 10.
    const char* p = key ? std::strchr(VIEW_KEYS, key) : nullptr;
    if (!p)
        return 0;
    dm_choose_view_entry(static_cast<int>(p - VIEW_KEYS));
    return 1;
}

void dm_choose_view_entry(int entry)
{
    if (entry < 0 || entry > 9)
        return;
    if (entry == 9) {
        // The ruler is a switch of its own: view_entry stays, so the next view key still compares
        // with the view shown.
        dm.ruler = !dm.ruler;
        dm_redraw();
        return;
    }
    if (entry == view_entry) {
        // The selected entry again switches between parallel and camera view.
        entry = entry <= 5 || entry == 8 ? 6 : 0;
    }
    // The entry after the switch is remembered, so pressing v repeatedly alternates between 0 and
    // 6. Entry 8 chosen again leads to 6, entry 7 chosen again to 0.
    view_entry = entry;
    if (entry <= 5)
        set_mode(entry);
    else if (entry <= 7) {
        // Entries 6 and 7 show the same camera mode; 7 also centres first, even when set_mode then
        // finds the mode unchanged and returns.
        if (entry == 7)
            dm_center_on(nullptr, 1);
        set_mode(6);
    } else
        set_mode(7);
}

void dm_set_plot_mode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    dm.plot_mode = mode;
    // Goes through the whole object world, so objects outside the PKL have the mode as well when
    // they are added later.
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (reinterpret_cast<QVL_OBJEKT*>(n->data)->class_id == CLS_DREI_OBJEKT)
            drei_set_plot_mode(reinterpret_cast<GEO_OBJEKT*>(n->data), mode);
    dm_redraw();
}

int dm_toggle_solid(int x, int y)
{
    if (free_colours() < 4) {
        treq_message(dm.window, "nicht genug Farben fuer solid");
        return 0;
    }
    int view = 0;
    if (dm.mode == 7) {
        dm_view_at(x, y, &view);
        // A point outside the four views means the camera view in slot 1.
        if (!view)
            view = dm.views[1];
        // Of the four views only the chosen one may keep a z-buffer; the others give theirs up
        // before a new one is allocated.
        for (int s = 0; s < 4; s++)
            if (dm.views[s] != view)
                view_free_zbuffer(dm.views[s]);
    } else
        view = dm.views[0];
    // The z-buffer itself is the state of the switch. If its allocation fails the message appears,
    // but the view is still redrawn and the result is 1; 0 is returned only for too few colours.
    if (view_has_zbuffer(view)) {
        view_free_zbuffer(view);
        app_set_ui_colours(dm.window);
    } else if (!view_alloc_zbuffer(view)) {
        treq_message(dm.window, "Kein Speicher");
    } else {
        app_set_grey_ramp(dm.window);
    }
    dm_redraw_view(view);
    return 1;
}
