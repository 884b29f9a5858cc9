// The tool registry and the delete hooks.
#include "objects/system/tool_regs.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/list.h"

namespace {
// Keeps the tools in two lists indexed by kind and the delete hooks in a third. Both register
// functions go through add, which caps each tool list on its own and does not look for duplicate
// names. toolreg_apply finds a tool by name and takes it through begin, check and run in that
// order. Hooks live apart from the tools: toolreg_reset leaves them standing.
std::vector<ToolRecord> tools[2];  // one-object, two-object
std::vector<DeleteHookFn> hooks;
constexpr size_t HOOK_MAX = 64;

int add(uint32_t kind, const char* name, int first, int second, ToolHelpFn help, ToolBeginFn begin, ToolCheckFn check,
        ToolRunFn run)
{
    if (!name || tools[kind].size() >= TOOLREG_MAX)
        return 0;
    ToolRecord r = {};
    r.kind = kind;
    r.object_type = static_cast<uint32_t>(first);
    r.second_type = static_cast<uint32_t>(second);
    // Cuts a label after 31 characters, so toolreg_find matches a longer name only in its
    // shortened form.
    snprintf(r.name, sizeof r.name, "%s", name);
    r.help = help;
    r.begin = begin;
    r.check = check;
    r.run = run;
    tools[kind].push_back(r);
    return 1;
}
}  // namespace

int tman_register_tool(const char* name, int class_id, ToolHelpFn help, ToolBeginFn begin, ToolCheckFn check,
                       ToolRunFn run)
{
    return add(0, name, class_id, 0, help, begin, check, run);
}

int tman_register_pair_tool(const char* name, int first_class, int second_class, ToolHelpFn help, ToolBeginFn begin,
                            ToolCheckFn check, ToolRunFn run)
{
    return add(1, name, first_class, second_class, help, begin, check, run);
}

// Any other kind counts 0, which also makes tman_tool_at refuse it before it indexes the array.
int tman_tool_count(int kind) { return kind == 0 || kind == 1 ? static_cast<int>(tools[kind].size()) : 0; }

const ToolRecord* tman_tool_at(int kind, int index)
{
    if (index < 0 || index >= tman_tool_count(kind))
        return nullptr;
    // Points into the vector: a later registration may move the records and a reset drops them, so
    // don't keep it.
    return &tools[kind][static_cast<size_t>(index)];
}

const ToolRecord* toolreg_find(const char* name)
{
    for (const ToolRecord& r : tools[0])
        if (name && std::string_view(r.name) == name)
            return &r;
    return nullptr;
}

int toolreg_count(void) { return tman_tool_count(0); }

int toolreg_apply(const char* name, QVL_OBJEKT* o, char* msg)
{
    const ToolRecord* r = toolreg_find(name);
    if (!r || !msg)
        return 0;
    msg[0] = 0;
    // A tool without a begin callback gets context 1.
    intptr_t context = r->begin ? r->begin() : 1;
    ListNode* list = nullptr;
    if (!list_push_front(&list, reinterpret_cast<intptr_t>(o)))
        return 0;
    // A missing check counts as passed, a missing run as failure.
    int ok = (!r->check || r->check(context, nullptr, o, msg)) && r->run && r->run(list, context, msg);
    list_free(list);
    return ok;
}

void toolreg_reset(void)
{
    tools[0].clear();
    tools[1].clear();
}

int mgr_add_delete_hook(DeleteHookFn fn)
{
    if (!fn)
        return 0;
    // Classes register their hooks each time they are registered; a hook that
    // is there already stays once, so it neither runs twice nor fills the list.
    if (std::find(hooks.begin(), hooks.end(), fn) != hooks.end())
        return 1;
    // Tested after the duplicate search, so a known hook still gets 1 when the list is full.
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

void mgr_free_delete_hooks(void) { hooks.clear(); }
