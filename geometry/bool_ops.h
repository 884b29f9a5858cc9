// Boolean operations on two triangle bodies: difference, intersection,
// union, A cut along B, the part of A outside B, and the intersection curve
// as 3D lines; the check of the tool bench's Boolean tools.
#pragma once
#include <cstdint>

struct GEO_OBJEKT;
struct GeoProgress;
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

// Told before a further attempt: the bodies proved unfavourable for the
// edge table, and the run tries again with a larger one.
struct BoolRetry {
    void (*again)(void* context);
    void* context;
};

// Runs one operation on A and B (neither is changed), in up to three
// attempts; each attempt's progress (may be null) rises from 0 towards 1.
// 1 when done, 0 on failure with a text in msg (200 bytes). The body made by
// operations 0-4 is left in bool_result; the lines of operation 5 hang under
// A and, when A is in the main plot-body list, join it (they are not drawn).
// When lines is given, a successful operation 5 gives it a new list of the
// lines made (the caller frees the list; the lines are the scene's).
int bool_run(GEO_OBJEKT* a, GEO_OBJEKT* b, int operation, char* msg, const GeoProgress* progress = nullptr,
             const BoolRetry* retry = nullptr, ListNode** lines = nullptr);
extern GEO_OBJEKT* bool_result;

// The tools' check: the object list holds A first, then one or more
// bodies; A and the first body must be triangle bodies whose world boxes
// overlap. 1, or 0 with the refusal in msg.
int bool_tool_check(intptr_t context, ListNode* objects, QVL_OBJEKT* object, char* msg);
