// The edit mode's object tools and hooks: the tools of the object tool bar
// as the modeler's parts register them, the hooks run when an object moves,
// its points move or it is released, and the registration of the tool sets.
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

namespace {
int push_hook(ListNode** list, EdmObjectHook fn)
{
    return fn ? list_push_front(list, reinterpret_cast<intptr_t>(fn)) : 0;
}

}  // namespace

// ---- Tools and hooks ---------------------------------------------------------------------

int edm_add_bar_tool(int object_kind, const TwinPictureDescription* icon, EdmActionFn action, EdmHelpFn help_id)
{
    auto* r = new (std::nothrow) BarToolRecord{};
    if (!r)
        return 0;
    r->object_kind = object_kind;
    r->icon = icon;
    r->action = action;
    r->help_id = help_id;
    if (!list_append(&edm.tools, reinterpret_cast<intptr_t>(r))) {
        delete r;
        return 0;
    }
    return 1;
}

int edm_add_bar_tool_set(int object_kind, const TwinPictureDescription* icon, EdmStartFn start, EdmMouseFn left_down,
                         EdmMouseFn left_up, EdmMouseFn move, EdmSeventhFn seventh, EdmEndFn end, EdmHelpFn help_id)
{
    auto* r = new (std::nothrow) BarToolRecord{};
    if (!r)
        return 0;
    *r = BarToolRecord{object_kind, icon, nullptr, start, left_down, left_up, move, seventh, end, help_id};
    if (!list_append(&edm.tools, reinterpret_cast<intptr_t>(r))) {
        delete r;
        return 0;
    }
    return 1;
}

int edm_tool_count(void) { return list_count(edm.tools); }
const BarToolRecord* edm_tool_at(int index)
{
    return reinterpret_cast<const BarToolRecord*>(list_nth_data(edm.tools, index));
}
const BarToolRecord* edm_tool_in_cell(int cell) { return cell >= 0 && cell < EDM_CELLS ? edm.cells[cell] : nullptr; }

int edm_add_move_hook(EdmObjectHook fn) { return push_hook(&edm.move_hooks, fn); }
int edm_add_release_hook(EdmObjectHook fn) { return push_hook(&edm.release_hooks, fn); }
int edm_add_point_move_hook(EdmObjectHook fn) { return push_hook(&edm.point_hooks, fn); }
void edm_notify_moved(GEO_OBJEKT* o) { run_hooks(edm.move_hooks, o); }
void edm_notify_points_moved(GEO_OBJEKT* o) { run_hooks(edm.point_hooks, o); }

// ---- Registration -------------------------------------------------------------------------

void edm_register_tool_sets(void)
{
    bodytool_register_tools();
    ptedit_register_tools();
    pttool_register_tools();
}
