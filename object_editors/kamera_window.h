// The camera's object window: the "KAM" group below the geometric object's
// groups.
#pragma once

struct QVL_OBJEKT;
struct TwinWindow;

// Word 19: the geometric object's groups, then the group "KAM".
int kam_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// Requester group "KAM": its width for the parent's width (text sizes of
// "Focus" and "Tiefen-Unschaerfe" in the main window).
int kam_group_width(int parent_width);
