// The texture editor: the "TEXM" gadget group of a texture material's object
// window (flags, file names chosen or typed, bump angle) and the window of
// its material table.
#pragma once

struct QVL_OBJEKT;
struct TwinGadget;
struct TwinWindow;

// Word 19: the surface material's groups, then the "TEXM" group. 0 (nothing
// left behind) when a gadget or the group cannot be made.
int txm_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// After the bump angle changed by program: field 12 of a shown "TEXM" group
// follows.
void txm_editor_angle_changed(QVL_OBJEKT* m);
// The material-table window of the material's editor: opens it (1), or
// closes it when it is open (1); 0 without an editor or a window.
int txm_table_toggle(QVL_OBJEKT* m);
// The open table window, or none.
TwinWindow* txm_table_window(QVL_OBJEKT* m);
// The list view of the open table window, or none.
TwinGadget* txm_table_list(QVL_OBJEKT* m);
// Line i of the table was clicked: the user picks a material for slot i.
int txm_table_choose(QVL_OBJEKT* m, int i);
// The table window shows the slots again (after a slot changed).
void txm_table_refresh(QVL_OBJEKT* m);

// The directory the file requester of the editor opens in (remembered for
// the whole run; set to the first texture path on first use).
const char* txm_remembered_dir(void);
void txm_editor_reset(void);
