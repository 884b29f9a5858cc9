// compare_scenes <folder>: writes the six comparison scenes twice, as
// scene files for kalto3 (A.q3 .. F.q3, through the object model and the
// scene writer) and as POV-Ray scenes with the same triangles, lights,
// camera and picture shape (A.pov .. F.pov).
//
//   A  1,000 balls on a floor. A scene file carries no true spheres; kalto3
//      gets them from an older object file (A.con with its material file
//      A.con.mat and the camera file A.kam), as POV-Ray gets true spheres
//      in A.pov. A_mesh is the same scene with each ball as 48 round
//      triangles (26 points: kalto3 takes at most 30,000 points from one
//      scene file): A.q3 for kalto3 and A_mesh.pov with the very same
//      triangles for POV-Ray.
//   B  16 balls of 624 round triangles each on a floor: about 10,000.
//   C  16 balls of 3,720 round triangles each: about 60,000.
//   D  C with an upright mirror plate behind the balls.
//   E  12 bumpy balls (subdivided, their new points pushed outwards) and 4
//      upright tori, all of round triangles, about 60,000, on a floor that
//      mirrors half the light.
//   F  E on a floor that does not mirror.
//
// Every scene: a floor plate, two white point lights, an ambient light, a
// dark blue background and one camera looking at the balls from the front.
// Z points up; the camera and the lights look along their -Y axis.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ffp.h"
#include "base/list.h"
#include "base/tree.h"
#include "base/vec.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "geometry/body_functions.h"
#include "geometry/primitives.h"
#include "geometry/subdivide.h"

namespace {

std::string failure;  // what went wrong first

bool fail(const std::string& what)
{
    if (failure.empty())
        failure = what;
    return false;
}

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

Vec3 unit(Vec3 v)
{
    float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A frame at `eye` whose -Y axis points at `target`, Z as close to world up
// as that allows.
struct Aim {
    Vec3 eye, x, y, z;
};

Aim aim_at(Vec3 eye, Vec3 target)
{
    Aim a{eye, {}, unit(sub(eye, target)), {}};
    float d = a.y.z;
    a.z = unit({-d * a.y.x, -d * a.y.y, 1.0f - d * a.y.z});
    a.x = cross(a.y, a.z);
    return a;
}

bool place(GEO_OBJEKT* o, const Aim& a)
{
    return geo_set_coord_system(o, &a.eye, &a.x, &a.y, &a.z, 1.0f) || fail("Objekt nicht auszurichten");
}

// A surface as both renderers are given it.
struct Surface {
    const char* name;
    Vec3 rgb;
    float diffuse, mirror, shine;
    QVL_OBJEKT* object;
};

// The kalto3 material: colour, weights (diffuse, mirror, no transparency,
// no luminosity, refraction 1) and a highlight falling from `shine` at the
// reflection angle to nothing.
bool make_surface(Surface* s)
{
    QVL_OBJEKT* m = obj_create(CLS_OBERFL_MAT);
    if (!m)
        return fail("Material nicht anzulegen");
    obj_set_name(m, s->name);
    float colour[3] = {s->rgb.x, s->rgb.y, s->rgb.z};
    float params[SURF_PARAM_COUNT] = {s->diffuse, s->mirror, 0.0f, 0.0f, 1.0f};
    float curve[SURF_PRESET_CURVE];
    for (int i = 0; i < SURF_PRESET_CURVE; i++) {
        float t = 1.0f - static_cast<float>(i) / 2.5f;
        curve[i] = t > 0 ? s->shine * t * t : 0.0f;
    }
    if (!mat_set_colour(m, colour) || !surf_set_params(m, params) || !surf_set_curve(m, SURF_PRESET_CURVE, curve))
        return fail("Material nicht einzustellen");
    s->object = m;
    return true;
}

// A body as POV-Ray gets it: the points (world = object coordinates, the
// bodies keep the identity frame), the normal of each point for round
// triangles, and the triangles.
struct Mesh {
    const Surface* surface = nullptr;
    std::vector<Vec3> points, normals;
    std::vector<int> triangles;  // three point numbers each
    bool round = false;
};

// A ball: true sphere for POV-Ray's A.pov.
struct Ball {
    Vec3 centre;
    float radius;
    const Surface* surface;
};

struct Scene {
    std::string name;
    std::vector<Mesh> meshes;
    std::vector<Ball> balls;
    ListNode* objects = nullptr;
};

constexpr float AMBIENT = 0.15f;
const Vec3 BACKGROUND = {0.1f, 0.15f, 0.3f};
const Vec3 LIGHTS[2] = {{-20, -40, 40}, {25, -30, 30}};
constexpr float LIGHT_LEVEL = 0.6f;
const Vec3 EYE = {0, -45, 14}, TARGET = {0, 0, 2};
// Half the vertical opening angle in degrees: the screen of height 1 stands
// at 1 / (2 tan 15 degrees) before the eye.
constexpr float HALF_ANGLE = 15.0f;

// The normal of each point of a round body whose points lie on no sphere
// around a known centre: the sum of its triangles' normals, each as long as
// twice the triangle's area (points of no triangle get any unit vector).
void face_normals(Mesh* m)
{
    std::vector<Vec3> sum(m->points.size(), Vec3{0, 0, 0});
    for (size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
        const int* t = &m->triangles[i];
        Vec3 n = cross(sub(m->points[t[1]], m->points[t[0]]), sub(m->points[t[2]], m->points[t[0]]));
        for (int k = 0; k < 3; k++) {
            Vec3& s = sum[static_cast<size_t>(t[k])];
            s = {s.x + n.x, s.y + n.y, s.z + n.z};
        }
    }
    for (const Vec3& s : sum)
        m->normals.push_back(s.x == 0 && s.y == 0 && s.z == 0 ? Vec3{0, 0, 1} : unit(s));
}

GEO_OBJEKT* new_body(const char* name)
{
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    if (!o)
        return fail("Koerper nicht anzulegen"), nullptr;
    obj_set_name(o, name);
    return GEO(o);
}

// Binds the surface to every triangle of the body, adds it to the scene and
// copies its points and triangles for POV-Ray.
bool finish_body(Scene* s, GEO_OBJEKT* body, const Surface* surface, const std::vector<Vec3>& centres)
{
    int n = drei_get_triangle_count(body);
    if (n <= 0)
        return fail("Koerper ohne Dreiecke");
    PointGroup g{};
    RangeList r[3] = {0, n - 1, -1};
    g.ranges = r;
    g.count = n;
    char msg[200] = "";
    if (!body_bind_material(body, &g, surface->object, msg, 1))
        return fail(std::string("Material nicht zuzuordnen: ") + msg);
    list_append(&s->objects, reinterpret_cast<intptr_t>(body));

    Mesh m;
    m.surface = surface;
    int points = geo_get_point_count(body);
    for (int i = 0; i < points; i++) {
        Vec3 p{};
        if (!geo_get_point(body, i, &p))
            return fail("Punkt nicht zu lesen");
        m.points.push_back(p);
    }
    m.round = drei_get_triangle_flag(body, 0) != 0;
    for (int i = 0; i < n; i++) {
        int a, b, c, x;
        if (!drei_get_triangle(body, i, &a, &b, &c, &x))
            return fail("Dreieck nicht zu lesen");
        m.triangles.insert(m.triangles.end(), {a, b, c});
    }
    if (m.round && centres.empty()) {
        face_normals(&m);
    } else if (m.round) {
        if (centres.size() != m.points.size())
            return fail("Mittelpunkte fehlen");
        for (int i = 0; i < points; i++)
            m.normals.push_back(unit(sub(m.points[i], centres[i])));
    }
    s->meshes.push_back(std::move(m));
    return true;
}

// A flat box body (floor, mirror).
bool add_box(Scene* s, const char* name, Vec3 centre, Vec3 size, const Surface* surface)
{
    GEO_OBJEKT* b = new_body(name);
    if (!b || !prim_build_box(b, &centre, size.x, size.y, size.z))
        return fail("Quader nicht zu bauen");
    return finish_body(s, b, surface, {});
}

// Balls into one body per surface; `rings` x `segments` gives
// 2 x segments x (rings - 1) round triangles a ball.
bool add_balls(Scene* s, const std::vector<Ball>& balls, int rings, int segments)
{
    std::vector<const Surface*> surfaces;
    for (const Ball& b : balls)
        if (std::find(surfaces.begin(), surfaces.end(), b.surface) == surfaces.end())
            surfaces.push_back(b.surface);
    for (const Surface* surface : surfaces) {
        GEO_OBJEKT* body = new_body((std::string("Kugeln ") + surface->name).c_str());
        if (!body)
            return false;
        std::vector<Vec3> centres;
        for (const Ball& b : balls) {
            if (b.surface != surface)
                continue;
            if (!prim_build_sphere(body, &b.centre, b.radius, rings, segments, 0))
                return fail("Kugel nicht zu bauen");
            centres.resize(static_cast<size_t>(geo_get_point_count(body)), b.centre);
        }
        if (!finish_body(s, body, surface, centres))
            return false;
    }
    s->balls = balls;
    return true;
}

// E and F: three rows of four bumpy balls, one body each (a body's points
// are pushed away from the middle of its own box), and a row of four
// upright tori behind them. A ball of 16 x 24 has 720 triangles and 2,880
// once subdivided; a torus of 24 x 128 has 6,144.
bool add_bumpy_balls_and_tori(Scene* s, const Surface* red, const Surface* green, const Surface* blue)
{
    for (int i = 0; i < 12; i++) {
        const Vec3 centre = {-15.0f + 10.0f * static_cast<float>(i % 4), -5.0f + 8.0f * static_cast<float>(i / 4),
                             2.5f};
        const std::string name = "Beule " + std::to_string(i + 1);
        GEO_OBJEKT* ball = new_body(name.c_str());
        if (!ball || !prim_build_sphere(ball, &centre, 2.2f, 16, 24, 1) ||
            !body_subdivide(ball, SUBDIV_CRUMPLE_OUT, 0.4f))
            return fail("Kugel nicht zu bauen");
        if (!finish_body(s, ball, i % 2 ? green : red, {}))
            return false;
    }
    for (int i = 0; i < 4; i++) {
        const Vec3 centre = {-15.0f + 10.0f * static_cast<float>(i), 19.0f, 2.8f};
        const std::string name = "Ring " + std::to_string(i + 1);
        GEO_OBJEKT* torus = new_body(name.c_str());
        if (!torus || !prim_build_torus(torus, &centre, 0.6f, 2.2f, 24, 128))
            return fail("Torus nicht zu bauen");
        if (!finish_body(s, torus, blue, {}))
            return false;
    }
    return true;
}

bool add_lights_camera(Scene* s, QVL_OBJEKT* background)
{
    for (int i = 0; i < 2; i++) {
        QVL_OBJEKT* o = obj_create(CLS_LICHT);
        if (!o)
            return fail("Licht nicht anzulegen");
        obj_set_name(o, i ? "Licht 2" : "Licht 1");
        float colour[3] = {LIGHT_LEVEL, LIGHT_LEVEL, LIGHT_LEVEL};
        if (!licht_set_kind(GEO(o), 0) || !licht_set_colour(GEO(o), colour) ||
            !place(GEO(o), aim_at(LIGHTS[i], {0, 0, 0})))
            return fail("Licht nicht einzustellen");
        list_append(&s->objects, reinterpret_cast<intptr_t>(o));
    }
    QVL_OBJEKT* cam = obj_create(CLS_KAMERA);
    if (!cam)
        return fail("Kamera nicht anzulegen");
    obj_set_name(cam, "Kamera");
    if (!kam_set_opening_angle(GEO(cam), HALF_ANGLE) || !place(GEO(cam), aim_at(EYE, TARGET)))
        return fail("Kamera nicht einzustellen");
    // A plain material given to the camera is the background.
    if (!mat_assign_to(background, GEO(cam)))
        return fail("Hintergrund nicht zuzuordnen");
    list_append(&s->objects, reinterpret_cast<intptr_t>(cam));
    return true;
}

// Writes one POV-Ray text: the camera as kalto3 forms its view (the screen
// 4:3 wide and 1 high at the screen distance), the lights without falloff,
// the meshes as mesh2 or, with `true_spheres`, the balls as spheres.
bool write_pov(const Scene& s, const std::string& file, bool true_spheres)
{
    FILE* f = fopen(file.c_str(), "w");
    if (!f)
        return fail("Kann " + file + " nicht schreiben");
    Aim cam = aim_at(EYE, TARGET);
    double a = HALF_ANGLE * M_PI / 180.0;
    float dist = static_cast<float>(std::cos(a) / (2.0 * std::sin(a)));
    Vec3 dir = scale(cam.y, -dist), right = scale(cam.x, 4.0f / 3.0f);
    fprintf(f, "// Scene %s, written by compare_scenes.\n", s.name.c_str());
    fprintf(f, "#version 3.7;\nglobal_settings { max_trace_level 3 assumed_gamma 1.0 ambient_light rgb 1 }\n");
    fprintf(f, "background { rgb <%g, %g, %g> }\n", BACKGROUND.x, BACKGROUND.y, BACKGROUND.z);
    fprintf(f,
            "camera { perspective location <%g, %g, %g> direction <%g, %g, %g> right <%g, %g, %g> up <%g, %g, %g> }\n",
            cam.eye.x, cam.eye.y, cam.eye.z, dir.x, dir.y, dir.z, right.x, right.y, right.z, cam.z.x, cam.z.y, cam.z.z);
    for (const Vec3& l : LIGHTS)
        fprintf(f, "light_source { <%g, %g, %g> color rgb %g }\n", l.x, l.y, l.z, LIGHT_LEVEL);
    auto texture = [f](const Surface* m) {
        fprintf(f, "  texture { pigment { rgb <%g, %g, %g> } finish { ambient %g diffuse %g specular %g roughness 0.02",
                m->rgb.x, m->rgb.y, m->rgb.z, AMBIENT, m->diffuse, m->shine);
        if (m->mirror > 0)
            fprintf(f, " reflection %g", m->mirror);
        fprintf(f, " } }\n");
    };
    for (const Mesh& m : s.meshes) {
        if (true_spheres && m.round)
            continue;
        fprintf(f, "mesh2 {\n  vertex_vectors { %zu", m.points.size());
        for (const Vec3& p : m.points)
            fprintf(f, ",\n    <%.6g, %.6g, %.6g>", p.x, p.y, p.z);
        fprintf(f, " }\n");
        if (m.round) {
            fprintf(f, "  normal_vectors { %zu", m.normals.size());
            for (const Vec3& n : m.normals)
                fprintf(f, ",\n    <%.6g, %.6g, %.6g>", n.x, n.y, n.z);
            fprintf(f, " }\n");
        }
        fprintf(f, "  face_indices { %zu", m.triangles.size() / 3);
        for (size_t i = 0; i < m.triangles.size(); i += 3)
            fprintf(f, ",\n    <%d, %d, %d>", m.triangles[i], m.triangles[i + 1], m.triangles[i + 2]);
        fprintf(f, " }\n");
        texture(m.surface);
        fprintf(f, "}\n");
    }
    if (true_spheres)
        for (const Ball& b : s.balls) {
            fprintf(f, "sphere { <%g, %g, %g>, %g\n", b.centre.x, b.centre.y, b.centre.z, b.radius);
            texture(b.surface);
            fprintf(f, "}\n");
        }
    bool ok = ferror(f) == 0;
    ok = fclose(f) == 0 && ok;
    return ok || fail("Kann " + file + " nicht schreiben");
}

// ---- The older files ------------------------------------------------------------
// Big-endian 16- and 32-bit words, reals as FFP words, texts of 16-bit
// units: the form kalto3 reads its older object, material and camera files in.
struct OldBytes {
    std::vector<uint8_t> b;
    OldBytes& w16(int v)
    {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    OldBytes& w32(uint32_t v) { return w16(static_cast<int>(v >> 16)).w16(static_cast<int>(v & 0xFFFF)); }
    OldBytes& f(double v) { return w32(ffp_from_double(v)); }
    OldBytes& vec(Vec3 v) { return f(v.x).f(v.y).f(v.z); }
    OldBytes& tag(const char* t)
    {
        for (int i = 0; i < 3; i++)
            w16(static_cast<uint8_t>(t[i]));
        return *this;
    }
    bool write(const std::string& path) const
    {
        FILE* f = fopen(path.c_str(), "wb");
        if (!f)
            return fail("Kann " + path + " nicht schreiben");
        bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
        ok = fclose(f) == 0 && ok;
        return ok || fail("Kann " + path + " nicht schreiben");
    }
};

// Material numbers of the older object file: number 1 is the renderer's
// default grey, so a file's materials count from 2 (entry 1 of the
// material file stands unused).
struct OldMaterials {
    std::vector<const Surface*> surfaces;  // entries 2.. of the material file
    int number(const Surface* s) const
    {
        return 2 + static_cast<int>(std::find(surfaces.begin(), surfaces.end(), s) - surfaces.begin());
    }
};

// The material file: one description a surface (its weights, which the
// object model keeps summing to 1, and the first 13 values of its highlight
// curve, as the scene file carries them), one
// material a surface, the unused first entry and the background last.
bool write_old_materials(const OldMaterials& mats, const std::string& path)
{
    OldBytes m;
    const int count = static_cast<int>(mats.surfaces.size()) + 2;
    m.tag("MAT").w16(count).w16(0).w16(count);
    auto description = [&m](const float factors[5], const float curve[13]) {
        for (int i = 0; i < 5; i++)
            m.f(factors[i]);
        for (int i = 0; i < 13; i++)
            m.f(curve[i]);
        m.w16(0);
    };
    const float plain[5] = {0.8f, 0.0f, 0.0f, 0.0f, 1.0f}, lit[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    const float none[13] = {};
    description(plain, none);
    for (const Surface* s : mats.surfaces) {
        float factors[5] = {}, curve[30] = {};
        int n = 0;
        for (int i = 0; i < 5; i++)
            if (!surf_get_param(s->object, i, &factors[i]))
                return fail("Material nicht zu lesen");
        if (!surf_get_curve(s->object, &n, curve) || n < 13)
            return fail("Glanzkurve nicht zu lesen");
        description(factors, curve);
    }
    description(lit, none);
    // Materials: colour, description, 1 (not precomputed, as for a scene
    // file's surfaces), an empty word list.
    m.vec({0.5f, 0.5f, 0.5f}).w16(1).w16(1).w16(0);
    for (size_t i = 0; i < mats.surfaces.size(); i++)
        m.vec(mats.surfaces[i]->rgb).w16(static_cast<int>(i) + 2).w16(1).w16(0);
    m.vec(BACKGROUND).w16(count).w16(1).w16(0);
    return m.write(path);
}

// Scene A for kalto3 with true spheres: the older object file with the
// floor's triangles and one sphere record a ball, its material file and a
// camera file with the camera, the lights and the ambient light.
bool write_old_scene(const Scene& s, const std::string& stem)
{
    OldMaterials mats;
    for (const Mesh& m : s.meshes)
        if (!m.round && std::find(mats.surfaces.begin(), mats.surfaces.end(), m.surface) == mats.surfaces.end())
            mats.surfaces.push_back(m.surface);
    for (const Ball& b : s.balls)
        if (std::find(mats.surfaces.begin(), mats.surfaces.end(), b.surface) == mats.surfaces.end())
            mats.surfaces.push_back(b.surface);
    std::vector<Vec3> points;
    OldBytes objects;
    int count = 0;
    for (const Mesh& m : s.meshes) {
        if (m.round)
            continue;
        const int first = static_cast<int>(points.size()) + 1;
        points.insert(points.end(), m.points.begin(), m.points.end());
        for (size_t i = 0; i < m.triangles.size(); i += 3, count++)
            objects.w16(0)
                .w16(mats.number(m.surface))
                .w16(first + m.triangles[i])
                .w16(first + m.triangles[i + 1])
                .w16(first + m.triangles[i + 2]);
    }
    for (const Ball& b : s.balls) {
        points.push_back(b.centre);
        const uint32_t radius = ffp_from_double(b.radius);
        objects.w16(8).w16(mats.number(b.surface)).w16(static_cast<int>(points.size()));
        objects.w16(static_cast<int>(radius >> 16)).w16(static_cast<int>(radius & 0xFFFF));
        count++;
    }
    if (count > 65535 || points.size() > 30000)
        return fail("zu viele Objekte fuer die alte Objekt-Datei");
    OldBytes o;
    o.tag("CON").w32(0).w32(0).w16(count).w16(static_cast<int>(points.size())).w16(0).w16(0);
    o.b.insert(o.b.end(), objects.b.begin(), objects.b.end());
    for (const Vec3& p : points)
        o.vec(p);
    // The trailer: the background's number as the renderer stores it (the
    // file's material number plus one).
    o.w16(static_cast<int>(mats.surfaces.size()) + 3);
    if (!o.write(stem + ".con") || !write_old_materials(mats, stem + ".con.mat"))
        return false;

    // The camera as kalto3 forms a scene file's: the screen of width and
    // height 1 at the screen distance, right and up along the camera's X
    // and Z (the display ratio widens it when the picture is rendered).
    Aim cam = aim_at(EYE, TARGET);
    double a = HALF_ANGLE * 0.0174533;
    float dist = static_cast<float>(std::cos(a) / (2.0 * std::sin(a)));
    Vec3 centre = sub(cam.eye, scale(cam.y, dist));
    Vec3 corner = sub(centre, scale({cam.x.x + cam.z.x, cam.x.y + cam.z.y, cam.x.z + cam.z.z}, 0.5f));
    OldBytes k;
    k.tag("KAM").vec(cam.eye).vec(corner).vec(cam.x).vec(cam.z).w16(2);
    for (const Vec3& l : LIGHTS)
        k.vec(l).f(LIGHT_LEVEL).f(LIGHT_LEVEL).f(LIGHT_LEVEL);
    const int ambient = static_cast<int>(std::lround(AMBIENT * 256.0f));
    k.w16(ambient).w16(ambient).w16(ambient);
    return k.write(stem + ".kam");
}

// The 16 balls of B, C and D: four rows of four.
std::vector<Ball> ball_grid(const Surface* red, const Surface* green)
{
    std::vector<Ball> balls;
    for (int i = 0; i < 16; i++)
        balls.push_back({{-15.0f + 10.0f * static_cast<float>(i % 4), -5.0f + 8.0f * static_cast<float>(i / 4), 2.5f},
                         2.2f,
                         i % 2 ? green : red});
    return balls;
}

// 1,000 balls: 40 across, 25 deep, touching nearly.
std::vector<Ball> ball_field(const Surface* red, const Surface* green)
{
    std::vector<Ball> balls;
    for (int i = 0; i < 1000; i++)
        balls.push_back({{-19.5f + 1.0f * static_cast<float>(i % 40), -8.0f + 1.0f * static_cast<float>(i / 40), 0.45f},
                         0.45f,
                         (i + i / 40) % 2 ? green : red});
    return balls;
}

bool build_and_write(char which, const std::string& folder)
{
    Scene s;
    s.name = std::string(1, which);
    const std::string& name = s.name;

    QVL_OBJEKT* ambient = obj_create(CLS_GRUND_MAT);
    QVL_OBJEKT* background = obj_create(CLS_GRUND_MAT);
    float dim[3] = {AMBIENT, AMBIENT, AMBIENT};
    float bg[3] = {BACKGROUND.x, BACKGROUND.y, BACKGROUND.z};
    if (!ambient || !background || !mat_set_colour(ambient, dim) || !mat_set_colour(background, bg))
        return fail("Grundmaterial nicht anzulegen");
    obj_set_name(ambient, "Ambientes Licht");
    obj_set_name(background, "Hintergrund");
    mat_ambient_light = ambient;
    Surface red{"Rot", {0.9f, 0.2f, 0.2f}, 0.8f, 0.0f, 0.5f, nullptr};
    Surface green{"Gruen", {0.2f, 0.8f, 0.3f}, 0.8f, 0.0f, 0.5f, nullptr};
    Surface floor{"Boden", {0.7f, 0.7f, 0.6f}, 0.8f, 0.0f, 0.0f, nullptr};
    Surface mirror{"Spiegel", {0.9f, 0.9f, 0.95f}, 0.1f, 0.9f, 0.0f, nullptr};
    Surface half{"Boden halb", {0.7f, 0.7f, 0.6f}, 0.5f, 0.5f, 0.0f, nullptr};
    Surface blue{"Blau", {0.2f, 0.3f, 0.9f}, 0.8f, 0.0f, 0.5f, nullptr};
    for (Surface* m : {&red, &green, &floor, &mirror})
        if (!make_surface(m))
            return false;
    for (QVL_OBJEKT* o : {ambient, background, red.object, green.object, floor.object, mirror.object})
        list_append(&s.objects, reinterpret_cast<intptr_t>(o));
    // The surfaces of E and F only in their own files: the older scenes
    // stay as they were.
    if (which == 'E' || which == 'F') {
        for (Surface* m : {&half, &blue}) {
            if (!make_surface(m))
                return false;
            list_append(&s.objects, reinterpret_cast<intptr_t>(m->object));
        }
    }

    bool ok = add_box(&s, "Boden", {0, 4, -0.25f}, {80, 60, 0.5f}, which == 'E' ? &half : &floor);
    if (ok && (which == 'E' || which == 'F'))
        ok = add_bumpy_balls_and_tori(&s, &red, &green, &blue);
    else if (ok && which == 'A')
        ok = add_balls(&s, ball_field(&red, &green), 5, 6);
    else if (ok && which == 'B')
        ok = add_balls(&s, ball_grid(&red, &green), 13, 26);
    else if (ok)
        ok = add_balls(&s, ball_grid(&red, &green), 31, 62);
    if (ok && which == 'D')
        ok = add_box(&s, "Spiegel", {0, 24, 7}, {50, 0.4f, 14}, &mirror);
    ok = ok && add_lights_camera(&s, background);
    if (!ok)
        return false;

    std::string q3 = folder + "/" + name + ".q3";
    uint32_t code = 0;
    int written = scn_write_scene(q3.c_str(), &code, s.objects);
    list_free(s.objects);
    if (!written)
        return fail("Konnte Szene " + q3 + " nicht abspeichern (Fehler " + std::to_string(code) + ")");
    if (!write_pov(s, folder + "/" + name + ".pov", which == 'A'))
        return false;
    if (which == 'A' && (!write_pov(s, folder + "/A_mesh.pov", false) || !write_old_scene(s, folder + "/A")))
        return false;
    size_t triangles = 0;
    for (const Mesh& m : s.meshes)
        triangles += m.triangles.size() / 3;
    printf("%s: %zu Dreiecke, %zu Kugeln\n", name.c_str(), triangles, s.balls.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage = "Aufruf: %s <ordner>\n";
    if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        printf(usage, argv[0]);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        fprintf(stderr, usage, argv[0]);
        return 2;
    }
    // The object model as the modeler starts it: pools, every class, the
    // body tools the classes call. The scenes share it; each writes only
    // its own objects.
    list_pool_init();
    tree_pool_init();
    if (!obj_register_classes()) {
        fprintf(stderr, "compare_scenes: Initialisierungs Fehler #1\n");
        return 1;
    }
    body_tools_install();
    for (char which : {'A', 'B', 'C', 'D', 'E', 'F'})
        if (!build_and_write(which, argv[1])) {
            fprintf(stderr, "compare_scenes: %s: %s\n", std::string(1, which).c_str(), failure.c_str());
            return 1;
        }
    return 0;
}
