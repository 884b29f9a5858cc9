// The progress window fed by a geometry run. It is opened, set and closed
// through the object model's shell table (which the modeler fills with the
// window library's progress window) as a seam for the tool tests: a tool runs
// in one call and leaves no trace of the window, so they watch the table to
// see it shown once, fed and closed, inside the wait cursor.
#include "modeler/tools/tool_progress.h"

#include "objects/system/services.h"

namespace {

void step(void* context, float fraction)
{
    auto* bar = static_cast<ToolProgress*>(context);
    if (bar->title && !bar->open) {
        svc_progress_open(bar->title);
        bar->open = true;
    }
    svc_progress_set(bar->start + bar->share * fraction);
}

}  // namespace

GeoProgress tool_progress(ToolProgress* bar) { return GeoProgress{step, bar}; }

void tool_progress_done(ToolProgress* bar)
{
    if (bar->open)
        svc_progress_close();
    bar->open = false;
}
