// The material file of the older Qvl2 files: its surface and texture
// definitions and its materials, made as plain surface or texture materials
// (or taken from an equal material of the same name that is there already).
#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/import/imp_qvl2_internal.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/materials/textur_mat.h"

using namespace qvl2;

namespace {

constexpr size_t TEXDEF_NAME_MAX = 49;  // the unused name of a texture definition
constexpr size_t TEXDEF_FILE_MAX = 99;  // texture and bump file names
constexpr int CURVE_VALUES = 13;

// A text ended by a zero unit, its characters the low bytes; at most max
// characters are kept, the rest is read over.
bool zero_text(FILE* f, std::string* out, size_t max)
{
    out->clear();
    for (;;) {
        uint16_t u;
        if (!be16(f, &u))
            return false;
        if (u == 0)
            return true;
        if (out->size() < max)
            out->push_back(static_cast<char>(u & 0xFF));
    }
}

// ---- Material file ----------------------------------------------------------------
struct SurfaceDef {
    float params[SURF_PARAM_COUNT];
    float curve[CURVE_VALUES];
};
struct TextureDef {
    uint16_t flags = 0;
    uint16_t slots[TXM_SLOTS] = {};
    std::string texture, bump;
    float bump_angle = 0;
};

// Another object of exactly that name, or none.
QVL_OBJEKT* other_named(const char* name, const QVL_OBJEKT* self)
{
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (o != self && std::strcmp(o->name, name) == 0)
            return o;
    }
    return nullptr;
}

// The surface and texture definitions of a material file; false on a read error.
bool read_definitions(FILE* f, std::vector<SurfaceDef>* surfaces, std::vector<TextureDef>* texdefs)
{
    std::string text;
    for (SurfaceDef& s : *surfaces) {
        for (float& p : s.params)
            if (!ffp(f, &p))
                return false;
        for (float& c : s.curve)
            if (!ffp(f, &c))
                return false;
        if (!zero_text(f, &text, TEXDEF_NAME_MAX))
            return false;
    }
    for (TextureDef& t : *texdefs) {
        if (!be16(f, &t.flags))
            return false;
        for (uint16_t& n : t.slots)
            if (!be16(f, &n))
                return false;
        if (!zero_text(f, &text, TEXDEF_NAME_MAX) || !zero_text(f, &t.texture, TEXDEF_FILE_MAX))
            return false;
        if (t.flags & 0x20) {
            if (!zero_text(f, &t.bump, TEXDEF_FILE_MAX) || !ffp(f, &t.bump_angle))
                return false;
        } else {
            t.flags &= ~0x40;
        }
        if (t.texture.empty())
            t.flags &= ~0x10;
    }
    return true;
}

}  // namespace

namespace qvl2 {

// Reads the material file after its tag. 1, or 0 with the status (1 in the
// definitions, 5 in the materials); the materials made are kept in the
// state, and taken back on failure.
int read_materials(ImportState* st, FILE* f, int* status)
{
    *status = IMP_ERR_FILE;
    uint16_t S, T, M;
    if (!be16(f, &S) || !be16(f, &T) || !be16(f, &M))
        return 0;
    if (!bytes_left(f, S * SURFACE_DEF + T * TEXTURE_DEF + M * MATERIAL_RECORD))
        return 0;
    std::vector<SurfaceDef> surfaces(S);
    std::vector<TextureDef> texdefs(T);
    if (!read_definitions(f, &surfaces, &texdefs))
        return 0;

    *status = IMP_ERR_MATERIAL;
    std::vector<QVL_OBJEKT*> made;
    std::vector<std::pair<QVL_OBJEKT*, int>> tables;  // texture material, definition
    auto take_back = [&]() {
        for (QVL_OBJEKT* m : made)
            obj_delete(m);
        st->materials.clear();
        return 0;
    };
    for (int j = 0; j < M; j++) {
        float rgb[3];
        uint16_t s, t;
        std::string name;
        if (!ffp(f, &rgb[0]) || !ffp(f, &rgb[1]) || !ffp(f, &rgb[2]) || !be16(f, &s) || !be16(f, &t) ||
            !zero_text(f, &name, OBJ_NAME_LEN - 1))
            return take_back();
        // A texture definition outside the file's gives a plain surface material.
        int texdef = t >= 1 && t <= T ? t - 1 : -1;
        QVL_OBJEKT* m = obj_create(texdef >= 0 ? CLS_TEXTUR_MAT : CLS_OBERFL_MAT);
        if (!m)
            return take_back();
        made.push_back(m);
        mat_set_colour(m, rgb);
        if (s >= 1 && s <= S) {
            surf_set_curve(m, CURVE_VALUES, surfaces[s - 1].curve);
            surf_set_params(m, surfaces[s - 1].params);
        }
        if (texdef >= 0) {
            const TextureDef& d = texdefs[texdef];
            int ignored = 0;
            txm_set_flags(m, d.flags);
            txm_set_file(m, 0, d.texture.c_str(), &ignored);
            txm_set_file(m, 1, d.bump.c_str(), &ignored);
            txm_set_bump_angle(m, d.bump_angle);
        }
        QVL_OBJEKT* same = other_named(name.c_str(), m);
        if (same && obj_equals(m, same)) {
            made.pop_back();
            obj_delete(m);
            m = same;
        } else {
            if (same) {
                if (name.empty())
                    name.push_back('*');
                else
                    name.back() = '*';
            }
            obj_set_name(m, name.c_str());
            if (texdef >= 0 && (texdefs[texdef].flags & (1 | 2 | 4)))
                tables.push_back({m, texdef});
        }
        st->materials.push_back({m, texdef});
    }
    for (auto [m, texdef] : tables)
        for (int i = 0; i < TXM_SLOTS; i++) {
            int n = texdefs[texdef].slots[i];
            if (n >= 1 && n <= M)
                txm_set_slot(m, i, st->materials[n - 1].material);
        }
    *status = IMP_OK;
    return 1;
}

}  // namespace qvl2
