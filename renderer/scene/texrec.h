// Building texture records from a scene's texture objects and materials.
#pragma once

#include <cstdint>

#include "base/vec.h"
#include "renderer/scene/store.h"

// A texture object as the scene reader hands it over, its frame placed in
// world coordinates (axes not yet scaled).
struct RndSceneTexObject {
    Vec3 origin;
    Vec3 x_axis, y_axis, z_axis;
    float scale;
    uint32_t kind;     // 1 sphere, 2 cylinder, else flat
    float window[4];   // u start, v start, u size, v size
    float values[20];  // the further values; the tenth is the cylinder height
};

// The texture material linked to it.
struct RndSceneTexMaterial {
    int number;            // its material number
    uint32_t options;      // option bits
    char colour_name[50];  // empty: no colour picture
    char bump_name[50];    // empty: no bump picture
    float bump_angle;      // degrees
    int16_t table[32];     // material numbers of its table (0 for none)
};

// Fills texture record tex from the object and its material. 1, or 0 when a
// picture cannot be loaded (main error text "%s %s" with the name and
// " : Datei nicht da").
int rnd_tex_record_build(RndTexture* tex, RndSceneTexObject* object, const RndSceneTexMaterial* material);
// Height range of a bump picture (computed once), as the bump step reads it.
void rnd_tex_bump_range(RndTexture* tex);
// Fills the projection fields of a flat record from O, N, A1, A2 with
// their lengths: coordinate indices, basis and flag.
void rnd_tex_flat_basis(RndTexture* tex);
