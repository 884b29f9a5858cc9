// The camera file of the older Qvl2 files: the camera with its lights (with
// spot data in "KA1" files) and the ambient light, and the hand-over of the
// imported camera to a camera that was there before.
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/import/imp_qvl2.h"
#include "objects/import/imp_qvl2_internal.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/grund_mat.h"
#include "objects/system/services.h"

using namespace qvl2;

namespace {

constexpr double RAD_TO_DEG = 57.29575495751519;

}  // namespace

namespace qvl2 {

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

}  // namespace qvl2
