// The body tool set of the tool bench: move an object onto another, aim it
// at another, merge triangle bodies into one, and the registration of the
// whole set (subdivision, Boolean and generator tools included).
#pragma once
#include <cstdint>

struct GEO_OBJEKT;
struct ListNode;
struct QVL_OBJEKT;

// Moves `moved` so that its origin lies on the target's origin in world
// coordinates (a father's rotation and scale taken into account). 1.
int bodytool_move_onto(GEO_OBJEKT* moved, GEO_OBJEKT* target);
// Aims the object's frame at the target's origin. 1.
int bodytool_aim_at(GEO_OBJEKT* aimed, GEO_OBJEKT* target);
// Joins every body of the list after the target (the first entry) into the
// target, each with a group named after it over its triangles. Objects
// that are not bodies, and the target itself, are skipped. 1, or 0 with
// "Bei %s nicht genug Speicher" when a join fails.
int bodytool_merge(ListNode* list, char* msg);
// Joins every body in the hierarchy below `top` (itself included, the
// target excepted) into the target the same way; failures are skipped. 1.
int bodytool_merge_hierarchy(GEO_OBJEKT* target, GEO_OBJEKT* top);

// "Dup": duplicates the object through the managers' duplication; a
// geometric copy of an object in the main plot-body list joins it. 1, or 0
// with the duplication's message in msg (200 bytes).
int bodytool_duplicate(QVL_OBJEKT* o, char* msg);

// Registers the set with the tool bench; the AND of the registrations.
int bodytool_register_tools(void);
