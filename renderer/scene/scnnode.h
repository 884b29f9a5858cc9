// Node records of the scene reader: one per object read from a scene file,
// kept while the file's objects are stored, placed and given materials.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/scene_ids.h"
#include "base/vec.h"
#include "renderer/scene/store.h"

constexpr uint32_t RND_NO_ID = SCN_OBJECT_NONE;

enum RndNodeKind {
    RND_NODE_BODY = 0,
    RND_NODE_MATERIAL = 1,
    RND_NODE_TEXOBJ = 2,
    RND_NODE_CAMERA = 3,
    RND_NODE_LIGHT = 4,
    RND_NODE_FOG = 5,
    RND_NODE_TEXMAT = 6,
    RND_NODE_POLYGON = 7,
};

// Triangles of a body bound to a material or texture object.
struct RndBinding {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // inclusive, clipped to the body
    uint32_t texture;                                   // non-zero: a texture object
    uint32_t target;                                    // its object number
};

struct RndNode {
    int kind = 0;
    uint32_t id = RND_NO_ID;
    uint32_t parent = RND_NO_ID;
    // Frame from KSYS.
    Vec3 origin{0, 0, 0}, x_axis{1, 0, 0}, y_axis{0, 1, 0}, z_axis{0, 0, 1};
    float scale = 1.0f;
    std::vector<uint32_t> material_ids;  // materials named by the container

    // Bodies and spline surfaces: points and triangles in the file.
    const uint8_t* points = nullptr;
    uint32_t point_count = 0;
    const uint8_t* triangles = nullptr;
    const uint8_t* types = nullptr;  // DRE2 type bytes
    uint32_t triangle_count = 0;
    std::vector<RndBinding> bindings;
    bool spline = false;
    uint32_t nx = 0, ny = 0, rx = 0, ry = 0;
    // What the body became in the store.
    int first_point = 0, stored_points = 0;
    int first_prim = 0, stored_prims = 0;
    std::vector<int> media;  // medium indices made for this body

    // Materials.
    RndMaterial material{};
    int material_number = -1;
    uint32_t options = 0;
    std::string colour_name, bump_name;
    float bump_angle = 0;
    uint32_t table[32] = {};

    // Texture objects.
    uint32_t tex_kind = 0;
    float window[4] = {0, 0, 0, 0};
    float values[20] = {};
    uint32_t tex_material = RND_NO_ID;
    int texture_number = 0;

    // Cameras.
    float angle = 0;
    uint32_t background = RND_NO_ID;
    uint32_t camera_flags = 0;
    float focus[10] = {};

    // Lights.
    uint32_t light_kind = 0;
    float colour[3] = {0, 0, 0};
    uint32_t flare_flags = 0;
    int32_t flare_ints[20] = {};
    float flare_floats[20] = {};
    RndLight* light = nullptr;

    bool ambient = false;  // a GMAT chunk: the ambient light
    bool placed = false;
};

// Stores the parsed nodes of one scene file, gives materials, places the
// hierarchy. 1, or 0 with the main error text set.
int rnd_scn_store_nodes(std::vector<RndNode>& nodes);
