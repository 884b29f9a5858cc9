// The progress window fed by a geometry run (through its GeoProgress).
#pragma once
#include "geometry/progress.h"

// The run's fraction goes on the bar from `start` over `share`. With a
// title the window opens at the run's first step and tool_progress_done
// closes it, so a run that fails before it starts shows no window; without
// one the caller opens and closes the window itself.
struct ToolProgress {
    const char* title = nullptr;
    float start = 0, share = 1;
    bool open = false;
};

GeoProgress tool_progress(ToolProgress* bar);
// Closes the window the first step opened; nothing when none was opened.
void tool_progress_done(ToolProgress* bar);
