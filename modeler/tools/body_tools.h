// The body tool set of the tool bench: move an object onto another, aim it
// at another, merge triangle bodies into one (their cores are
// geometry/body_tools.h), the Boolean and subdivision tools, and the
// registration of the whole set (generator tools included).
#pragma once
#include <cstdint>

struct ListNode;
struct QVL_OBJEKT;

// "Dup": duplicates the object through the managers' duplication; a
// geometric copy of an object in the main plot-body list joins it. 1, or 0
// with the duplication's message in msg (200 bytes).
int bodytool_duplicate(QVL_OBJEKT* o, char* msg);

// The Boolean tools: the object list holds A first, then one or more
// bodies (further bodies are joined into one operand). Runs with the wait
// cursor and the progress window "Bool-Op"; when A (and, with two operands,
// B) was in the main plot-body list, the operands leave it, the result
// joins it and the views are redrawn. 1, or 0 with a text in msg.
int bool_tool_run(int operation, ListNode* objects, char* msg);

// The tools "Unterteilen", "Knittern-hoch" and "Knittern-aussen": the
// crumpling ones ask for the factor (remembered in the context between
// runs) first.
struct SubdivContext {
    float factor;
    int mode;
};
intptr_t subdiv_tool_begin(void);
int subdiv_tool_run(int mode, ListNode* list, intptr_t context, char* msg);

// Registers the set with the tool bench; the AND of the registrations.
int bodytool_register_tools(void);
