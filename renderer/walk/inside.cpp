// Grid traversal: the normal at a hit and the lists of media bodies that
// hold a ray.
#include "renderer/walk/traverse.h"

#include "renderer/walk/intersect.h"
#include "renderer/scene/store.h"

// ---- Normals and inside lists -------------------------------------------------------

void rnd_geom_normal(int32_t object, const Vec3* point, Vec3* normal)
{
    Vec3 shading;
    rnd_hit_normal(rnd_scene.prims[object], point, normal, &shading);
}

int rnd_inside_add(InsideList* list, int32_t body)
{
    if (list->count < 0)
        list->count = 0;
    if (list->count >= RND_INSIDE_MAX)
        return 0;
    list->body[list->count++] = body;
    return 1;
}

void rnd_inside_remove(InsideList* list, int32_t body)
{
    for (int i = list->count - 1; i >= 0; i--) {
        if (list->body[i] != body)
            continue;
        for (int k = i; k + 1 < list->count; k++)
            list->body[k] = list->body[k + 1];
        list->count--;
        return;
    }
}

void rnd_inside_cross(InsideList* list, int32_t object, int32_t body, const Vec3* point, const Vec3* direction,
                      int* result)
{
    Vec3 n;
    rnd_geom_normal(object, point, &n);
    double d = static_cast<double>(direction->x) * n.x + static_cast<double>(direction->y) * n.y +
               static_cast<double>(direction->z) * n.z;
    // Moving against the outward normal enters the body.
    if (d < 0)
        rnd_inside_add(list, body);
    else
        rnd_inside_remove(list, body);
    if (result)
        *result = list->count > 0;
}
