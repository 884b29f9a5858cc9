// Wire models in the views: the model itself is the object model's
// (objects/geo/wire_model.h); the views project and draw it.
#pragma once
#include "objects/geo/wire_model.h"

// The model's projection into the view brought up to date; 0 when the model
// has no projection record for the view.
int wire_refresh_projection(WireModel* w, int view);
// Draws the edges and the tags at projected points; 0 when the model is not
// projected into the view.
int wire_draw_in_view(WireModel* w, int view);
