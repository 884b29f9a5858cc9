// Scene file chunks of geometric objects: ROBJ, KSYS, PKTM, the geometry
// containers RGE1 and RGEO, and the object chunks of bodies, lines,
// polygons, Bezier surfaces and texture objects.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bfile.h"
#include "base/list.h"
#include "base/scene_ids.h"
#include "objects/classes/bezier.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "objects/scene/scene_chunks.h"
#include "objects/system/services.h"
#include "objects/classes/textur_obj.h"

namespace {
// Gives 0, the failure result of the int functions here, so that a caller can set the code and
// leave in one statement.
int fail(uint32_t* code, uint32_t value)
{
    *code = value;
    return 0;
}

// Fails a reader: the object made goes, the code is set.
template <typename T>
T* fail_object(SceneReaderState* rs, uint32_t* code, uint32_t value, QVL_OBJEKT* o)
{
    // The value comes in by copy, so a caller may pass *code itself to keep the code that a nested
    // reader has already set. The object must not be used after this call, since it is deleted
    // together with its record.
    scn_discard_object(rs, o);
    *code = value;
    return nullptr;
}
}  // namespace

// Maps item i of n into the progress slice. The points of an object fill the first half and, for
// bodies, the triangles the second. With n = 1000, i = 250 and second_half set, f is 0.125 + 0.5 =
// 0.625, so a slice of 0.2 to 0.4 shows 0.325.
void scn_progress_points(const SceneSlice* slice, int i, int n, int second_half)
{
    // An empty run has no fraction to show, and n is a divisor below.
    if (n <= 0)
        return;
    // Limits the updates to about twenty for large runs: 1000 items give a step of 50. Below 40
    // items the step is 1, which also keeps the modulo from dividing by zero.
    int step = n / 20 > 1 ? n / 20 : 1;
    if (i % step != 0)
        return;
    float f = static_cast<float>(i) / static_cast<float>(n) * 0.5f + (second_half ? 0.5f : 0.0f);
    svc_progress_set(slice->low + f * (slice->high - slice->low));
}

// Bytes between the read position and the end of the file. The readers compare a stored count with
// it before they allocate or loop, so that a damaged count is refused early.
uint64_t scn_remaining(FILE* f)
{
    long here = file_tell(f);
    long size = file_size(f);
    // A failed position or size query counts as nothing left, so every check for a nonzero amount
    // of data then fails.
    if (here < 0 || size < here)
        return 0;
    return static_cast<uint64_t>(size - here);
}

// Undoes scn_read_object_head for an object whose chunk turned out bad. Once an object has a
// record it has to go this way and not by obj_delete alone, or the list would keep a record
// pointing at a deleted object. A null object is ignored.
void scn_discard_object(SceneReaderState* rs, QVL_OBJEKT* o)
{
    if (!o)
        return;
    // The record is looked up and freed while the object still exists, because the object is the
    // search key. An object without a record is simply deleted.
    if (SceneReadRecord* r = scn_find_read_record_by_id(rs, o)) {
        list_remove(&rs->records, reinterpret_cast<intptr_t>(r));
        // The record made last may be this one, and current must not point at freed memory.
        if (rs->current == r)
            rs->current = nullptr;
        scn_free_read_record(r);
    }
    obj_delete(o);
}

uint32_t scn_written_id(const SceneWriterState* ws, const QVL_OBJEKT* o) { return scn_object_id(ws->written, o); }

// ---- ROBJ, KSYS, PKTM ------------------------------------------------------------
int scn_write_robj(FILE* f, QVL_OBJEKT* o, uint32_t* code)
{
    char name[OBJ_NAME_LEN + 1] = "";
    obj_get_name(o, name);
    // Ends the text at the buffer's last byte whatever obj_get_name wrote there, so that strlen
    // stays inside the array.
    name[OBJ_NAME_LEN] = '\0';
    uint32_t n = static_cast<uint32_t>(strlen(name));
    // The payload is the u16 text length and the bytes without a terminator: the name "Box" gives
    // 2 + 3 = 5.
    if (!scn_write_chunk_head(f, SCN_CHUNK_ROBJ, 2 + n) || !scn_write_string(f, name))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// Makes the object, reads its name and files a record under the next identifier. The caller must
// already have read the ROBJ header. On success the object is in the reader's list, so later
// failures have to use scn_discard_object.
QVL_OBJEKT* scn_read_object_head(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id)
{
    QVL_OBJEKT* o = obj_create(class_id);
    if (!o) {
        *code = SCN_ERR_MEMORY;
        return nullptr;
    }
    if (!scn_read_string(f, rs->last_name, sizeof rs->last_name)) {
        // No record exists yet, so deleting the object is enough here and in the next failure
        // branch.
        obj_delete(o);
        *code = SCN_ERR_IO;
        return nullptr;
    }
    obj_set_name(o, rs->last_name);
    if (!scn_new_read_record(rs, o, rs->next_id)) {
        obj_delete(o);
        *code = SCN_ERR_MEMORY;
        return nullptr;
    }
    // The identifier is used up only when the record exists. Links in the file name objects by
    // these numbers, so they must advance in step with the objects read.
    rs->next_id++;
    return o;
}

// Thirteen floats in the order scn_write_ksys stores them: origin, x axis, y axis, z axis (three
// each) and the scale.
int scn_read_ksys(FILE* f, float* values) { return scn_read_floats(f, values, 13); }

int scn_write_ksys(FILE* f, GEO_OBJEKT* o)
{
    Frame fr;
    if (!geo_get_coord_system(o, &fr))
        return 0;
    const float v[13] = {fr.origin.x, fr.origin.y, fr.origin.z, fr.x_axis.x, fr.x_axis.y, fr.x_axis.z, fr.y_axis.x,
                         fr.y_axis.y, fr.y_axis.z, fr.z_axis.x, fr.z_axis.y, fr.z_axis.z, fr.scale};
    // 13 floats of 4 bytes make the 52 bytes of payload.
    return scn_write_chunk_head(f, SCN_CHUNK_KSYS, 52) && scn_write_floats(f, v, 13);
}

// Reads the point count and the points into o, with the chunk header already consumed. On failure
// o may be partly filled; the caller discards it.
int scn_read_pktm(SceneReaderState* rs, FILE* f, uint32_t* code, GEO_OBJEKT* o)
{
    uint32_t n = 0;
    if (!scn_read_u32(f, &n))
        return fail(code, SCN_ERR_IO);
    int32_t count = static_cast<int32_t>(n);
    if (count <= 0)
        return 1;
    // Each point takes 12 bytes, so a count of 1000 needs 12000 bytes still in the file. The
    // product is formed in 64 bits because 12 times a large count does not fit in 32. The test
    // stands before the allocation so that a damaged count cannot ask for huge memory.
    if (12ull * static_cast<uint64_t>(count) > scn_remaining(f))
        return fail(code, SCN_ERR_IO);
    // The object's own point set takes them (a texture object counts its
    // symbols' points beside it).
    if (!geo_set_point_count(o, count) || o->points.count != count)
        return fail(code, SCN_ERR_MEMORY);
    for (int i = 0; i < count; i++) {
        float xyz[3];
        if (!scn_read_floats(f, xyz, 3))
            return fail(code, SCN_ERR_IO);
        Vec3 p = {xyz[0], xyz[1], xyz[2]};
        geo_set_point(o, i, &p);
        scn_progress_points(&rs->slice, i, count, 0);
    }
    return 1;
}

int scn_write_pktm(SceneWriterState* ws, FILE* f, uint32_t* code, GEO_OBJEKT* o)
{
    // The object's own point set: symbol points that a class counts beside
    // it (texture objects) are not the object's to store.
    int n = o->points.count;
    if (n < 0)
        n = 0;
    // 12 bytes a point and 4 for the count itself: 8 points give 100.
    if (!scn_write_chunk_head(f, SCN_CHUNK_PKTM, 12u * static_cast<uint32_t>(n) + 4) ||
        !scn_write_u32(f, static_cast<uint32_t>(n)))
        return fail(code, SCN_ERR_IO);
    for (int i = 0; i < n; i++) {
        Vec3 p = {0, 0, 0};
        geo_get_point(o, i, &p);
        const float v[3] = {p.x, p.y, p.z};
        if (!scn_write_floats(f, v, 3))
            return fail(code, SCN_ERR_IO);
        scn_progress_points(&ws->slice, i, n, 0);
    }
    return 1;
}

// ---- Geometry containers -------------------------------------------------------------
namespace {

// ROBJ (its header already read), KSYS and PKTM; the frame is set after the points.
GEO_OBJEKT* read_container_body(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id)
{
    // From here on the object has a record, so each failure below goes through fail_object.
    QVL_OBJEKT* o = scn_read_object_head(rs, f, code, class_id);
    if (!o)
        return nullptr;
    GEO_OBJEKT* g = GEO(o);
    float k[13];
    if (!scn_expect_chunk(f, SCN_CHUNK_KSYS) || !scn_read_ksys(f, k) || !scn_expect_chunk(f, SCN_CHUNK_PKTM))
        return fail_object<GEO_OBJEKT>(rs, code, SCN_ERR_IO, o);
    // scn_read_pktm has set the code, and it is passed on unchanged.
    if (!scn_read_pktm(rs, f, code, g))
        return fail_object<GEO_OBJEKT>(rs, code, *code, o);
    Vec3 origin = {k[0], k[1], k[2]}, x = {k[3], k[4], k[5]}, y = {k[6], k[7], k[8]}, z = {k[9], k[10], k[11]};
    geo_set_coord_system(g, &origin, &x, &y, &z, k[12]);
    return g;
}

// Reads what follows the points: the material identifiers and the father's identifier. With
// single_material set there is no count word and exactly one identifier follows. The identifiers
// go into the object's record and are not resolved to objects here.
int read_ids_tail(SceneReaderState* rs, FILE* f, uint32_t* code, GEO_OBJEKT* g, int single_material)
{
    uint32_t m = 1;
    if (!single_material && !scn_read_u32(f, &m))
        return fail(code, SCN_ERR_IO);
    // Refuses a count the rest of the file cannot hold, before the loop starts adding list nodes.
    // The 64-bit product cannot wrap.
    if (4ull * m > scn_remaining(f))
        return fail(code, SCN_ERR_IO);
    for (uint32_t i = 0; i < m; i++) {
        uint32_t id = 0;
        if (!scn_read_u32(f, &id))
            return fail(code, SCN_ERR_IO);
        // SCN_NO_ID stands for no material. It still takes its place in the file but is not
        // recorded.
        if (id != SCN_NO_ID && !scn_record_add_material(rs, &g->obj, id))
            return fail(code, SCN_ERR_MEMORY);
    }
    uint32_t father = SCN_NO_ID;
    if (!scn_read_u32(f, &father))
        return fail(code, SCN_ERR_IO);
    if (father != SCN_NO_ID)
        scn_record_set_father(rs, &g->obj, father);
    return 1;
}

// Reads a whole geometry container: the header named id, the ROBJ header, the common body and the
// identifiers. The argument old selects the tail with one uncounted material, not the chunk
// identifier.
GEO_OBJEKT* read_container(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id, const char* id, int old)
{
    if (!scn_expect_chunk(f, id) || !scn_expect_chunk(f, SCN_CHUNK_ROBJ)) {
        *code = SCN_ERR_IO;
        return nullptr;
    }
    GEO_OBJEKT* g = read_container_body(rs, f, code, class_id);
    if (!g)
        return nullptr;
    if (!read_ids_tail(rs, f, code, g, old))
        return fail_object<GEO_OBJEKT>(rs, code, *code, &g->obj);
    return g;
}

}  // namespace

GEO_OBJEKT* scn_read_geometry(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id)
{
    return read_container(rs, f, code, class_id, SCN_CHUNK_RGE1, 0);
}

// For a caller that has already consumed the container header, as read_body does with RGEO.
// Reading therefore starts at ROBJ, and the tail holds a single material without a count.
GEO_OBJEKT* scn_read_old_geometry(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id)
{
    if (!scn_expect_chunk(f, SCN_CHUNK_ROBJ)) {
        *code = SCN_ERR_IO;
        return nullptr;
    }
    GEO_OBJEKT* g = read_container_body(rs, f, code, class_id);
    if (!g)
        return nullptr;
    if (!read_ids_tail(rs, f, code, g, 1))
        return fail_object<GEO_OBJEKT>(rs, code, *code, &g->obj);
    return g;
}

// Picks the container identifier by the file's version: 1.2 expects RGEO, 1.3 expects RGE1. Both
// are read with a counted material list, unlike the RGEO of scn_read_old_geometry. The INFO chunk
// must have been read into rs before this call.
GEO_OBJEKT* scn_read_versioned_geometry(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id)
{
    const SceneInfo& in = rs->info;
    bool old = in.major == 1 && in.minor < 3;
    return read_container(rs, f, code, class_id, old ? SCN_CHUNK_RGEO : SCN_CHUNK_RGE1, 0);
}

// Writes the container in the order read_container expects: name, frame, points, material count
// and identifiers, father. The length is written as zero first and patched at the end, since the
// payload size is known only then.
int scn_write_geometry(SceneWriterState* ws, FILE* f, uint32_t* code, GEO_OBJEKT* o)
{
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_RGE1, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_robj(f, &o->obj, code))
        return 0;
    if (!scn_write_ksys(f, o))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_pktm(ws, f, code, o))
        return 0;
    ListNode* mats = geo_get_materials(o);
    int ok = scn_write_u32(f, static_cast<uint32_t>(list_count(mats)));
    for (ListNode* n = mats; ok && n; n = n->next)
        ok = scn_write_u32(f, scn_written_id(ws, reinterpret_cast<QVL_OBJEKT*>(n->data)));
    // The list from geo_get_materials is released here, before ok is tested, so that a failed
    // write does not leak it.
    list_free(mats);
    GEO_OBJEKT* father = geo_get_father(o);
    if (!ok || !scn_write_u32(f, scn_written_id(ws, father ? &father->obj : nullptr)) || !scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// ---- Triangle-mesh bodies ----------------------------------------------------------------
namespace {

// The three layouts of a body chunk. All hold geometry, triangles and one flag byte per triangle.
// FORM_DREI ends there, FORM_DRE1 adds a 16-bit attribute per triangle and the groups, and
// FORM_DRE2 adds the groups and the bindings.
enum BodyForm { FORM_DREI, FORM_DRE1, FORM_DRE2 };

// Reads the triangle count and the corner numbers. The geometry must have been read before, as the
// corners are checked against its points. The count is handed back only on success.
int read_triangles(SceneReaderState* rs, FILE* f, uint32_t* code, GEO_OBJEKT* g, int32_t* count)
{
    uint32_t t = 0;
    if (!scn_read_u32(f, &t))
        return fail(code, SCN_ERR_IO);
    int32_t n = static_cast<int32_t>(t);
    // 13 bytes a triangle: three u32 corners here and the flag byte that read_body reads
    // afterwards. Twelve triangles thus need 156 bytes.
    if (n < 0 || 13ull * static_cast<uint64_t>(n) > scn_remaining(f))
        return fail(code, SCN_ERR_IO);
    if (!drei_set_triangle_count(g, n))
        return fail(code, SCN_ERR_MEMORY);
    int points = geo_get_point_count(g);
    for (int i = 0; i < n; i++) {
        uint32_t a = 0, b = 0, c = 0;
        if (!scn_read_u32(f, &a) || !scn_read_u32(f, &b) || !scn_read_u32(f, &c))
            return fail(code, SCN_ERR_IO);
        // Point numbers must name points of the body.
        if (a >= static_cast<uint32_t>(points) || b >= static_cast<uint32_t>(points) ||
            c >= static_cast<uint32_t>(points))
            return fail(code, SCN_ERR_IO);
        if (drei_add_triangle(g, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)) < 0)
            return fail(code, SCN_ERR_MEMORY);
        scn_progress_points(&rs->slice, i, n, 1);
    }
    *count = n;
    return 1;
}

// Reads the named triangle groups. Here t is the triangle count, so the range reader keeps indices
// 0 to t - 1.
int read_groups(FILE* f, uint32_t* code, GEO_OBJEKT* g, int32_t t)
{
    uint32_t gc = 0;
    if (!scn_read_u32(f, &gc))
        return fail(code, SCN_ERR_IO);
    int32_t groups = static_cast<int32_t>(gc);
    for (int32_t i = 0; i < groups; i++) {
        char name[DREI_GROUP_NAME_LEN];
        RangeList* ranges = nullptr;
        int32_t members = 0;
        if (!scn_read_string(f, name, sizeof name))
            return fail(code, SCN_ERR_IO);
        if (!scn_read_ranges(f, t - 1, &ranges, &members, code))
            return 0;
        if (!drei_add_point_group(g, name, members, ranges)) {
            // The body takes over the ranges only when the group was added; after a failure they
            // still belong to this function.
            free(ranges);
            return fail(code, SCN_ERR_MEMORY);
        }
    }
    return 1;
}

// Reads the material bindings as pending entries in the object's record. They name their material
// or texture object by identifier only and are applied after the read.
int read_bindings(SceneReaderState* rs, FILE* f, uint32_t* code, GEO_OBJEKT* g, int32_t t)
{
    uint32_t bc = 0;
    if (!scn_read_u32(f, &bc))
        return fail(code, SCN_ERR_IO);
    int32_t count = static_cast<int32_t>(bc);
    for (int32_t i = 0; i < count; i++) {
        RangeList* ranges = nullptr;
        int32_t members = 0;
        if (!scn_read_ranges(f, t - 1, &ranges, &members, code))
            return 0;
        auto* pb = static_cast<ScenePendingBinding*>(calloc(1, sizeof(ScenePendingBinding)));
        if (!pb) {
            free(ranges);
            return fail(code, SCN_ERR_MEMORY);
        }
        // From here the pending binding owns the ranges, so the failures below free the binding
        // and not the ranges separately.
        pb->ranges = ranges;
        pb->count = members;
        uint32_t kind = 0;
        if (!scn_read_u32(f, &kind) || !scn_read_u32(f, &pb->id)) {
            scn_free_pending_binding(pb);
            return fail(code, SCN_ERR_IO);
        }
        // Any nonzero kind is a texture binding, zero a material binding. The record takes the
        // entry over only on success.
        int ok = kind ? scn_record_add_texture_binding(rs, &g->obj, pb) : scn_record_add_binding(rs, &g->obj, pb);
        if (!ok) {
            scn_free_pending_binding(pb);
            return fail(code, SCN_ERR_MEMORY);
        }
    }
    return 1;
}

// Reads a body of any of the three layouts. The steps follow the order of the data in the file, so
// none can be moved or left out, even where a layout does not use the values.
QVL_OBJEKT* read_body(SceneReaderState* rs, FILE* f, uint32_t* code, BodyForm form)
{
    GEO_OBJEKT* g = nullptr;
    if (form != FORM_DREI)
        g = scn_read_geometry(rs, f, code, CLS_DREI_OBJEKT);
    else if (scn_expect_chunk(f, SCN_CHUNK_RGEO))
        g = scn_read_old_geometry(rs, f, code, CLS_DREI_OBJEKT);
    else
        *code = SCN_ERR_IO;
    if (!g)
        return nullptr;
    QVL_OBJEKT* o = &g->obj;
    int32_t t = 0;
    if (!read_triangles(rs, f, code, g, &t))
        return fail_object<QVL_OBJEKT>(rs, code, *code, o);
    // The size is already bounded by the file's length through the check in read_triangles.
    std::vector<uint8_t> flags(static_cast<size_t>(t));
    if (t > 0 && file_read(flags.data(), 1, flags.size(), f) != flags.size())
        return fail_object<QVL_OBJEKT>(rs, code, SCN_ERR_IO, o);
    // This layout has nothing after the flags. They are read but not set on the triangles.
    if (form == FORM_DREI)
        return o;
    for (int32_t i = 0; i < t; i++)
        drei_set_triangle_flag(g, i, flags[static_cast<size_t>(i)]);
    if (form == FORM_DRE1) {
        // The attributes of the earlier form name no binding of this body.
        for (int32_t i = 0; i < t; i++) {
            uint16_t attr = 0;
            if (!file_read_be16(f, &attr))
                return fail_object<QVL_OBJEKT>(rs, code, SCN_ERR_IO, o);
        }
    }
    if (!read_groups(f, code, g, t))
        return fail_object<QVL_OBJEKT>(rs, code, *code, o);
    if (form == FORM_DRE2 && !read_bindings(rs, f, code, g, t))
        return fail_object<QVL_OBJEKT>(rs, code, *code, o);
    return o;
}

}  // namespace

QVL_OBJEKT* scn_read_drei(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_body(rs, f, code, FORM_DREI); }
QVL_OBJEKT* scn_read_dre1(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_body(rs, f, code, FORM_DRE1); }
QVL_OBJEKT* scn_read_dre2(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_body(rs, f, code, FORM_DRE2); }

// Writes a body in the layout that read_body reads as FORM_DRE2. A change to the order or width of
// a field here has to be made there as well.
int scn_write_dre2(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    DREI_OBJEKT* d = drei_body(g);
    if (!d)
        return fail(code, SCN_ERR_IO);
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_DRE2, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_geometry(ws, f, code, g))
        return 0;
    int t = d->count;
    if (!scn_write_u32(f, static_cast<uint32_t>(t)))
        return fail(code, SCN_ERR_IO);
    for (int i = 0; i < t; i++) {
        const Triangle& tr = d->triangles[i];
        if (!scn_write_u32(f, tr.a) || !scn_write_u32(f, tr.b) || !scn_write_u32(f, tr.c))
            return fail(code, SCN_ERR_IO);
        scn_progress_points(&ws->slice, i, t, 1);
    }
    if (t > 0 && file_write(d->flags, 1, static_cast<size_t>(t), f) != static_cast<size_t>(t))
        return fail(code, SCN_ERR_IO);
    int groups = drei_get_point_group_count(g);
    // Group 0 is not stored, so the count is one less and the loop starts at 1. A body with three
    // groups writes the count 2 and then groups 1 and 2.
    if (!scn_write_u32(f, static_cast<uint32_t>(groups - 1)))
        return fail(code, SCN_ERR_IO);
    for (int i = 1; i < groups; i++) {
        PointGroup* pg = drei_get_point_group(g, i);
        if (!pg)
            return fail(code, SCN_ERR_MEMORY);
        if (!scn_write_string(f, pg->name))
            return fail(code, SCN_ERR_IO);
        if (!scn_write_ranges(f, pg->ranges, code))
            return 0;
    }
    if (!scn_write_u32(f, static_cast<uint32_t>(d->binding_count)))
        return fail(code, SCN_ERR_IO);
    // Counts the bindings really written, because the count was stored ahead of them. A longer
    // list is cut at binding_count; a shorter one fails the write below, since the reader would
    // otherwise take the following bytes for bindings.
    int written = 0;
    for (ListNode* n = d->bindings; n && written < d->binding_count; n = n->next, written++) {
        auto* mb = reinterpret_cast<MaterialBinding*>(n->data);
        if (!scn_write_ranges(f, mb->group.ranges, code))
            return 0;
        bool texture = mb->kind == BINDING_TEXTURE;
        // The identifier comes from the texture object or the material according to the kind,
        // which is stored in front of it so that the reader can sort the binding.
        uint32_t id = scn_written_id(ws, texture ? mb->texture_object : mb->material);
        if (!scn_write_u32(f, texture ? 1 : 0) || !scn_write_u32(f, id))
            return fail(code, SCN_ERR_IO);
    }
    if (written != d->binding_count || !scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// ---- Lines and polygons -------------------------------------------------------------------
QVL_OBJEKT* scn_read_poly(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id)
{
    GEO_OBJEKT* g = scn_read_versioned_geometry(rs, f, code, class_id);
    if (!g)
        return nullptr;
    uint32_t closed = 0;
    if (!scn_read_u32(f, &closed))
        return fail_object<QVL_OBJEKT>(rs, code, SCN_ERR_IO, &g->obj);
    // Only the lowest bit decides; the other bits of the word are ignored.
    if (closed & 1u)
        pol_close(g);
    else
        pol_open(g);
    return &g->obj;
}

// Common writer of the POLY and POL2 chunks, which differ only in the identifier: geometry
// followed by a word that is 1 for a closed line and 0 for an open one.
static int write_line(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o, const char* id)
{
    long lp = 0;
    if (!scn_begin_chunk(f, id, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_geometry(ws, f, code, GEO(o)))
        return 0;
    if (!scn_write_u32(f, pol_is_closed(GEO(o)) ? 1 : 0) || !scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

int scn_write_poly(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    return write_line(ws, f, code, o, SCN_CHUNK_POLY);
}
int scn_write_pol2(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    return write_line(ws, f, code, o, SCN_CHUNK_POL2);
}

// ---- Bezier surfaces ----------------------------------------------------------------------
namespace {
// Surface sampling kept within what a body can hold.
constexpr uint32_t BEZ_SAMPLING_MAX = 4096;
// The surface samples all Bezier objects of one file may have together: at
// least 128 x 128, more in proportion to the file's size. A surface is
// computed for every sample as it is read, so a file of a few bytes must not
// ask for millions; the control net, which its points carry, asks for 16
// samples a point (1.3 a byte) at its default sampling.
constexpr uint64_t FILE_SAMPLES_MIN = 128 * 128;
// The share by size overtakes the minimum once a file is larger than 4096 bytes, as 4 x 4096 =
// 16384 = 128 x 128.
constexpr uint64_t FILE_SAMPLES_PER_BYTE = 4;

// Halves the sampling (never below the net) until it fits in what the file
// has left; a finer sampling can be set again once the object is read.
void fit_sampling(SceneReaderState* rs, uint32_t nx, uint32_t ny, uint32_t* rx, uint32_t* ry)
{
    uint64_t budget = std::max(FILE_SAMPLES_MIN, FILE_SAMPLES_PER_BYTE * rs->file_size);
    // Earlier surfaces of the same file have used part of the budget. The comparison keeps the
    // unsigned difference from wrapping when they used more than all of it.
    uint64_t left = budget > rs->surface_samples ? budget - rs->surface_samples : 0;
    *rx = std::max(*rx, nx);
    *ry = std::max(*ry, ny);
    // The larger side is halved first, unless it is already at the net size. Asking for 4096 x
    // 4096 with 16384 samples left and a 4 x 4 net goes to 2048 x 4096, then 2048 x 2048, and ends
    // at 128 x 128. The loop also ends when both sides have reached the net, even if that is still
    // over the budget.
    while (uint64_t{*rx} * *ry > left && (*rx > nx || *ry > ny)) {
        if ((*rx >= *ry && *rx > nx) || *ry <= ny)
            *rx = std::max(nx, *rx / 2);
        else
            *ry = std::max(ny, *ry / 2);
    }
    // Charges the sampling finally chosen, so the surfaces read later get what remains.
    rs->surface_samples += uint64_t{*rx} * *ry;
}
}  // namespace

QVL_OBJEKT* scn_read_rbez(SceneReaderState* rs, FILE* f, uint32_t* code)
{
    GEO_OBJEKT* g = scn_read_geometry(rs, f, code, CLS_BEZIER);
    if (!g)
        return nullptr;
    // In file order: net size in x and y, sampling in x and y, resolution, plot flags.
    uint32_t w[6];
    for (uint32_t& x : w)
        if (!scn_read_u32(f, &x))
            return fail_object<QVL_OBJEKT>(rs, code, SCN_ERR_IO, &g->obj);
    uint32_t nx = w[0], ny = w[1], rx = w[2], ry = w[3];
    // A net of 0 x 0 is a valid surface without a net; it gets no sampling. Any other net must be
    // within the limits on both sides and match the points read, so a 4 x 4 net needs exactly 16.
    bool netless = nx == 0 && ny == 0;
    bool sizes_ok = netless || (nx >= BEZ_NET_MIN && nx <= BEZ_NET_MAX && ny >= BEZ_NET_MIN && ny <= BEZ_NET_MAX &&
                                geo_get_point_count(g) == int(nx * ny));
    // The sampling limits are checked for a surface without a net too, before anything is set up.
    if (!sizes_ok || rx > BEZ_SAMPLING_MAX || ry > BEZ_SAMPLING_MAX)
        return fail_object<QVL_OBJEKT>(rs, code, SCN_ERR_IO, &g->obj);
    if (!bez_setup_from_points(g, static_cast<int>(nx), static_cast<int>(ny), w[4], nullptr))
        return fail_object<QVL_OBJEKT>(rs, code, SCN_ERR_MEMORY, &g->obj);
    bez_set_resolution(g, w[4]);
    // A sampling that is set computes the surface from the net read; only
    // when it is not does the surface need computing here.
    bool computed = false;
    if (!netless) {
        fit_sampling(rs, nx, ny, &rx, &ry);
        computed = bez_resize_net(g, static_cast<int>(rx), static_cast<int>(ry)) != 0;
    }
    bez_set_plot_flags(g, w[5]);
    // Skipped when bez_resize_net succeeded, since the surface was computed there, and when there
    // is no net to compute from.
    if (bez_has_net(g) && !computed)
        bez_compute_surface(g);
    return &g->obj;
}

int scn_write_rbez(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    int nx = 0, ny = 0, rx = 0, ry = 0;
    bez_get_net_size(g, &nx, &ny, &rx, &ry);
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_RBEZ, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_geometry(ws, f, code, g))
        return 0;
    // The same six words in the same order as scn_read_rbez takes them.
    const uint32_t w[6] = {uint32_t(nx), uint32_t(ny),          uint32_t(rx),
                           uint32_t(ry), bez_get_resolution(g), uint32_t(bez_get_plot_flags(g))};
    for (uint32_t x : w)
        if (!scn_write_u32(f, x))
            return fail(code, SCN_ERR_IO);
    if (!scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// ---- Texture objects ----------------------------------------------------------------------
QVL_OBJEKT* scn_read_txo1(SceneReaderState* rs, FILE* f, uint32_t* code)
{
    GEO_OBJEKT* g = scn_read_geometry(rs, f, code, CLS_TEXTUR_OBJ);
    if (!g)
        return nullptr;
    uint32_t kind = 0, grid[2], material = 0;
    float uv[4], rec[TXO_RECORD_SIZE];
    // The two grid words are read to reach the material identifier behind them; their values are
    // not used.
    if (!scn_read_u32(f, &kind) || !scn_read_floats(f, uv, 4) || !scn_read_floats(f, rec, TXO_RECORD_SIZE) ||
        !scn_read_u32(f, &grid[0]) || !scn_read_u32(f, &grid[1]) || !scn_read_u32(f, &material))
        return fail_object<QVL_OBJEKT>(rs, code, SCN_ERR_IO, &g->obj);
    // TXO_NONE is the highest kind accepted. The test comes before the object is changed and
    // before the value is cast to int.
    if (kind > TXO_NONE)
        return fail_object<QVL_OBJEKT>(rs, code, SCN_ERR_IO, &g->obj);
    txo_set_projection(g, uv[0], uv[1], uv[2], uv[3]);
    txo_set_projection_record(g, rec);
    txo_set_kind(g, static_cast<int>(kind));
    // The material joins the record's list behind any that the geometry tail has added. SCN_NO_ID
    // means the object has none.
    if (material != SCN_NO_ID && !scn_record_add_material(rs, &g->obj, material))
        return fail_object<QVL_OBJEKT>(rs, code, SCN_ERR_MEMORY, &g->obj);
    return &g->obj;
}

int scn_write_txo1(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    QVL_OBJEKT* m = txo_get_material(g);
    uint32_t mid = scn_written_id(ws, m);
    // A material without an identifier among the objects written could not be found again by a
    // reader, so the write fails before the chunk is begun. Having no material at all is allowed.
    if (m && mid == SCN_NO_ID)
        return fail(code, SCN_ERR_MEMORY);
    float u = 0, v = 0, du = 0, dv = 0, rec[TXO_RECORD_SIZE] = {};
    txo_get_projection(g, &u, &v, &du, &dv);
    txo_get_projection_record(g, rec);
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_TXO1, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_geometry(ws, f, code, g))
        return 0;
    const float uv[4] = {u, v, du, dv};
    // The order must match scn_read_txo1: kind, four projection values, the record, two grid
    // words, material. The length is patched last, when the whole payload is in the file.
    if (!scn_write_u32(f, static_cast<uint32_t>(txo_get_kind(g))) || !scn_write_floats(f, uv, 4) ||
        !scn_write_floats(f, rec, TXO_RECORD_SIZE) || !scn_write_u32(f, TXO_GRID_N) || !scn_write_u32(f, TXO_GRID_N) ||
        !scn_write_u32(f, mid) || !scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}
