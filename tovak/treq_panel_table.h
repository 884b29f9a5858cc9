// The table that ties a panel window to its data (a Tovak window has no
// user word of its own). Inside the panel code only.
#pragma once

#include "tovak/twin_window.h"

enum TreqPanelKind { TREQ_PANEL_FORM = 1, TREQ_PANEL_GRID = 2, TREQ_PANEL_PARAM = 3 };

// 1, or 0 when no memory.
int treq_panel_add(TwinWindow* window, int kind, void* data);
// The window's data when it is a panel of that kind, else null.
void* treq_panel_get(const TwinWindow* window, int kind);
void treq_panel_remove(const TwinWindow* window);
// Value fields: frees every record and the list.
void treq_value_fields_free_all();
// Progress state back to none.
void treq_progress_reset();
