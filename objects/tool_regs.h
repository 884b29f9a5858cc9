// Registrations that the object classes make with the shell's tool bench and
// with its delete path, collected here until the shell takes them over: one-
// object tools (name, class, callbacks) and hooks run with every object
// about to be deleted.
#pragma once
#include <cstdint>

struct ListNode;
struct QVL_OBJEKT;
struct TwinWindow;

enum { TOOLREG_MAX = 100, TOOLREG_MSG_SIZE = 200 };

typedef void (*ToolHelpFn)(TwinWindow* win);
typedef intptr_t (*ToolBeginFn)(void);
// context: the begin result; list: the object list or none; msg: 200 bytes.
typedef int (*ToolCheckFn)(intptr_t context, ListNode* list, QVL_OBJEKT* o, char* msg);
typedef int (*ToolRunFn)(ListNode* list, intptr_t context, char* msg);

struct ToolRegistration {
    char name[32];
    int class_id;
    ToolHelpFn help;
    ToolBeginFn begin;
    ToolCheckFn check;
    ToolRunFn run;
};

// Registers a one-object tool: 1, or 0 when TOOLREG_MAX tools stand already.
int toolreg_register(const char* name, int class_id, ToolHelpFn help, ToolBeginFn begin, ToolCheckFn check,
                     ToolRunFn run);
const ToolRegistration* toolreg_find(const char* name);
int toolreg_count(void);
// Runs a registered tool on one object as the tool bench does: begin,
// check (its refusal text stays in msg), then run with a one-object list.
int toolreg_apply(const char* name, QVL_OBJEKT* o, char* msg);
void toolreg_reset(void);

typedef void (*DeleteHookFn)(QVL_OBJEKT* o);
int delhook_add(DeleteHookFn fn);  // 1 (also when already there), or 0 when the list is full
void delhook_run(QVL_OBJEKT* o);   // every hook, in registration order
void delhook_reset(void);
