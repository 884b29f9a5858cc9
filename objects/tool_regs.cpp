// Collected tool registrations and delete hooks.
#include "objects/tool_regs.h"

#include <cstring>
#include <algorithm>
#include <vector>

#include "base/list.h"

namespace {
std::vector<ToolRegistration> tools;
std::vector<DeleteHookFn> hooks;
constexpr size_t HOOK_MAX = 64;
}  // namespace

int toolreg_register(const char* name, int class_id, ToolHelpFn help, ToolBeginFn begin, ToolCheckFn check,
                     ToolRunFn run)
{
    if (!name || tools.size() >= TOOLREG_MAX)
        return 0;
    ToolRegistration r = {};
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.class_id = class_id;
    r.help = help;
    r.begin = begin;
    r.check = check;
    r.run = run;
    tools.push_back(r);
    return 1;
}

const ToolRegistration* toolreg_find(const char* name)
{
    for (const ToolRegistration& r : tools)
        if (name && std::strcmp(r.name, name) == 0)
            return &r;
    return nullptr;
}

int toolreg_count(void) { return static_cast<int>(tools.size()); }

int toolreg_apply(const char* name, QVL_OBJEKT* o, char* msg)
{
    const ToolRegistration* r = toolreg_find(name);
    if (!r || !msg)
        return 0;
    msg[0] = 0;
    intptr_t context = r->begin ? r->begin() : 1;
    ListNode* list = nullptr;
    if (!list_push_front(&list, reinterpret_cast<intptr_t>(o)))
        return 0;
    int ok = (!r->check || r->check(context, list, o, msg)) && r->run && r->run(list, context, msg);
    list_free(list);
    return ok;
}

void toolreg_reset(void) { tools.clear(); }

int delhook_add(DeleteHookFn fn)
{
    if (!fn)
        return 0;
    // Classes register their hooks each time they are registered; a hook that
    // is there already stays once, so it neither runs twice nor fills the list.
    if (std::find(hooks.begin(), hooks.end(), fn) != hooks.end())
        return 1;
    if (hooks.size() >= HOOK_MAX)
        return 0;
    hooks.push_back(fn);
    return 1;
}

void delhook_run(QVL_OBJEKT* o)
{
    // A copy: a hook may register or reset hooks while it runs.
    std::vector<DeleteHookFn> now = hooks;
    for (DeleteHookFn fn : now)
        fn(o);
}

void delhook_reset(void) { hooks.clear(); }
