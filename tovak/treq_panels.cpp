// The panel table and the start and end of the panels' shared state.
#include "tovak/treq_panels.h"

#include <algorithm>
#include <new>
#include <vector>

#include "tovak/treq_panel_table.h"

namespace {

struct PanelEntry {
    const TwinWindow* window;
    int kind;
    void* data;
};

std::vector<PanelEntry>& table()
{
    static std::vector<PanelEntry> entries;
    return entries;
}

}  // namespace

int treq_panel_add(TwinWindow* window, int kind, void* data)
{
    if (!window)
        return 0;
    try {
        treq_panel_remove(window);
        table().push_back(PanelEntry{window, kind, data});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

void* treq_panel_get(const TwinWindow* window, int kind)
{
    if (!window)
        return nullptr;
    for (const PanelEntry& e : table())
        if (e.window == window && e.kind == kind)
            return e.data;
    return nullptr;
}

void treq_panel_remove(const TwinWindow* window)
{
    auto& t = table();
    t.erase(std::remove_if(t.begin(), t.end(), [window](const PanelEntry& e) { return e.window == window; }), t.end());
}

void treq_panels_reset()
{
    // The list nodes of an earlier run are gone with their pool: forget them.
    treq_progress_reset();
    table().clear();
    treq_value_fields = nullptr;
    treq_value_next_id = 1;
}

void treq_panels_exit() { treq_value_fields_free_all(); }
