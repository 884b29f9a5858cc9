// The motion path's object window: the geometric object's gadgets and the
// "Pts/Sec" field, whose value becomes the path's points per second and
// the default of new paths.
#include <cstdint>

#include "animation/seq_path.h"
#include "modeler/seq/seq_ops.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"
#include "object_editors/obj_window.h"
#include "objects/system/services.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"
#include "modeler/views/dm.h"

namespace {

// Adds a points-per-second field to the object window of a motion path. seqpf_window_install puts
// the builder into the class slot; the builder lets the parent make its gadgets, then adds the
// field as a group under this name, by which group_refresh finds it again. A typed value goes
// through rate_entered to the path and on to the default for new paths.
const char GROUP[] = "SEQPF";

void rate_entered(intptr_t user, int32_t value)
{
    auto* o = reinterpret_cast<QVL_OBJEKT*>(user);
    seqpf_set_rate(GEO(o), static_cast<float>(value));
    // The default is read back from the path, so it follows the rate the path really holds, cut to
    // a whole number.
    seqpf_default_rate = static_cast<int>(reinterpret_cast<SEQPF*>(GEO(o))->points_per_second);
    dm_redraw();
}

// Shows the points per second, rounded.
int group_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    if (!o || !obj_is_a(o, CLS_SEQUENZ_PFAD))
        return 0;
    TwinGadget* g = obj_group_gadget(o, GROUP, 0);
    if (!g)
        return 0;
    float rate = reinterpret_cast<SEQPF*>(GEO(o))->points_per_second;
    tgad_set_int(g->id, static_cast<int32_t>(rate + 0.5f), 0);
    return 1;
}

}  // namespace

int seqpf_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    // This directs the next call to the geometric object's builder; without it the slot would lead
    // back into this function.
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    int tw = 0, th = 0;
    tdraw_text_size(win, "Pts/Sec 0000", &tw, &th);
    int x = shell_settings.left_margin, y = *h + 5, gh = th * 4 / 3;
    int id = tgad_int_field(win, x + tw, y, tw, gh, "Pts/Sec", 0, reinterpret_cast<intptr_t>(o), rate_entered);
    ListNode* gadgets = nullptr;
    if (!id || !list_append(&gadgets, reinterpret_cast<intptr_t>(tgad_find(id))))
        return 0;
    // Label and field each take one text width. With x 10 and tw 90 that makes 205, used only if
    // the parent's gadgets are narrower.
    int width = x + 2 * tw + 15 > *w ? x + 2 * tw + 15 : *w;
    // The list is freed here only when the group was refused. The caller's size is updated after
    // success, so a failure leaves the parent's size in place.
    if (!obj_add_gadget_group(o, GROUP, gadgets, 0, width, y + gh + 5, group_refresh, nullptr)) {
        list_free(gadgets);
        return 0;
    }
    *w = width;
    *h = y + gh + 5;
    return 1;
}

void seqpf_window_install(void)
{
    // The class must be registered first; without its table entry nothing is installed.
    if (ClassTable[CLS_SEQUENZ_PFAD])
        OBJ_SET_SLOT(ClassTable[CLS_SEQUENZ_PFAD], obj_build_requester, seqpf_build_requester);
}
