// The service tables of the object model, empty until their providers fill
// them, and the object model's own work where a slot is empty.
#include "objects/system/services.h"

#include <cstdio>
#include <deque>
#include <string>

#include "objects/materials/textur_mat.h"
#include "objects/system/tool_regs.h"

namespace {

const ShellSettings default_settings = {
    .main_window = nullptr,
    .screen = nullptr,
    .left_margin = 10,
    .link_colour = 0,
    .separator_colour1 = 0,
    .separator_colour2 = 0,
    .hatch_colour = 0,
    .point_colour = 0,
    .marker_colour = 0,
    .pkl_manager = nullptr,
    .picture_ratio = 1.0f,
    .display_ratio = 1.0f,
};

std::deque<std::string> added_paths;  // the texts of paths appended without a configuration

}  // namespace

ShellServices shell_svc = {};
ShellSettings shell_settings = default_settings;
TovakServices tovak_svc = {};
ToolServices tool_svc = {};
AnimServices anim_svc = {};

void shell_services_reset(void)
{
    shell_svc = ShellServices{};
    shell_settings = default_settings;
}

void tovak_services_reset(void) { tovak_svc = TovakServices{}; }

void tool_services_reset(void) { tool_svc = ToolServices{}; }

void anim_services_reset(void) { anim_svc = AnimServices{}; }

// ---- The object model's own work where a slot is empty ---------------------------

// Without the shell's managers a released object still goes through the
// delete hooks collected here, so no material table, texture object or panel
// keeps pointing at it.
int svc_run_delete_hooks(QVL_OBJEKT* o)
{
    delhook_run(o);
    return 1;
}

int svc_call_at_once(DeferredFn fn, intptr_t arg)
{
    if (fn)
        fn(arg);
    return 1;
}

int svc_append_texture_path(const char* dir)
{
    added_paths.emplace_back(dir);
    return list_append(&txm_texture_paths, reinterpret_cast<intptr_t>(added_paths.back().c_str()));
}
