// Scene store tables: points, primitives, materials, textures, media, lights.
#include "renderer/store.h"

#include <cstdlib>
#include <cstring>

#include "renderer/config.h"
#include "renderer/settings.h"
#include "renderer/texpic.h"

// ---- Points -------------------------------------------------------------
static Vec3 rnd_fixed_points[RND_FIXED_POINTS];
Vec3* rnd_points = rnd_fixed_points;
int32_t* rnd_point_word1 = nullptr;
int32_t* rnd_point_word2 = nullptr;
int rnd_point_count = 0;
int rnd_point_capacity = 0;

// Grows a heap table of n items of the given size, keeping the old items;
// the new items are cleared.
template <typename T>
static bool grow_table(T** table, int old_n, int new_n)
{
    T* fresh = static_cast<T*>(calloc(static_cast<size_t>(new_n), sizeof(T)));
    if (!fresh) return false;
    if (*table && old_n > 0) memcpy(fresh, *table, static_cast<size_t>(old_n) * sizeof(T));
    free(*table);
    *table = fresh;
    return true;
}

int rnd_points_reserve(int n)
{
    if (n < 0) return 0;
    if (n <= rnd_point_capacity) return 1;
    // The words first, then the points, so a failure changes nothing seen.
    int32_t* w1 = nullptr;
    int32_t* w2 = nullptr;
    if (!grow_table(&w1, 0, n) || !grow_table(&w2, 0, n)) {
        free(w1);
        free(w2);
        return 0;
    }
    Vec3* points = rnd_points;
    if (n > RND_FIXED_POINTS) {
        points = static_cast<Vec3*>(malloc(static_cast<size_t>(n) * sizeof(Vec3)));
        if (!points) {
            free(w1);
            free(w2);
            return 0;
        }
        if (rnd_point_count > 0) memcpy(points, rnd_points, static_cast<size_t>(rnd_point_count) * sizeof(Vec3));
        if (rnd_points != rnd_fixed_points) free(rnd_points);
    }
    if (rnd_point_count > 0) {
        memcpy(w1, rnd_point_word1, static_cast<size_t>(rnd_point_count) * sizeof(int32_t));
        memcpy(w2, rnd_point_word2, static_cast<size_t>(rnd_point_count) * sizeof(int32_t));
    }
    free(rnd_point_word1);
    free(rnd_point_word2);
    rnd_point_word1 = w1;
    rnd_point_word2 = w2;
    rnd_points = points;
    rnd_point_capacity = n;
    return 1;
}

int rnd_point_add(const Vec3* p)
{
    if (rnd_point_count >= rnd_point_capacity && !rnd_points_reserve(rnd_point_capacity + 1000)) return -1;
    rnd_points[rnd_point_count] = *p;
    return rnd_point_count++;
}

static void points_free()
{
    if (rnd_points != rnd_fixed_points) free(rnd_points);
    rnd_points = rnd_fixed_points;
    free(rnd_point_word1);
    free(rnd_point_word2);
    rnd_point_word1 = rnd_point_word2 = nullptr;
    rnd_point_count = rnd_point_capacity = 0;
}

// ---- Primitive records ----------------------------------------------------
static RndPoolBlock* rnd_prim_blocks = nullptr;
RndPrimitive** rnd_prims = nullptr;
int32_t* rnd_prim_word1 = nullptr;
int32_t* rnd_prim_word2 = nullptr;
int rnd_prim_count = 0;
int rnd_prim_capacity = 0;

int rnd_prims_reserve(int n)
{
    if (n < 0 || n > 0x3FFFFFFF) return 0;
    int entries = n + 1;  // numbered from 1
    if (entries <= rnd_prim_capacity) return 1;
    RndPrimitive** table = nullptr;
    int32_t* w1 = nullptr;
    int32_t* w2 = nullptr;
    if (!grow_table(&table, 0, entries) || !grow_table(&w1, 0, entries) || !grow_table(&w2, 0, entries)) {
        free(table);
        free(w1);
        free(w2);
        return 0;
    }
    if (rnd_prim_capacity > 0) {
        memcpy(table, rnd_prims, static_cast<size_t>(rnd_prim_capacity) * sizeof *table);
        memcpy(w1, rnd_prim_word1, static_cast<size_t>(rnd_prim_capacity) * sizeof *w1);
        memcpy(w2, rnd_prim_word2, static_cast<size_t>(rnd_prim_capacity) * sizeof *w2);
    }
    free(rnd_prims);
    free(rnd_prim_word1);
    free(rnd_prim_word2);
    rnd_prims = table;
    rnd_prim_word1 = w1;
    rnd_prim_word2 = w2;
    rnd_prim_capacity = entries;
    return 1;
}

RndPrimitive* rnd_prim_new(uint8_t type)
{
    if (rnd_prim_count + 1 >= rnd_prim_capacity && !rnd_prims_reserve(rnd_prim_count + 1000)) return nullptr;
    if (!rnd_prim_blocks) rnd_prim_blocks = rnd_pool_create(RND_PRIM_BLOCK, sizeof(RndPrimitive));
    auto* prim = static_cast<RndPrimitive*>(rnd_pool_take(&rnd_prim_blocks));
    if (!prim) return nullptr;
    memset(prim, 0, sizeof *prim);
    prim->number = ++rnd_prim_count;
    prim->material = 1;
    prim->type = type;
    rnd_prims[prim->number] = prim;
    rnd_prim_word1[prim->number] = 0;
    rnd_prim_word2[prim->number] = 0;
    return prim;
}

static void prims_free()
{
    rnd_pool_free_all(rnd_prim_blocks, nullptr);
    rnd_prim_blocks = nullptr;
    free(rnd_prims);
    free(rnd_prim_word1);
    free(rnd_prim_word2);
    rnd_prims = nullptr;
    rnd_prim_word1 = rnd_prim_word2 = nullptr;
    rnd_prim_count = rnd_prim_capacity = 0;
}

// ---- Materials ------------------------------------------------------------
RndMaterial* rnd_materials = nullptr;
int rnd_material_count = 2;  // 0 and 1 are the defaults
int rnd_material_capacity = 0;

int rnd_materials_reserve(int n)
{
    if (n < 2) n = 2;
    if (n <= rnd_material_capacity) return 1;
    if (n > RND_MEDIUM_BASE) return 0;  // numbers from 5000 on name media
    if (!grow_table(&rnd_materials, rnd_material_capacity, n)) return 0;
    rnd_material_capacity = n;
    return 1;
}

int rnd_material_new()
{
    if (rnd_material_count >= rnd_material_capacity && !rnd_materials_reserve(rnd_material_count + 16)) return -1;
    memset(&rnd_materials[rnd_material_count], 0, sizeof(RndMaterial));
    return rnd_material_count++;
}

void rnd_materials_set_defaults()
{
    if (!rnd_materials_reserve(2)) return;
    RndMaterial* black = &rnd_materials[0];
    memset(black, 0, sizeof *black);
    black->factors[3] = 1.0f;
    RndMaterial* grey = &rnd_materials[1];
    memset(grey, 0, sizeof *grey);
    grey->colour[0] = grey->colour[1] = grey->colour[2] = 0.5f;
    grey->factors[0] = 0.8f;
    grey->factors[3] = 0.2f;
}

// ---- Texture records --------------------------------------------------------
RndTexture* rnd_textures = nullptr;
int rnd_texture_count = 0;
int rnd_texture_capacity = 0;

int rnd_textures_reserve(int n)
{
    int entries = n + 1;
    if (n < 0 || n > 32000) return 0;  // numbers must fit a negative 16-bit material number
    if (entries <= rnd_texture_capacity) return 1;
    if (!grow_table(&rnd_textures, rnd_texture_capacity, entries)) return 0;
    rnd_texture_capacity = entries;
    return 1;
}

void rnd_tex_set_projection(RndTexture* texture, int type)
{
    texture->projection_type = type;
}

void rnd_tex_set_colour(RndTexture*) {}

void rnd_tex_set_key(RndTexture*) {}

void rnd_tex_set_bump(RndTexture* texture, int type)
{
    texture->bump_type = type;
}

// ---- Media ------------------------------------------------------------------
RndMedium* rnd_media = nullptr;
int rnd_medium_count = 0;
static int rnd_medium_capacity = 0;

int rnd_medium_new()
{
    if (rnd_medium_count >= rnd_medium_capacity) {
        if (rnd_medium_capacity + 100 > 32767 - RND_MEDIUM_BASE) return -1;
        if (!grow_table(&rnd_media, rnd_medium_capacity, rnd_medium_capacity + 100)) return -1;
        rnd_medium_capacity += 100;
    }
    memset(&rnd_media[rnd_medium_count], 0, sizeof(RndMedium));
    return rnd_medium_count++;
}

// ---- Lights -----------------------------------------------------------------
RndLight** rnd_lights = nullptr;
int rnd_light_count = 0;
static int rnd_light_capacity = 0;

RndLight* rnd_light_new()
{
    if (rnd_light_count >= rnd_light_capacity) {
        if (!grow_table(&rnd_lights, rnd_light_capacity, rnd_light_capacity + 16)) return nullptr;
        rnd_light_capacity += 16;
    }
    auto* light = static_cast<RndLight*>(calloc(1, sizeof(RndLight)));
    if (!light) return nullptr;
    rnd_lights[rnd_light_count++] = light;
    return light;
}

void rnd_lights_free()
{
    for (int i = 0; i < rnd_light_count; i++) free(rnd_lights[i]);
    free(rnd_lights);
    rnd_lights = nullptr;
    rnd_light_count = rnd_light_capacity = 0;
}

// ---- Scene-wide values ------------------------------------------------------
float rnd_ambient[3] = {0, 0, 0};
int rnd_background_material = 0;
float rnd_background[3] = {0, 0, 0};
int rnd_background_int[3] = {0, 0, 0};
int rnd_global_medium = 0;
int rnd_scene_flags[2] = {0, 0};
RndSceneFreeHook rnd_scene_free_hook = nullptr;

// ---- Deleting -----------------------------------------------------------------
void rnd_scn_delete()
{
    if (rnd_scene_free_hook) rnd_scene_free_hook();
    rnd_scn_root_list_free();
    points_free();
    prims_free();
    free(rnd_media);
    rnd_media = nullptr;
    rnd_medium_count = rnd_medium_capacity = 0;
    free(rnd_textures);
    rnd_textures = nullptr;
    rnd_texture_count = rnd_texture_capacity = 0;
    free(rnd_materials);
    rnd_materials = nullptr;
    rnd_material_count = 2;
    rnd_material_capacity = 0;
    rnd_lights_free();
    rnd_ambient[0] = rnd_ambient[1] = rnd_ambient[2] = 0;
    rnd_background_material = 0;
    rnd_scene_has_camera = 0;
    // A global medium belongs to the scene that named it.
    rnd_global_medium = 0;
    if (!rnd_keep_textures) rnd_tex_delete_all();
}

void rnd_tex_delete_all()
{
    rnd_texpic_free_all();
}

void rnd_scn_delete_all()
{
    rnd_scn_delete();
    rnd_tex_delete_all();
    rnd_texture_paths.clear();
    rnd_resolutions.clear();
    rnd_recpool_free();
}
