// The scene writer: the written-object list, one chunk per object and per
// sequence, and the INFO chunk rewritten with the count and checksums.
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/scene/scene_chunks.h"
#include "objects/system/services.h"

namespace {

using ChunkWriter = int (*)(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);

ChunkWriter writer_of(int class_id)
{
    switch (class_id) {
    case CLS_DREI_OBJEKT: return scn_write_dre2;
    case CLS_GRUND_MAT: return scn_write_gmat;
    case CLS_POL_OBJEKT: return scn_write_poly;
    case CLS_POL2D_OBJEKT: return scn_write_pol2;
    case CLS_OBERFL_MAT: return scn_write_surf;
    case CLS_KAMERA: return scn_write_rka2;
    case CLS_BEZIER: return scn_write_rbez;
    case CLS_LICHT: return scn_write_lgh3;
    case CLS_TEXTUR_MAT: return scn_write_txm1;
    case CLS_TEXTUR_OBJ: return scn_write_txo1;
    case CLS_NEBEL: return scn_write_nebl;
    default: return nullptr;
    }
}

int written_kind_of_data(intptr_t data) { return scn_is_written_kind(reinterpret_cast<QVL_OBJEKT*>(data)); }

// Every reader takes the first plain material of a file for the ambient
// light. So when plain materials are written, the ambient light goes right
// before the first of them (and is written even when the list lacks it):
// a camera's sky or a body's plain colour written ahead of it would become
// the ambient light when the file is read back. Where it already leads,
// nothing moves. 1, or 0 when the list cannot grow.
int ambient_light_first(ListNode** written, int* added)
{
    *added = 0;
    QVL_OBJEKT* ambient = mat_ambient_light;
    ListNode* first = *written;
    while (first && obj_get_type(reinterpret_cast<QVL_OBJEKT*>(first->data)) != CLS_GRUND_MAT)
        first = first->next;
    if (!ambient || !first || reinterpret_cast<QVL_OBJEKT*>(first->data) == ambient)
        return 1;
    auto word = reinterpret_cast<intptr_t>(ambient);
    if (list_find(word, *written))
        list_remove(written, word);
    else
        *added = 1;
    return list_insert_before(written, word, first->data);
}

}  // namespace

int scn_is_written_kind(const QVL_OBJEKT* o) { return o && writer_of(obj_get_type(o)) != nullptr; }

int scn_write_scene_file(const char* name, uint32_t* code, ListNode* objects, ListNode* sequences)
{
    // The written-object list keeps the order of the given list.
    ListNode* written = nullptr;
    for (ListNode* n = objects; n; n = n->next)
        if (written_kind_of_data(n->data) && !list_append(&written, n->data)) {
            list_free(written);
            *code = SCN_ERR_MEMORY;
            return 0;
        }
    int ambient_added = 0;
    if (!ambient_light_first(&written, &ambient_added)) {
        list_free(written);
        *code = SCN_ERR_MEMORY;
        return 0;
    }
    // The scene goes into a fresh file beside the old one and replaces it
    // only when complete; where no such file can be made the save fails and
    // the old scene stays as it was.
    FileSave target = file_save_plan(name, ".q3~");
    FILE* f = nullptr;
    if (target.part.empty())
        *code = SCN_ERR_OPEN;
    else
        f = scn_open_write(target.part.c_str(), code);
    if (!f) {
        file_save_finish(target, 0);
        list_free(written);
        return 0;
    }
    SceneWriterState ws{written, SceneSlice{0.0f, 1.0f}};
    svc_wait_cursor(1);
    svc_progress_open(name);
    int total = list_count(objects) + ambient_added + list_count(sequences);
    float step = total > 0 ? 1.0f / static_cast<float>(total) : 1.0f;
    float low = 0.0f;
    SceneInfo info{SCN_FORMAT_MAJOR, SCN_FORMAT_MINOR, 0, 0, 0};
    long info_pos = 0;
    int ok = scn_write_info(f, &info, code, &info_pos);
    for (ListNode* n = written; ok && n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        ws.slice = SceneSlice{low, low + step};
        svc_progress_set(low);
        if (obj_is_a(o, CLS_GEO_OBJEKT)) {
            uint32_t points = 0, topology = 0;
            geo_points_checksum(GEO(o), &points);
            geo_topology_checksum(GEO(o), &topology);
            info.point_sum ^= points;
            info.topo_sum ^= topology;
        }
        ok = writer_of(obj_get_type(o))(&ws, f, code, o);
        if (ok)
            info.count++;
        low += step;
    }
    for (ListNode* n = sequences; ok && n; n = n->next) {
        ws.slice = SceneSlice{low, low + step};
        svc_progress_set(low);
        ok = scn_write_seq1(&ws, f, code, reinterpret_cast<SequenceRecord*>(n->data));
        if (ok)
            info.count++;
        low += step;
    }
    svc_progress_close();
    if (ok) {
        long end = file_tell(f);
        ok = scn_patch_length(f, 4) && file_seek(f, info_pos) == 0 && scn_write_info(f, &info, code, nullptr) &&
             file_seek(f, end) == 0;
        if (!ok)
            *code = SCN_ERR_IO;
    }
    if (file_close(f) != 0 && ok) {
        ok = 0;
        *code = SCN_ERR_IO;
    }
    list_free(written);
    svc_wait_cursor(0);
    if (!file_save_finish(target, ok)) {
        // A partial file must not pass for a scene; the old one stays as it was.
        if (*code == SCN_OK)
            *code = SCN_ERR_IO;
        return 0;
    }
    *code = SCN_OK;
    return 1;
}

int scn_write_scene(const char* name, uint32_t* code, ListNode* objects)
{
    return scn_write_scene_file(name, code, objects, nullptr);
}

int scn_save_scene(const char* name, uint32_t* code, ListNode* objects)
{
    if (!scn_write_scene_file(name, code, objects, svc_seq_list()))
        return 0;
    if (name != scn_current_name) {
        strncpy(scn_current_name, name, SCN_NAME_MAX - 1);
        scn_current_name[SCN_NAME_MAX - 1] = '\0';
    }
    return 1;
}
