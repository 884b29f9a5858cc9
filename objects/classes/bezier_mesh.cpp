// Bezier surfaces as triangle bodies (the tool "Bezier->Drei") and the flat
// net of the creation panel "Bezier-Flach" and the sampling form's OK.
#include <cstdio>
#include <cstring>

#include "objects/classes/bezier.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"

namespace {

// Turns a Bezier surface into a triangle body and lays out flat Bezier nets. The tool callbacks
// accept only a CLS_BEZIER object, and run passes it to bez_to_drei, which samples the surface on
// an rx by ry grid, joins the samples into triangles and swaps the new body into the main plot
// list. bez_build_flat sizes the net first, then places its points and computes the surface from
// them. bez_sampling_form_ok passes on only sizes that do not shrink the net.
constexpr int MSG_LEN = TOOLREG_MSG_SIZE;

void help(TwinWindow* w) { svc_help_show(w, "TL_BEZ2DREI"); }
intptr_t begin(void) { return 1; }

int check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (o && obj_is_a(o, CLS_BEZIER))
        return 1;
    std::snprintf(msg, MSG_LEN, "Nicht geklappt");
    return 0;
}

int run(ListNode* list, intptr_t, char* msg)
{
    QVL_OBJEKT* o = list ? reinterpret_cast<QVL_OBJEKT*>(list->data) : nullptr;
    if (!o || !obj_is_a(o, CLS_BEZIER)) {
        std::snprintf(msg, MSG_LEN, "Nicht geklappt");
        return 0;
    }
    return bez_to_drei(GEO(o), msg) ? 1 : 0;
}

}  // namespace

GEO_OBJEKT* bez_to_drei(GEO_OBJEKT* b, char* msg)
{
    // Written first and cleared only at the end, so each early return leaves this text standing
    // for the caller.
    if (msg)
        std::snprintf(msg, MSG_LEN, "Kein Speicher");
    if (!b || !obj_is_a(&b->obj, CLS_BEZIER))
        return nullptr;
    int nx = 0, ny = 0, rx = 0, ry = 0;
    bez_get_net_size(b, &nx, &ny, &rx, &ry);
    // The parameter steps below divide by rx - 1 and ry - 1, so each direction needs two samples.
    if (rx < 2 || ry < 2)
        return nullptr;
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    if (!o)
        return nullptr;
    GEO_OBJEKT* d = GEO(o);
    char name[OBJ_NAME_LEN + 8];
    std::snprintf(name, sizeof name, "DREI_%s", b->obj.name);
    obj_set_name(o, name);
    geo_copy_coord_system(b, d);
    // Each grid cell gives two triangles: rx = 4 and ry = 3 need 12 points and 2 * 3 * 2 = 12
    // triangles. Both are reserved before sampling, so a failure only has to delete the new body.
    if (!geo_set_point_count(d, rx * ry) || !drei_set_triangle_count(d, 2 * (rx - 1) * (ry - 1))) {
        obj_delete(o);
        return nullptr;
    }
    svc_wait_cursor(1);
    float step_u = 1.0f / static_cast<float>(rx - 1), step_v = 1.0f / static_cast<float>(ry - 1);
    float v = 0.0f;
    for (int j = 0; j < ry; j++, v += step_v) {
        float u = 0.0f;
        for (int i = 0; i < rx; i++, u += step_u) {
            float p[3];
            bez_surface_point(b, u, v, p);
            Vec3 q = {p[0], p[1], p[2]};
            geo_set_point(d, j * rx + i, &q);
        }
    }
    for (int j = 0; j + 1 < ry; j++)
        for (int i = 0; i + 1 < rx; i++) {
            // Here a is the cell's corner in row j and c the one above it in row j + 1. With rx =
            // 4, i = 1 and j = 1 they are 5 and 9, giving (5, 6, 9) and (9, 6, 10), which wind the
            // same way.
            int a = j * rx + i, c = a + rx;
            drei_add_triangle_flagged(d, a, a + 1, c);
            drei_add_triangle_flagged(d, c, a + 1, c + 1);
        }
    geo_points_changed(d);
    // The mesh takes the surface's place only where the surface was listed; the surface object
    // itself stays alive.
    if (pkl_contains(pkl_main_id, b)) {
        pkl_remove_object(pkl_main_id, b);
        pkl_add_object(pkl_main_id, d);
        svc_dm_redraw();
    }
    svc_wait_cursor(0);
    if (msg)
        msg[0] = 0;
    return d;
}

int bez_register_to_drei_tool(void) { return tman_register_tool("Bezier->Drei", CLS_BEZIER, help, begin, check, run); }

int bez_build_flat(GEO_OBJEKT* b, float dx, float dy, int u, int v, char* msg)
{
    if (u < 2 || v < 2) {
        if (msg)
            std::snprintf(msg, 200, "nicht kleiner als 2");
        return 0;
    }
    if (!bez_set_net_size(b, u, v))
        return 0;
    for (int j = 0; j < v; j++)
        for (int i = 0; i < u; i++) {
            // Centres the net on the origin: dx = 10 and u = 5 give x = -5, -2.5, 0, 2.5 and 5.
            // The check above keeps both divisors at 1 or more.
            Vec3 p = {-dx / 2 + i * dx / (u - 1), -dy / 2 + j * dy / (v - 1), 0.0f};
            geo_set_point(b, j * u + i, &p);
        }
    bez_set_plot_flags(b, 3);
    bez_compute_surface(b);
    return 1;
}

int bez_sampling_form_ok(GEO_OBJEKT* b, int rx, int ry)
{
    int nx = 0, ny = 0;
    bez_get_net_size(b, &nx, &ny, nullptr, nullptr);
    if (rx >= nx && ry >= ny && bez_resize_net(b, rx, ry))
        return 1;
    bez_notice("Nicht geklappt");
    return 0;
}
