// Boolean operations on two triangle bodies: difference, intersection,
// union, A cut along B, the part of A outside B, and the intersection curve
// as 3D lines. The tools of the tool bench that drive them.
#pragma once
#include <cstdint>

struct GEO_OBJEKT;
struct ListNode;
struct QVL_OBJEKT;

enum {
    BOOL_DIFFERENCE = 0,    // A-B
    BOOL_INTERSECTION = 1,  // A*B
    BOOL_UNION = 2,         // A+B
    BOOL_CUT = 3,           // A(*)B: A cut along B
    BOOL_OUTSIDE = 4,       // A(-)B: the part of A outside B
    BOOL_CUT_POLYGON = 5,   // the intersection curve as 3D lines under A
};

// Runs one operation on A and B (neither is changed). 1 when done, 0 on
// failure with a text in msg (200 bytes). The body made by operations 0-4
// is left in bool_result.
int bool_run(GEO_OBJEKT* a, GEO_OBJEKT* b, int operation, char* msg);
extern GEO_OBJEKT* bool_result;
// Lines made by the last operation 5 (the list is the module's, valid until
// the next call).
extern ListNode* bool_lines;

// The tools: the object list holds A first, then one or more bodies.
int bool_tool_check(intptr_t context, ListNode* objects, QVL_OBJEKT* object, char* msg);
int bool_tool_run(int operation, ListNode* objects, char* msg);
