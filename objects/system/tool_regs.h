// The tool bench's registry and the managers' delete hooks: the one place
// where one-object and two-object tools and the hooks run with every deleted
// object are kept. Object classes and tool sets register here; the shell's
// TOOL-Manager offers and runs what is registered.
#pragma once
#include <cstdint>

struct ListNode;
struct QVL_OBJEKT;
struct TwinWindow;

enum { TOOLREG_MAX = 100, TOOLREG_MSG_SIZE = 200 };

typedef void (*ToolHelpFn)(TwinWindow* win);
typedef intptr_t (*ToolBeginFn)(void);
// context: the begin result; list: the object list (two-object tools) or
// none; o: the object (one-object tools) or none; msg: 200 bytes.
typedef int (*ToolCheckFn)(intptr_t context, ListNode* list, QVL_OBJEKT* o, char* msg);
typedef int (*ToolRunFn)(ListNode* list, intptr_t context, char* msg);

struct ToolRecord {
    uint32_t kind;         // 0 one-object tool, 1 two-object tool
    uint32_t object_type;  // class the (first) object belongs to, derived classes included
    uint32_t second_type;  // two-object tools: class of the object dropped onto
    char name[32];         // label in the chooser
    ToolHelpFn help;
    ToolBeginFn begin;
    ToolCheckFn check;
    ToolRunFn run;
};

// Appends a one-object tool: 1, or 0 when TOOLREG_MAX one-object tools stand.
int tman_register_tool(const char* name, int class_id, ToolHelpFn help, ToolBeginFn begin, ToolCheckFn check,
                       ToolRunFn run);
// The same for two-object tools (their own count and cap).
int tman_register_pair_tool(const char* name, int first_class, int second_class, ToolHelpFn help, ToolBeginFn begin,
                            ToolCheckFn check, ToolRunFn run);
// The registered tools of a kind in registration order.
int tman_tool_count(int kind);
const ToolRecord* tman_tool_at(int kind, int index);

// The first one-object tool of that name, or none.
const ToolRecord* toolreg_find(const char* name);
int toolreg_count(void);
// Runs a registered one-object tool on one object as the tool bench does:
// begin, check (its refusal text stays in msg), then run with a one-object
// list.
int toolreg_apply(const char* name, QVL_OBJEKT* o, char* msg);
// Empties both tool lists.
void toolreg_reset(void);

typedef void (*DeleteHookFn)(QVL_OBJEKT* o);
// 1 (also when the hook is there already: it runs once), or 0 when the list
// is full.
int mgr_add_delete_hook(DeleteHookFn fn);
void delhook_run(QVL_OBJEKT* o);  // every hook, in registration order
void mgr_free_delete_hooks(void);
inline void delhook_reset(void) { mgr_free_delete_hooks(); }
