// Scenes built with the object model and written by the suite's own scene
// writer, for the tests that read them with the renderer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "base/vec.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"
#include "geometry/body_functions.h"
#include "geometry/primitives.h"

namespace written {

// The object model as the modeler starts it: pools, every class, the body
// tools, neutral services.
inline void start_object_model()
{
    objects_reset();
    mat_ambient_light = nullptr;
    ASSERT_EQ(obj_register_classes(), 1);
    body_tools_install();
}

// Deletes every object (bodies and cameras first: they delete the texture
// objects they hold) and resets the classes.
inline void stop_object_model()
{
    for (;;) {
        QVL_OBJEKT* victim = nullptr;
        for (ListNode* n = ObjectWorld; n; n = n->next) {
            auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
            int type = obj_get_type(o);
            victim = o;
            if (type == CLS_DREI_OBJEKT || type == CLS_KAMERA)
                break;
        }
        if (!victim)
            break;
        if (!obj_delete(victim))
            list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(victim));
    }
    mat_ambient_light = nullptr;
    pkl_reset();
    obj_classes_reset();
}

inline QVL_OBJEKT* named(int cls, const char* name)
{
    QVL_OBJEKT* o = obj_create(cls);
    EXPECT_NE(o, nullptr) << name;
    if (o)
        obj_set_name(o, name);
    return o;
}

inline QVL_OBJEKT* ambient(float r, float g, float b)
{
    QVL_OBJEKT* m = named(CLS_GRUND_MAT, "Ambientes Licht");
    float rgb[3] = {r, g, b};
    mat_set_colour(m, rgb);
    mat_ambient_light = m;
    return m;
}

// A surface material: colour, the five weights and a falling highlight curve.
inline QVL_OBJEKT* surface(const char* name, Vec3 rgb, float diffuse, float mirror, float transparency,
                           float refraction)
{
    QVL_OBJEKT* m = named(CLS_OBERFL_MAT, name);
    float colour[3] = {rgb.x, rgb.y, rgb.z};
    float params[SURF_PARAM_COUNT] = {diffuse, mirror, transparency, 0.0f, refraction};
    float curve[SURF_PRESET_CURVE];
    for (int i = 0; i < SURF_PRESET_CURVE; i++)
        curve[i] = 1.0f - static_cast<float>(i) / 12.0f;
    EXPECT_TRUE(mat_set_colour(m, colour) && surf_set_params(m, params) && surf_set_curve(m, SURF_PRESET_CURVE, curve));
    return m;
}

inline GEO_OBJEKT* body(const char* name) { return GEO(named(CLS_DREI_OBJEKT, name)); }

// Binds the material (or texture material, with a new texture object) to
// the triangles first..last.
inline void bind(GEO_OBJEKT* b, QVL_OBJEKT* m, int first, int last)
{
    PointGroup g{};
    RangeList r[3] = {first, last, -1};
    g.ranges = r;
    g.count = last - first + 1;
    char msg[200] = "";
    EXPECT_EQ(body_bind_material(b, &g, m, msg, 1), 1) << msg;
}

// Places an object at `eye` with its -Y axis towards `target`, Z as close
// to world up as that allows.
inline void aim(GEO_OBJEKT* o, Vec3 eye, Vec3 target)
{
    Vec3 y = eye;
    vec_sub(&y, &target);
    vec_normalize(&y);
    Vec3 up = {0, 0, 1};
    Vec3 z = y;
    vec_scale(&z, -vec_dot(&up, &y));
    vec_add(&z, &up);
    vec_normalize(&z);
    Vec3 x = {y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x};
    EXPECT_TRUE(geo_set_coord_system(o, &eye, &x, &y, &z, 1.0f));
}

// Writes every object of the world, oldest first, as a scene file: with the
// plain writer, or with the modeler's save (which adds the sequences).
inline bool write_world(const std::string& path, int (*writer)(const char*, uint32_t*, ListNode*) = scn_write_scene)
{
    std::vector<intptr_t> newest_first;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        newest_first.push_back(n->data);
    ListNode* all = nullptr;
    for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it)
        list_append(&all, *it);
    uint32_t code = 0;
    int ok = writer(path.c_str(), &code, all);
    list_free(all);
    EXPECT_EQ(ok, 1) << "code " << code;
    return ok == 1;
}

}  // namespace written
