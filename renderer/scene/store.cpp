// Scene store tables: points, primitives, materials, textures, media, lights.
#include "renderer/scene/store.h"

#include <cstdlib>
#include <cstring>

#include "renderer/config.h"
#include "renderer/frame_state.h"
#include "renderer/settings.h"
#include "renderer/scene/texpic.h"

// ---- Points -------------------------------------------------------------
static Vec3 rnd_fixed_points[RND_FIXED_POINTS];

RndSceneStore rnd_scene = {.points = rnd_fixed_points};

// Grows a heap table of n items of the given size, keeping the old items;
// the new items are cleared.
template <typename T>
static bool grow_table(T** table, int old_n, int new_n)
{
    T* fresh = static_cast<T*>(calloc(static_cast<size_t>(new_n), sizeof(T)));
    if (!fresh)
        return false;
    if (*table && old_n > 0)
        memcpy(fresh, *table, static_cast<size_t>(old_n) * sizeof(T));
    free(*table);
    *table = fresh;
    return true;
}

// The points and their two word tables share one run, as do the primitive
// pointers and their two word tables: many thousand entries, in large pages
// (see base/bigmem.h), of which a scene touches most. A fresh run is clear.
// A run is given back with the entry count it was made with.
static size_t point_run_bytes(int n) { return static_cast<size_t>(n) * (sizeof(Vec3) + 2 * sizeof(int32_t)); }
static size_t prim_run_bytes(int n) { return static_cast<size_t>(n) * (sizeof(RndPrimitive*) + 2 * sizeof(int32_t)); }

// The run of the point words starts with the words; the points follow
// when they need a table of their own.
static void point_run_free(int32_t* words, int n)
{
    if (words)
        mem_big_unmap(words, point_run_bytes(n), true);
}

int rnd_points_reserve(int n)
{
    if (n < 0)
        return 0;
    if (n <= rnd_scene.point_capacity)
        return 1;
    auto* run = static_cast<uint8_t*>(mem_big_map_cleared(point_run_bytes(n), true));
    if (!run)
        return 0;
    auto* w1 = reinterpret_cast<int32_t*>(run);
    int32_t* w2 = w1 + n;
    Vec3* points = rnd_fixed_points;
    if (n > RND_FIXED_POINTS) {
        points = reinterpret_cast<Vec3*>(w2 + n);
        if (rnd_scene.point_count > 0)
            memcpy(points, rnd_scene.points, static_cast<size_t>(rnd_scene.point_count) * sizeof(Vec3));
    }
    if (rnd_scene.point_count > 0) {
        memcpy(w1, rnd_scene.point_word1, static_cast<size_t>(rnd_scene.point_count) * sizeof(int32_t));
        memcpy(w2, rnd_scene.point_word2, static_cast<size_t>(rnd_scene.point_count) * sizeof(int32_t));
    }
    point_run_free(rnd_scene.point_word1, rnd_scene.point_capacity);
    rnd_scene.point_word1 = w1;
    rnd_scene.point_word2 = w2;
    rnd_scene.points = points;
    rnd_scene.point_capacity = n;
    return 1;
}

int rnd_point_add(const Vec3* p)
{
    // Geometric growth, as for the primitive tables.
    if (rnd_scene.point_count >= rnd_scene.point_capacity) {
        int cap = rnd_scene.point_capacity;
        int grow = cap / 2 > 1000 ? cap / 2 : 1000;
        int want = cap > 0x3FFFFFFF - grow ? 0x3FFFFFFF : cap + grow;
        if (!rnd_points_reserve(want) || rnd_scene.point_count >= rnd_scene.point_capacity)
            return -1;
    }
    rnd_scene.points[rnd_scene.point_count] = *p;
    return rnd_scene.point_count++;
}

static void points_free()
{
    point_run_free(rnd_scene.point_word1, rnd_scene.point_capacity);
    rnd_scene.points = rnd_fixed_points;
    rnd_scene.point_word1 = rnd_scene.point_word2 = nullptr;
    rnd_scene.point_count = rnd_scene.point_capacity = 0;
}

// ---- Primitive records ----------------------------------------------------
static RndPoolBlock* rnd_prim_blocks = nullptr;

int rnd_prims_reserve(int n)
{
    if (n < 0 || n > 0x3FFFFFFF)
        return 0;
    int entries = n + 1;  // numbered from 1
    if (entries <= rnd_scene.prim_capacity)
        return 1;
    const int old = rnd_scene.prim_capacity;
    auto* run = static_cast<uint8_t*>(mem_big_map_cleared(prim_run_bytes(entries), true));
    if (!run)
        return 0;
    auto** table = reinterpret_cast<RndPrimitive**>(run);
    auto* w1 = reinterpret_cast<int32_t*>(table + entries);
    int32_t* w2 = w1 + entries;
    if (old > 0) {
        memcpy(table, rnd_scene.prims, static_cast<size_t>(old) * sizeof *table);
        memcpy(w1, rnd_scene.prim_word1, static_cast<size_t>(old) * sizeof *w1);
        memcpy(w2, rnd_scene.prim_word2, static_cast<size_t>(old) * sizeof *w2);
        mem_big_unmap(rnd_scene.prims, prim_run_bytes(old), true);
    }
    rnd_scene.prims = table;
    rnd_scene.prim_word1 = w1;
    rnd_scene.prim_word2 = w2;
    rnd_scene.prim_capacity = entries;
    return 1;
}

RndPrimitive* rnd_prim_new(uint8_t type)
{
    // The tables grow by half their size (at least 1000 entries), so adding n
    // primitives one at a time copies the tables O(n) times in all, not O(n^2).
    if (rnd_scene.prim_count + 1 >= rnd_scene.prim_capacity) {
        int grow = rnd_scene.prim_capacity / 2 > 1000 ? rnd_scene.prim_capacity / 2 : 1000;
        int want = rnd_scene.prim_count + grow;
        if (want > 0x3FFFFFFF)
            want = 0x3FFFFFFF;
        if (!rnd_prims_reserve(want) || rnd_scene.prim_count + 1 >= rnd_scene.prim_capacity)
            return nullptr;
    }
    if (!rnd_prim_blocks) {
        // One block for all the primitives room was made for (a scene reader
        // makes room for its count first): few allocations, large pages.
        const int room = rnd_scene.prim_capacity - rnd_scene.prim_count;
        rnd_prim_blocks =
            rnd_pool_create(static_cast<uint32_t>(room > RND_PRIM_BLOCK ? room : RND_PRIM_BLOCK), sizeof(RndPrimitive));
    }
    auto* prim = static_cast<RndPrimitive*>(rnd_pool_take(&rnd_prim_blocks));
    if (!prim)
        return nullptr;
    memset(prim, 0, sizeof *prim);
    prim->number = ++rnd_scene.prim_count;
    prim->material = 1;
    prim->type = type;
    rnd_scene.prims[prim->number] = prim;
    rnd_scene.prim_word1[prim->number] = 0;
    rnd_scene.prim_word2[prim->number] = 0;
    return prim;
}

static void prims_free()
{
    rnd_pool_free_all(rnd_prim_blocks, nullptr);
    rnd_prim_blocks = nullptr;
    if (rnd_scene.prims)
        mem_big_unmap(rnd_scene.prims, prim_run_bytes(rnd_scene.prim_capacity), true);
    rnd_scene.prims = nullptr;
    rnd_scene.prim_word1 = rnd_scene.prim_word2 = nullptr;
    rnd_scene.prim_count = rnd_scene.prim_capacity = 0;
}

// ---- Materials ------------------------------------------------------------

int rnd_materials_reserve(int n)
{
    if (n < 2)
        n = 2;
    if (n <= rnd_scene.material_capacity)
        return 1;
    if (n > RND_MEDIUM_BASE)
        return 0;  // numbers from 5000 on name media
    if (!grow_table(&rnd_scene.materials, rnd_scene.material_capacity, n))
        return 0;
    rnd_scene.material_capacity = n;
    return 1;
}

int rnd_material_new()
{
    if (rnd_scene.material_count >= rnd_scene.material_capacity &&
        !rnd_materials_reserve(rnd_scene.material_count + 16))
        return -1;
    memset(&rnd_scene.materials[rnd_scene.material_count], 0, sizeof(RndMaterial));
    return rnd_scene.material_count++;
}

void rnd_materials_set_defaults()
{
    if (!rnd_materials_reserve(2))
        return;
    RndMaterial* black = &rnd_scene.materials[0];
    memset(black, 0, sizeof *black);
    black->factors[3] = 1.0f;
    RndMaterial* grey = &rnd_scene.materials[1];
    memset(grey, 0, sizeof *grey);
    grey->colour[0] = grey->colour[1] = grey->colour[2] = 0.5f;
    grey->factors[0] = 0.8f;
    grey->factors[3] = 0.2f;
}

// ---- Texture records --------------------------------------------------------

int rnd_textures_reserve(int n)
{
    int entries = n + 1;
    if (n < 0 || n > 32000)
        return 0;  // numbers must fit a negative 16-bit material number
    if (entries <= rnd_scene.texture_capacity)
        return 1;
    if (!grow_table(&rnd_scene.textures, rnd_scene.texture_capacity, entries))
        return 0;
    rnd_scene.texture_capacity = entries;
    return 1;
}

// The operation selectors of texture records are in texmap.cpp.

// ---- Media ------------------------------------------------------------------
static int rnd_medium_capacity = 0;

int rnd_medium_new()
{
    if (rnd_scene.medium_count >= rnd_medium_capacity) {
        if (rnd_medium_capacity + 100 > 32767 - RND_MEDIUM_BASE)
            return -1;
        if (!grow_table(&rnd_scene.media, rnd_medium_capacity, rnd_medium_capacity + 100))
            return -1;
        rnd_medium_capacity += 100;
    }
    memset(&rnd_scene.media[rnd_scene.medium_count], 0, sizeof(RndMedium));
    return rnd_scene.medium_count++;
}

// ---- Lights -----------------------------------------------------------------
static int rnd_light_capacity = 0;

RndLight* rnd_light_new()
{
    if (rnd_scene.light_count >= rnd_light_capacity) {
        if (!grow_table(&rnd_scene.lights, rnd_light_capacity, rnd_light_capacity + 16))
            return nullptr;
        rnd_light_capacity += 16;
    }
    auto* light = static_cast<RndLight*>(calloc(1, sizeof(RndLight)));
    if (!light)
        return nullptr;
    rnd_scene.lights[rnd_scene.light_count++] = light;
    return light;
}

void rnd_lights_free()
{
    for (int i = 0; i < rnd_scene.light_count; i++)
        free(rnd_scene.lights[i]);
    free(rnd_scene.lights);
    rnd_scene.lights = nullptr;
    rnd_scene.light_count = rnd_light_capacity = 0;
}

// ---- Deleting -----------------------------------------------------------------
void rnd_scn_delete()
{
    // The grid, the pre-pass and the frame buffers go with the scene.
    if (rnd_frame_scene_free_hook)
        rnd_frame_scene_free_hook();
    rnd_scn_root_list_free();
    points_free();
    prims_free();
    free(rnd_scene.media);
    rnd_scene.media = nullptr;
    rnd_scene.medium_count = rnd_medium_capacity = 0;
    free(rnd_scene.textures);
    rnd_scene.textures = nullptr;
    rnd_scene.texture_count = rnd_scene.texture_capacity = 0;
    free(rnd_scene.materials);
    rnd_scene.materials = nullptr;
    rnd_scene.material_count = 2;
    rnd_scene.material_capacity = 0;
    rnd_lights_free();
    rnd_scene.ambient[0] = rnd_scene.ambient[1] = rnd_scene.ambient[2] = 0;
    rnd_scene.background_material = 0;
    rnd_scene.scene_has_camera = 0;
    // A global medium belongs to the scene that named it.
    rnd_scene.global_medium = 0;
    if (!rnd_settings.keep_textures)
        rnd_tex_delete_all();
}

void rnd_tex_delete_all() { rnd_texpic_free_all(); }

void rnd_scn_delete_all()
{
    rnd_scn_delete();
    rnd_tex_delete_all();
    rnd_settings.texture_paths.clear();
    rnd_settings.resolutions.clear();
    rnd_recpool_free();
}
