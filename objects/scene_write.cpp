// The scene writer: the written-object list, one chunk per object and per
// sequence, and the INFO chunk rewritten with the count and checksums.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/list.h"
#include "objects/classes.h"
#include "objects/geo_objekt.h"
#include "objects/scene_chunks.h"
#include "objects/services.h"
#include "platform/path_map.h"

namespace {

using ChunkWriter = int (*)(FILE* f, uint32_t* code, QVL_OBJEKT* o);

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

// Where the scene is written before it replaces the file of that name. An
// existing plain file (through a link, its real file) is replaced only by a
// complete scene: the chunks go into a fresh file beside it, which is renamed
// over it at the end, so a save that fails half-way keeps the old scene.
// Anything else that exists (a device, a pipe) is written directly.
struct SaveTarget {
    std::string final_name;  // the file that holds the scene afterwards
    std::string write_name;  // the file being written
    bool replaces = false;   // write_name is a fresh file beside final_name
    bool removable = true;   // a failed write_name may be removed
    mode_t mode = 0;         // permissions of the file being replaced
};

SaveTarget save_target_of(const char* name)
{
    SaveTarget t;
    t.final_name = name;
    // The suite's name (drive, backslashes) as the host knows the file.
    const std::string host = plat_map_path(name);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        t.write_name = name;
        return t;
    }
    if (!S_ISREG(st.st_mode)) {
        t.write_name = name;
        t.removable = false;
        return t;
    }
    char real[PATH_MAX];
    t.final_name = realpath(host.c_str(), real) ? real : host;
    t.write_name = t.final_name + ".q3~";
    t.replaces = true;
    t.mode = st.st_mode & 07777;
    return t;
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
    SaveTarget target = save_target_of(name);
    FILE* f = scn_open_write(target.write_name.c_str(), code);
    if (!f && target.replaces && *code == SCN_ERR_OPEN) {
        // No fresh file can be made beside it (a folder that takes no new
        // files): the file itself is written, as it can be.
        target = SaveTarget{};
        target.final_name = target.write_name = name;
        f = scn_open_write(name, code);
    } else if (!f && target.replaces) {
        remove(plat_map_path(target.write_name.c_str()).c_str());
    }
    if (!f) {
        list_free(written);
        return 0;
    }
    scn_writer.written = written;
    svc_wait_cursor(1);
    svc_progress_open(name);
    int total = list_count(objects) + list_count(sequences);
    float step = total > 0 ? 1.0f / static_cast<float>(total) : 1.0f;
    float low = 0.0f;
    SceneInfo info{SCN_FORMAT_MAJOR, SCN_FORMAT_MINOR, 0, 0, 0};
    long info_pos = 0;
    int ok = scn_write_info(f, &info, code, &info_pos);
    for (ListNode* n = written; ok && n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        scn_set_slice(low, low + step);
        svc_progress_set(low);
        if (obj_is_a(o, CLS_GEO_OBJEKT)) {
            uint32_t points = 0, topology = 0;
            geo_points_checksum(GEO(o), &points);
            geo_topology_checksum(GEO(o), &topology);
            info.point_sum ^= points;
            info.topo_sum ^= topology;
        }
        ok = writer_of(obj_get_type(o))(f, code, o);
        if (ok)
            info.count++;
        low += step;
    }
    for (ListNode* n = sequences; ok && n; n = n->next) {
        scn_set_slice(low, low + step);
        svc_progress_set(low);
        ok = scn_write_seq1(f, code, reinterpret_cast<SequenceRecord*>(n->data));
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
    scn_writer.written = nullptr;
    list_free(written);
    svc_wait_cursor(0);
    if (ok && target.replaces) {
        chmod(target.write_name.c_str(), target.mode);
        if (rename(target.write_name.c_str(), target.final_name.c_str()) != 0) {
            ok = 0;
            *code = SCN_ERR_IO;
        }
    }
    if (!ok) {
        // A partial file must not pass for a scene; the old one stays as it was.
        if (target.removable)
            remove(plat_map_path(target.write_name.c_str()).c_str());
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
