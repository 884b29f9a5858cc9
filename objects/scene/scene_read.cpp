// The scene reader: the chunk loop with its dispatch, then the linking of
// what was read (hierarchy, materials and their bindings, sequences, the
// camera and the ambient light). A read that fails takes back every object
// and sequence it made, so the scene in memory stays as it was.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/list.h"
#include "base/scene_ids.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/imp_mat.h"
#include "objects/classes/kamera.h"
#include "objects/geo/pkl.h"
#include "objects/scene/scene_chunks.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"

namespace {

using ObjectReader = QVL_OBJEKT* (*)(SceneReaderState* rs, FILE* f, uint32_t* code);

QVL_OBJEKT* read_poly(SceneReaderState* rs, FILE* f, uint32_t* code)
{
    return scn_read_poly(rs, f, code, CLS_POL_OBJEKT);
}
QVL_OBJEKT* read_pol2(SceneReaderState* rs, FILE* f, uint32_t* code)
{
    return scn_read_poly(rs, f, code, CLS_POL2D_OBJEKT);
}
QVL_OBJEKT* read_gmat(SceneReaderState* rs, FILE* f, uint32_t* code)
{
    return scn_read_gmat(rs, f, code, CLS_GRUND_MAT);
}
QVL_OBJEKT* read_surf(SceneReaderState* rs, FILE* f, uint32_t* code)
{
    return scn_read_surf(rs, f, code, CLS_OBERFL_MAT);
}

enum ChunkKind { KIND_GEO, KIND_GMAT, KIND_SURF, KIND_FOG, KIND_TXM, KIND_CAMERA };

struct ChunkEntry {
    const char* id;
    int class_id;
    ObjectReader read;
    ChunkKind kind;
};

// In the order of the dispatch tests.
const ChunkEntry chunk_table[] = {
    {SCN_CHUNK_DREI, CLS_DREI_OBJEKT, scn_read_drei, KIND_GEO},
    {SCN_CHUNK_DRE1, CLS_DREI_OBJEKT, scn_read_dre1, KIND_GEO},
    {SCN_CHUNK_DRE2, CLS_DREI_OBJEKT, scn_read_dre2, KIND_GEO},
    {SCN_CHUNK_TXO1, CLS_TEXTUR_OBJ, scn_read_txo1, KIND_GEO},
    {SCN_CHUNK_RBEZ, CLS_BEZIER, scn_read_rbez, KIND_GEO},
    {SCN_CHUNK_POLY, CLS_POL_OBJEKT, read_poly, KIND_GEO},
    {SCN_CHUNK_POL2, CLS_POL2D_OBJEKT, read_pol2, KIND_GEO},
    {SCN_CHUNK_GMAT, CLS_GRUND_MAT, read_gmat, KIND_GMAT},
    {SCN_CHUNK_SURF, CLS_OBERFL_MAT, read_surf, KIND_SURF},
    {SCN_CHUNK_NEBL, CLS_NEBEL, scn_read_nebl, KIND_FOG},
    {SCN_CHUNK_TXMA, CLS_TEXTUR_MAT, scn_read_txma, KIND_TXM},
    {SCN_CHUNK_TXM1, CLS_TEXTUR_MAT, scn_read_txm1, KIND_TXM},
    {SCN_CHUNK_RKAM, CLS_KAMERA, scn_read_rkam, KIND_CAMERA},
    {SCN_CHUNK_RKA1, CLS_KAMERA, scn_read_rka1, KIND_CAMERA},
    {SCN_CHUNK_RKA2, CLS_KAMERA, scn_read_rka2, KIND_CAMERA},
    {SCN_CHUNK_LGH1, CLS_LICHT, scn_read_lgh1, KIND_GEO},
    {SCN_CHUNK_LGH2, CLS_LICHT, scn_read_lgh2, KIND_GEO},
    {SCN_CHUNK_LGH3, CLS_LICHT, scn_read_lgh3, KIND_GEO},
};

SceneReadRecord* rec(ListNode* n) { return reinterpret_cast<SceneReadRecord*>(n->data); }

// The object of an identifier after substitution, or none.
QVL_OBJEKT* mapped(const SceneReaderState* rs, uint32_t id) { return imp_mat_map(scn_find_object_by_id(rs, id)); }

QVL_OBJEKT* first_material(const SceneReaderState* rs, const SceneReadRecord* r)
{
    return r && r->materials ? mapped(rs, static_cast<uint32_t>(r->materials->data)) : nullptr;
}

int is_material(const QVL_OBJEKT* o) { return o && mat_is_material(o); }

// Texture objects already given to a body binding or a camera in one read:
// each belongs to one owner, which deletes it with itself.
using ClaimedObjects = std::vector<QVL_OBJEKT*>;

// A body drops a binding left without triangles, and with it its texture
// object: the records must not point at such an object any more.
void forget_deleted_texture_objects(SceneReaderState* rs, const ClaimedObjects& claimed)
{
    for (QVL_OBJEKT* txo : claimed)
        if (!list_find(reinterpret_cast<intptr_t>(txo), ObjectWorld))
            for (ListNode* n = rs->records; n; n = n->next)
                if (rec(n)->object == txo)
                    rec(n)->object = nullptr;
}

bool claim_texture_object(ClaimedObjects& claimed, QVL_OBJEKT* txo)
{
    for (QVL_OBJEKT* c : claimed)
        if (c == txo)
            return false;
    claimed.push_back(txo);
    return true;
}

// ---- Hierarchy --------------------------------------------------------------------
void link_hierarchy(SceneReaderState* rs)
{
    std::vector<SceneReadRecord*> set;
    for (ListNode* n = rs->records; n; n = n->next)
        if (!rec(n)->is_sequence && obj_is_a(rec(n)->object, CLS_GEO_OBJEKT))
            set.push_back(rec(n));
    // A father that names no geometric object read counts as none.
    for (SceneReadRecord* r : set) {
        if (r->father == SCN_NO_ID)
            continue;
        QVL_OBJEKT* father = scn_find_object_by_id(rs, r->father);
        if (!father || father == r->object || !obj_is_a(father, CLS_GEO_OBJEKT))
            r->father = SCN_NO_ID;
    }
    while (!set.empty()) {
        size_t i = 0;
        while (i < set.size() && set[i]->father != SCN_NO_ID)
            i++;
        if (i == set.size())
            break;  // a cycle of fathers: left at the top level
        SceneReadRecord* top = set[i];
        GEO_OBJEKT* g = GEO(top->object);
        geo_update_world_matrix(g);
        for (SceneReadRecord* r : set) {
            if (r == top || r->father != top->id)
                continue;
            // The frame read is already in the father's coordinates: a plain link.
            geo_link_son(g, GEO(r->object));
            r->father = SCN_NO_ID;
        }
        set.erase(set.begin() + static_cast<long>(i));
    }
}

// ---- Materials ------------------------------------------------------------------------
void fill_texture_tables(SceneReaderState* rs)
{
    for (ListNode* n = rs->records; n; n = n->next) {
        SceneReadRecord* r = rec(n);
        if (r->is_sequence || obj_get_type(r->object) != CLS_TEXTUR_MAT)
            continue;
        for (int i = 0; i < TXM_SLOTS; i++) {
            QVL_OBJEKT* m = mapped(rs, r->words[i]);
            if (is_material(m) && obj_get_type(m) != CLS_TEXTUR_MAT)
                txm_set_slot(r->object, i, m);
        }
    }
    // Only now, with their tables filled, are texture materials compared.
    for (ListNode* n = rs->records; n; n = n->next) {
        SceneReadRecord* r = rec(n);
        if (!r->is_sequence && obj_get_type(r->object) == CLS_TEXTUR_MAT)
            imp_mat_note_duplicate(r->object);
    }
}

int bind_pending(GEO_OBJEKT* body, ScenePendingBinding* pb, QVL_OBJEKT* material, QVL_OBJEKT* texture_object)
{
    PointGroup group{};
    std::strcpy(group.name, "scene");
    group.owner = body;
    group.count = pb->count;
    group.ranges = pb->ranges;
    char msg[200] = "";
    if (texture_object)
        return svc_bind_material_ex(body, &group, material, msg, 0, texture_object);
    return svc_bind_material(body, &group, material, msg, 0);
}

int assign_body(SceneReaderState* rs, SceneReadRecord* r, ClaimedObjects& claimed)
{
    GEO_OBJEKT* body = GEO(r->object);
    int ok = 1;
    for (ListNode* n = r->texture_bindings; ok && n; n = n->next) {
        auto* pb = reinterpret_cast<ScenePendingBinding*>(n->data);
        QVL_OBJEKT* txo = scn_find_object_by_id(rs, pb->id);
        if (!txo || obj_get_type(txo) != CLS_TEXTUR_OBJ)
            continue;
        QVL_OBJEKT* m = first_material(rs, scn_find_read_record_by_id(rs, txo));
        if (!m || obj_get_type(m) != CLS_TEXTUR_MAT || !claim_texture_object(claimed, txo))
            continue;
        ok = bind_pending(body, pb, m, txo);
    }
    for (ListNode* n = r->bindings; ok && n; n = n->next) {
        auto* pb = reinterpret_cast<ScenePendingBinding*>(n->data);
        QVL_OBJEKT* m = mapped(rs, pb->id);
        if (!is_material(m))
            continue;
        ok = bind_pending(body, pb, m, nullptr);
    }
    drei_rebuild_material_bindings(body);
    return ok;
}

int assign_camera(SceneReaderState* rs, SceneReadRecord* r, ClaimedObjects& claimed)
{
    GEO_OBJEKT* cam = GEO(r->object);
    QVL_OBJEKT* m = first_material(rs, r);
    QVL_OBJEKT* l = scn_find_object_by_id(rs, r->words[0]);
    if (l && obj_get_type(l) == CLS_TEXTUR_OBJ) {
        QVL_OBJEKT* lm = first_material(rs, scn_find_read_record_by_id(rs, l));
        if (!lm || obj_get_type(lm) != CLS_TEXTUR_MAT || !claim_texture_object(claimed, l))
            return 1;
        return kam_couple_texture_object(cam, GEO(l), lm);
    }
    if (is_material(m))
        return mat_assign_to(m, cam);
    return 1;
}

int assign_materials(SceneReaderState* rs)
{
    svc_progress_open("Materialien zuweisen");
    ClaimedObjects claimed;
    fill_texture_tables(rs);
    int records = list_count(rs->records);
    float step = 1.0f / static_cast<float>(records + 1), at = 0.0f;
    int ok = 1;
    for (ListNode* n = rs->records; ok && n; n = n->next) {
        SceneReadRecord* r = rec(n);
        svc_progress_set(at += step);
        if (r->is_sequence || !r->object || !obj_is_a(r->object, CLS_GEO_OBJEKT))
            continue;
        int type = obj_get_type(r->object);
        if (type == CLS_TEXTUR_OBJ)
            continue;
        if (type == CLS_KAMERA) {
            ok = assign_camera(rs, r, claimed);
        } else if (type == CLS_DREI_OBJEKT) {
            ok = assign_body(rs, r, claimed);
            forget_deleted_texture_objects(rs, claimed);
        } else {
            for (ListNode* m = r->materials; ok && m; m = m->next) {
                QVL_OBJEKT* mat = mapped(rs, static_cast<uint32_t>(m->data));
                if (is_material(mat))
                    ok = mat_assign_to(mat, GEO(r->object));
            }
        }
    }
    svc_progress_close();
    return ok;
}

// ---- Sequences -----------------------------------------------------------------------
// The sequence of an object about to go passes to the object that takes its
// place, or is freed when there is none or that one has a sequence already
// (with replace, that one's sequence is freed instead and the passed one
// takes its place); sequences aiming at it aim at that object (or at
// nothing) instead.
void rehome_sequence(QVL_OBJEKT* from, QVL_OBJEKT* to, bool replace = false)
{
    svc_seq_replace_target(from, to != from ? to : nullptr);
    SequenceRecord* seq = svc_seq_find_for_object(from);
    if (!seq)
        return;
    if (replace && to && to != from)
        while (SequenceRecord* old = svc_seq_find_for_object(to))
            svc_seq_free(old);
    if (to && to != from && !svc_seq_find_for_object(to))
        svc_seq_set_bound_object(seq, to);
    else
        svc_seq_free(seq);
}

void bind_sequences(SceneReaderState* rs)
{
    for (ListNode* n = rs->records; n; n = n->next) {
        SceneReadRecord* r = rec(n);
        if (!r->is_sequence || !r->sequence)
            continue;
        SequenceRecord* seq = r->sequence;
        r->sequence = nullptr;
        QVL_OBJEKT* o = scn_find_object_by_id(rs, r->words[0]);
        // An object has one sequence: a further one naming the same object is
        // dropped, as nothing would take it along when the object goes.
        if (!o || svc_seq_find_for_object(o)) {
            svc_seq_free(seq);
            continue;
        }
        svc_seq_bind_object(seq, o, scn_find_object_by_id(rs, r->words[1]), r->words[2]);
    }
}

// ---- Taking a failed read back -----------------------------------------------------------
void discard_all_read(SceneReaderState* rs)
{
    imp_mat_forget();
    for (ListNode* n = rs->records; n; n = n->next) {
        SceneReadRecord* r = rec(n);
        if (r->is_sequence) {
            if (r->sequence)
                svc_seq_free(r->sequence);
        } else if (r->object) {
            obj_delete(r->object);
        }
        r->object = nullptr;
        r->sequence = nullptr;
    }
    scn_reader_reset(rs);
}

QVL_OBJEKT* other_camera(const QVL_OBJEKT* read)
{
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (o != read && obj_get_type(o) == CLS_KAMERA)
            return o;
    }
    return nullptr;
}

// Puts `keeper` where `read` stands in the object world (newest first), so
// that the world's order stays the order of the file read.
void take_place_of(QVL_OBJEKT* keeper, QVL_OBJEKT* read)
{
    ListNode* at = list_find(reinterpret_cast<intptr_t>(read), ObjectWorld);
    if (!at || keeper == read || !list_find(reinterpret_cast<intptr_t>(keeper), ObjectWorld))
        return;
    list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(keeper));
    list_insert_before(&ObjectWorld, reinterpret_cast<intptr_t>(keeper), reinterpret_cast<intptr_t>(read));
}

const ChunkEntry* entry_of(const char id[4])
{
    for (const ChunkEntry& e : chunk_table)
        if (std::memcmp(e.id, id, 4) == 0)
            return &e;
    return nullptr;
}

// Reads one chunk (its header read). 1 when read, 0 when it is to be
// skipped, -1 on failure.
int read_chunk(SceneReaderState* rs, FILE* f, uint32_t* code, const char id[4], SceneKindSet kinds, int sequences)
{
    const ChunkEntry* e = entry_of(id);
    if (e) {
        if (!(kinds & (1u << e->class_id)))
            return 0;
        if (e->kind == KIND_CAMERA && rs->camera)
            return 0;
        QVL_OBJEKT* o = e->read(rs, f, code);
        if (!o)
            return -1;
        switch (e->kind) {
        case KIND_GEO:
        case KIND_CAMERA: geo_sync_points(GEO(o)); break;
        case KIND_GMAT:
            if (!list_append(&rs->gmats, reinterpret_cast<intptr_t>(o))) {
                *code = SCN_ERR_MEMORY;
                return -1;
            }
            break;
        case KIND_SURF: imp_mat_note_duplicate(o); break;
        case KIND_TXM:
            // A texture material with a table is compared once its table is filled.
            if (std::memcmp(id, SCN_CHUNK_TXMA, 4) == 0)
                imp_mat_note_duplicate(o);
            break;
        case KIND_FOG: break;
        }
        if (e->kind == KIND_CAMERA)
            rs->camera = GEO(o);
        return 1;
    }
    if (!sequences)
        return 0;
    if (std::memcmp(id, SCN_CHUNK_SEQ1, 4) == 0)
        return scn_read_seq1(rs, f, code) ? 1 : -1;
    if (std::memcmp(id, SCN_CHUNK_SEQU, 4) == 0)
        return scn_read_sequ(rs, f, code) ? 1 : -1;
    return 0;
}

// The chunk loop: reads or skips each chunk after INFO until the FORM or the
// count of INFO ends. 1, or 0 with the code set.
int read_chunks(SceneReaderState* rs, FILE* f, uint32_t* code, uint32_t form_length, SceneKindSet kinds, int sequences)
{
    uint32_t count = rs->info.count;
    float step = count ? 1.0f / static_cast<float>(count) : 1.0f;
    float low = 0.0f;
    uint32_t chunks = 0;
    uint64_t end = static_cast<uint64_t>(form_length) + 8;
    *code = SCN_OK;
    // The ends are tested before each chunk header: a scene written without
    // any chunk (no object of a written kind, no sequence) reads back empty.
    while (*code == SCN_OK && chunks < count) {
        long pos = file_tell(f);
        if (pos < 0 || static_cast<uint64_t>(pos) >= end)
            break;
        char id[4];
        uint32_t length = 0;
        if (!scn_read_chunk_head(f, id, &length)) {
            *code = SCN_ERR_IO;
            break;
        }
        rs->slice = SceneSlice{low, low + step};
        svc_progress_set(low);
        int r = read_chunk(rs, f, code, id, kinds, sequences);
        if (r < 0) {
            if (*code == SCN_OK)
                *code = SCN_ERR_IO;
            break;
        }
        if (r == 0) {
            if (!scn_skip(f, length)) {
                *code = SCN_ERR_IO;
                break;
            }
            rs->next_id++;
        }
        chunks++;
        low += step;
    }
    return *code == SCN_OK;
}

// The camera read goes into a camera that was there before, which keeps
// its place in the scene.
void merge_camera(SceneReaderState* rs, int add_to_pkl)
{
    GEO_OBJEKT* cam = rs->camera;
    rs->camera = nullptr;
    QVL_OBJEKT* existing = other_camera(&cam->obj);
    if (!existing || !obj_copy_to(&cam->obj, existing))
        return;
    // The camera takes the values of the camera read, its sequence and its
    // place among the objects (so that it is written where the file had it).
    rehome_sequence(&cam->obj, existing, true);
    take_place_of(existing, &cam->obj);
    // A background texture object comes as a copy: it takes the place and
    // the name of the one read, which goes with the camera.
    GEO_OBJEKT* read_txo = KAM(cam)->texture_object;
    GEO_OBJEKT* copy_txo = KAM(GEO(existing))->texture_object;
    std::string txo_name = read_txo ? read_txo->obj.name : "";
    if (read_txo && copy_txo)
        take_place_of(&copy_txo->obj, &read_txo->obj);
    obj_delete(&cam->obj);
    if (read_txo && copy_txo)
        obj_set_name(&copy_txo->obj, txo_name.c_str());
    obj_set_name(existing, rs->camera_name);
    if (add_to_pkl)
        pkl_add_object(pkl_main_id, GEO(existing));
}

// Links what a complete chunk loop read: hierarchy, materials, sequences,
// the duplicates, the main plot-body list, the camera and the ambient
// light. 1, or 0 when the materials could not all be assigned.
int link_read(SceneReaderState* rs, int add_to_pkl)
{
    link_hierarchy(rs);
    int materials_ok = assign_materials(rs);
    bind_sequences(rs);
    // The duplicates go; their records must not be looked at any more.
    for (ListNode* n = rs->records; n; n = n->next)
        if (!rec(n)->is_sequence && imp_mat_is_duplicate(rec(n)->object)) {
            rehome_sequence(rec(n)->object, imp_mat_map(rec(n)->object));
            rec(n)->object = nullptr;
        }
    imp_mat_delete_duplicates();
    for (ListNode* n = rs->records; n; n = n->next) {
        QVL_OBJEKT* o = rec(n)->object;
        if (rec(n)->is_sequence || !o || !obj_is_a(o, CLS_GEO_OBJEKT) || obj_is_secret(o))
            continue;
        if (add_to_pkl)
            pkl_add_object(pkl_main_id, GEO(o));
    }
    scn_free_read_records(rs);
    if (rs->camera)
        merge_camera(rs, add_to_pkl);
    if (rs->gmats) {
        // The first plain material is the ambient light of the file: it
        // colours the ambient light, which takes its place. The other plain
        // materials (a camera's background colour among them) stay as read.
        auto* first = reinterpret_cast<QVL_OBJEKT*>(rs->gmats->data);
        if (mat_ambient_light && obj_copy_to(first, mat_ambient_light)) {
            rehome_sequence(first, mat_ambient_light);
            take_place_of(mat_ambient_light, first);
            obj_delete(first);
        }
    }
    return materials_ok;
}

// The state of one read, freed however the read ends.
struct ReadState {
    SceneReaderState rs{};
    ReadState() = default;
    ReadState(const ReadState&) = delete;
    ReadState& operator=(const ReadState&) = delete;
    ~ReadState() { scn_reader_reset(&rs); }
};

}  // namespace

int scn_read_scene_file(const char* name, uint32_t* code, SceneKindSet kinds, int read_sequences, int add_to_pkl)
{
    uint32_t form_length = 0;
    FILE* f = scn_open_read(name, code, &form_length);
    if (!f)
        return 0;
    svc_wait_cursor(1);
    ReadState state;
    SceneReaderState* rs = &state.rs;
    imp_mat_forget();
    long size = file_size(f);
    rs->file_size = size > 0 ? static_cast<uint64_t>(size) : 0;
    // The FORM length is the file size - 8, patched in when a save ends: a
    // file cut short, or one whose save never finished (length 0), is no scene.
    if (size < 0 || static_cast<uint64_t>(form_length) + 8 != static_cast<uint64_t>(size)) {
        *code = SCN_ERR_IO;
        file_close(f);
        svc_wait_cursor(0);
        return 0;
    }
    if (!scn_read_info(f, &rs->info, code)) {
        file_close(f);
        svc_wait_cursor(0);
        return 0;
    }
    int sequences = read_sequences && svc_seq_available();
    svc_progress_open(name);
    int read = read_chunks(rs, f, code, form_length, kinds, sequences);
    svc_progress_close();
    file_close(f);
    if (!read) {
        discard_all_read(rs);
        svc_wait_cursor(0);
        return 0;
    }
    int linked = link_read(rs, add_to_pkl);
    svc_wait_cursor(0);
    if (!linked) {
        *code = SCN_ERR_LINK;
        return 0;
    }
    *code = SCN_OK;
    return 1;
}

namespace {
// The read entry points: after a success the file is the current scene file.
int read_and_note_name(const char* name, uint32_t* code, SceneKindSet kinds, int add_to_pkl)
{
    if (!scn_read_scene_file(name, code, kinds, 1, add_to_pkl))
        return 0;
    if (name != scn_current_name) {
        strncpy(scn_current_name, name, SCN_NAME_MAX - 1);
        scn_current_name[SCN_NAME_MAX - 1] = '\0';
    }
    return 1;
}
}  // namespace

int scn_read_scene(const char* name, uint32_t* code, int add_to_pkl)
{
    return read_and_note_name(name, code, SCN_ALL_KINDS, add_to_pkl);
}

int scn_read_kind_set(const char* name, uint32_t* code)
{
    SceneKindSet kinds = (1u << CLS_GRUND_MAT) | (1u << CLS_OBERFL_MAT) | (1u << CLS_TEXTUR_MAT) | (1u << CLS_NEBEL);
    return read_and_note_name(name, code, kinds, 0);
}

int scn_read_kinds(const char* name, uint32_t* code, int count, const int* class_ids)
{
    SceneKindSet kinds = 0;
    for (int i = 0; class_ids && i < count; i++)
        if (class_ids[i] >= 1 && class_ids[i] <= 18)
            kinds |= 1u << class_ids[i];
    return read_and_note_name(name, code, kinds, 0);
}
