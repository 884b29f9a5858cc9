// Progress of a long geometry run. The run tells how far it is as a
// fraction rising from 0 towards 1; what the caller makes of it (a bar, a
// log, nothing) is the caller's affair.
#pragma once

struct GeoProgress {
    void (*step)(void* context, float fraction);  // null: no progress wanted
    void* context;
};

// Passes the fraction on; a null progress or step is fine.
inline void geo_progress(const GeoProgress* progress, float fraction)
{
    if (progress && progress->step)
        progress->step(progress->context, fraction);
}
