// Import of the older Qvl2 files: the top level, which tells the kinds of
// file apart by their tag and reads an object file with its material file,
// the big-endian reading helpers the readers share, and the centring of what
// was read. The object, material, polygon and camera readers stand in the
// files imp_qvl2_*.cpp beside this one.
#include "objects/import/imp_qvl2.h"

#include <cstring>

#include "base/bfile.h"
#include "base/ffp.h"
#include "base/util.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/import/imp_dxf.h"
#include "objects/import/imp_qvl2_internal.h"
#include "objects/materials/imp_mat.h"
#include "objects/system/services.h"

namespace qvl2 {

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

}  // namespace qvl2

using namespace qvl2;

namespace {

const char* base_name(const char* name)
{
    const char* s = name;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            s = p + 1;
    return s;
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
