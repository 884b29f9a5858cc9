// The texture object's object window: the "TXO" gadget group with the cycle
// "Modus" and the rows "U", "DU", "V", "DV".
#pragma once

struct QVL_OBJEKT;
struct TwinWindow;

// Word 19: the geometric groups, then the "TXO" editor (cycle "Modus", rows
// "U", "DU", "V", "DV" of a float field and a slider). 0 (nothing left
// behind) when a gadget or the group cannot be made.
int txo_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// Group refresh of the "TXO" editor: the cycle and the rows show the object.
int txo_editor_refresh(TwinWindow* win);
