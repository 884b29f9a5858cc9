// The progress window fed by a geometry run: the window library's progress
// window over the modeler's main window.
#include "modeler/tools/tool_progress.h"

#include "modeler/state/app_state.h"
#include "tovak/treq_panels.h"

namespace {

void step(void* context, float fraction)
{
    auto* bar = static_cast<ToolProgress*>(context);
    if (bar->title && !bar->open) {
        treq_progress_open(app.main_window, bar->title);
        bar->open = true;
    }
    treq_progress_set(bar->start + bar->share * fraction);
}

}  // namespace

GeoProgress tool_progress(ToolProgress* bar) { return GeoProgress{step, bar}; }

void tool_progress_done(ToolProgress* bar)
{
    if (bar->open)
        treq_progress_close();
    bar->open = false;
}
