// Small scenes built straight into the renderer's scene store, for the
// tracer tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "renderer/output/frame_driver.h"
#include "renderer/walk/grid.h"
#include "renderer/walk/intersect.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"
#include "renderer/walk/traverse.h"

namespace kit {

inline void reset()
{
    rnd_scn_delete();
    rnd_lights_free();
    rnd_materials_set_defaults();
    rnd_scene.ambient[0] = rnd_scene.ambient[1] = rnd_scene.ambient[2] = 0;
    rnd_scene.background[0] = rnd_scene.background[1] = rnd_scene.background[2] = 0;
    rnd_scene.global_medium = 0;
    rnd_settings.ray_depth = 1;
    rnd_settings.shadows_on = 1;
    rnd_settings.antialias_level = 0;
    rnd_settings.half_frame = 0;
    rnd_frame.stop_request = 0;
    rnd_settings.output_type = 3;
    rnd_scene.dof_on = 0;
    rnd_scene.new_scene = 1;
}

inline int point(float x, float y, float z)
{
    Vec3 p = {x, y, z};
    return rnd_point_add(&p);
}

inline RndPrimitive* tri(Vec3 a, Vec3 b, Vec3 c, int material = 1, uint8_t type = RND_PRIM_FLAT)
{
    RndPrimitive* p = rnd_prim_new(type);
    p->point[0] = point(a.x, a.y, a.z);
    p->point[1] = point(b.x, b.y, b.z);
    p->point[2] = point(c.x, c.y, c.z);
    p->material = static_cast<int16_t>(material);
    return p;
}

inline RndPrimitive* sphere(Vec3 m, float r, int material = 1)
{
    RndPrimitive* p = rnd_prim_new(RND_PRIM_SPHERE);
    p->sphere.centre = point(m.x, m.y, m.z);
    p->sphere.radius = r;
    p->material = static_cast<int16_t>(material);
    return p;
}

// A material: colour, diffuse, mirror, transparency, self-luminance, ratio.
inline int material(float r, float g, float b, float diffuse, float mirror, float transparency, float luminance,
                    float ratio)
{
    int n = rnd_material_new();
    RndMaterial& m = rnd_scene.materials[n];
    m.colour[0] = r, m.colour[1] = g, m.colour[2] = b;
    m.factors[0] = diffuse, m.factors[1] = mirror, m.factors[2] = transparency, m.factors[3] = luminance;
    m.factors[4] = ratio;
    return n;
}

inline RndLight* light(Vec3 position, float r = 1, float g = 1, float b = 1, int flags = 0)
{
    RndLight* l = rnd_light_new();
    l->position = position;
    l->colour[0] = r, l->colour[1] = g, l->colour[2] = b;
    l->flags = flags;
    return l;
}

// Camera at the eye looking along +y; the view plane at distance f spans
// width w and height h, centred on the view axis.
inline void camera_y(Vec3 eye, float f, float w, float h)
{
    rnd_scene.camera.eye = eye;
    rnd_scene.camera.right = Vec3{w, 0, 0};
    rnd_scene.camera.up = Vec3{0, 0, h};
    rnd_scene.camera.centre = Vec3{eye.x, eye.y + f, eye.z};
    rnd_scene.camera.corner = Vec3{eye.x - w / 2, eye.y + f, eye.z - h / 2};
    rnd_scene.scene_has_camera = 1;
}

// Tracer set-up for ray-level tests: planes, tables, grid.
inline bool prepare(Vec3 eye = {0, 0, 0})
{
    rnd_scn_bounds();
    rnd_prep_triangles(&eye);
    if (!rnd_trace_tables() || !rnd_prep_smooth_normals())
        return false;
    if (!rnd_grid_init())
        return false;
    return rnd_grid_top() != nullptr;
}

}  // namespace kit

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include "pictures/picture.h"

namespace kit {

// A picture read back: rows of r, g, b bytes.
struct Picture {
    int width = 0, height = 0, type = -1;
    std::vector<uint8_t> r, g, b;
    int at(int x, int y, int c) const
    {
        const std::vector<uint8_t>& v = c == 0 ? r : (c == 1 ? g : b);
        return v[static_cast<size_t>(y) * width + x];
    }
};

inline std::string temp_name(const char* stem)
{
    return std::string("/tmp/qvl3_trace_") + std::to_string(getpid()) + "_" + stem;
}

inline bool read_picture(const std::string& name, Picture* pic)
{
    int h, w, t;
    if (!img_open_read(name.c_str(), &h, &w, &t))
        return false;
    pic->width = w, pic->height = h, pic->type = t;
    pic->r.resize(static_cast<size_t>(w) * h);
    pic->g.resize(pic->r.size());
    pic->b.resize(pic->r.size());
    bool ok = true;
    for (int y = 0; y < h && ok; y++)
        ok = img_read_line(&pic->r[static_cast<size_t>(y) * w], &pic->g[static_cast<size_t>(y) * w],
                           &pic->b[static_cast<size_t>(y) * w]);
    img_close_read();
    return ok;
}

// A grey sphere with a red triangle in front of its lower half, lit, in a
// fresh store.
inline void small_scene()
{
    reset();
    int red = material(1, 0, 0, 0.8f, 0, 0, 0.2f, 1.0f);
    sphere({0, 0, 0}, 1);
    tri({-0.5f, -1.5f, -0.8f}, {0.5f, -1.5f, -0.8f}, {0, -1.5f, -0.2f}, red);
    camera_y({0, -5, 0}, 2, 1, 1);
    light({-2, -5, 3});
}

// Renders the scene in the store into a picture file of the type and reads
// it back; the file is removed afterwards.
inline bool render(int width, int height, Picture* pic, int type = 3)
{
    rnd_scn_bounds();
    rnd_settings.output_type = type;
    std::string name = temp_name("frame.pic");
    if (!rnd_render_frame("scene", width, height, name.c_str()))
        return false;
    bool ok = read_picture(name, pic);
    remove(name.c_str());
    return ok;
}

}  // namespace kit
