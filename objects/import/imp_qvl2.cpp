// Import of the older Qvl2 files: the top level with its centring and the
// camera hand-over, the object reader with spheres, groups and texture
// records, the material reader and the material assignment, and the polygon
// and camera readers.
#include "objects/import/imp_qvl2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/ffp.h"
#include "base/list.h"
#include "base/util.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/import/imp_dxf.h"
#include "objects/materials/imp_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"

int32_t imp_sphere_fineness[2] = {10, 10};

namespace {

constexpr double RAD_TO_DEG = 57.29575495751519;
constexpr int GROUP_NAME_MAX = 20;
constexpr int POLY_NAME_MAX = 19;
constexpr size_t TEXDEF_NAME_MAX = 49;  // the unused name of a texture definition
constexpr size_t TEXDEF_FILE_MAX = 99;  // texture and bump file names
constexpr int FINENESS_MAX = 200;       // the range of the "Kugel" panel
constexpr int CURVE_VALUES = 13;

// ---- State of one import ----------------------------------------------------------
struct ReadMaterial {
    QVL_OBJEKT* material;
    int texdef;  // texture definition, 0-based; -1 for none
};
struct TextureRead {
    int type = 0, number = 0;  // number: the texture number m of the record
    Vec3 a{}, b{}, k{};
    float du = 0, dv = 0, u = 0, v = 0;
};
// A texture record gets its texture object only when triangles are bound
// with it: building one (with its wire model) costs far more than reading
// the record, and most records of a file may be used by no triangle.
struct ReadTexture {
    TextureRead record;
    GEO_OBJEKT* object;  // null until made
    bool used;
};
struct ImportState {
    std::vector<int> keys;  // the file's attribute per triangle of the body
    std::vector<ReadTexture> textures;
    std::vector<ReadMaterial> materials;
    int first_attribute = 0;
    const ImpQuestions* questions = nullptr;  // null: every question answered no
};

// ---- Reading ----------------------------------------------------------------------
bool be16(FILE* f, uint16_t* v) { return file_read_be16(f, v) == 1; }
bool be32(FILE* f, uint32_t* v) { return file_read_be32(f, v) == 1; }
bool ffp(FILE* f, float* v) { return imp_read_ffp(f, v) == 1; }
bool ffp_vec(FILE* f, Vec3* v) { return ffp(f, &v->x) && ffp(f, &v->y) && ffp(f, &v->z); }

// Whether the rest of the file can hold the given number of bytes. The
// counts at the head of a record list are checked with the smallest size of
// their records before anything is made for them, so that a short file
// cannot have thousands of records set up that it never holds.
bool bytes_left(FILE* f, uint64_t needed)
{
    long at = file_tell(f), size = file_size(f);
    return at >= 0 && size >= at && static_cast<uint64_t>(size - at) >= needed;
}

// The smallest records of the files, in bytes.
constexpr uint64_t TRIANGLE_RECORD = 10;
constexpr uint64_t POINT_RECORD = 12;
constexpr uint64_t GROUP_RECORD = 8;     // length, unused word, the closing pair
constexpr uint64_t TEXTURE_RECORD = 58;  // three words, 13 reals
constexpr uint64_t SURFACE_DEF = 18 * 4 + 2;
constexpr uint64_t TEXTURE_DEF = 2 + 32 * 2 + 2 + 2;
constexpr uint64_t MATERIAL_RECORD = 3 * 4 + 2 + 2 + 2;
constexpr uint64_t POLYGON_RECORD = 2 + 4 + 2;
constexpr uint64_t POLYGON_POINT = 8;
constexpr uint64_t LIGHT_RECORD = 6 * 4 + 4;
constexpr uint64_t SPOT_PART = 4 * 4;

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

const char* base_name(const char* name)
{
    const char* s = name;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            s = p + 1;
    return s;
}

// A range list of sorted, distinct indices (heap, freed with free()); null
// for none or when memory runs out.
RangeList* ranges_of(const std::vector<int>& sorted)
{
    if (sorted.empty())
        return nullptr;
    std::vector<int32_t> r;
    for (size_t i = 0; i < sorted.size(); i++) {
        if (i == 0 || sorted[i] != sorted[i - 1] + 1) {
            if (i)
                r.push_back(sorted[i - 1]);
            r.push_back(sorted[i]);
        }
    }
    r.push_back(sorted.back());
    r.push_back(-1);
    auto* out = static_cast<RangeList*>(malloc(r.size() * sizeof(int32_t)));
    if (out)
        std::memcpy(out, r.data(), r.size() * sizeof(int32_t));
    return out;
}

// A unit axis from a file vector; a vector of no length leaves the axis at
// its default.
void axis_or_default(Vec3* v, const Vec3& fallback)
{
    if (!vec_normalize(v))
        *v = fallback;
}

// ---- Centring ---------------------------------------------------------------------
// The origin goes to the middle of the box of the object with its sons; the
// points (and the sons) keep their place in the world.
void centre_object(GEO_OBJEKT* o)
{
    if (geo_get_point_count(o) > 0) {
        Vec3 mn, mx, mid;
        geo_subtree_bounds(o, &mn, &mx);
        vec_midpoint(&mn, &mx, &mid);
        geo_point_to_object(o, &mid);
        geo_edit_update(o, &mid);
    }
    geo_deselect_all_points(o);
    geo_sync_points(o);
}

// ---- Object file ------------------------------------------------------------------
struct Sphere {
    int centre;  // point index
    float radius;
    int attribute;
    int record;  // 0-based record number
};
struct Record {
    int first = 0, count = 0;  // the triangles the record stands for
};
struct GroupRead {
    std::string name;
    std::vector<std::pair<int, int>> ranges;  // record numbers, from 1
};

// Sorts the inclusive ranges and joins those that overlap or touch.
void merge_ranges(std::vector<std::pair<int, int>>* ranges)
{
    std::sort(ranges->begin(), ranges->end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : *ranges) {
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    ranges->swap(merged);
}

int ask_yes_no(const ImpQuestions* q, const char* question)
{
    return q && q->ask_yes_no ? q->ask_yes_no(q->context, question) : 0;
}

int ask_values(const ImpQuestions* q, const char* title, int n, const char* const* labels, int32_t* values)
{
    return q && q->ask_values ? q->ask_values(q->context, title, n, labels, values) : 0;
}

// Asks whether and how finely the spheres are expanded; 1 with the counts in
// imp_sphere_fineness when they are.
int ask_sphere_expansion(const ImpQuestions* q, int n)
{
    char text[200];
    snprintf(text, sizeof text, "Quarvel-Szene enthaelt %d Kugeln. In Dreiecke expandieren ?", n);
    if (!ask_yes_no(q, text))
        return 0;
    static const char* const labels[2] = {"Nseg1", "Nseg2"};
    for (;;) {
        int32_t v[2] = {imp_sphere_fineness[0], imp_sphere_fineness[1]};
        if (!ask_values(q, "Kugel-Feinheit:", 2, labels, v))
            return 0;
        for (int i = 0; i < 2; i++)
            imp_sphere_fineness[i] = std::clamp<int32_t>(v[i], 1, FINENESS_MAX);
        // The sphere builder makes at least 3 rings.
        long rings = std::max<int32_t>(imp_sphere_fineness[0], 3), segments = imp_sphere_fineness[1];
        long points = n * (segments * (rings - 1) + 2), triangles = segments * n * (rings - 1) * 2;
        snprintf(text, sizeof text, "Dadurch werden %ld neuen Punkte und %ld neue Dreiecke erzeugt. Weiter ?", points,
                 triangles);
        if (ask_yes_no(q, text))
            return 1;
    }
}

void set_progress(float low, float high, int i, int n)
{
    svc_progress_set(low + (high - low) * (n > 0 ? static_cast<float>(i) / static_cast<float>(n) : 1.0f));
}

// Makes the texture object of a texture record; null when it cannot be made.
GEO_OBJEKT* make_texture_object(const TextureRead& t)
{
    QVL_OBJEKT* o = obj_create(CLS_TEXTUR_OBJ);
    if (!o)
        return nullptr;
    GEO_OBJEKT* g = GEO(o);
    int kind = t.type == 0 || t.type == 1 ? TXO_SPHERE : t.type == 3 ? TXO_CYLINDER : TXO_FLAT;
    const Vec3 ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
    Vec3 x, y, z, origin = t.k;
    float rec[TXO_RECORD_SIZE] = {};
    double s;
    if (kind == TXO_FLAT) {
        x = t.a, y = t.b;
        s = vec_length(&x);
        axis_or_default(&x, ex);
        axis_or_default(&y, ey);
        vec_cross(&x, &y, &z);
        axis_or_default(&z, ez);
        Vec3 half = x;
        vec_add(&half, &y);
        vec_scale(&half, (s > 0 ? s : 1.0) / 2);
        vec_add(&origin, &half);
    } else {
        if (kind == TXO_SPHERE)
            z = t.a;
        else
            z = t.a, vec_negate(&z);
        x = t.b;
        vec_negate(&x);
        s = vec_length(&x);
        axis_or_default(&x, ex);
        axis_or_default(&z, ez);
        vec_cross(&x, &z, &y);
        vec_negate(&y);
        axis_or_default(&y, ey);
        if (kind == TXO_CYLINDER) {
            double height = vec_length(&t.a);
            rec[TXO_HEIGHT] = static_cast<float>(height / (s > 0 ? s : 1.0));
            Vec3 down = z;
            vec_scale(&down, height / 2);
            vec_sub(&origin, &down);
        }
    }
    if (!(s > 0) || !std::isfinite(s))
        s = 1.0;
    txo_set_projection_record(g, rec);
    geo_set_coord_system(g, &origin, &x, &y, &z, 1.0f);
    txo_set_kind(g, kind);
    txo_set_projection(g, t.u, t.v, t.du, t.dv);
    geo_set_scale(g, static_cast<float>(s));
    return g;
}

// The triangle records: triangles go into the body, spheres are kept for
// later; false on a read error, a point outside the P points or (status 2)
// a triangle that cannot be added.
bool read_triangle_records(ImportState* st, FILE* f, GEO_OBJEKT* body, int P, std::vector<Record>* records,
                           std::vector<Sphere>* spheres, int* status)
{
    const int T = static_cast<int>(records->size());
    for (int r = 0; r < T; r++) {
        uint16_t kind, attr, a, b, c;
        if (!be16(f, &kind) || !be16(f, &attr) || !be16(f, &a) || !be16(f, &b) || !be16(f, &c))
            return false;
        int attribute = static_cast<int16_t>(attr);
        if (r == 0)
            st->first_attribute = attribute;
        if (kind >= 8) {
            if (a < 1 || a > P)
                return false;  // a centre outside the points
            uint32_t w = static_cast<uint32_t>(b) << 16 | c;
            spheres->push_back({a - 1, static_cast<float>(imp_ffp_to_double(w)), attribute, r});
        } else {
            if (a < 1 || a > P || b < 1 || b > P || c < 1 || c > P)
                return false;  // a corner outside the points
            int i = kind == 0 ? drei_add_triangle(body, a - 1, b - 1, c - 1)
                              : drei_add_triangle_flagged(body, a - 1, b - 1, c - 1);
            if (i < 0) {
                *status = IMP_ERR_CREATE;
                return false;
            }
            (*records)[static_cast<size_t>(r)] = {i, 1};
            st->keys.push_back(attribute);
        }
        if (r % 100 == 0)
            set_progress(0.0f, 0.25f, r, T);
    }
    return true;
}

bool read_points(FILE* f, GEO_OBJEKT* body, int P, int* status)
{
    if (!geo_set_point_count(body, P)) {
        *status = IMP_ERR_CREATE;
        return false;
    }
    for (int i = 0; i < P; i++) {
        Vec3 p;
        if (!ffp_vec(f, &p))
            return false;
        geo_set_point(body, i, &p);
        if (i % 100 == 0)
            set_progress(0.25f, 0.5f, i, P);
    }
    return true;
}

// The point-group records of a file with T triangle records.
bool read_groups(FILE* f, int T, std::vector<GroupRead>* groups)
{
    const int G = static_cast<int>(groups->size());
    for (int n = 0; n < G; n++) {
        GroupRead& g = (*groups)[static_cast<size_t>(n)];
        uint16_t length, word, from, to;
        if (!be16(f, &length) || length > GROUP_NAME_MAX)
            return false;
        for (int i = 0; i < length; i++) {
            if (!be16(f, &word))
                return false;
            g.name.push_back(static_cast<char>(word & 0xFF));
        }
        if (!be16(f, &word))
            return false;
        for (;;) {
            if (!be16(f, &from) || !be16(f, &to))
                return false;
            if (from == 0)
                break;
            // Ranges outside the records, or turned round, name nothing.
            if (to <= T && from <= to)
                g.ranges.push_back({from, to});
        }
        set_progress(0.5f, 0.75f, n + 1, G);
    }
    return true;
}

bool read_texture_records(FILE* f, std::vector<TextureRead>* textures)
{
    for (TextureRead& t : *textures) {
        uint16_t type, number, word;
        if (!be16(f, &type) || !be16(f, &number) || !be16(f, &word))
            return false;
        t.type = type;
        t.number = number;
        Vec3* abk[3] = {&t.a, &t.b, &t.k};
        for (int axis = 0; axis < 3; axis++)
            for (Vec3* v : abk)
                if (!ffp(f, axis == 0 ? &v->x : axis == 1 ? &v->y : &v->z))
                    return false;
        if (!ffp(f, &t.du) || !ffp(f, &t.dv) || !ffp(f, &t.u) || !ffp(f, &t.v))
            return false;
    }
    return true;
}

// The spheres: expanded into triangles when the user wants it (a sphere's
// record then stands for its triangles), else dropped.
bool expand_spheres(ImportState* st, GEO_OBJEKT* body, const std::vector<Sphere>& spheres, std::vector<Record>* records,
                    int* status)
{
    if (spheres.empty() || !ask_sphere_expansion(st->questions, static_cast<int>(spheres.size())))
        return true;
    for (const Sphere& s : spheres) {
        Vec3 centre;
        geo_get_point(body, s.centre, &centre);
        int before = drei_get_triangle_count(body);
        if (!svc_prim_build_sphere(body, &centre, s.radius, imp_sphere_fineness[0], imp_sphere_fineness[1], 0)) {
            *status = IMP_ERR_CREATE;
            return false;
        }
        int after = drei_get_triangle_count(body);
        for (int i = before; i < after; i++) {
            drei_set_triangle_flag(body, i, 1);
            st->keys.push_back(s.attribute);
        }
        (*records)[static_cast<size_t>(s.record)] = {before, after - before};
    }
    return true;
}

// The point groups of the triangles their records stand for.
bool add_groups(GEO_OBJEKT* body, std::vector<GroupRead>* groups, const std::vector<Record>& records, int* status)
{
    for (GroupRead& g : *groups) {
        // Each record is visited once, however often the ranges name it:
        // a few bytes of repeated ranges must not multiply the work.
        merge_ranges(&g.ranges);
        std::vector<int> members;
        for (auto [from, to] : g.ranges)
            for (int r = from; r <= to; r++)
                for (int k = 0; k < records[static_cast<size_t>(r - 1)].count; k++)
                    members.push_back(records[static_cast<size_t>(r - 1)].first + k);
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        if (members.empty())
            continue;
        RangeList* ranges = ranges_of(members);
        if (!ranges || !drei_add_point_group(body, g.name.c_str(), static_cast<int>(members.size()), ranges)) {
            free(ranges);
            *status = IMP_ERR_CREATE;
            return false;
        }
    }
    return true;
}

// Reads the object file after its tag into the body. 1, or 0 with the
// status: 3 for a read error or a wrong structure, 2 when memory runs out.
int read_object(ImportState* st, FILE* f, GEO_OBJEKT* body, int* status)
{
    *status = IMP_ERR_TYPE;
    uint32_t unused;
    uint16_t T, P, G, X;
    if (!be32(f, &unused) || !be32(f, &unused) || !be16(f, &T) || !be16(f, &P) || !be16(f, &G) || !be16(f, &X))
        return 0;
    if (!bytes_left(f, T * TRIANGLE_RECORD + P * POINT_RECORD + G * GROUP_RECORD + X * TEXTURE_RECORD))
        return 0;
    svc_progress_open("Qvl2.5-Objekt lesen..");
    struct Closer {
        ~Closer() { svc_progress_close(); }
    } closer;

    std::vector<Record> records(T);
    std::vector<Sphere> spheres;
    std::vector<GroupRead> groups(G);
    std::vector<TextureRead> textures(X);
    if (!read_triangle_records(st, f, body, P, &records, &spheres, status) || !read_points(f, body, P, status) ||
        !read_groups(f, T, &groups) || !read_texture_records(f, &textures) ||
        !expand_spheres(st, body, spheres, &records, status) || !add_groups(body, &groups, records, status))
        return 0;
    for (const TextureRead& t : textures)
        st->textures.push_back({t, nullptr, false});
    *status = IMP_OK;
    return 1;
}

void delete_texture_objects(ImportState* st, bool unused_only)
{
    for (ReadTexture& t : st->textures)
        if (t.object && !(unused_only && t.used))
            obj_delete(OBJ(t.object));
    st->textures.clear();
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

// ---- Material assignment ----------------------------------------------------------
int bind_key(GEO_OBJEKT* body, const std::vector<int>& tris, QVL_OBJEKT* material, QVL_OBJEKT* texture_object)
{
    PointGroup group{};
    std::snprintf(group.name, sizeof group.name, "%s", "Qvl2");
    group.owner = body;
    group.count = static_cast<int32_t>(tris.size());
    group.ranges = ranges_of(tris);
    if (!group.ranges)
        return 0;
    char msg[TXM_MSG_SIZE] = "";
    int ok = texture_object ? svc_bind_material_ex(body, &group, material, msg, 0, texture_object)
                            : svc_bind_material(body, &group, material, msg, 0);
    free(group.ranges);
    return ok;
}

void assign_materials(ImportState* st, GEO_OBJEKT* body)
{
    svc_progress_open("Materialien zuweisen");
    svc_wait_cursor(1);
    int M = static_cast<int>(st->materials.size()), X = static_cast<int>(st->textures.size());
    // The triangles of each key (1 to M, then -1 to -X), in one pass over them.
    std::vector<std::vector<int>> by_step(static_cast<size_t>(M + X));
    for (size_t i = 0; i < st->keys.size(); i++) {
        int key = st->keys[i];
        int step = key >= 1 ? key - 1 : M - 1 - key;
        if ((key >= 1 && key <= M) || (key <= -1 && -key <= X))
            by_step[static_cast<size_t>(step)].push_back(static_cast<int>(i));
    }
    for (int step = 0; step < M + X; step++) {
        svc_progress_set(static_cast<float>(step + 1) / static_cast<float>(M + X));
        int key = step < M ? step + 1 : -1 - (step - M);
        const std::vector<int>& tris = by_step[static_cast<size_t>(step)];
        if (tris.empty())
            continue;
        if (key >= 1) {
            bind_key(body, tris, st->materials[key - 1].material, nullptr);
            continue;
        }
        ReadTexture& t = st->textures[-1 - key];
        // A triangle takes one material: the last one of the texture's
        // definition (an earlier binding would give its triangles up and
        // take the shared texture object with it).
        QVL_OBJEKT* material = nullptr;
        for (const ReadMaterial& m : st->materials)
            if (m.texdef == t.record.number - 1 && obj_get_type(m.material) == CLS_TEXTUR_MAT)
                material = m.material;
        if (!material || !(t.object = make_texture_object(t.record)))
            continue;
        geo_add_son(body, t.object);
        if (bind_key(body, tris, material, OBJ(t.object)))
            t.used = true;
        else
            geo_detach_from_father(t.object);
    }
    drei_rebuild_material_bindings(body);
    delete_texture_objects(st, true);
    svc_wait_cursor(0);
    svc_progress_close();
}

// ---- Polygon file -----------------------------------------------------------------
// Reads the polygons after the tag; the first, or null with the status. A
// failure takes back every polygon made.
GEO_OBJEKT* read_polygons(FILE* f, int* status)
{
    uint16_t n;
    if (!be16(f, &n))
        return nullptr;
    if (!bytes_left(f, n * POLYGON_RECORD)) {
        *status = IMP_ERR_TYPE;
        return nullptr;
    }
    std::vector<QVL_OBJEKT*> made;
    auto fail = [&](int code) -> GEO_OBJEKT* {
        for (QVL_OBJEKT* o : made)
            obj_delete(o);
        *status = code;
        return nullptr;
    };
    for (int k = 0; k < n; k++) {
        QVL_OBJEKT* o = obj_create(CLS_POL2D_OBJEKT);
        if (!o)
            return fail(IMP_ERR_CREATE);
        made.push_back(o);
        GEO_OBJEKT* g = GEO(o);
        uint16_t length;
        if (file_read_u16(f, &length) != 1)
            return fail(IMP_ERR_TYPE);
        std::string name;
        for (int i = 0; i < length; i++) {
            uint8_t unit[2];
            if (file_read(unit, 1, 2, f) != 2)
                return fail(IMP_ERR_TYPE);
            name.push_back(static_cast<char>(unit[0]));
        }
        // A length outside 0 to 19 gives no name; its units are read over.
        if (length > POLY_NAME_MAX)
            name.clear();
        if (!name.empty())
            obj_set_name(o, name.c_str());
        uint32_t flags;
        if (!be32(f, &flags))
            return fail(IMP_ERR_FILE);
        if (flags & 1)
            pol_close(g);
        else
            pol_open(g);
        uint16_t count;
        if (!be16(f, &count) || !bytes_left(f, count * POLYGON_POINT))
            return fail(IMP_ERR_TYPE);
        for (int i = 0; i < count; i++) {
            Vec3 p{0, 0, 0};
            if (!ffp(f, &p.x) || !ffp(f, &p.y))
                return fail(IMP_ERR_TYPE);
            int at = geo_add_point(g);
            if (at < 0)
                return fail(IMP_ERR_CREATE);
            geo_set_point(g, at, &p);
        }
        centre_object(g);
    }
    *status = IMP_OK;
    return made.empty() ? nullptr : GEO(made.front());
}

// ---- Camera file ------------------------------------------------------------------
// Reads the camera and its lights after the tag ("KA1": lights with spot
// data). The camera, or null with the status; a failure takes back the
// camera and its lights.
GEO_OBJEKT* read_camera(FILE* f, bool ka1, int* status)
{
    QVL_OBJEKT* o = obj_create(CLS_KAMERA);
    if (!o) {
        *status = IMP_ERR_CREATE;
        return nullptr;
    }
    std::vector<QVL_OBJEKT*> made = {o};
    auto fail = [&](int code) -> GEO_OBJEKT* {
        for (QVL_OBJEKT* m : made)
            obj_delete(m);
        *status = code;
        return nullptr;
    };
    GEO_OBJEKT* cam = GEO(o);
    Vec3 a, b, k, d;
    if (!ffp_vec(f, &a) || !ffp_vec(f, &b) || !ffp_vec(f, &k) || !ffp_vec(f, &d))
        return fail(IMP_ERR_TYPE);
    Vec3 e = k;
    vec_add(&e, &d);
    vec_scale(&e, 0.5);
    vec_sub(&e, &a);
    vec_add(&e, &b);
    double focal = vec_length(&e);
    axis_or_default(&e, Vec3{0, -1, 0});
    vec_negate(&e);
    // The right and up vectors keep their length; one of no length leaves
    // its axis at the default.
    if (vec_length(&k) <= 1e-8)
        k = {1, 0, 0};
    if (vec_length(&d) <= 1e-8)
        d = {0, 0, 1};
    geo_set_coord_system(cam, &a, &k, &e, &d, 1.0f);
    if (focal > 1e-8)
        kam_set_opening_angle(cam, static_cast<float>(std::atan2(1.0 / (2.0 * focal), 1.0) * RAD_TO_DEG));

    uint16_t lights;
    if (!be16(f, &lights) || !bytes_left(f, lights * (LIGHT_RECORD + (ka1 ? SPOT_PART : 0)) + 6))
        return fail(IMP_ERR_TYPE);
    for (int i = 0; i < lights; i++) {
        Vec3 pos, colour, spot;
        uint32_t flags;
        float angle = 0;
        if (!ffp_vec(f, &pos) || !ffp_vec(f, &colour) || !be32(f, &flags))
            return fail(IMP_ERR_TYPE);
        if (ka1 && (!ffp_vec(f, &spot) || !ffp(f, &angle)))
            return fail(IMP_ERR_TYPE);
        QVL_OBJEKT* lo = obj_create(CLS_LICHT);
        if (!lo)
            return fail(IMP_ERR_CREATE);
        made.push_back(lo);
        GEO_OBJEKT* l = GEO(lo);
        licht_set_kind(l, (flags & 1 ? 2 : 0) + (flags & 2 ? 1 : 0));
        geo_move_by(l, &pos);
        float rgb[3] = {colour.x, colour.y, colour.z};
        licht_set_colour(l, rgb);
        if ((flags & 2) && ka1)
            licht_set_angle(l, static_cast<float>(angle * RAD_TO_DEG));
        char name[32];
        snprintf(name, sizeof name, "Qvl2-Licht %d", i);
        obj_set_name(lo, name);
    }
    uint16_t ambient[3];
    if (!be16(f, &ambient[0]) || !be16(f, &ambient[1]) || !be16(f, &ambient[2]))
        return fail(IMP_ERR_TYPE);
    if (mat_ambient_light) {
        float rgb[3];
        for (int i = 0; i < 3; i++)
            rgb[i] = static_cast<float>(ambient[i] * 0.003921569);
        mat_set_colour(mat_ambient_light, rgb);
    }
    obj_set_name(o, "Qvl2-Kamera");
    *status = IMP_OK;
    return cam;
}

// The imported camera hands its values and its sequence to a camera that
// was there before and goes; that camera is returned (or the imported one
// when there is none).
GEO_OBJEKT* hand_over_camera(GEO_OBJEKT* cam)
{
    QVL_OBJEKT* existing = nullptr;
    for (ListNode* n = ObjectWorld; n && !existing; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (o != OBJ(cam) && obj_is_a(o, CLS_KAMERA))
            existing = o;
    }
    if (!existing || !obj_copy_to(OBJ(cam), existing))
        return cam;
    if (SequenceRecord* seq = svc_seq_find_for_object(OBJ(cam))) {
        if (!svc_seq_find_for_object(existing))
            svc_seq_set_bound_object(seq, existing);
        else
            svc_seq_free(seq);
    }
    obj_delete(OBJ(cam));
    obj_set_name(existing, "Qvl2-Kamera");
    return GEO(existing);
}

// ---- Top level of an object file --------------------------------------------------
// Reads the materials of the file into the state: 1, or 0 with the status.
int read_material_file(ImportState* st, const char* name, int* status)
{
    st->materials.clear();
    char mat_name[1024];
    FILE* f = name && app_change_extension(name, "mat", mat_name, sizeof mat_name) ? file_open_read(mat_name) : nullptr;
    if (!f) {
        *status = IMP_ERR_NOT_FOUND;
        return 0;
    }
    uint16_t tag[3];
    if (!be16(f, &tag[0]) || !be16(f, &tag[1]) || !be16(f, &tag[2]) || tag[0] != 'M' || tag[1] != 'A' ||
        tag[2] != 'T') {
        file_close(f);
        *status = IMP_ERR_TYPE;
        return 0;
    }
    int ok = read_materials(st, f, status);
    file_close(f);
    return ok;
}

QVL_OBJEKT* import_object(ImportState* st, FILE* f, const char* name, int* status)
{
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    if (!o) {
        file_close(f);
        *status = IMP_ERR_CREATE;
        return nullptr;
    }
    GEO_OBJEKT* body = GEO(o);
    svc_wait_cursor(1);
    int ok = read_object(st, f, body, status);
    svc_wait_cursor(0);
    file_close(f);
    if (!ok) {
        delete_texture_objects(st, false);
        obj_delete(o);
        if (*status == IMP_ERR_TYPE)
            *status = IMP_ERR_STRUCTURE;
        return nullptr;
    }
    centre_object(body);
    obj_set_name(o, base_name(name));
    int mat_status;
    if (!read_material_file(st, name, &mat_status)) {
        // Without its materials the body is not imported at all.
        delete_texture_objects(st, false);
        obj_delete(o);
        *status = IMP_ERR_MATERIAL;
        return nullptr;
    }
    assign_materials(st, body);
    *status = IMP_OK;
    return o;
}

// A file that is none of the Qvl2 files, read as a DXF file: its body with
// coincident points melted and centred, or null with the DXF reader's
// message.
QVL_OBJEKT* import_dxf(const char* name, char* msg)
{
    svc_wait_cursor(1);
    GEO_OBJEKT* body = imp_read_dxf_melted(name, msg);
    if (body)
        centre_object(body);
    svc_wait_cursor(0);
    return body ? OBJ(body) : nullptr;
}

}  // namespace

const char* imp_status_text(int status)
{
    switch (status) {
    case IMP_OK: return nullptr;
    case IMP_ERR_FILE: return "Fehler im File";
    case IMP_ERR_TYPE: return "unbekannter Datei-Typ";
    case IMP_ERR_NOT_FOUND: return "Datei nicht gefunden";
    case IMP_ERR_MATERIAL: return "Quarvel 2 Material-Datei nicht gefunden";
    case IMP_ERR_STRUCTURE: return "In Quarvel 2-Datei stimmt Körperstruktur nicht";
    default: return "Kein Speicher";
    }
}

double imp_ffp_to_double(uint32_t word) { return ffp_to_double(word); }

int imp_read_ffp(FILE* f, float* value)
{
    uint32_t w;
    if (!value || file_read_be32(f, &w) != 1)
        return 0;
    *value = static_cast<float>(ffp_to_double(w));
    return 1;
}

int imp_read_qvl2_materials(const char* name, int* status)
{
    int dummy;
    ImportState st;
    return read_material_file(&st, name, status ? status : &dummy);
}

QVL_OBJEKT* imp_read_qvl2_project(const char* name, int* status, const ImpQuestions* questions, char* msg)
{
    int dummy;
    if (!status)
        status = &dummy;
    char dxf_msg[IMP_MSG_SIZE] = "";
    if (!msg)
        msg = dxf_msg;
    msg[0] = 0;
    FILE* f = name ? file_open_read(name) : nullptr;
    if (!f) {
        *status = IMP_ERR_NOT_FOUND;
        return nullptr;
    }
    *status = IMP_ERR_TYPE;
    uint16_t t[3] = {0, 0, 0};
    bool tagged = be16(f, &t[0]) && be16(f, &t[1]) && be16(f, &t[2]);
    char tag[4] = {static_cast<char>(t[0] < 256 ? t[0] : 0), static_cast<char>(t[1] < 256 ? t[1] : 0),
                   static_cast<char>(t[2] < 256 ? t[2] : 0), 0};
    if (tagged && std::strcmp(tag, "CON") == 0) {
        ImportState st;
        st.questions = questions;
        return import_object(&st, f, name, status);
    }
    if (tagged && std::strcmp(tag, "POL") == 0) {
        GEO_OBJEKT* first = read_polygons(f, status);
        file_close(f);
        return first ? OBJ(first) : nullptr;
    }
    if (tagged && (std::strcmp(tag, "KA1") == 0 || std::strcmp(tag, "KAM") == 0)) {
        GEO_OBJEKT* cam = read_camera(f, tag[2] == '1', status);
        file_close(f);
        return cam ? OBJ(hand_over_camera(cam)) : nullptr;
    }
    file_close(f);
    if (!imp_is_dxf(name))
        return nullptr;
    QVL_OBJEKT* body = import_dxf(name, msg);
    if (body)
        *status = IMP_OK;
    return body;
}
