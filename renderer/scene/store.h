// The scene store: one scene in the flat form the renderer traces.
//
// Points, primitive records (one per triangle or sphere), material, texture
// and medium records, the lights, the ambient colour, the background
// material and the camera with its view plane. The scene reader fills it;
// the grid, intersection, shading and lighting read it.
#pragma once

#include <cstdint>

#include "base/vec.h"
#include "renderer/pool.h"

struct RndTexPicture;

// ---- Points -------------------------------------------------------------
// Numbered from 0. The first RND_FIXED_POINTS live in a fixed table; a
// larger table lives on the heap. Two parallel word tables grow with it.
constexpr int RND_FIXED_POINTS = 30000;
constexpr int RND_MAX_SCENE_POINTS = 30000;  // one scene file may bring at most this
// Makes room for n points in all; 1 or 0 without memory.
int rnd_points_reserve(int n);
// Appends a point, growing the table by 1000 at a time; its number or -1.
int rnd_point_add(const Vec3* p);

// ---- Primitive records ----------------------------------------------------
constexpr uint8_t RND_PRIM_FLAT = 0;
constexpr uint8_t RND_PRIM_SMOOTH = 7;
constexpr uint8_t RND_PRIM_SPHERE = 8;
constexpr uint8_t RND_PRIM_DEGENERATE = 255;

struct RndPrimitive {
    int32_t number;    // own primitive number (from 1)
    int16_t material;  // <0 texture record, 0-4999 material, >=5000 medium
    uint8_t type;      // RND_PRIM_*
    uint8_t mark;      // per-render mark, 0 when made
    union {
        int32_t point[3];  // triangle corners in file order
        struct {
            int32_t centre;  // sphere centre point
            float radius;    // sphere radius
            int32_t unused;
        } sphere;
    };
    // Derived by the triangle set-up before a frame (intersection reads them).
    Vec3 normal;     // face normal
    float plane_d;   // normal . X = plane_d on the plane
    float camera_d;  // plane_d - normal . eye
    float e1u, e1v;  // projected edges from corner 0
    float e2u, e2v;
    float inv_det;   // 1 / (e1u e2v - e1v e2u)
    uint8_t axis_u;  // projection axes
    uint8_t axis_v;
    uint8_t form;  // which division gives the second weight
};
// One record a cache line: a ray's test of an object reads one line of it
// (the words the scene file gives an object are kept in rnd_scene.prim_word1
// and prim_word2).
static_assert(sizeof(RndPrimitive) == 64);

constexpr int RND_PRIM_BLOCK = 1000;
int rnd_prims_reserve(int n);  // room for n primitives in all; 1 or 0
// A new record (material 1, mark 0, words 0) with the next number; null
// without memory.
RndPrimitive* rnd_prim_new(uint8_t type);

// ---- Materials ------------------------------------------------------------
constexpr int RND_MEDIUM_BASE = 5000;
struct RndMaterial {
    float colour[3];
    float factors[5];       // diffuse, mirror, transparency, luminosity, refraction
    uint16_t specular[13];  // highlight at 0, 2, 4, 6, 8, 10, 15, 20, 30, 50, 80, 120, 180 degrees
    int32_t precomputed;    // 1 when precomputed_colour is valid
    float precomputed_colour[3];
    int32_t medium;     // 0 plain, 1 fog or medium
    float fog_density;  // first fog float
    float fog_second;   // second fog float
    int32_t fog_value;  // 32-bit fog value
    float fog_more[3];  // three further values
};
int rnd_materials_reserve(int n);  // 1 or 0
// The next material record, cleared; its number or -1.
int rnd_material_new();
void rnd_materials_set_defaults();  // numbers 0 (black) and 1 (grey)

// ---- Texture records --------------------------------------------------------
struct RndTexture;
using RndTexProjectFn = int (*)(RndTexture* texture, const Vec3* point, int object, float* u, float* v);
using RndTexColourFn = int (*)(RndTexture* texture, float u, float v, RndMaterial* out);
using RndTexKeyFn = int (*)(RndTexture* texture, int index);
using RndTexBumpFn = int (*)(RndTexture* texture, Vec3* normal, float angle1, float angle2);

struct RndTexture {
    int16_t kind;           // projection: 0 sphere, 2 flat, 3 cylinder
    int16_t base_material;  // number of the texture material
    Vec3 origin;            // O
    Vec3 axis;              // N, unit length
    float plane_c;          // N . O
    Vec3 a1;                // first in-plane axis
    Vec3 a2;                // second in-plane axis
    float length_a1;        // flat kind only
    float length_a2;
    float basis[4];  // flat: A1, A2 in the two coordinates; cylinder: basis[0] height length
    int32_t i1, i2;  // flat kind: the two coordinates used
    int32_t flag;    // flat kind: which equation gives the second coordinate
    int32_t flags;   // 2, 4, 8, 16, 32, 128, 256, 512 (see texture mapping)
    float umin, vmin, umax, vmax;
    float su, sv;
    float bump_angle;  // radians
    float bump_strength;
    RndTexPicture* first_picture;
    RndTexPicture* colour_picture;
    RndTexPicture* bump_picture;
    int16_t material_table[32];
    // Operations chosen for the record (texture mapping installs them).
    int32_t projection_type;
    int32_t bump_type;
    RndTexProjectFn project;
    RndTexColourFn colour;
    RndTexKeyFn key;
    RndTexBumpFn bump;
};
int rnd_textures_reserve(int n);  // room for records 1..n; 1 or 0

// Operation selectors (texture mapping fills the operations; here they
// record the choice).
void rnd_tex_set_projection(RndTexture* texture, int type);
void rnd_tex_set_colour(RndTexture* texture);
void rnd_tex_set_key(RndTexture* texture);
void rnd_tex_set_bump(RndTexture* texture, int type);

// ---- Medium records -----------------------------------------------------------
struct RndMedium {
    Vec3 centre;        // the body's origin, placed with the body
    int32_t far_point;  // body point farthest from the origin
    float radius;
    float base_value;
    float radius20;    // 20 x radius (before placing: the second fog float)
    int32_t material;  // the fog material's number
};
int rnd_medium_new();  // index of a cleared record, or -1

// ---- Lights -----------------------------------------------------------------
struct RndLight {
    Vec3 position;
    float screen_x, screen_y;  // written by the lens-flare set-up
    float colour[3];
    int32_t flags;  // bit 0 distance fall-off, bit 1 spot
    Vec3 spot_axis;
    float cone_limit;     // cosine of the half opening angle
    int32_t flare_flags;  // bit 0 core, 1 halo, 2 ring, 3 ghosts, 4 star
    union {
        float f;
        int32_t i;
    } flare_values[20];      // the 20 floats of the light chunk
    int32_t flare_ints[20];  // the 20 integers of the light chunk
};
RndLight* rnd_light_new();  // appended, cleared; null without memory
void rnd_lights_free();

// ---- Scene-wide values ------------------------------------------------------

// The scene bounds (a cube) from the points.
void rnd_scn_bounds();

// Camera and view plane. A primary ray runs from the eye through
// corner + u right + v up, u and v from 0 to 1 across the picture.
struct RndCamera {
    Vec3 eye;
    Vec3 centre;  // view-plane centre
    Vec3 right;
    Vec3 up;
    Vec3 corner;  // lower corner of the view plane
};

// The store of the loaded scene: its tables, the scene-wide values, the
// camera and the state of the scene towards the next frame.
struct RndSceneStore {
    // Points, numbered from 0, with their two parallel word tables.
    Vec3* points = nullptr;  // the fixed table until a larger one is needed
    int32_t* point_word1 = nullptr;
    int32_t* point_word2 = nullptr;
    int point_count = 0;
    int point_capacity = 0;
    // Primitives.
    RndPrimitive** prims = nullptr;  // record pointers, numbered from 1
    int32_t* prim_word1 = nullptr;   // parallel word tables
    int32_t* prim_word2 = nullptr;
    int prim_count = 0;     // highest primitive number in use
    int prim_capacity = 0;  // entries of the tables (index 0 unused)
    // Materials, textures and media.
    RndMaterial* materials = nullptr;
    int material_count = 2;  // materials in the table, numbers 0 .. count - 1
    int material_capacity = 0;
    RndTexture* textures = nullptr;  // numbered from 1
    int texture_count = 0;
    int texture_capacity = 0;
    RndMedium* media = nullptr;  // medium n is media[n - 5000]
    int medium_count = 0;
    // Lights.
    RndLight** lights = nullptr;
    int light_count = 0;
    // Scene-wide values.
    float ambient[3] = {0, 0, 0};
    int background_material = 0;        // signed material number
    float background[3] = {0, 0, 0};    // its colour
    int background_int[3] = {0, 0, 0};  // times 256
    int global_medium = 0;              // 0 none
    int scene_flags[2] = {0, 0};
    // Scene bounds: a cube.
    Vec3 bounds_min = {0, 0, 0};
    Vec3 bounds_max = {0, 0, 0};
    // Camera and view plane.
    RndCamera camera = {};
    int scene_has_camera = 0;
    int camera_needed = 1;  // rnd_cam_setup must set the camera up (none came with the scene)
    // Depth of field from the scene's camera.
    int dof_on = 0;
    float dof_values[2] = {0, 0};
    float dof_angle = 0;  // the half opening angle in degrees
    // Root object list for the voxel grid: three words.
    uint32_t root_list[3] = {0, 0, 0};
    int new_scene = 1;  // a scene was loaded since the last frame
};
extern RndSceneStore rnd_scene;

void rnd_scn_root_list_build();
void rnd_scn_root_list_free();

// Deleting.
void rnd_scn_delete();
void rnd_scn_delete_all();
void rnd_tex_delete_all();
