// The cores of the body tools: placement and merging.
#include "geometry/body_tools.h"

#include <cstdio>
#include <cstdlib>

#include "base/list.h"
#include "base/util.h"
#include "objects/classes/drei_objekt.h"
#include "objects/system/tool_regs.h"

namespace {

// Joins one body into the target with a group over its triangles; 0 when
// the join fails.
int join_with_group(GEO_OBJEKT* target, GEO_OBJEKT* body)
{
    // The count before the join marks where the joined triangles begin: with 12 before and 20
    // after, the group covers 12 to 19. It has to be read before drei_join changes the target.
    const int t0 = drei_get_triangle_count(target);
    if (!drei_join(target, body))
        return 0;
    const int t1 = drei_get_triangle_count(target);
    if (t1 <= t0)
        return 1;
    // The join has already succeeded here, so a failure to build the group still returns 1 and the
    // target merely lacks it.
    BitSet* set = bits_create(0, t1 + 1);
    if (!set)
        return 1;
    for (int i = t0; i < t1; i++)
        bits_set(set, i);
    RangeList* ranges = bits_to_ranges(set);
    bits_free(set);
    char name[OBJ_NAME_LEN];
    obj_get_name(OBJ(body), name);
    // The ranges are freed here only when the target refuses the group; after success this
    // function must leave them alone.
    if (ranges && !drei_add_point_group(target, name, t1 - t0, ranges))
        std::free(ranges);
    return 1;
}

struct HierarchyMerge {
    GEO_OBJEKT* target;
};

int merge_one(GEO_OBJEKT* o, intptr_t ctx)
{
    auto* m = reinterpret_cast<HierarchyMerge*>(ctx);
    // The result of the join is dropped, so a body that cannot be joined does not show in the
    // return value.
    if (o != m->target && drei_body(o))
        join_with_group(m->target, o);
    return 1;
}

}  // namespace

int bodytool_move_onto(GEO_OBJEKT* moved, GEO_OBJEKT* target)
{
    Vec3 to, from;
    geo_get_world_origin(target, &to);
    geo_get_world_origin(moved, &from);
    Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    // d is a difference of two points, so it is converted as a vector; bodytool_aim_at converts a
    // position and uses the point version.
    if (GEO_OBJEKT* father = geo_get_father(moved))
        geo_vector_to_object(father, &d);
    geo_set_position(moved, &d);  // translates the frame by d
    return 1;
}

int bodytool_aim_at(GEO_OBJEKT* aimed, GEO_OBJEKT* target)
{
    Vec3 p;
    geo_get_world_origin(target, &p);
    if (GEO_OBJEKT* father = geo_get_father(aimed))
        geo_point_to_object(father, &p);
    geo_aim_at(aimed, &p);
    return 1;
}

int bodytool_merge(ListNode* list, char* msg)
{
    GEO_OBJEKT* target = list ? GEO(reinterpret_cast<QVL_OBJEKT*>(list->data)) : nullptr;
    if (!drei_body(target))
        return 0;
    for (ListNode* n = list->next; n; n = n->next) {
        GEO_OBJEKT* o = GEO(reinterpret_cast<QVL_OBJEKT*>(n->data));
        // Joining the target into itself would read the arrays it grows.
        if (o == target || !drei_body(o))
            continue;
        if (!join_with_group(target, o)) {
            // Bodies joined before this one stay in the target; nothing is rolled back.
            std::snprintf(msg, TOOLREG_MSG_SIZE, "Bei %s nicht genug Speicher", o->obj.name);
            return 0;
        }
    }
    return 1;
}

int bodytool_merge_hierarchy(GEO_OBJEKT* target, GEO_OBJEKT* top)
{
    // A target that is no body counts as nothing to do and gives 1, where bodytool_merge gives 0.
    if (!drei_body(target))
        return 1;
    HierarchyMerge m{target};
    geo_walk_tree(top, merge_one, reinterpret_cast<intptr_t>(&m));
    return 1;
}
