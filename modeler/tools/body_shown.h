// The body actions as the modeler runs them: with the wait cursor, the
// yes/no requester, the body-functions window's refresh, the orientation's
// waves drawn in the views, and the redraw afterwards.
#pragma once
#include <vector>

#include "base/util.h"

struct GEO_OBJEKT;
struct PointGroup;

// body_orient under the wait cursor; with `draw`, and the body in the main
// plot-body list, each wave of the walk is drawn in white in every view
// shown now, so that the walk can be watched.
int body_orient_shown(GEO_OBJEKT* body, int count, const RangeList* ranges, int draw);

// body_subtract asking "... Weiter ?" through the yes/no requester before
// a body is emptied; a body that only shrank is shown anew in the body
// window.
int body_subtract_asking(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, PointGroup* from, char* msg);

// body_make_consistent with the walk drawn (as body_orient_shown) and the
// views redrawn when it succeeded.
int body_make_consistent_shown(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, char* msg);

// body_define_connected under the wait cursor, the views redrawn when the
// body was defined.
int body_define_connected_shown(GEO_OBJEKT* body, const char* name, char* msg);
