// The Display-Manager's state and life cycle: set up on the main window with
// its views, mouse and key handlers, icon-window tools, choosers and "Skala"
// bar; closed again; and installed into the shell's operations and services.
// Its other parts are the files dm_*.cpp beside this one.
#include "modeler/views/dm_internal.h"

#include "base/list.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "object_editors/obj_window.h"
#include "objects/system/tool_regs.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "modeler/views/view.h"
#include "tovak/tdraw.h"
#include "tovak/twin_window.h"

DisplayManagerState dm;

// ---- Setting up and closing -----------------------------------------------------------------

namespace {
// The icon window's callbacks: its drawing is the views', its opening and
// closing resume and suspend the Display-Manager.
int icon_pre_draw(IconWindow*, int, int, int, int)
{
    dm_redraw();
    return 0;
}
void icon_arrange(IconWindow*, int, int, int, int)
{
    if (dm_layout_window(dm.window))
        dm_redraw();
}
void icon_opened(IconWindow*) { dm_resume(); }
void icon_closed(IconWindow*) { dm_suspend(); }

// A deleted object loses its fixed pen; the dual-tool object and the start-up
// camera are forgotten.
void object_deleted(QVL_OBJEKT* o)
{
    if (!o)
        return;
    dm_clear_object_pen(GEO(o));
    if (dm.dual && OBJ(dm.dual) == o)
        dm_set_dual(nullptr, 0, 0);
    if (dm.camera == o)
        dm.camera = nullptr;
}
}  // namespace

int dm_add_tools(void)
{
    IconWindow* iw = mgr_windows[MGR_DISPLAY];
    if (!iw || iw->tools)
        return 1;
    // Dropped on an object icon the tools act on that object, dropped on a
    // point of the views on the object under it.
    struct Tool {
        const char* name;
        IcwClickFn click;
        IcwPositionFn drop;
    };
    const Tool tools[] = {{"Info", dm_info_click, dm_info_drop},        {"Edit", dm_edit_click, dm_edit_drop},
                          {"Del", dm_del_click, dm_del_drop},           {"Del-PKL", dm_del_pkl_click, dm_del_pkl_drop},
                          {"Tools-1", dm_tools1_click, dm_tools1_drop}, {"Tools-2", dm_tools2_click, dm_tools2_drop},
                          {"Seq", dm_seq_click, dm_seq_drop},           {"Render", dm_render_click, dm_render_drop},
                          {"Save", dm_save_click, dm_save_drop},        {"Center", dm_center_click, dm_center_drop}};
    for (const Tool& t : tools)
        if (!icw_add_tool(iw, t.name, t.click, nullptr, t.drop))
            return 0;
    return 1;
}

int dm_init(TwinWindow* win, QVL_OBJEKT* camera, int pkl)
{
    dm = DisplayManagerState{};
    dm.window = win;
    dm.camera = camera;
    dm.pkl = pkl;
    dm.mode = -1;
    dm.laid_mode = -1;
    dm.step_x = dm.step_y = 1.0f;
    dm.skala = 1.0f;
    dm.plot_mode = 1;
    dm.nav_mode = 1;
    view_entry = 6;
    for (int s = 0; s < 4; s++) {
        dm.views[s] = view_create(win, s == 1 ? 6 : 0);
        if (!dm.views[s])
            return 0;
        dm.slot_zoom[s] = 0;
    }
    dm.single_zoom = 0;
    dm_build_pen_cycle(free_colours(), win ? tdraw_text_color(win) : 1, app.ui_end + 4);
    set_mode(6);
    if (win) {
        twin_add_mouse_handler(win, TWIN_LEFT_DOWN, dm_left_down);
        twin_add_mouse_handler(win, TWIN_LEFT_UP, dm_left_up);
        twin_add_mouse_handler(win, TWIN_RIGHT_DOWN, dm_right_down);
        twin_add_mouse_handler(win, TWIN_RIGHT_UP, dm_right_up);
        twin_add_mouse_handler(win, TWIN_MOVE, dm_mouse_move_handler);
        twin_add_key_handler(win, dm_key_handler);
    }
    if (!mgr_add_delete_hook(object_deleted))
        return 0;
    // The Display-Manager's own tools in its icon window.
    if (IconWindow* iw = mgr_windows[MGR_DISPLAY]) {
        iw->pre_draw = icon_pre_draw;
        iw->arrange = icon_arrange;
        iw->on_open = icon_opened;
        iw->on_close = icon_closed;
        // The views are drawn only while this icon window is the one shown
        // in the window: another manager shown there keeps them back.
        if (iw->window == win && !icw_is_open(iw))
            dm.suppressed = 1;
    }
    if (!dm_add_tools())
        return 0;
    if (win && (!create_choosers(win) || !create_skala_bar(win)))
        return 0;
    dm_set_title(1);
    return 1;
}

void dm_close(void)
{
    if (dm.window) {
        twin_remove_mouse_handler(dm.window, TWIN_LEFT_DOWN, dm_left_down);
        twin_remove_mouse_handler(dm.window, TWIN_LEFT_UP, dm_left_up);
        twin_remove_mouse_handler(dm.window, TWIN_RIGHT_DOWN, dm_right_down);
        twin_remove_mouse_handler(dm.window, TWIN_RIGHT_UP, dm_right_up);
        twin_remove_mouse_handler(dm.window, TWIN_MOVE, dm_mouse_move_handler);
        twin_remove_key_handler(dm.window, dm_key_handler);
    }
    if (IconWindow* iw = mgr_windows[MGR_DISPLAY]; iw && iw->pre_draw == icon_pre_draw) {
        iw->pre_draw = nullptr;
        iw->arrange = nullptr;
        iw->on_open = iw->on_close = nullptr;
    }
    dm_close_choosers();
    free_skala_bar();
    list_free(dm.view_hooks);
    dm.view_hooks = nullptr;
    for (ListNode*& l : dm.mouse_hooks) {
        list_free(l);
        l = nullptr;
    }
    list_free(dm.key_hooks);
    dm.key_hooks = nullptr;
    dm.dual = nullptr;
    for (int& id : dm.views) {
        if (id) {
            pkl_remove_view(dm.pkl, id);
            view_delete(id);
        }
        id = 0;
    }
    dm.window = nullptr;
}
