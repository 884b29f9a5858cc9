// End to end, as the suite's users work: a scene built with the object model,
// saved with the scene writer, read back by the object model and saved again,
// then read and rendered by the renderer's own commands at a small size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "animation/sequence.h"
#include "objects/classes/bezier.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "pictures/picture.h"
#include "renderer/config.h"
#include "renderer/prog/script.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "renderer/scene/texpic.h"
#include "tests/renderer/render_kit.h"
#include "tests/renderer/scene_home.h"
#include "tests/renderer/written_scene.h"

namespace {

using namespace written;

constexpr int W = 64, H = 48;

std::vector<char> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Places an object at eye looking along its -Y axis at target, +Z as near
// to world up as that allows and +X to the right of the view, as the
// modeler's camera views show it.
void look(GEO_OBJEKT* o, Vec3 eye, Vec3 target)
{
    double b[3] = {double(eye.x) - target.x, double(eye.y) - target.y, double(eye.z) - target.z};
    double bl = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    for (double& v : b)
        v /= bl;
    // Straight down or up: the world's Y axis stands in for up.
    double up[3] = {0, 0, 1};
    if (std::fabs(b[2]) > 0.999)
        up[1] = 1, up[2] = 0;
    double d = up[0] * b[0] + up[1] * b[1] + up[2] * b[2];
    double z[3] = {up[0] - d * b[0], up[1] - d * b[1], up[2] - d * b[2]};
    double zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    for (double& v : z)
        v /= zl;
    double x[3] = {b[2] * z[1] - b[1] * z[2], b[0] * z[2] - b[2] * z[0], b[1] * z[0] - b[0] * z[1]};
    Vec3 X = {float(x[0]), float(x[1]), float(x[2])}, Y = {float(b[0]), float(b[1]), float(b[2])},
         Z = {float(z[0]), float(z[1]), float(z[2])};
    EXPECT_TRUE(geo_set_coord_system(o, &eye, &X, &Y, &Z, 1.0f));
}

GEO_OBJEKT* newest_of(int cls)
{
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (obj_get_type(reinterpret_cast<QVL_OBJEKT*>(n->data)) == cls)
            return GEO(reinterpret_cast<QVL_OBJEKT*>(n->data));
    return nullptr;
}

GEO_OBJEKT* lamp(const char* name, int kind, Vec3 at)
{
    GEO_OBJEKT* l = GEO(named(CLS_LICHT, name));
    float white[3] = {1, 1, 1};
    EXPECT_TRUE(licht_set_kind(l, kind) && licht_set_colour(l, white));
    if (kind & LICHT_SPOT) {
        EXPECT_TRUE(licht_set_angle(l, 25.0f));
    }
    look(l, at, {0, 0, 0});
    return l;
}

GEO_OBJEKT* camera(Vec3 eye, Vec3 target)
{
    GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
    look(cam, eye, target);
    return cam;
}

GEO_OBJEKT* ball(const char* name, Vec3 centre, float r)
{
    GEO_OBJEKT* b = body(name);
    EXPECT_TRUE(prim_build_sphere(b, &centre, r, 8, 12, 1));
    return b;
}

bool same_rgb(const kit::Picture& p, int x, int y, const int rgb[3])
{
    return p.at(x, y, 0) == rgb[0] && p.at(x, y, 1) == rgb[1] && p.at(x, y, 2) == rgb[2];
}

// Pixels of a generated picture (blue 200 throughout) fitted to the screen.
int count_picture(const kit::Picture& p)
{
    int n = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            n += p.at(x, y, 2) == 200;
    return n;
}

int count_rgb(const kit::Picture& p, const int rgb[3])
{
    int n = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            n += same_rgb(p, x, y, rgb);
    return n;
}

class RndEndToEnd : public ::testing::Test {
public:
    std::string dir;
    void SetUp() override
    {
        start_object_model();
        anim_install_scene_hooks();
        dir = fresh_scene_home();
        ASSERT_EQ(rnd_script_table_build(), 1);
        list_append(&txm_texture_paths, reinterpret_cast<intptr_t>(strdup(dir.c_str())));
        rnd_settings.texture_paths.push_back(dir);
    }
    void TearDown() override
    {
        rnd_script_table_free();
        rnd_scn_delete();
        rnd_texpic_free_all();
        rnd_settings.texture_paths.clear();
        list_free_with_data(txm_texture_paths);
        txm_texture_paths = nullptr;
        seq_free_all();
        stop_object_model();
        std::filesystem::remove_all(dir);
    }

    // A true-colour picture in the texture folder.
    void picture(const char* name, int w, int h)
    {
        ASSERT_EQ(img_open_write((dir + name).c_str(), h, w, IMG_TYPE_RGB, 0), 1);
        std::vector<uint8_t> r(w), g(w), b(w, 200);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++)
                r[x] = uint8_t(x * 255 / w), g[x] = uint8_t(y * 255 / h);
            ASSERT_EQ(img_write_line(r.data(), g.data(), b.data()), 1);
        }
        ASSERT_EQ(img_close_write(), 1);
    }

    // Saves every object, oldest first, and the sequences, as the modeler
    // saves a scene.
    bool save(const std::string& path) { return write_world(path, scn_save_scene); }

    // Deletes every object but the ambient light, and every sequence.
    static void clear_scene()
    {
        seq_free_all();
        for (;;) {
            QVL_OBJEKT* victim = nullptr;
            for (ListNode* n = ObjectWorld; n; n = n->next) {
                auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
                if (o == mat_ambient_light)
                    continue;
                int type = obj_get_type(o);
                if (!victim || type == CLS_DREI_OBJEKT || type == CLS_KAMERA)
                    victim = o;
                if (type == CLS_DREI_OBJEKT || type == CLS_KAMERA)
                    break;
            }
            if (!victim)
                break;
            if (!obj_delete(victim))
                list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(victim));
        }
    }

    bool exec(const std::string& line, std::string* error = nullptr)
    {
        int lookup = 0, code = 0;
        char err[RND_SCRIPT_MSG_SIZE] = "";
        std::string result;
        int ok = rnd_script_exec_line(rnd_script_table, line.c_str(), &lookup, &code, err, &result);
        if (error)
            *error = err;
        return ok == 1;
    }

    // Renders a scene file with the commands the modeler sends (antialiasing,
    // shadows and depth as the main job asks for them); empty on success,
    // else the renderer's message.
    std::string render(const std::string& scene, kit::Picture* pic)
    {
        std::string out = dir + "bild.rgb", error;
        std::filesystem::remove(out);
        char ratio[40];
        snprintf(ratio, sizeof ratio, "KALTO_DISPLAY_RATIO %f", double(W) / H);
        if (!exec(ratio) || !exec("KALTO_LESE_SZENE " + scene, &error))
            return error.empty() ? "?" : error;
        bool ok = exec("KALTO_BILD_NAME " + out) &&
                  exec("KALTO_AUFLOESUNG " + std::to_string(W) + " " + std::to_string(H)) && exec("KALTO_SCHATTEN 1") &&
                  exec("KALTO_RAYTRACE_TIEFE 4") && exec("KALTO_ANTIALIAS 2") && exec("KALTO_SCHREIBE_GITTER 0") &&
                  exec("KALTO_BILD_TYP TIFF24") && exec("KALTO_BERECHNE_BILD", &error);
        if (!ok)
            return error.empty() ? "?" : error;
        if (!kit::read_picture(out, pic))
            return "no picture";
        EXPECT_EQ(pic->width, W);
        EXPECT_EQ(pic->height, H);
        return "";
    }
};

// Every kind the modeler saves, with every binding, through the object
// model twice and into the renderer.
TEST_F(RndEndToEnd, EveryKindSavedReadBackAndRendered)
{
    picture("kachel.rgb", 8, 4);
    ambient(0.1f, 0.1f, 0.12f);
    QVL_OBJEKT* red = surface("Rot", {0.9f, 0.1f, 0.1f}, 0.8f, 0.1f, 0.0f, 1.0f);
    QVL_OBJEKT* glass = surface("Glas", {0.8f, 0.9f, 1.0f}, 0.1f, 0.1f, 0.8f, 1.4f);
    QVL_OBJEKT* grey = surface("Grau", {0.5f, 0.5f, 0.5f}, 1.0f, 0.0f, 0.0f, 1.0f);
    QVL_OBJEKT* tile = named(CLS_TEXTUR_MAT, "Kachel");
    QVL_OBJEKT* sky = named(CLS_TEXTUR_MAT, "Himmel");
    float tile_rgb[3] = {0.2f, 0.6f, 0.2f}, sky_rgb[3] = {0.3f, 0.4f, 0.9f};
    int status = 0;
    ASSERT_TRUE(mat_set_colour(tile, tile_rgb) && txm_set_file(tile, 0, "kachel.rgb", &status) &&
                txm_set_flags(tile, TXM_FLAG_MAT) && txm_set_slot(tile, 0, red));
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(mat_set_colour(sky, sky_rgb) && txm_set_file(sky, 0, "kachel.rgb", &status));
    QVL_OBJEKT* fog = named(CLS_NEBEL, "Dunst");
    float fog_values[NEBEL_VALUE_COUNT] = {0.2f, 0.7f, 4.0f, 1.0f, 2.0f};
    ASSERT_TRUE(nebel_set_mode(fog, 1) && nebel_set_values(fog, fog_values));

    std::vector<GEO_OBJEKT*> bodies;
    GEO_OBJEKT* floor = body("Boden");
    Vec3 floor_centre = {0, 0, -0.5f};
    ASSERT_TRUE(prim_build_box(floor, &floor_centre, 20, 20, 1));
    bind(floor, grey, 0, 11);
    GEO_OBJEKT* lens = ball("Glaskugel", {-2, 0, 1}, 1.0f);
    bind(lens, glass, 0, drei_get_triangle_count(lens) - 1);
    GEO_OBJEKT* ring = body("Ring");
    Vec3 ring_centre = {2, 0, 1};
    ASSERT_TRUE(prim_build_torus(ring, &ring_centre, 0.3f, 1.0f, 8, 12));
    bind(ring, red, 0, drei_get_triangle_count(ring) - 1);
    bodies = {floor, lens, ring};
    // Three boxes, each bound to the texture material through its own
    // texture object: flat, spherical, cylindrical.
    const int kinds[3] = {TXO_FLAT, TXO_SPHERE, TXO_CYLINDER};
    for (int k = 0; k < 3; k++) {
        char name[20];
        snprintf(name, sizeof name, "Kiste%d", k);
        GEO_OBJEKT* box = body(name);
        Vec3 c = {-3.0f + 3 * k, 3, 1};
        ASSERT_TRUE(prim_build_box(box, &c, 1.5f, 1.5f, 1.5f));
        bind(box, tile, 0, 11);
        GEO_OBJEKT* projector = newest_of(CLS_TEXTUR_OBJ);
        ASSERT_NE(projector, nullptr);
        ASSERT_TRUE(txo_set_kind(projector, kinds[k]));
        bodies.push_back(box);
    }
    GEO_OBJEKT* cloud = ball("Wolke", {0, -2, 1}, 1.0f);
    bind(cloud, fog, 0, drei_get_triangle_count(cloud) - 1);
    bodies.push_back(cloud);
    body("Leer");  // no triangles

    GEO_OBJEKT* line = GEO(named(CLS_POL_OBJEKT, "Bahn"));
    GEO_OBJEKT* outline = GEO(named(CLS_POL2D_OBJEKT, "Umriss"));
    for (int i = 0; i < 4; i++) {
        Vec3 p = {float(i), 2.0f * i, 0.5f}, q = {float(i % 2), float(i / 2), 0};
        geo_set_point(line, geo_add_point(line), &p);
        geo_set_point(outline, geo_add_point(outline), &q);
    }
    pol_close(line);
    GEO_OBJEKT* patch = GEO(named(CLS_BEZIER, "Flaeche"));
    char msg[200] = "";
    ASSERT_TRUE(bez_build_flat(patch, 2.0f, 1.0f, 3, 4, msg)) << msg;
    Vec3 lift = {0, -4, 0.5f};
    geo_move_by(patch, &lift);
    int nx = 0, ny = 0, rx = 0, ry = 0;
    ASSERT_TRUE(bez_get_net_size(patch, &nx, &ny, &rx, &ry));
    named(CLS_BEZIER, "OhneNetz");

    GEO_OBJEKT* cam = camera({0, -8, 4}, {0, 1, 1});
    ASSERT_TRUE(mat_assign_to(sky, cam));  // a background texture object under the camera
    lamp("Punkt", 0, {5, -5, 8});
    GEO_OBJEKT* spot = lamp("Spot", LICHT_SPOT, {-5, -5, 8});
    ASSERT_TRUE(licht_set_effects(spot, LICHT_FX_HALO | LICHT_FX_FLARES));
    lamp("Lokal", LICHT_LOCAL, {0, 5, 5});

    char error[200] = "";
    SequenceRecord* seq = seq_create_for_object(&lens->obj, error);
    ASSERT_NE(seq, nullptr) << error;
    std::vector<float> v0(static_cast<size_t>(seq->track_count), 0.0f), v1(v0.size(), 1.0f);
    ASSERT_TRUE(trkset_insert_keys(seq->tracks, 0.0f, v0.data()) && trkset_insert_keys(seq->tracks, 2.0f, v1.data()));

    int points = 0, triangles = 0;
    for (GEO_OBJEKT* b : bodies) {
        points += geo_get_point_count(b);
        triangles += drei_get_triangle_count(b);
    }
    points += rx * ry;
    triangles += 2 * (rx - 1) * (ry - 1);

    // Through the object model: saved, read into an empty scene and saved
    // again, twice. The reader keeps any non-zero triangle flag as 1, so only
    // the builders' round-triangle flags 7 change on the first pass.
    const std::string a = dir + "a.q3", b = dir + "b.q3", c = dir + "c.q3";
    ASSERT_TRUE(save(a));
    uint32_t code = 0;
    for (const std::string* next : {&b, &c}) {
        const std::string& from = next == &b ? a : b;
        clear_scene();
        ASSERT_EQ(scn_read_scene(from.c_str(), &code, 0), 1) << code;
        ASSERT_TRUE(save(*next));
    }
    std::vector<char> first = file_bytes(a), second = file_bytes(b);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); i++)
        if (first[i] != second[i]) {
            ASSERT_TRUE(first[i] == 7 && second[i] == 1) << "byte " << i;
        }
    EXPECT_EQ(second, file_bytes(c));

    // The renderer reads every object of the file as the scene has it.
    kit::Picture pic;
    ASSERT_EQ(render(a, &pic), "");
    EXPECT_EQ(rnd_scene.point_count, points);
    EXPECT_EQ(rnd_scene.prim_count, triangles);
    EXPECT_EQ(rnd_scene.texture_count, 4);  // three boxes and the camera's background
    EXPECT_EQ(rnd_scene.medium_count, 1);
    EXPECT_EQ(rnd_scene.material_count, 2 + 7);  // the two defaults, every material
    EXPECT_FLOAT_EQ(rnd_scene.ambient[2], 0.12f);
    ASSERT_EQ(rnd_scene.light_count, 3);
    const Vec3 at[3] = {{5, -5, 8}, {-5, -5, 8}, {0, 5, 5}};
    const int flags[3] = {0, 2, 1};  // point, spot, local (fall-off)
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(rnd_scene.lights[i]->position.x, at[i].x, 1e-5) << i;
        EXPECT_NEAR(rnd_scene.lights[i]->position.z, at[i].z, 1e-5) << i;
        EXPECT_EQ(rnd_scene.lights[i]->flags, flags[i]) << i;
    }
    EXPECT_NEAR(rnd_scene.lights[1]->cone_limit, std::cos(25.0 * M_PI / 180.0), 1e-5);
    EXPECT_NE(rnd_scene.lights[1]->flare_flags, 0);
    EXPECT_EQ(rnd_scene.scene_has_camera, 1);
    EXPECT_NEAR(rnd_scene.camera.eye.y, -8.0f, 1e-5);
    EXPECT_GT(rnd_scene.camera.right.x, 1.3f);  // X to the right, widened by the display ratio

    // The picture: the sky picture fitted to the screen where nothing is,
    // the red ring right of the middle. The boxes' texture is in table mode: each picture pixel
    // selects a whole table material (slot 0 red, the rest the black
    // default), so none of them keeps the tile's green.
    EXPECT_EQ(pic.at(0, 0, 2), 200);
    EXPECT_EQ(pic.at(W - 1, 0, 2), 200);
    int sky_pixels = count_picture(pic);
    EXPECT_GT(sky_pixels, W * H / 10);
    EXPECT_LT(sky_pixels, W * H / 2);
    int red_left = 0, red_right = 0, green = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int r = pic.at(x, y, 0), g = pic.at(x, y, 1), bl = pic.at(x, y, 2);
            if (r > 2 * g + 20 && r > 2 * bl + 20)
                (x < W / 2 ? red_left : red_right)++;
            if (g > 2 * r + 20 && g > bl + 20)
                green++;
        }
    EXPECT_GT(red_right, 5);
    EXPECT_GT(red_right, red_left);
    EXPECT_EQ(green, 0);

    // What the object model read back renders the same picture.
    kit::Picture again;
    ASSERT_EQ(render(b, &again), "");
    EXPECT_EQ(rnd_scene.prim_count, triangles);
    EXPECT_EQ(again.r, pic.r);
    EXPECT_EQ(again.g, pic.g);
    EXPECT_EQ(again.b, pic.b);
}

// Scenes at the edges of what users make: each is saved with the scene
// writer and rendered, or refused with a message, never a crash.
TEST_F(RndEndToEnd, AwkwardScenes)
{
    const int black[3] = {0, 0, 0};
    struct Case {
        const char* name;
        std::function<void(RndEndToEnd*)> build;
        const char* message;  // the renderer's refusal, or null
        int points, prims, lights;
        std::function<void(const kit::Picture&)> check;
    } cases[] = {
        {"leer", [](RndEndToEnd*) {}, nullptr, 0, 0, 1,
         [&](const kit::Picture& p) { EXPECT_EQ(count_rgb(p, black), W * H); }},
        {"nur_kamera",
         [](RndEndToEnd*) {
             camera({0, -10, 0}, {0, 0, 0});
         },
         nullptr, 0, 0, 1, [&](const kit::Picture& p) { EXPECT_EQ(count_rgb(p, black), W * H); }},
        {"kamera_mit_himmel",
         [](RndEndToEnd* t) {
             t->picture("himmel.rgb", 4, 4);
             QVL_OBJEKT* sky = named(CLS_TEXTUR_MAT, "Himmel");
             float rgb[3] = {0.3f, 0.4f, 0.9f};
             int status = 0;
             ASSERT_TRUE(mat_set_colour(sky, rgb) && txm_set_file(sky, 0, "himmel.rgb", &status));
             ASSERT_TRUE(mat_assign_to(sky, camera({0, -10, 0}, {0, 0, 0})));
         },
         nullptr, 0, 0, 1, [&](const kit::Picture& p) { EXPECT_EQ(count_picture(p), W * H); }},
        {"ohne_dreiecke_und_netz",
         [](RndEndToEnd*) {
             GEO_OBJEKT* bare = body("Leer");
             geo_set_point_count(bare, 3);
             named(CLS_BEZIER, "OhneNetz");
             camera({0, -10, 0}, {0, 0, 0});
         },
         nullptr, 3, 0, 1, [&](const kit::Picture& p) { EXPECT_EQ(count_rgb(p, black), W * H); }},
        {"bild_fehlt",
         [](RndEndToEnd*) {
             QVL_OBJEKT* tile = named(CLS_TEXTUR_MAT, "Kachel");
             int status = 0;
             txm_set_file(tile, 0, "fehlt.rgb", &status);
             GEO_OBJEKT* box = body("Kiste");
             Vec3 c = {0, 0, 0};
             ASSERT_TRUE(prim_build_box(box, &c, 1, 1, 1));
             bind(box, tile, 0, 11);
         },
         "fehlt.rgb  : Datei nicht da", 0, 0, 0, nullptr},
        {"licht_in_kugel",
         [](RndEndToEnd*) {
             ambient(0.1f, 0.1f, 0.1f);
             ball("Kugel", {0, 0, 0}, 2.0f);
             lamp("Licht", 0, {0, 0, 0.5f});
             camera({0, -10, 2}, {0, 0, 0});
         },
         nullptr, 86, 168, 1,
         [&](const kit::Picture& p) {
             // Only the ambient light reaches the outside of the ball.
             EXPECT_GT(p.at(W / 2, H / 2, 0), 10);
             EXPECT_LT(p.at(W / 2, H / 2, 0), 60);
             EXPECT_GT(count_rgb(p, black), W * H / 3);
         }},
        {"kamera_in_kugel",
         [](RndEndToEnd*) {
             ball("Kugel", {0, 0, 0}, 5.0f);
             lamp("Licht", 0, {0, 1, 1});
             camera({0, -1, 0}, {0, 0, 0});
         },
         nullptr, 86, 168, 1,
         [&](const kit::Picture& p) {
             EXPECT_EQ(count_rgb(p, black), 0);
             EXPECT_GT(p.at(W / 2, H / 2, 0), 100);
         }},
        {"gross",
         [](RndEndToEnd*) {
             const float s = 1e6f;
             ball("Kugel", {s, s, s}, s / 10);
             lamp("Licht", 0, {s, 0, 2 * s});
             camera({s, s / 2, s}, {s, s, s});
         },
         nullptr, 86, 168, 1, [&](const kit::Picture& p) { EXPECT_GT(p.at(W / 2, H / 2, 0), 40); }},
        {"klein",
         [](RndEndToEnd*) {
             const float s = 1e-6f;
             ball("Kugel", {0, 0, 0}, s);
             lamp("Licht", 0, {0, -10 * s, 10 * s});
             camera({0, -5 * s, 0}, {0, 0, 0});
         },
         nullptr, 86, 168, 1, [&](const kit::Picture& p) { EXPECT_GT(p.at(W / 2, H / 2, 0), 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_scene();
        stop_object_model();
        start_object_model();
        anim_install_scene_hooks();
        c.build(this);
        const std::string path = dir + c.name + ".q3";
        ASSERT_TRUE(save(path));
        kit::Picture pic;
        std::string message = render(path, &pic);
        if (c.message) {
            EXPECT_EQ(message, c.message);
            continue;
        }
        ASSERT_EQ(message, "");
        EXPECT_EQ(rnd_scene.point_count, c.points);
        EXPECT_EQ(rnd_scene.prim_count, c.prims);
        EXPECT_EQ(rnd_scene.light_count, c.lights);
        c.check(pic);
    }
}

}  // namespace
