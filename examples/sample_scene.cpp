// sample_scene <file.q3>: builds the suite's sample scene with the object
// model and the primitive builders and writes it as a scene file.
//
// The scene: a floor plate, a mirror ball, a glass ball with an upright
// blue ring behind it, a red block at the back, two lights, the ambient
// light and a camera with a sky-blue background looking down at it all. Z points up; the camera and the lights look
// along their -Y axis.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "base/list.h"
#include "base/tree.h"
#include "base/vec.h"
#include "objects/system/classes.h"
#include "objects/system/register.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/system/tool_regs.h"
#include "geometry/body_functions.h"
#include "geometry/primitives.h"

namespace {

const char* failure = nullptr;  // what went wrong first

bool fail(const char* what)
{
    if (!failure)
        failure = what;
    return false;
}

// The object model as the modeler starts it: pools, every class, the body
// tools the classes call.
bool init_object_model()
{
    list_pool_init();
    tree_pool_init();
    if (!obj_register_classes())
        return false;
    body_tools_install();
    return true;
}

QVL_OBJEKT* named(int cls, const char* name)
{
    QVL_OBJEKT* o = obj_create(cls);
    if (o)
        obj_set_name(o, name);
    return o;
}

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 unit(Vec3 v)
{
    float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Places an object at `eye` with its -Y axis pointing at `target` and its
// Z axis as close to world up as that allows.
bool aim(GEO_OBJEKT* o, Vec3 eye, Vec3 target)
{
    Vec3 y = unit(sub(eye, target));
    Vec3 up = {0, 0, 1};
    float d = up.x * y.x + up.y * y.y + up.z * y.z;
    Vec3 z = unit({up.x - d * y.x, up.y - d * y.y, up.z - d * y.z});
    Vec3 x = cross(y, z);
    return geo_set_coord_system(o, &eye, &x, &y, &z, 1.0f) || fail("Objekt nicht auszurichten");
}

// A surface material: colour, the five weights (diffuse, mirror,
// transparency, luminosity, refraction) and a highlight curve that falls
// from `shine` at the reflection angle to nothing.
QVL_OBJEKT* surface(const char* name, Vec3 rgb, float diffuse, float mirror, float transparency, float refraction,
                    float shine)
{
    QVL_OBJEKT* m = named(CLS_OBERFL_MAT, name);
    if (!m)
        return fail("Material nicht anzulegen"), nullptr;
    float colour[3] = {rgb.x, rgb.y, rgb.z};
    float params[SURF_PARAM_COUNT] = {diffuse, mirror, transparency, 0.0f, refraction};
    float curve[SURF_PRESET_CURVE];
    for (int i = 0; i < SURF_PRESET_CURVE; i++) {
        float t = 1.0f - static_cast<float>(i) / 2.5f;
        curve[i] = t > 0 ? shine * t * t : 0.0f;
    }
    if (!mat_set_colour(m, colour) || !surf_set_params(m, params) || !surf_set_curve(m, SURF_PRESET_CURVE, curve))
        return fail("Material nicht einzustellen"), nullptr;
    return m;
}

// Binds the material to every triangle of the body.
bool bind_all(GEO_OBJEKT* body, QVL_OBJEKT* material)
{
    int n = drei_get_triangle_count(body);
    if (n <= 0 || !material)
        return fail("Koerper ohne Dreiecke");
    PointGroup g{};
    RangeList r[3] = {0, n - 1, -1};
    g.ranges = r;
    g.count = n;
    char msg[200] = "";
    if (!body_bind_material(body, &g, material, msg, 1))
        return fail("Material nicht zuzuordnen");
    return true;
}

// "--klein": the same objects with few segments each (a scene of a few
// kilobytes), a seed from which the scene readers' fuzzers start quickly.
bool small_scene = false;
// "--effekte": the floor carries the texture "schach.tif" (found along the
// renderer's texture paths), a bank of fog lies over the back of the floor
// and the sun, ahead of the camera, shows lens flares.
bool effects_scene = false;
int seg(int n) { return small_scene ? (n >= 32 ? 4 : 3) : n; }

GEO_OBJEKT* body(const char* name)
{
    QVL_OBJEKT* o = named(CLS_DREI_OBJEKT, name);
    if (!o)
        fail("Koerper nicht anzulegen");
    return o ? GEO(o) : nullptr;
}

GEO_OBJEKT* light(const char* name, Vec3 at, Vec3 rgb)
{
    QVL_OBJEKT* o = named(CLS_LICHT, name);
    if (!o)
        return fail("Licht nicht anzulegen"), nullptr;
    GEO_OBJEKT* l = GEO(o);
    float colour[3] = {rgb.x, rgb.y, rgb.z};
    if (!licht_set_kind(l, 0) || !licht_set_colour(l, colour))
        return fail("Licht nicht einzustellen"), nullptr;
    if (!aim(l, at, {0, 0, 0}))
        return nullptr;
    return l;
}

bool build_scene(ListNode** objects)
{
    auto add = [objects](void* o) {
        if (o)
            list_append(objects, reinterpret_cast<intptr_t>(o));
        return o != nullptr;
    };

    // The ambient light every scene carries.
    QVL_OBJEKT* ambient = named(CLS_GRUND_MAT, "Ambientes Licht");
    float dim[3] = {0.12f, 0.12f, 0.14f};
    if (!ambient || !mat_set_colour(ambient, dim))
        return fail("Ambientes Licht nicht anzulegen");
    mat_ambient_light = ambient;

    QVL_OBJEKT* floor_mat = surface("Boden", {0.78f, 0.74f, 0.64f}, 0.9f, 0.1f, 0.0f, 1.0f, 0.2f);
    QVL_OBJEKT* mirror = surface("Spiegel", {0.9f, 0.9f, 0.95f}, 0.1f, 0.9f, 0.0f, 1.0f, 1.0f);
    QVL_OBJEKT* glass = surface("Glas", {0.85f, 0.95f, 1.0f}, 0.05f, 0.1f, 0.85f, 1.5f, 1.0f);
    QVL_OBJEKT* red = surface("Rot", {0.85f, 0.12f, 0.08f}, 0.85f, 0.0f, 0.0f, 1.0f, 0.5f);
    QVL_OBJEKT* blue = surface("Blau", {0.15f, 0.3f, 0.85f}, 0.8f, 0.05f, 0.0f, 1.0f, 0.7f);
    QVL_OBJEKT* sky = named(CLS_GRUND_MAT, "Himmel");
    float sky_rgb[3] = {0.45f, 0.58f, 0.8f};
    if (!sky || !mat_set_colour(sky, sky_rgb))
        return fail("Himmel nicht anzulegen");
    if (!add(ambient) || !add(floor_mat) || !add(mirror) || !add(glass) || !add(red) || !add(blue) || !add(sky))
        return false;

    QVL_OBJEKT* fog = nullptr;
    if (effects_scene) {
        QVL_OBJEKT* tiles = named(CLS_TEXTUR_MAT, "Kacheln");
        float tile_rgb[3] = {0.8f, 0.8f, 0.8f};
        float params[SURF_PARAM_COUNT] = {0.9f, 0.1f, 0.0f, 0.0f, 1.0f};
        int status = 0;
        if (!tiles || !mat_set_colour(tiles, tile_rgb) || !surf_set_params(tiles, params) ||
            !txm_set_file(tiles, 0, "schach.tif", &status) || !add(tiles))
            return fail("Textur-Material nicht anzulegen");
        floor_mat = tiles;
        fog = named(CLS_NEBEL, "Dunst");
        float fog_rgb[3] = {0.7f, 0.72f, 0.75f};
        float fog_values[NEBEL_VALUE_COUNT] = {0.1f, 0.9f, 4.0f, 1.0f, 0.0f};
        if (!fog || !mat_set_colour(fog, fog_rgb) || !nebel_set_mode(fog, 1) || !nebel_set_values(fog, fog_values) ||
            !add(fog))
            return fail("Nebel nicht anzulegen");
    }

    GEO_OBJEKT* floor = body("Boden");
    Vec3 floor_centre = {0, 0, -0.25f};
    if (!floor || !prim_build_box(floor, &floor_centre, 60.0f, 60.0f, 0.5f))
        return fail("Boden nicht zu bauen");
    if (!bind_all(floor, floor_mat) || !add(floor))
        return false;
    // A texture bound to the floor brings its texture object: it is written
    // after the floor.
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (obj_get_type(o) == CLS_TEXTUR_OBJ && !list_find(n->data, *objects) && !add(o))
            return false;
    }

    GEO_OBJEKT* ball = body("Spiegelkugel");
    Vec3 ball_centre = {1.9f, -0.6f, 1.3f};
    if (!ball || !prim_build_sphere(ball, &ball_centre, 1.3f, seg(32), seg(48), 1))
        return fail("Kugel nicht zu bauen");
    if (!bind_all(ball, mirror) || !add(ball))
        return false;

    GEO_OBJEKT* lens = body("Glaskugel");
    Vec3 lens_centre = {-1.2f, 2.2f, 1.0f};
    if (!lens || !prim_build_sphere(lens, &lens_centre, 1.0f, seg(32), seg(48), 1))
        return fail("Kugel nicht zu bauen");
    if (!bind_all(lens, glass) || !add(lens))
        return false;

    // The ring is built about the X axis; its frame turns that axis towards
    // the camera so the ring stands upright facing it, behind the glass ball.
    GEO_OBJEKT* ring = body("Ring");
    Vec3 origin = {0, 0, 0};
    if (!ring || !prim_build_torus(ring, &origin, 0.3f, 1.1f, seg(16), seg(48)))
        return fail("Ring nicht zu bauen");
    {
        Vec3 at = {-1.6f, -1.6f, 1.4f};
        Vec3 x = {0, 1, 0}, y = {-1, 0, 0}, z = {0, 0, 1};
        if (!geo_set_coord_system(ring, &at, &x, &y, &z, 1.0f))
            return fail("Ring nicht zu platzieren");
    }
    if (!bind_all(ring, blue) || !add(ring))
        return false;

    GEO_OBJEKT* block = body("Block");
    Vec3 block_centre = {0.6f, -4.0f, 1.1f};
    if (!block || !prim_build_box(block, &block_centre, 1.8f, 1.8f, 2.2f))
        return fail("Block nicht zu bauen");
    if (!bind_all(block, red) || !add(block))
        return false;

    // The fog fills a low bank over the back of the floor, behind the balls
    // and around the block: the far floor fades into it, the near one and
    // the sky stay clear.
    if (fog) {
        GEO_OBJEKT* bank = body("Nebelbank");
        Vec3 bank_centre = {0, -16.5f, 0.5f};
        if (!bank || !prim_build_box(bank, &bank_centre, 60.0f, 27.0f, 3.0f))
            return fail("Nebelbank nicht zu bauen");
        if (!bind_all(bank, fog) || !add(bank))
            return false;
    }

    // In the effects scene the sun stands low in the sky ahead of the
    // camera, above the fog, so that its lens flares run across the picture.
    Vec3 sun_at = effects_scene ? Vec3{-18.0f, -30.0f, 12.0f} : Vec3{6.0f, 9.0f, 11.0f};
    GEO_OBJEKT* sun = light("Sonne", sun_at, {1.0f, 0.97f, 0.9f});
    if (sun && effects_scene && !licht_set_effects(sun, LICHT_FX_FLARES))
        return fail("Licht-Effekte nicht einzustellen");
    if (!add(sun))
        return false;
    if (!add(light("Fuelllicht", {-9.0f, 5.0f, 6.0f}, {0.35f, 0.38f, 0.45f})))
        return false;

    QVL_OBJEKT* cam = named(CLS_KAMERA, "Kamera");
    if (!cam)
        return fail("Kamera nicht anzulegen");
    if (!kam_set_opening_angle(GEO(cam), 40.0f))
        return fail("Kamera nicht einzustellen");
    if (!aim(GEO(cam), {0.8f, 8.0f, 3.6f}, {0.1f, -0.8f, 1.0f}))
        return false;
    // The sky colour: a plain material given to the camera is the background.
    if (!mat_assign_to(sky, GEO(cam)))
        return fail("Himmel nicht zuzuordnen");
    return add(cam);
}

}  // namespace

int main(int argc, char** argv)
{
    // A file-size limit makes the write fail (the error path runs) instead
    // of killing the program with a cut file left behind.
    signal(SIGXFSZ, SIG_IGN);
    const char* program = argv[0];
    if (argc == 3 && strcmp(argv[1], "--klein") == 0) {
        small_scene = true;
        argv++, argc--;
    } else if (argc == 3 && strcmp(argv[1], "--effekte") == 0) {
        effects_scene = true;
        argv++, argc--;
    }
    // An option it does not know is not taken for a file name: "--help"
    // gets the usage line, not a scene of that name.
    if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        printf("Aufruf: %s [--klein | --effekte] <szene.q3>\n", program);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        fprintf(stderr, "Aufruf: %s [--klein | --effekte] <szene.q3>\n", program);
        return 2;
    }
    if (!init_object_model()) {
        fprintf(stderr, "sample_scene: Initialisierungs Fehler #1\n");
        return 1;
    }
    ListNode* objects = nullptr;
    if (!build_scene(&objects)) {
        fprintf(stderr, "sample_scene: %s\n", failure ? failure : "Szene nicht aufzubauen");
        return 1;
    }
    uint32_t code = 0;
    int ok = scn_write_scene(argv[1], &code, objects);
    list_free(objects);
    if (!ok) {
        fprintf(stderr, "sample_scene: Konnte Szene %s nicht abspeichern ! (Fehler %u)\n", argv[1],
                static_cast<unsigned>(code));
        return 1;
    }
    printf("Szene %s geschrieben\n", argv[1]);
    return 0;
}
