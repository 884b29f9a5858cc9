// The progress window fed by a geometry run.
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
