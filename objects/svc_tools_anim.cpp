// Neutral defaults of the geometry-tool and animation hooks.
#include "objects/svc_anim.h"
#include "objects/svc_tools.h"

namespace {

// Supplies the fallback geometry-tool and animation hooks and the two live tables that start from
// them. The builders leave the body untouched and return 0, and the sequence lookup finds nothing.
// Each reset function restores its own table and leaves the other alone.
int no_box(GEO_OBJEKT *, const Vec3 *, float, float, float) { return 0; }
int no_sphere(GEO_OBJEKT *, const Vec3 *, float, int, int, int) { return 0; }
int no_torus(GEO_OBJEKT *, const Vec3 *, float, float, int, int) { return 0; }
void *no_sequence(QVL_OBJEKT *) { return nullptr; }

const ToolServices tool_defaults = {
    .prim_build_box = no_box,
    .prim_build_sphere = no_sphere,
    .prim_build_torus = no_torus,
};
const AnimServices anim_defaults = {.seq_find_for_object = no_sequence};

}  // namespace

ToolServices tool_svc = tool_defaults;
AnimServices anim_svc = anim_defaults;

void tool_services_reset(void) { tool_svc = tool_defaults; }
void anim_services_reset(void) { anim_svc = anim_defaults; }
