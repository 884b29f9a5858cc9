// The object file of the older Qvl2 files: its triangle and sphere records,
// points, point groups and texture records read into a triangle body (the
// spheres expanded into triangles when the user wants it), and the binding
// of the read materials and texture projections to the body's triangles.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/import/imp_qvl2.h"
#include "objects/import/imp_qvl2_internal.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"

int32_t imp_sphere_fineness[2] = {10, 10};

using namespace qvl2;

namespace {

constexpr int GROUP_NAME_MAX = 20;
constexpr int FINENESS_MAX = 200;  // the range of the "Kugel" panel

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

}  // namespace

namespace qvl2 {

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

}  // namespace qvl2

namespace {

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

}  // namespace

namespace qvl2 {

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

}  // namespace qvl2
