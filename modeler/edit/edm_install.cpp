// Ties the edit mode to the modeler: the modeler's image bars, view
// alignment and object choice in the service slots the edit mode reaches
// them through.
#include "modeler/edit/edm_install.h"

#include "objects/services.h"
#include "modeler/app/app.h"
#include "modeler/views/dm.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/view.h"
#include "modeler/tools/body_window.h"
#include "modeler/edit/edit_mode.h"

namespace {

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
