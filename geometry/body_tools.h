// The cores of the body tools: move an object onto another, aim it at
// another, and merge triangle bodies into one.
#pragma once

struct GEO_OBJEKT;
struct ListNode;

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
