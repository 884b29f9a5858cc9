// Helpers of the point set for its screen projection records.
#pragma once
#include "objects/geo/pointset.h"

int vp_reserve(ViewProjection* vp, int cap);
int vp_set_count(ViewProjection* vp, int n, int cap);
int vp_insert_gap(ViewProjection* vp, int k);
void vp_remove_entry(ViewProjection* vp, int k);
void vp_free(ViewProjection* vp);
