// The Bezier creation panel "Bezier-Flach": a parameter window with a live
// preview "<name>_demo" of the flat net in the main list. obj_editors_register
// installs the panels' delete hook and resets them.
#pragma once

struct GEO_OBJEKT;
struct QVL_OBJEKT;
struct TwinWindow;

// The panels without their window (two slots; only slot 0 is configured).
// Opening an open panel closes it; opening a closed one builds its preview
// "<name>_demo" from the current values and shows it in the main list: 1,
// or 0 for slot 1 or a failed preview.
int bez_open_creation_panel(int index, const char* title);
// A changed field: the preview is rebuilt unless all four values are as
// before; u or v below 2 gives the notice "nicht kleiner als 2" and builds
// nothing. 1 when a preview stands afterwards.
int bez_panel_values(int index, const char* name, float dx, float dy, int u, int v);
// OK: the preview becomes a real object named after the panel; the panel
// closes. The object, or none.
GEO_OBJEKT* bez_panel_ok(int index);
// The preview of a panel, or none.
GEO_OBJEKT* bez_panel_preview(int index);
// Closes one panel (its preview is deleted) or, with Escape, both.
void bez_close_creation_panel(int index);
void bez_close_creation_panels(void);
// Delete hook of the panels: forgets a preview deleted elsewhere and closes
// its panel.
void bez_panel_delete_hook(QVL_OBJEKT* o);
void bez_panels_reset(void);
// The window of a creation panel, or none (a panel opened without a shell
// main window has none).
TwinWindow* bez_panel_window(int index);
