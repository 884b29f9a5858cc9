// The scene reader on scene files built byte by byte, good and damaged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "pictures/picture.h"
#include "renderer/scene/camera.h"
#include "renderer/scene/scnread.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "renderer/scene/texpic.h"
#include "tests/renderer/failing_new.h"
#include "tests/renderer/scene_bytes.h"
#include "tests/renderer/scene_home.h"

// GCC 12 at -O2 reports a zero-sized destination in one of the vector
// inserts below after inlining; the region is not empty (a false
// -Wstringop-overflow).
#pragma GCC diagnostic ignored "-Wstringop-overflow"

namespace {

class RndScene : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        list_pool_init();
        dir = fresh_scene_home();
    }
    void TearDown() override
    {
        rnd_scn_delete();
        std::filesystem::remove_all(dir);
    }
    int read(const SceneBytes& file, const char* name = "s.q3")
    {
        std::string path = dir + name;
        EXPECT_TRUE(file.write(path));
        return rnd_scn_read(path.c_str());
    }
};

const std::vector<Vec3> tri_points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const float plain_factors[5] = {0.7f, 0.1f, 0.0f, 0.2f, 1.0f};

TEST_F(RndScene, BodyCameraLightAndMaterials)
{
    TestFrame f;
    TestFrame cam;
    cam.origin = {0, -10, 0};
    TestFrame lamp;
    lamp.origin = {5, 5, 5};
    lamp.x = {2, 0, 0};
    SceneBytes ambient, surf;
    ambient.chunk("GMAT", gmat_payload("Ambientes Licht", {0.25f, 0.5f, 0.75f}));
    surf.chunk("SURF", surf_payload("Rot", {1, 0, 0}, plain_factors, 15));
    // Ids: 0 GMAT, 1 SURF, 2 body, 3 camera, 4 light.
    SceneBytes file = scene_file(
        {ambient, surf,
         dre2("Koerper", f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 1, 3, 2}, {1, 2}, {{{1, 1}, 0, 1}}),
         rka2(cam, 30.0f, 1), lgh3(lamp, 2, {1, 0.5f, 0.25f}, 60.0f, 0)});
    ASSERT_EQ(read(file), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.point_count, 4);
    EXPECT_EQ(rnd_scene.point_capacity, 30004);  // room for a whole scene file and four more
    ASSERT_EQ(rnd_scene.prim_count, 2);
    EXPECT_EQ(rnd_scene.prims[1]->type, RND_PRIM_SMOOTH);  // type byte 1
    EXPECT_EQ(rnd_scene.prims[2]->type, RND_PRIM_FLAT);    // type byte 2 taken as 0
    EXPECT_EQ(rnd_scene.prims[1]->material, 1);            // not bound
    EXPECT_EQ(rnd_scene.prims[2]->material, 3);            // GMAT 2, SURF 3
    EXPECT_EQ(rnd_scene.prims[2]->point[1], 3);
    ASSERT_EQ(rnd_scene.material_count, 4);
    EXPECT_FLOAT_EQ(rnd_scene.materials[3].colour[0], 1.0f);
    EXPECT_FLOAT_EQ(rnd_scene.materials[3].factors[0], 0.7f);
    EXPECT_EQ(rnd_scene.materials[3].specular[0], 255);
    EXPECT_EQ(rnd_scene.materials[3].specular[12], 0);
    EXPECT_FLOAT_EQ(rnd_scene.ambient[2], 0.75f);
    // Defaults 0 and 1 after the read.
    EXPECT_FLOAT_EQ(rnd_scene.materials[1].colour[0], 0.5f);
    EXPECT_FLOAT_EQ(rnd_scene.materials[1].factors[0], 0.8f);
    EXPECT_FLOAT_EQ(rnd_scene.materials[0].factors[3], 1.0f);

    EXPECT_EQ(rnd_scene.scene_has_camera, 1);
    EXPECT_EQ(rnd_scene.camera_needed, 0);
    EXPECT_FLOAT_EQ(rnd_scene.camera.eye.y, -10.0f);
    EXPECT_EQ(rnd_scene.dof_on, 1);
    EXPECT_FLOAT_EQ(rnd_scene.dof_values[0], 1.0f);

    ASSERT_EQ(rnd_scene.light_count, 1);
    RndLight* l = rnd_scene.lights[0];
    EXPECT_FLOAT_EQ(l->position.x, 5.0f);
    EXPECT_EQ(l->flags, 1);                         // kind 2: fall-off
    EXPECT_FLOAT_EQ(l->colour[0], 1.0f * (4 + 1));  // times |X|^2 + 1
    EXPECT_NEAR(l->cone_limit, 0.5f, 1e-5);
    EXPECT_EQ(l->flare_flags, 0);

    // Bounds: x and y from 0 to 1, fewer than 200 primitives.
    EXPECT_NEAR(rnd_scene.bounds_max.x, 0.5f + 1.5f, 1e-5);
    EXPECT_STREQ(rnd_status_text, "Punkte : 4   Objekte  : 5");
}

TEST_F(RndScene, LightFlaresAndKinds)
{
    TestFrame f;
    SceneBytes file = scene_file({lgh3(f, 1, {1, 1, 1}, 90.0f, 3), lgh3(f, 7, {1, 1, 1}, 0.0f, 0)});
    ASSERT_EQ(read(file), 1) << rnd_main_error;
    ASSERT_EQ(rnd_scene.light_count, 2);
    EXPECT_EQ(rnd_scene.lights[0]->flags, 2);
    EXPECT_EQ(rnd_scene.lights[0]->flare_flags, 3);
    EXPECT_FLOAT_EQ(rnd_scene.lights[0]->flare_values[0].f, 0.5f);
    EXPECT_EQ(rnd_scene.lights[0]->flare_ints[14], 114);
    EXPECT_EQ(rnd_scene.lights[1]->flags, 0);  // unknown kind
    EXPECT_FLOAT_EQ(rnd_scene.lights[1]->cone_limit, 1.0f);
    EXPECT_FALSE(rnd_scene.scene_has_camera);
}

TEST_F(RndScene, HierarchyPlacesChildrenInTheirParentsFrame)
{
    TestFrame parent;
    parent.origin = {10, 0, 0};
    parent.scale = 2.0f;
    TestFrame child;
    child.origin = {1, 0, 0};
    child.x = {0, 1, 0};
    child.y = {-1, 0, 0};
    // The child comes first in the file; its father is object 1.
    SceneBytes file = scene_file(
        {dre2("Sohn", child, tri_points, {0, 1, 2}, {0}, {}, 1), dre2("Vater", parent, tri_points, {0, 1, 2}, {0})});
    ASSERT_EQ(read(file), 1) << rnd_main_error;
    // Parent points: origin + 2 p.
    EXPECT_FLOAT_EQ(rnd_scene.points[4].x, 12.0f);
    // Child point (1, 0, 0): child frame gives (1, 1, 0), the parent's (12, 2, 0).
    EXPECT_FLOAT_EQ(rnd_scene.points[1].x, 12.0f);
    EXPECT_FLOAT_EQ(rnd_scene.points[1].y, 2.0f);
    EXPECT_FLOAT_EQ(rnd_scene.points[0].x, 12.0f);
    EXPECT_FLOAT_EQ(rnd_scene.points[0].y, 0.0f);

    // Fathers that form a cycle do not hang the reader.
    rnd_scn_delete();
    SceneBytes loop = scene_file(
        {dre2("A", child, tri_points, {0, 1, 2}, {0}, {}, 1), dre2("B", parent, tri_points, {0, 1, 2}, {0}, {}, 0)});
    EXPECT_EQ(read(loop), 1);
}

TEST_F(RndScene, FirstCameraWinsAndCameraBackground)
{
    TestFrame a, b;
    a.origin = {1, 2, 3};
    b.origin = {7, 7, 7};
    SceneBytes mat;
    mat.chunk("SURF", surf_payload("Himmel", {0, 0, 1}, plain_factors, 13));
    SceneBytes file = scene_file({mat, rka2(a, 20.0f, 0, 0xFFFFFFFFu, {0}), rka2(b, 20.0f)});
    ASSERT_EQ(read(file), 1) << rnd_main_error;
    EXPECT_FLOAT_EQ(rnd_scene.camera.eye.x, 1.0f);
    EXPECT_EQ(rnd_scene.dof_on, 0);
    EXPECT_EQ(rnd_scene.background_material, 2);
    EXPECT_FLOAT_EQ(rnd_scene.background[2], 1.0f);
    EXPECT_EQ(rnd_scene.background_int[2], 256);
}

TEST_F(RndScene, SplineSurfaceBecomesTriangles)
{
    SceneBytes p;
    TestFrame f;
    p.bytes(rge1("Flaeche", f, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}}))
        .be32(2)
        .be32(2)  // control grid
        .be32(3)
        .be32(3)  // sampling counts
        .be32(7)
        .be32(1);  // resolution and plot flags, not sizes
    SceneBytes chunk;
    chunk.chunk("RBEZ", p);
    ASSERT_EQ(read(scene_file({chunk})), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.point_count, 9);
    EXPECT_EQ(rnd_scene.prim_count, 8);
    EXPECT_FLOAT_EQ(rnd_scene.points[4].x, 2.0f);  // the middle sample
    EXPECT_FLOAT_EQ(rnd_scene.points[4].y, 2.0f);
    for (int i = 1; i <= rnd_scene.prim_count; i++)
        for (int k = 0; k < 3; k++)
            EXPECT_LT(rnd_scene.prims[i]->point[k], 9);

    // A Bezier object saved before it got a net (grid 0 x 0, sampling 0 x 0)
    // gives no triangles, and the scene is read: its son is placed in its
    // frame.
    rnd_scn_delete();
    TestFrame moved;
    moved.origin = {5, 0, 0};
    SceneBytes bare, empty;
    bare.bytes(rge1("Leer", moved, {})).be32(0).be32(0).be32(0).be32(0).be32(0).be32(1);
    empty.chunk("RBEZ", bare);
    ASSERT_EQ(read(scene_file({empty, dre2("Sohn", f, tri_points, {0, 1, 2}, {0}, {}, 0)})), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.point_count, 3);
    EXPECT_EQ(rnd_scene.prim_count, 1);
    EXPECT_FLOAT_EQ(rnd_scene.points[1].x, 6.0f);
}

SceneBytes txm1(const std::string& colour, const std::string& bump, uint32_t options, uint32_t slot0)
{
    SceneBytes p, out;
    p.chunk("SURF", surf_payload("Holz", {0.5f, 0.25f, 0}, plain_factors, 13));
    p.be32(options).str(colour).str(bump).f32(45.0f);
    for (int i = 0; i < 32; i++)
        p.be32(i == 0 ? slot0 : 0xFFFFFFFFu);
    return out.chunk("TXM1", p);
}

SceneBytes txo1(const TestFrame& f, uint32_t kind, uint32_t material, float height = 0)
{
    SceneBytes p, out;
    p.bytes(rge1("Textur", f, {})).be32(kind);
    p.f32(0.5f).f32(0.25f).f32(2.0f).f32(0.0f);  // window: the v size 0 is lifted to 1
    for (int i = 0; i < 20; i++)
        p.f32(i == 9 ? height : 0.0f);
    p.be32(10).be32(10).be32(material);
    return out.chunk("TXO1", p);
}

TEST_F(RndScene, TextureObjectsAndTheirRecords)
{
    TestFrame flat;
    flat.x = {2, 0, 0};
    TestFrame cyl;
    cyl.scale = 2.0f;
    SceneBytes plain;
    plain.chunk("SURF", surf_payload("Gruen", {0, 1, 0}, plain_factors, 13));
    // Ids: 0 SURF, 1 TXM1, 2 flat texture object, 3 cylinder, 4 body.
    SceneBytes file =
        scene_file({plain, txm1("", "", 1 | 4, 0), txo1(flat, 0, 1), txo1(cyl, 2, 1, 3.0f),
                    dre2("K", TestFrame{}, tri_points, {0, 1, 2, 0, 1, 2}, {0, 0}, {{{0, 0}, 1, 2}, {{1, 1}, 1, 3}})});
    ASSERT_EQ(read(file), 1) << rnd_main_error;
    ASSERT_EQ(rnd_scene.texture_count, 2);
    EXPECT_EQ(rnd_scene.prims[1]->material, -1);
    EXPECT_EQ(rnd_scene.prims[2]->material, -2);
    RndTexture* t = &rnd_scene.textures[1];
    EXPECT_EQ(t->kind, 2);
    EXPECT_EQ(t->base_material, 3);
    EXPECT_EQ(t->material_table[0], 2);
    EXPECT_EQ(t->material_table[1], 0);
    EXPECT_FLOAT_EQ(t->origin.x, -1.0f);
    EXPECT_FLOAT_EQ(t->origin.y, -0.5f);
    EXPECT_EQ(t->i1, 0);
    EXPECT_EQ(t->i2, 1);
    EXPECT_EQ(t->flag, 1);
    EXPECT_FLOAT_EQ(t->length_a2, 2.0f);
    EXPECT_FLOAT_EQ(t->axis.z, 1.0f);
    EXPECT_EQ(t->flags, 2 | 8);
    EXPECT_FLOAT_EQ(t->umin, 0.5f);
    EXPECT_FLOAT_EQ(t->umax, 2.5f);
    EXPECT_FLOAT_EQ(t->sv, 1.0f);
    RndTexture* c = &rnd_scene.textures[2];
    EXPECT_EQ(c->kind, 3);
    // O = P + Z (scaled by 2) x h / 2; the axis points down -Z.
    EXPECT_FLOAT_EQ(c->origin.z, 3.0f);
    EXPECT_FLOAT_EQ(c->axis.z, -1.0f);
    EXPECT_FLOAT_EQ(c->basis[0], 2.0f * 3.0f);
}

TEST_F(RndScene, TextureWithoutItsMaterialOrPictureFails)
{
    SceneBytes file = scene_file({txo1(TestFrame{}, 0, 7)});
    EXPECT_EQ(read(file), 0);
    EXPECT_STREQ(rnd_main_error, "Datei nicht korrekt");
    rnd_scn_delete();
    SceneBytes missing = scene_file({txm1("fehlt.iff", "", 0, 0xFFFFFFFFu), txo1(TestFrame{}, 0, 0)});
    EXPECT_EQ(read(missing), 0);
    EXPECT_STREQ(rnd_main_error, "fehlt.iff  : Datei nicht da");
    // A picture that is there but is no picture says so.
    rnd_scn_delete();
    std::ofstream(dir + "kaputt.iff") << std::string(300, 'x');
    rnd_settings.texture_paths.push_back(dir);
    SceneBytes broken = scene_file({txm1("kaputt.iff", "", 0, 0xFFFFFFFFu), txo1(TestFrame{}, 0, 0)});
    EXPECT_EQ(read(broken), 0);
    rnd_settings.texture_paths.pop_back();
    EXPECT_STREQ(rnd_main_error, "kaputt.iff  : Datei nicht korrekt");
}

TEST_F(RndScene, FogBindingMakesAMedium)
{
    SceneBytes fog, p;
    p.chunk("GMAT", gmat_payload("Nebel", {1, 1, 1}));
    p.be32(1).f32(0.1f).f32(0.2f).f32(2.0f).f32(5.0f).be32(0);
    fog.chunk("NEBL", p);
    TestFrame f;
    f.origin = {1, 1, 1};
    f.scale = 2.0f;
    SceneBytes file =
        scene_file({fog, dre2("Wolke", f, {{0, 0, 0}, {3, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0}, {{{0, 0}, 0, 0}})});
    ASSERT_EQ(read(file), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.prims[1]->material, RND_MEDIUM_BASE);
    ASSERT_EQ(rnd_scene.medium_count, 1);
    const RndMedium& m = rnd_scene.media[0];
    EXPECT_EQ(rnd_scene.materials[m.material].medium, 1);
    EXPECT_FLOAT_EQ(rnd_scene.materials[m.material].fog_density, 2.0f);
    EXPECT_FLOAT_EQ(m.centre.x, 1.0f);
    EXPECT_FLOAT_EQ(m.radius, 6.0f);  // 3 scaled by 2
    EXPECT_FLOAT_EQ(m.radius20, 120.0f);
    // Base value 2 x (6 / 3), then the half-light form.
    EXPECT_NEAR(m.base_value, -std::log(0.5) / (4.0 * 31.4159), 1e-6);
}

// Numbers read from a scene that would otherwise select a wrong primitive
// kind or divide by zero: every type byte gives a triangle (1 and the
// modeler's 7 a round one), empty texture windows and fog without a
// half-light distance stay finite.
TEST_F(RndScene, NumbersThatSelectOrDivideAreChecked)
{
    struct TypeCase {
        uint8_t byte;
        uint8_t type;
    } types[] = {{0, RND_PRIM_FLAT}, {1, RND_PRIM_SMOOTH}, {2, RND_PRIM_FLAT},   {7, RND_PRIM_SMOOTH},
                 {8, RND_PRIM_FLAT}, {9, RND_PRIM_FLAT},   {254, RND_PRIM_FLAT}, {255, RND_PRIM_FLAT}};
    std::vector<uint32_t> triangles;
    std::vector<uint8_t> bytes;
    for (const TypeCase& c : types) {
        triangles.insert(triangles.end(), {0, 1, 2});
        bytes.push_back(c.byte);
    }
    ASSERT_EQ(read(scene_file({dre2("K", TestFrame{}, tri_points, triangles, bytes)})), 1) << rnd_main_error;
    ASSERT_EQ(rnd_scene.prim_count, static_cast<int>(std::size(types)));
    for (int i = 0; i < rnd_scene.prim_count; i++)
        EXPECT_EQ(rnd_scene.prims[i + 1]->type, types[i].type) << "type byte " << int(types[i].byte);

    // Texture windows: a size of 0 becomes 1, other sizes are kept.
    struct WindowCase {
        float du, dv, su, sv;
    } windows[] = {{0, 0, 1, 1}, {2, 0, 2, 1}, {0, 3, 1, 3}, {-2, 0.5f, -2, 0.5f}};
    for (const WindowCase& w : windows) {
        rnd_scn_delete();
        SceneBytes p, obj;
        p.bytes(rge1("Textur", TestFrame{}, {})).be32(0).f32(0.5f).f32(0.25f).f32(w.du).f32(w.dv);
        for (int i = 0; i < 20; i++)
            p.f32(0.0f);
        p.be32(10).be32(10).be32(0);
        obj.chunk("TXO1", p);
        ASSERT_EQ(read(scene_file({txm1("", "", 0, 0xFFFFFFFFu), obj})), 1) << rnd_main_error;
        const RndTexture& t = rnd_scene.textures[1];
        EXPECT_FLOAT_EQ(t.su, w.su);
        EXPECT_FLOAT_EQ(t.sv, w.sv);
        EXPECT_FLOAT_EQ(t.umax - t.umin, w.su);
        EXPECT_FLOAT_EQ(t.vmax - t.vmin, w.sv);
    }

    // Fog: a half-light distance of 0 (with the 32-bit fog value 0) gives no
    // fog instead of a division by zero; a body of one point (radius 0)
    // keeps its base value.
    struct FogCase {
        float half_light;
        uint32_t value;
        std::vector<Vec3> points;
        float base;
    } fogs[] = {{0.0f, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.0f},
                {2.0f, 1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 2.0f},
                {0.0f, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.0f}};
    for (const FogCase& c : fogs) {
        rnd_scn_delete();
        SceneBytes fog, p;
        p.chunk("GMAT", gmat_payload("Nebel", {1, 1, 1}));
        p.be32(1).f32(0.1f).f32(0.2f).f32(c.half_light).f32(5.0f).be32(c.value);
        fog.chunk("NEBL", p);
        ASSERT_EQ(read(scene_file({fog, dre2("Wolke", TestFrame{}, c.points, {0, 1, 2}, {0}, {{{0, 0}, 0, 0}})})), 1)
            << rnd_main_error;
        ASSERT_EQ(rnd_scene.medium_count, 1);
        EXPECT_TRUE(std::isfinite(rnd_scene.media[0].base_value));
        EXPECT_FLOAT_EQ(rnd_scene.media[0].base_value, c.base);
    }
}

TEST_F(RndScene, MessagesForMissingUnknownAndTooLargeFiles)
{
    EXPECT_EQ(rnd_scn_read((dir + "fehlt.q3").c_str()), 0);
    EXPECT_EQ(std::string(rnd_main_error), dir + "fehlt.q3  : Datei nicht da");
    // The scene reader itself, when the file has gone after the type was told.
    EXPECT_EQ(rnd_scn_read_iff((dir + "fehlt.scn").c_str()), 0);
    EXPECT_EQ(std::string(rnd_main_error), dir + "fehlt.scn  : Datei nicht da");

    SceneBytes text;
    text.id("Hall").id("o wo").id("rld!");
    EXPECT_EQ(read(text, "t.txt"), 0);
    EXPECT_EQ(std::string(rnd_main_error), dir + "t.txt  : Unbekannter Datei-Typ");
    // A scene is told by all four letters of its form and of its type.
    SceneBytes near_form, near_type;
    near_form.id("FORX").be32(4).id("QRVL");
    near_type.id("FORM").be32(4).id("QRVX");
    for (const SceneBytes* near : {&near_form, &near_type}) {
        EXPECT_EQ(read(*near, "f.scn"), 0);
        EXPECT_EQ(std::string(rnd_main_error), dir + "f.scn  : Unbekannter Datei-Typ");
    }

    std::vector<Vec3> many(30001, Vec3{1, 2, 3});
    EXPECT_EQ(read(scene_file({dre2("Gross", TestFrame{}, many, {}, {})})), 0);
    EXPECT_STREQ(rnd_main_error, "Zuviele Punkte");
    EXPECT_EQ(rnd_scene.point_count, 0);
    many.resize(30000);
    EXPECT_EQ(read(scene_file({dre2("Gerade", TestFrame{}, many, {}, {})})), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.point_count, 30000);
}

TEST_F(RndScene, PathRule)
{
    char out[300];
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a.q3", "/home/q/szenen/a.q3"},
        {"c:\\szenen\\a.q3", "c:\\szenen\\a.q3"},
        {"/tmp/a.q3", "/tmp/a.q3"},
        {"\\a.q3", "\\a.q3"},
        {"sub/a.q3", "/home/q/szenen/sub/a.q3"},
    };
    // The scene folder continues the home in the home's own form.
    struct Home {
        const char* home;
        const char* base;
    } homes[] = {
        {"/home/q/", "/home/q/szenen/"},
        {"c:\\qvl3\\", "c:\\qvl3\\szenen\\"},
        {"c:\\qvl3", "c:\\qvl3\\szenen\\"},
        {"", "szenen/"},
    };
    char base[300];
    for (const Home& h : homes) {
        rnd_copy_text(rnd_settings.home_dir, sizeof rnd_settings.home_dir, h.home);
        rnd_scn_default_base(base, sizeof base);
        EXPECT_STREQ(base, h.base) << h.home;
    }
    rnd_copy_text(rnd_settings.home_dir, sizeof rnd_settings.home_dir, "/home/q");
    rnd_scn_default_base(base, sizeof base);
    EXPECT_STREQ(base, "/home/q/szenen/");
    for (const Case& c : cases) {
        rnd_scn_full_path(c.name, base, out, sizeof out);
        EXPECT_STREQ(out, c.expected);
    }
    // A bare name is read from the scene folder of the home directory.
    rnd_copy_text(rnd_settings.home_dir, sizeof rnd_settings.home_dir, dir.c_str());
    std::filesystem::create_directories(dir + "szenen");
    ASSERT_TRUE(scene_file({dre2("K", TestFrame{}, tri_points, {0, 1, 2}, {0})}).write(dir + "szenen/k.q3"));
    EXPECT_EQ(rnd_scn_read("k.q3"), 1) << rnd_main_error;
}

TEST_F(RndScene, FfpNumbers)
{
    struct Case {
        uint32_t word;
        double value;
    } cases[] = {{0, 0.0},           {0x80000041u, 1.0},  {0xC0000041u, 1.5},
                 {0xC0000042u, 3.0}, {0x800000C1u, -1.0}, {0x80000040u, 0.5}};
    for (const Case& c : cases) {
        EXPECT_EQ(rnd_ffp_to_double(c.word), c.value) << std::hex << c.word;
        EXPECT_EQ(rnd_ffp_to_double(rnd_double_to_ffp(c.value)), c.value);
    }
    EXPECT_EQ(rnd_double_to_ffp(1.0), 0x80000041u);
    EXPECT_EQ(rnd_double_to_ffp(-1.0), 0x800000C1u);
    for (double v : {0.1, 3.14159, -250.75, 12345.678, 0.001})
        EXPECT_NEAR(rnd_ffp_to_double(rnd_double_to_ffp(v)), v, std::fabs(v) * 1e-6);
}

// Damaged files: every cut of a good file, named corruptions and random
// changes must give a message or succeed, never crash or leave garbage.
TEST_F(RndScene, DamagedFilesGiveAMessage)
{
    TestFrame f;
    SceneBytes surf;
    surf.chunk("SURF", surf_payload("Rot", {1, 0, 0}, plain_factors, 13));
    SceneBytes good = scene_file(
        {surf, dre2("K", f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 1, 3, 2}, {1, 0}, {{{0, 1}, 0, 0}}),
         rka2(f, 30), lgh3(f, 1, {1, 1, 1}, 30, 1), txm1("", "", 0, 0), txo1(f, 1, 4)});
    ASSERT_EQ(read(good), 1) << rnd_main_error;

    for (size_t cut = 12; cut < good.b.size(); cut++) {
        rnd_scn_delete();
        SceneBytes part;
        part.b.assign(good.b.begin(), good.b.begin() + static_cast<long>(cut));
        rnd_main_error[0] = 0;
        int ok = read(part);
        if (!ok) {
            EXPECT_NE(rnd_main_error[0], 0) << "cut at " << cut;
        }
    }

    struct Corruption {
        const char* what;
        SceneBytes file;
    };
    SceneBytes bad_index = scene_file({dre2("K", f, tri_points, {0, 1, 3}, {0})});
    SceneBytes nan_point = scene_file({dre2("K", f, {{0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0})});
    SceneBytes no_info;
    {
        SceneBytes body;
        body.id("QRVL").bytes(dre2("K", f, tri_points, {0, 1, 2}, {0}));
        no_info.id("FORM").be32(static_cast<uint32_t>(body.b.size())).bytes(body);
    }
    SceneBytes long_chunk = scene_file({}, 1);
    long_chunk.id("DRE2").be32(1000000);
    long_chunk.b[7] += 8;  // FORM length
    SceneBytes long_name = scene_file({txm1(std::string(60, 'n'), "", 0, 0)});
    SceneBytes bad_spline;
    {
        SceneBytes p, c;
        p.bytes(rge1("F", f, tri_points)).be32(2).be32(2).be32(3).be32(3).be32(0).be32(0);  // 3 of 4 points
        c.chunk("RBEZ", p);
        bad_spline = scene_file({c});
    }
    TestFrame huge;
    huge.scale = 1e20f;
    SceneBytes overflow = scene_file({dre2("K", huge, {{0, 0, 0}, {1e20f, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0})});
    // The FORM length is the file size - 8: a save that never patched it
    // (0), and lengths one off either way, are damaged files.
    SceneBytes unpatched = good, trailing = good, short_form = good;
    std::fill(unpatched.b.begin() + 4, unpatched.b.begin() + 8, 0);
    trailing.b.insert(trailing.b.end(), 4, 0);
    short_form.b[7] = static_cast<uint8_t>(short_form.b[7] - 1);
    Corruption cases[] = {{"FORM length never patched", unpatched},
                          {"bytes after the FORM", trailing},
                          {"FORM length one short", short_form},
                          {"points beyond any grid", overflow},
                          {"triangle point number", bad_index},
                          {"not a number", nan_point},
                          {"no INFO", no_info},
                          {"chunk beyond the file", long_chunk},
                          {"picture name too long", long_name},
                          {"spline without its points", bad_spline}};
    for (Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        rnd_scn_delete();
        EXPECT_EQ(read(c.file), 0);
        EXPECT_STREQ(rnd_main_error, "Datei nicht korrekt");
    }

    std::mt19937 random(12345);
    for (int round = 0; round < 300; round++) {
        rnd_scn_delete();
        SceneBytes changed = good;
        for (int k = 0; k < 4; k++)
            changed.b[12 + random() % (changed.b.size() - 12)] = static_cast<uint8_t>(random());
        if (read(changed)) {
            for (int i = 0; i < rnd_scene.point_count; i++)
                ASSERT_TRUE(std::isfinite(rnd_scene.points[i].x));
            for (int i = 1; i <= rnd_scene.prim_count; i++)
                for (int k = 0; k < 3; k++)
                    ASSERT_LT(rnd_scene.prims[i]->point[k], rnd_scene.point_count);
        }
    }
}

TEST_F(RndScene, InfoCountEndsTheChunkLoop)
{
    TestFrame f;
    SceneBytes file =
        scene_file({dre2("A", f, tri_points, {0, 1, 2}, {0}), dre2("B", f, tri_points, {0, 1, 2}, {0})}, 1);
    ASSERT_EQ(read(file), 1);
    EXPECT_EQ(rnd_scene.prim_count, 1);
    // Only lines: nothing to render, still a good scene.
    rnd_scn_delete();
    SceneBytes poly, p;
    p.bytes(rge1("Linie", f, tri_points)).be32(1);
    poly.chunk("POLY", p);
    ASSERT_EQ(read(scene_file({poly})), 1);
    EXPECT_EQ(rnd_scene.prim_count, 0);
}

}  // namespace

namespace {

// Points and primitives added one at a time keep their numbers and values
// across every growth of the tables, past the fixed point table.
TEST(RndStoreGrowth, ManyPointsAndPrimitivesKeepTheirRecords)
{
    list_pool_init();
    constexpr int n = 70000;
    for (int i = 0; i < n; i++) {
        Vec3 p = {static_cast<float>(i), static_cast<float>(-i), 0.5f};
        ASSERT_EQ(rnd_point_add(&p), i);
        RndPrimitive* prim = rnd_prim_new(RND_PRIM_FLAT);
        ASSERT_NE(prim, nullptr);
        ASSERT_EQ(prim->number, i + 1);
        prim->point[0] = i;
    }
    ASSERT_EQ(rnd_scene.point_count, n);
    ASSERT_EQ(rnd_scene.prim_count, n);
    EXPECT_GT(rnd_scene.prim_capacity, n);
    EXPECT_LE(rnd_scene.prim_capacity, 2 * n);  // grown geometrically, not far beyond the need
    for (int i = 0; i < n; i += 997) {
        EXPECT_EQ(rnd_scene.points[i].x, static_cast<float>(i));
        EXPECT_EQ(rnd_scene.points[i].y, static_cast<float>(-i));
        EXPECT_EQ(rnd_scene.prims[i + 1]->number, i + 1);
        EXPECT_EQ(rnd_scene.prims[i + 1]->point[0], i);
        EXPECT_EQ(rnd_scene.prim_word1[i + 1], 0);
    }
    rnd_scn_delete();
}

}  // namespace

namespace {

// The highest resident size of this process since the mark was reset, in
// kB; -1 where the system does not tell.
long peak_resident_kb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

bool reset_peak_resident() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

}  // namespace

// A valid scene followed by a hole up to 2 GB: the FORM length does not
// fit the size, and the file is refused from its head, without the body
// being read into memory.
TEST_F(RndScene, HugeFileIsRefusedFromItsHead)
{
    SceneBytes file = scene_file({dre2("K", TestFrame{}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0})});
    const std::string path = dir + "gross.q3";
    ASSERT_TRUE(file.write(path));
    ASSERT_EQ(truncate(path.c_str(), (off_t{1} << 31) - 16), 0);
    const bool peak_known = reset_peak_resident() && peak_resident_kb() > 0;
    const long before = peak_resident_kb();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rnd_scn_read(path.c_str()), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_STREQ(rnd_main_error, "Datei nicht korrekt");
    EXPECT_LT(seconds, 10.0);
    if (peak_known) {
        EXPECT_LT(peak_resident_kb() - before, 100 * 1024) << "kB taken while reading";
    }
    std::filesystem::remove(path);
}

// Whichever allocation of reading a scene fails (its body, camera, light,
// materials, a texture and the texture's picture), no exception leaves the
// reader: it reads the scene or answers "kein Speicher" with nothing of the
// scene and no texture picture left, and the next read gives the whole
// scene again.
TEST_F(RndScene, EveryFailedAllocationIsAnsweredKeinSpeicherAndLeavesNoScene)
{
#if !QVL3_FAILING_NEW
    GTEST_SKIP() << "the sanitizers' operator new is not replaced";
#else
    // A 4 x 2 texture picture in a folder on the texture path.
    const std::string pictures = dir + "texturen_mit_langem_namen/";
    std::filesystem::create_directories(pictures);
    ASSERT_TRUE(img_open_write((pictures + "holz.rgb").c_str(), 2, 4, IMG_TYPE_RGB, 0));
    const uint8_t red[4] = {200, 10, 20, 30}, green[4] = {1, 2, 3, 4}, blue[4] = {9, 8, 7, 6};
    ASSERT_TRUE(img_write_line(red, green, blue) && img_write_line(blue, red, green));
    ASSERT_TRUE(img_close_write());
    rnd_settings.texture_paths.push_back(pictures);
    struct PathBack {
        ~PathBack() { rnd_settings.texture_paths.pop_back(); }
    } path_back;
    TestFrame cam;
    cam.origin = {0, -10, 0};
    TestFrame lamp;
    lamp.origin = {5, 5, 5};
    SceneBytes surf;
    surf.chunk("SURF", surf_payload("Rot mit einem langen Namen", {1, 0, 0}, plain_factors, 15));
    // Ids: 0 TXM1, 1 texture object, 2 SURF, 3 body, 4 camera, 5 light.
    const SceneBytes file = scene_file({txm1("holz.rgb", "", 0, 0xFFFFFFFFu), txo1(TestFrame{}, 0, 0), surf,
                                        dre2("Koerper mit einem langen Namen", TestFrame{}, tri_points, {0, 1, 2}, {0}),
                                        rka2(cam, 30.0f, 1), lgh3(lamp, 2, {1, 0.5f, 0.25f}, 60.0f, 1 | 16)});
    const std::string path = dir + "szene_mit_einem_langen_namen.q3";
    ASSERT_TRUE(file.write(path));
    ASSERT_EQ(rnd_scn_read(path.c_str()), 1) << rnd_main_error;
    const int points = rnd_scene.point_count, prims = rnd_scene.prim_count, materials = rnd_scene.material_count,
              textures = rnd_scene.texture_count, lights = rnd_scene.light_count;
    ASSERT_GT(prims, 0);
    ASSERT_GT(textures, 0);
    ASSERT_GT(lights, 0);
    ASSERT_EQ(rnd_texpic_count(), 1);

    int result = 0, refused = 0;
    auto judge = [&](long n, bool escaped) {
        ASSERT_FALSE(escaped) << "an exception left the reader at allocation " << n;
        if (result)
            return;
        refused++;
        ASSERT_STREQ(rnd_main_error, "kein Speicher") << "allocation " << n;
        EXPECT_EQ(rnd_scene.point_count, 0) << "allocation " << n;
        EXPECT_EQ(rnd_scene.prim_count, 0) << "allocation " << n;
        EXPECT_EQ(rnd_scene.texture_count, 0) << "allocation " << n;
        EXPECT_EQ(rnd_scene.light_count, 0) << "allocation " << n;
        ASSERT_EQ(rnd_texpic_count(), 0) << "a texture picture was left at allocation " << n;
    };
    const long failed_runs =
        failing_new::sweep([] { rnd_scn_delete(); }, [&] { result = rnd_scn_read(path.c_str()); }, judge);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(failed_runs, 0);
    EXPECT_GT(refused, 0) << "no allocation of the reader was failed";

    rnd_scn_delete();
    ASSERT_EQ(rnd_scn_read(path.c_str()), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.point_count, points);
    EXPECT_EQ(rnd_scene.prim_count, prims);
    EXPECT_EQ(rnd_scene.material_count, materials);
    EXPECT_EQ(rnd_scene.texture_count, textures);
    EXPECT_EQ(rnd_scene.light_count, lights);
    EXPECT_EQ(rnd_texpic_count(), 1);
#endif
}
