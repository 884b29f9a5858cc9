// The renderer's scene reader on scene files that the suite's own scene
// writer made from objects of the object model: writer and reader must agree
// on bodies, materials, camera, lights, textures and fog.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "pictures/picture.h"
#include "renderer/scene/camera.h"
#include "renderer/config.h"
#include "renderer/scene/scnread.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "renderer/scene/texpic.h"
#include "tests/renderer/scene_bytes.h"
#include "tests/renderer/scene_home.h"
#include "tests/renderer/written_scene.h"

namespace {

using namespace written;

void expect_vec(const Vec3& v, const Vec3& want, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x, want.x, eps);
    EXPECT_NEAR(v.y, want.y, eps);
    EXPECT_NEAR(v.z, want.z, eps);
}

class RndWritten : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        start_object_model();
        dir = fresh_scene_home();
    }
    void TearDown() override
    {
        rnd_scn_delete();
        rnd_texpic_free_all();
        rnd_settings.texture_paths.clear();
        list_free_with_data(txm_texture_paths);
        txm_texture_paths = nullptr;
        stop_object_model();
        std::filesystem::remove_all(dir);
    }
    // Writes the world and reads it back with the renderer.
    int write_and_read(const char* name = "szene.q3")
    {
        std::string path = dir + name;
        if (!write_world(path))
            return 0;
        return rnd_scn_read(path.c_str());
    }
    // The material record that the primitive uses.
    static const RndMaterial& material_of(int prim)
    {
        int m = rnd_scene.prims[prim]->material;
        EXPECT_GE(m, 0);
        EXPECT_LT(m, rnd_scene.material_count);
        return rnd_scene.materials[m];
    }
};

void expect_same_material(const RndMaterial& got, QVL_OBJEKT* m)
{
    SCOPED_TRACE(m->name);
    float rgb[3];
    ASSERT_TRUE(mat_get_colour(m, rgb));
    for (int i = 0; i < 3; i++)
        EXPECT_FLOAT_EQ(got.colour[i], rgb[i]);
    for (int i = 0; i < SURF_PARAM_COUNT; i++) {
        float v;
        ASSERT_TRUE(surf_get_param(m, i, &v));
        EXPECT_FLOAT_EQ(got.factors[i], v) << "weight " << i;
    }
    int count = 0;
    float curve[SURF_CURVE_MAX];
    ASSERT_TRUE(surf_get_curve(m, &count, curve));
    for (int i = 0; i < count && i < 13; i++)
        EXPECT_EQ(got.specular[i], static_cast<uint16_t>(curve[i] * 255.0)) << "curve " << i;
    EXPECT_EQ(got.medium, 0);
}

// Bodies from the primitive builders, two surface materials, a camera, a
// point light and a local spot.
TEST_F(RndWritten, BodiesMaterialsCameraAndLights)
{
    ambient(0.25f, 0.5f, 0.75f);
    QVL_OBJEKT* red = surface("Rot", {0.9f, 0.1f, 0.1f}, 0.6f, 0.3f, 0.1f, 1.0f);
    QVL_OBJEKT* glass = surface("Glas", {0.8f, 0.9f, 1.0f}, 0.1f, 0.1f, 0.8f, 1.33f);

    GEO_OBJEKT* box = body("Block");
    Vec3 box_centre = {1, 2, 3};
    ASSERT_TRUE(prim_build_box(box, &box_centre, 2.0f, 4.0f, 6.0f));
    bind(box, red, 0, 11);
    GEO_OBJEKT* ball = body("Kugel");
    Vec3 ball_centre = {-2, 0, 0};
    ASSERT_TRUE(prim_build_sphere(ball, &ball_centre, 1.5f, 4, 6, 1));
    ASSERT_EQ(drei_get_triangle_count(ball), 36);
    bind(ball, glass, 0, 35);

    GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
    ASSERT_TRUE(kam_set_opening_angle(cam, 30.0f));
    Vec3 eye = {0, -20, 5}, target = {0, 0, 1};
    aim(cam, eye, target);

    GEO_OBJEKT* lamp = GEO(named(CLS_LICHT, "Lampe"));
    float lamp_rgb[3] = {1.0f, 0.5f, 0.25f};
    ASSERT_TRUE(licht_set_kind(lamp, 0) && licht_set_colour(lamp, lamp_rgb));
    aim(lamp, {5, 5, 5}, {0, 0, 0});
    GEO_OBJEKT* spot = GEO(named(CLS_LICHT, "Spot"));
    float spot_rgb[3] = {0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(licht_set_kind(spot, LICHT_SPOT | LICHT_LOCAL) && licht_set_colour(spot, spot_rgb) &&
                licht_set_angle(spot, 20.0f));
    aim(spot, {-4, -4, 8}, {0, 0, 0});

    ASSERT_EQ(write_and_read(), 1) << rnd_main_error;

    // Counts: 8 box points and 6 x 3 + 2 sphere points; 12 + 36 triangles.
    EXPECT_EQ(rnd_scene.point_count, 8 + 20);
    ASSERT_EQ(rnd_scene.prim_count, 12 + 36);
    // The box's triangles are angular, the sphere's round (flag byte 7).
    for (int i = 1; i <= 12; i++)
        EXPECT_EQ(rnd_scene.prims[i]->type, RND_PRIM_FLAT) << i;
    for (int i = 13; i <= 48; i++)
        EXPECT_EQ(rnd_scene.prims[i]->type, RND_PRIM_SMOOTH) << i;
    // Points in world coordinates: the box corners lie on its faces.
    for (int i = 0; i < 8; i++) {
        EXPECT_NEAR(std::fabs(rnd_scene.points[i].x - 1), 1.0f, 1e-5) << i;
        EXPECT_NEAR(std::fabs(rnd_scene.points[i].y - 2), 2.0f, 1e-5) << i;
        EXPECT_NEAR(std::fabs(rnd_scene.points[i].z - 3), 3.0f, 1e-5) << i;
    }
    for (int i = 8; i < 28; i++) {
        Vec3 d = rnd_scene.points[i];
        vec_sub(&d, &ball_centre);
        EXPECT_NEAR(vec_length(&d), 1.5, 1e-4) << i;
    }

    // Materials: colour, the five weights (reflection, refraction) and the
    // highlight curve as the object model holds them.
    for (int i = 1; i <= 12; i++)
        ASSERT_EQ(rnd_scene.prims[i]->material, rnd_scene.prims[1]->material);
    for (int i = 13; i <= 48; i++)
        ASSERT_EQ(rnd_scene.prims[i]->material, rnd_scene.prims[13]->material);
    expect_same_material(material_of(1), red);
    expect_same_material(material_of(13), glass);
    EXPECT_NEAR(material_of(13).factors[4], 1.33f, 1e-6);
    EXPECT_FLOAT_EQ(rnd_scene.ambient[0], 0.25f);
    EXPECT_FLOAT_EQ(rnd_scene.ambient[2], 0.75f);

    // Bounds: a cube around the middle of all points with three times the
    // largest half extent (fewer than 200 primitives).
    Vec3 lo = rnd_scene.points[0], hi = rnd_scene.points[0];
    for (int i = 1; i < rnd_scene.point_count; i++) {
        const Vec3& p = rnd_scene.points[i];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    Vec3 mid = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    float half = std::max({hi.x - mid.x, hi.y - mid.y, hi.z - mid.z});
    expect_vec(rnd_scene.bounds_min, {mid.x - 3 * half, mid.y - 3 * half, mid.z - 3 * half});
    expect_vec(rnd_scene.bounds_max, {mid.x + 3 * half, mid.y + 3 * half, mid.z + 3 * half});

    // The camera: at its place, looking along its -Y axis at the target,
    // the view plane half a width times cot(angle) away.
    EXPECT_EQ(rnd_scene.scene_has_camera, 1);
    EXPECT_EQ(rnd_scene.camera_needed, 0);
    EXPECT_EQ(rnd_scene.dof_on, 0);
    expect_vec(rnd_scene.camera.eye, eye);
    Vec3 view = rnd_scene.camera.centre, to_target = target;
    vec_sub(&view, &eye);
    vec_sub(&to_target, &eye);
    double distance = vec_length(&view);
    vec_normalize(&view);
    vec_normalize(&to_target);
    expect_vec(view, to_target);
    EXPECT_NEAR(distance, 0.5 * vec_length(&rnd_scene.camera.right) / std::tan(30.0 * M_PI / 180.0), 1e-3);
    EXPECT_GT(rnd_scene.camera.up.z, 0.9f);

    // Lights in file order: the point light as it is, the local spot with
    // fall-off (colour times |X|^2 + 1) and its cone.
    ASSERT_EQ(rnd_scene.light_count, 2);
    expect_vec(rnd_scene.lights[0]->position, {5, 5, 5});
    EXPECT_EQ(rnd_scene.lights[0]->flags, 0);
    EXPECT_FLOAT_EQ(rnd_scene.lights[0]->colour[1], 0.5f);
    expect_vec(rnd_scene.lights[1]->position, {-4, -4, 8});
    EXPECT_EQ(rnd_scene.lights[1]->flags, 3);
    EXPECT_NEAR(rnd_scene.lights[1]->colour[0], 0.5f * 2, 1e-5);
    EXPECT_NEAR(rnd_scene.lights[1]->cone_limit, std::cos(20.0 * M_PI / 180.0), 1e-5);
    Vec3 away = {-4, -4, 8};  // the spot's +Y axis points away from the origin
    vec_normalize(&away);
    Vec3 axis = rnd_scene.lights[1]->spot_axis;
    vec_normalize(&axis);
    expect_vec(axis, away);
}

// Without camera and light the render job's set-up puts the eye above the
// lower front corner of the bounds cube and a white light at the eye.
TEST_F(RndWritten, DefaultEyeAndLightForABareScene)
{
    ambient(0, 0, 0);
    GEO_OBJEKT* box = body("Block");
    Vec3 centre = {10, 0, 0};
    ASSERT_TRUE(prim_build_box(box, &centre, 4.0f, 2.0f, 2.0f));
    ASSERT_EQ(write_and_read(), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.prim_count, 12);
    EXPECT_EQ(rnd_scene.prims[1]->material, 1);  // not bound: the default grey
    EXPECT_EQ(rnd_scene.scene_has_camera, 0);
    EXPECT_EQ(rnd_scene.camera_needed, 1);
    EXPECT_EQ(rnd_scene.light_count, 0);
    // Cube: centre (10, 0, 0), half side 3 x 2.
    expect_vec(rnd_scene.bounds_min, {4, -6, -6});
    expect_vec(rnd_scene.bounds_max, {16, 6, 6});
    ASSERT_EQ(rnd_cam_setup(rnd_scene.camera_needed), 1);
    expect_vec(rnd_scene.camera.eye, {10 - 12, -12, 12});
    ASSERT_EQ(rnd_scene.light_count, 1);
    expect_vec(rnd_scene.lights[0]->position, rnd_scene.camera.eye);
    EXPECT_EQ(rnd_scene.lights[0]->colour[2], 1.0f);
}

// A scene the writer wrote without objects (a lattice is not written) reads
// as an empty scene.
TEST_F(RndWritten, AnEmptySceneReadsAsNothing)
{
    named(CLS_GITTER, "Gitter");
    ASSERT_EQ(write_and_read(), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.prim_count, 0);
    EXPECT_EQ(rnd_scene.scene_has_camera, 0);
    EXPECT_EQ(rnd_scene.light_count, 0);
}

// A texture material with a picture on part of a body (with the texture
// object the binding makes), a focus camera, and fog on a second body.
TEST_F(RndWritten, TextureRecordsFocusAndFog)
{
    // A 4 x 2 true-colour picture in the texture folder.
    ASSERT_EQ(img_open_write((dir + "kachel.rgb").c_str(), 2, 4, IMG_TYPE_RGB, 0), 1);
    for (int y = 0; y < 2; y++) {
        uint8_t r[4] = {255, 0, 0, static_cast<uint8_t>(y * 100)}, g[4] = {0, 255, 0, 10}, b[4] = {0, 0, 255, 20};
        ASSERT_EQ(img_write_line(r, g, b), 1);
    }
    ASSERT_EQ(img_close_write(), 1);
    list_append(&txm_texture_paths, reinterpret_cast<intptr_t>(strdup(dir.c_str())));
    rnd_settings.texture_paths.push_back(dir);

    ambient(0.1f, 0.1f, 0.1f);
    QVL_OBJEKT* red = surface("Rot", {0.9f, 0.1f, 0.1f}, 1.0f, 0.0f, 0.0f, 1.0f);
    QVL_OBJEKT* tile = named(CLS_TEXTUR_MAT, "Kachel");
    float tile_rgb[3] = {0.2f, 0.4f, 0.6f};
    int status = 0;
    ASSERT_TRUE(mat_set_colour(tile, tile_rgb) && txm_set_file(tile, 0, "kachel.rgb", &status) &&
                txm_set_flags(tile, TXM_FLAG_MAT) && txm_set_slot(tile, 0, red));
    EXPECT_EQ(status, 0);
    QVL_OBJEKT* fog = named(CLS_NEBEL, "Dunst");
    float fog_values[NEBEL_VALUE_COUNT] = {0.2f, 0.7f, 4.0f, 1.0f, 0.0f};
    ASSERT_TRUE(nebel_set_mode(fog, 1) && nebel_set_values(fog, fog_values));

    GEO_OBJEKT* box = body("Block");
    Vec3 origin = {0, 0, 0};
    ASSERT_TRUE(prim_build_box(box, &origin, 2.0f, 2.0f, 2.0f));
    bind(box, tile, 0, 5);
    bind(box, red, 6, 11);
    GEO_OBJEKT* cloud = body("Wolke");
    ASSERT_TRUE(prim_build_sphere(cloud, &origin, 2.0f, 4, 6, 1));
    Vec3 at = {0, 8, 0}, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    ASSERT_TRUE(geo_set_coord_system(cloud, &at, &x, &y, &z, 1.0f));
    bind(cloud, fog, 0, 35);

    GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
    float focus[KAM_FOCUS_WORDS] = {12.0f, 0.5f};
    ASSERT_TRUE(kam_set_opening_angle(cam, 25.0f) && kam_set_focus(cam, 1) && kam_set_focus_params(cam, focus));
    aim(cam, {0, -15, 3}, {0, 0, 0});

    // The texture object that the binding made.
    GEO_OBJEKT* projector = nullptr;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (obj_get_type(reinterpret_cast<QVL_OBJEKT*>(n->data)) == CLS_TEXTUR_OBJ)
            projector = GEO(reinterpret_cast<QVL_OBJEKT*>(n->data));
    ASSERT_NE(projector, nullptr);
    float u, v, du, dv;
    ASSERT_TRUE(txo_get_projection(projector, &u, &v, &du, &dv));

    ASSERT_EQ(write_and_read(), 1) << rnd_main_error;
    ASSERT_EQ(rnd_scene.prim_count, 12 + 36);

    // Texture: triangles 0..5 use texture record 1; its base material is
    // the texture material, its table slot 0 the surface material.
    ASSERT_EQ(rnd_scene.texture_count, 1);
    for (int i = 1; i <= 6; i++)
        EXPECT_EQ(rnd_scene.prims[i]->material, -1) << i;
    const RndTexture& t = rnd_scene.textures[1];
    EXPECT_EQ(t.kind, txo_get_kind(projector) == TXO_FLAT ? 2 : (txo_get_kind(projector) == TXO_SPHERE ? 0 : 3));
    ASSERT_GE(t.base_material, 0);
    ASSERT_LT(t.base_material, rnd_scene.material_count);
    EXPECT_FLOAT_EQ(rnd_scene.materials[t.base_material].colour[1], 0.4f);
    int red_number = rnd_scene.prims[7]->material;
    ASSERT_GE(red_number, 2);
    expect_same_material(rnd_scene.materials[red_number], red);
    EXPECT_EQ(t.material_table[0], red_number);
    EXPECT_EQ(t.material_table[1], 0);
    EXPECT_FLOAT_EQ(t.umin, u);
    EXPECT_FLOAT_EQ(t.vmin, v);
    EXPECT_FLOAT_EQ(t.umax, u + du);
    EXPECT_FLOAT_EQ(t.vmax, v + (dv != 0 ? dv : 1.0f));
    ASSERT_NE(t.colour_picture, nullptr);
    EXPECT_EQ(t.colour_picture->width, 4);
    EXPECT_EQ(t.colour_picture->height, 2);
    EXPECT_EQ(t.bump_picture, nullptr);
    float rgb[3];
    rnd_texpic_pixel(t.colour_picture, 1, 0, rgb);
    EXPECT_NEAR(rgb[1], 1.0f, 0.01f);
    rnd_texpic_pixel(t.colour_picture, 3, 1, rgb);
    EXPECT_NEAR(rgb[0], 100 / 255.0f, 0.01f);

    // Fog: every triangle of the cloud uses the one medium, centred on the
    // body's origin with the sphere's radius.
    ASSERT_EQ(rnd_scene.medium_count, 1);
    for (int i = 13; i <= 48; i++)
        EXPECT_EQ(rnd_scene.prims[i]->material, RND_MEDIUM_BASE) << i;
    const RndMedium& m = rnd_scene.media[0];
    const RndMaterial& f = rnd_scene.materials[m.material];
    EXPECT_EQ(f.medium, 1);
    EXPECT_FLOAT_EQ(f.fog_more[0], 0.2f);
    EXPECT_FLOAT_EQ(f.fog_more[1], 0.7f);
    EXPECT_FLOAT_EQ(f.fog_density, 4.0f);
    EXPECT_EQ(f.fog_value, 0);
    expect_vec(m.centre, at);
    EXPECT_NEAR(m.radius, 2.0f, 1e-4);
    EXPECT_NEAR(m.radius20, 40.0f, 1e-3);
    EXPECT_NEAR(m.base_value, -std::log(0.5) / (4.0 * 31.4159), 1e-6);

    // The focus camera turns depth of field on with its two values.
    EXPECT_EQ(rnd_scene.scene_has_camera, 1);
    EXPECT_EQ(rnd_scene.dof_on, 1);
    EXPECT_FLOAT_EQ(rnd_scene.dof_values[0], 12.0f);
    EXPECT_FLOAT_EQ(rnd_scene.dof_values[1], 0.5f);
    expect_vec(rnd_scene.camera.eye, {0, -15, 3});
}

}  // namespace
