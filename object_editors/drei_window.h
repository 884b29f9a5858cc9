// The triangle body's object window: the "DREI" gadget group with the plot
// mode, what is drawn and the list "Koerper" of the body's groups.
#pragma once

struct DREI_OBJEKT;
struct QVL_OBJEKT;
struct TwinWindow;

namespace drei {

// Word 19, installed by obj_editors_register: the geometric groups, then
// the "DREI" group.
int build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// The refresh of the group list of a shown "DREI" group
// (tovak_svc.drei_window_groups_changed).
void window_groups_changed(DREI_OBJEKT* d);

}  // namespace drei
