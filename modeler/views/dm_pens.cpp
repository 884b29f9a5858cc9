// The Display-Manager's pens: fixed pens of single objects and the pen cycle
// the colour modes draw the objects of a plot with.
#include "modeler/views/dm_internal.h"

#include "base/tree.h"
#include "objects/geo/geo_objekt.h"
#include "modeler/state/app_state.h"
#include "tovak/tdraw.h"

namespace {

// Climbs the tree as long as the parent node still carries data, so a root without data is never
// taken for the top. An object without a node stands for itself.
GEO_OBJEKT* top_object(GEO_OBJEKT* o)
{
    TreeNode* n = o->node;
    while (n && tree_parent(n) && tree_data(tree_parent(n)))
        n = tree_parent(n);
    return n ? reinterpret_cast<GEO_OBJEKT*>(tree_data(n)) : o;
}

}  // namespace

int current_drawing_pen = 1;
int set_object_pen(GEO_OBJEKT* o)
{
    if (dm.window)
        tdraw_set_color(dm.window, dm_pen_of(o, current_drawing_pen));
    return 1;
}

// Leaves out the colours up to ui_end and four more: with ui_end 200 there are 256 - 200 - 4 = 52.
// Without a ui_end there are none.
int free_colours(void) { return app.ui_end > 0 ? 256 - app.ui_end - 4 : 0; }

// ---- Pens -----------------------------------------------------------------------------------

void dm_set_object_pen(GEO_OBJEKT* o, int pen)
{
    for (DmFixedPen& f : dm.fixed)
        if (!f.object) {
            // A null object marks a free slot. When all slots are taken the loop runs out and
            // nothing is stored.
            f = {o, pen};
            dm.fixed_count++;
            return;
        }
}

void dm_clear_object_pen(GEO_OBJEKT* o)
{
    for (DmFixedPen& f : dm.fixed)
        if (o && f.object == o) {
            f = {nullptr, 0};
            dm.fixed_count--;
            return;
        }
}

int dm_get_pen_cycle(int* pens, int n)
{
    int k = 0;
    for (; k < n && k < dm.cycle_length; k++)
        pens[k] = dm.cycle[k];
    return k;
}

void dm_build_pen_cycle(int free, int drawing_pen, int first_free)
{
    dm.cycle_length = 0;
    dm.cycle[dm.cycle_length++] = drawing_pen;
    // The drawing pen is entry 0 and the free pens follow it. With free 6 and first_free 40, four
    // are added and the cycle is the drawing pen, 40, 41, 42, 43.
    int add = free >= 9 ? 7 : free >= 5 ? 4 : free >= 4 ? 3 : 0;
    for (int k = 0; k < add; k++)
        dm.cycle[dm.cycle_length++] = first_free + k;
}

void dm_reset_pen_run(void)
{
    // Both go back together, so that the next plot deals out the pens from the start of the cycle
    // again.
    dm.cycle_index = 0;
    dm.memo_count = 0;
}

int dm_pen_of(GEO_OBJEKT* o, int drawing_pen)
{
    // A fixed pen wins over every colour mode and does not use up a step of the cycle.
    for (const DmFixedPen& f : dm.fixed)
        if (f.object && f.object == o)
            return f.pen;
    if (dm.cycle_length <= 0)
        return drawing_pen;
    auto next_pen = [&] {
        int pen = dm.cycle[dm.cycle_index % dm.cycle_length];
        dm.cycle_index = (dm.cycle_index + 1) % dm.cycle_length;
        return pen;
    };
    switch (dm.colour_mode) {
    case 1: return next_pen();
    case 2:
    case 3: {
        // Modes 2 and 3 key the pen by the top object, so all parts of one hierarchy get the pen
        // its first drawn part drew.
        intptr_t key = reinterpret_cast<intptr_t>(top_object(o));
        for (int k = 0; k < dm.memo_count; k++)
            if (dm.memo[k].key == key)
                return dm.memo[k].pen;
        // With the memo full the pen is handed out without advancing, so all further hierarchies
        // share it until dm_reset_pen_run.
        if (dm.memo_count >= DM_KEY_MEMO)
            return dm.cycle[dm.cycle_index % dm.cycle_length];
        int pen = next_pen();
        dm.memo[dm.memo_count++] = {key, pen};
        return pen;
    }
    default: return drawing_pen;
    }
}
