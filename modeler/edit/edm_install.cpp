// Ties the edit mode of the tools library to the shell: its operations in
// shell_ops, and the shell's own image bars, view alignment and object
// choice in the service slots the edit mode reaches them through.
#include "modeler/edit/edm_install.h"

#include "objects/services.h"
#include "modeler/app/app.h"
#include "modeler/views/dm.h"
#include "modeler/app/shell_ops.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/view.h"
#include "modeler/tools/body_window.h"
#include "modeler/edit/edit_mode.h"

namespace {

void em_set_object(GEO_OBJEKT* o) { edm_set_object(o); }
void em_exit(void) { edm_exit(); }
void em_toggle(void) { edm_toggle(); }
void body_open(TwinWindow*) { body_window_open(); }
void body_close(void) { body_window_close(); }

ImageButtonBar* new_bar(TwinWindow* window, int count, const TwinPictureDescription* const* pictures, int x0, int y0,
                        int x1, int y1, BarCellFn select, BarCellFn release, int vertical)
{
    return bar_new(window, count, pictures, x0, y0, x1, y1, select, release, vertical);
}
int bar_down(ImageButtonBar* bar, int index) { return bar && index >= 0 && index < bar->count ? bar->state[index] : 0; }
int hit(ImageButtonBar* bar, int x, int y) { return bar_hit(bar, x, y); }
int index_at(ImageButtonBar* bar, int x, int y) { return bar_index_at(bar, x, y); }
GEO_OBJEKT* aligned(void) { return view_aligned_on; }
QVL_OBJEKT* choose(const char* title, ListNode* list) { return app_choose_object(title, list, 0, 0); }

}  // namespace

void edm_install(void)
{
    shell_ops.em_init = edm_init;
    shell_ops.em_exit = em_exit;
    shell_ops.em_is_on = edm_is_on;
    shell_ops.em_toggle = em_toggle;
    shell_ops.em_set_object = em_set_object;
    shell_ops.register_tool_sets = edm_register_tool_sets;
    shell_ops.body_window_open = body_open;
    shell_ops.body_window_close = body_close;
    shell_ops.coord_window_toggle = edm_coord_window_toggle;

    shell_svc.bar_new = new_bar;
    shell_svc.bar_free = bar_free;
    shell_svc.bar_set_rect = bar_set_rect;
    shell_svc.bar_set_pictures = bar_set_pictures;
    shell_svc.bar_select = bar_select;
    shell_svc.bar_toggle = bar_toggle;
    shell_svc.bar_is_down = bar_down;
    shell_svc.bar_redraw = bar_redraw;
    shell_svc.bar_show = bar_show;
    shell_svc.bar_hide = bar_hide;
    shell_svc.bar_hit = hit;
    shell_svc.bar_index_at = index_at;
    shell_svc.view_aligned_object = aligned;
    shell_svc.view_align_on_object = view_align_on_object;
    shell_svc.app_choose_object = choose;
}
