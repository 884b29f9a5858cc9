// The generator tools of the tool bench: the state of their live
// definitions, the helpers the tools share, the entry points the modeler
// calls and the tools' registration.
#include "modeler/tools/gen_tools_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/list.h"
#include "base/utf8.h"
#include "objects/classes/drei_objekt.h"
#include "objects/classes/lattice.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/tools/tool_progress.h"
#include "geometry/generators.h"
#include "geometry/triangulate.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"
#include "modeler/help/help.h"
#include "modeler/views/dm.h"

namespace gen_tools {

// One slot for each kind of live tool, indexed by the GEN_ constants, so at most one definition of
// a kind runs at a time. The tools, hooks and panel callbacks share these slots: a run function
// fills one, rebuild renews its body and finish empties its object pointers. The values in v
// outlive finish, so a later run can start from the last settings.
Def defs[GEN_DEFINITIONS];

// The slot's address is the lock owner: it differs for each kind and stays fixed, so the lock and
// unlock calls made for one kind pass the same value.
intptr_t owner(int kind) { return reinterpret_cast<intptr_t>(&defs[kind]); }

void copy_name(char* dst, size_t size, const char* src) { utf8_copy_text(dst, size, src); }

// World bounding box of an object's points; 0 without points.
int world_box(GEO_OBJEKT* o, Vec3* mn, Vec3* mx)
{
    int n = geo_get_point_count(o);
    if (n <= 0)
        return 0;
    // geo_point_to_world below needs the current matrix, so it is refreshed once before the loop.
    geo_update_world_matrix(o);
    for (int i = 0; i < n; i++) {
        Vec3 p;
        geo_get_point(o, i, &p);
        geo_point_to_world(o, &p);
        // The first point seeds both corners, so a single point gives a box of size zero. Without
        // points the corners stay as the caller set them.
        if (i == 0)
            *mn = *mx = p;
        mn->x = std::fmin(mn->x, p.x), mn->y = std::fmin(mn->y, p.y), mn->z = std::fmin(mn->z, p.z);
        mx->x = std::fmax(mx->x, p.x), mx->y = std::fmax(mx->y, p.y), mx->z = std::fmax(mx->z, p.z);
    }
    return 1;
}

// Longest side of the world box, from which radii and offsets are scaled: a box of 4 x 2 x 0 gives
// 4. Without points, or when all of them coincide, it gives 1, so the result is positive.
float cube_edge(GEO_OBJEKT* o)
{
    Vec3 mn, mx;
    if (!world_box(o, &mn, &mx))
        return 1;
    float e = std::fmax(mx.x - mn.x, std::fmax(mx.y - mn.y, mx.z - mn.z));
    return e > 0 ? e : 1;
}

// Deletes an object that belongs to the definition. The slot's pointer is cleared first, and
// self_deleting makes gen_object_deleted skip this kind; otherwise the deletion would end the
// definition. The former flag value is put back, not 0, so a nested call does not lift the guard
// of the outer one. Null does nothing.
void delete_own(int kind, GEO_OBJEKT*& o)
{
    GEO_OBJEKT* g = o;
    o = nullptr;
    if (!g)
        return;
    int was = defs[kind].self_deleting;
    defs[kind].self_deleting = 1;
    obj_unlock(&g->obj, owner(kind));
    obj_delete(&g->obj);
    defs[kind].self_deleting = was;
}

// The display's pens of generator work: the preview pen for a body being
// defined, the input pen for the objects it is built from; -1 when the
// display has no pen to spare.
namespace {
void set_pen(GEO_OBJEKT* o, int which)
{
    int pen = gen_display_pen(which);
    if (o && pen >= 0)
        dm_set_object_pen(o, pen);
}
}  // namespace
void preview_pen(GEO_OBJEKT* o) { set_pen(o, 1); }
void input_pen(GEO_OBJEKT* o) { set_pen(o, 2); }
void clear_pen(GEO_OBJEKT* o)
{
    if (o)
        dm_clear_object_pen(o);
}

// A null msg is accepted; a real one must hold at least GEN_MSG_SIZE bytes.
void set_msg(char* msg, const char* text)
{
    if (msg)
        std::snprintf(msg, GEN_MSG_SIZE, "%s", text);
}

// Reads the first node only; an empty list gives null.
GEO_OBJEKT* only_object(ListNode* list) { return list ? GEO(reinterpret_cast<QVL_OBJEKT*>(list->data)) : nullptr; }

bool is_line(GEO_OBJEKT* o) { return o && obj_is_a(&o->obj, CLS_POL_OBJEKT); }

namespace {

// Begin step of the tools that need no preparation; band_begin and polygon_begin take its place
// where a flag must be set.
intptr_t accept_all() { return 1; }

// The help page of each tool, by its topic.
const char* const help_topics[] = {"TOOLSCHLAUCH", "TOOLTRIANG",         "TOOLPOL2D",  "TOOLBAND",
                                   "TOOL3DPOL",    "TOOLROTAT",          "TOOLHELIX",  "TOOLPOLUMPOL",
                                   "TL_SUB_POL",   "TL_DELSUB_POL",      "TOOLADDPTS", "TOOLADDSELPTS",
                                   "TL_3D_GITTER", "TOOLGEOKUGELWICKEL", "TL_POL2SEQ"};
template <int I>
void help(TwinWindow* win)
{
    help_show(win, help_topics[I]);
}

}  // namespace

}  // namespace gen_tools

using namespace gen_tools;

int gen_display_pen(int which)
{
    int pens[8];
    int n = dm_get_pen_cycle(pens, 8);
    if (n <= 0 || which < 0)
        return -1;
    // A cycle shorter than asked for repeats its last pen: with two pens, which 2 gives pens[1];
    // with one pen, previews and inputs look alike.
    return pens[which < n ? which : n - 1];
}

GenValues* gen_values(int kind) { return kind >= 0 && kind < GEN_DEFINITIONS ? &defs[kind].v : nullptr; }
GEO_OBJEKT* gen_definition_body(int kind) { return kind >= 0 && kind < GEN_DEFINITIONS ? defs[kind].body : nullptr; }
GEO_OBJEKT* gen_definition_aux(int kind) { return kind >= 0 && kind < GEN_DEFINITIONS ? defs[kind].aux : nullptr; }

void gen_changed(int kind)
{
    if (kind < 0 || kind >= GEN_DEFINITIONS || !defs[kind].running)
        return;
    Def& d = defs[kind];
    // The panel may report a change that altered nothing, so the values are compared with those of
    // the last build. The name is left out, since it does not affect the shape; finish applies it.
    if (std::memcmp(d.v.n, d.built.n, sizeof d.v.n) != 0 || std::memcmp(d.v.f, d.built.f, sizeof d.v.f) != 0)
        rebuild(kind);
}

// Clamps to the four closing modes: -2 becomes 0, and 7 becomes 3.
void gen_set_polygon_modus(int modus) { defs[GEN_BAND].modus = modus < 0 ? 0 : modus > 3 ? 3 : modus; }

// Ends the definition and keeps its body, unlike closing the panel, which deletes the body first.
void gen_confirm(intptr_t kind)
{
    if (kind >= 0 && kind < GEN_DEFINITIONS)
        finish(static_cast<int>(kind));
}

void gen_object_deleted(QVL_OBJEKT* o)
{
    for (int kind : {GEN_BAND, GEN_TUBE, GEN_ROTATION, GEN_HELIX, GEN_WRAP, GEN_POLUMPOL}) {
        Def& d = defs[kind];
        // Deletions made by delete_own or during finish are expected and must not end the
        // definition a second time.
        if (!d.running || d.self_deleting || d.finishing || !o)
            continue;
        GEO_OBJEKT* g = GEO(o);
        bool input = g == d.in[0] || g == d.in[1] || (g == d.aux && d.aux);
        if (g == d.body) {
            // Cleared before finish, which would otherwise unlock and rename an object that is
            // going.
            d.body = nullptr;
            if (g == d.in[1])
                d.in[1] = nullptr;
            if (kind == GEN_WRAP)
                obj_unlock(&d.in[0]->obj, owner(kind));
            finish(kind);
            return;
        }
        if (input) {
            if (g == d.in[0])
                d.in[0] = nullptr;
            if (g == d.in[1])
                d.in[1] = nullptr;
            if (g == d.aux)
                d.aux = nullptr;
            // A body cannot outlive its input here: it is deleted before finish, which would keep
            // any body still in the slot.
            delete_own(kind, d.body);
            finish(kind);
            return;
        }
    }
}

int gen_object_moved(GEO_OBJEKT* o)
{
    // GEN_WRAP is not listed, so moving a wrapped object leaves its copy as it was built.
    for (int kind : {GEN_BAND, GEN_TUBE, GEN_ROTATION, GEN_HELIX, GEN_POLUMPOL}) {
        Def& d = defs[kind];
        if (!d.running || !o)
            continue;
        // The sweep around a line follows its profile, the second object.
        bool takes =
            kind == GEN_POLUMPOL ? o == d.in[1] : o == d.in[0] || o == d.in[1] || (kind == GEN_BAND && o == d.aux);
        if (takes) {
            rebuild(kind);
            return 1;
        }
    }
    return 0;
}

int gen_register_tools(void)
{
    // Comes before the defaults below, since it overwrites each slot with an empty one.
    gen_tools_reset();
    // band_run sets no segment count of its own, so the first band depends on this value.
    defs[GEN_BAND].v.n[0] = 2;
    defs[GEN_BAND].modus = 0;
    int ok = mgr_add_delete_hook(gen_object_deleted);
    // Joining with &= still runs each later registration after one has failed.
    ok &= tman_register_tool("Schlauch", CLS_POL_OBJEKT, help<0>, accept_all, tube_check, tube_run);
    ok &= tman_register_tool("trianguliere", CLS_POL2D_OBJEKT, help<1>, accept_all, tri_check, tri_run);
    ok &=
        tman_register_tool("3D-Linie->Polygon", CLS_POL_OBJEKT, help<2>, accept_all, to_polygon_check, to_polygon_run);
    // Band and 3D polygon share check and run; only the begin step tells them apart, through the
    // polygon flag.
    ok &= tman_register_tool("Band", CLS_POL_OBJEKT, help<3>, band_begin, band_check, band_run);
    ok &= tman_register_tool("3D-Polygon", CLS_POL2D_OBJEKT, help<4>, polygon_begin, band_check, band_run);
    ok &= tman_register_tool("Rotationskoerper", CLS_POL_OBJEKT, help<5>, accept_all, rotation_check, rotation_run);
    ok &= tman_register_tool("Helixkoerper", CLS_POL_OBJEKT, help<6>, accept_all, helix_check, helix_run);
    ok &= tman_register_pair_tool("PolyUmPoly", CLS_POL_OBJEKT, CLS_POL_OBJEKT, help<7>, accept_all, polumpol_check,
                                  polumpol_run);
    ok &= tman_register_pair_tool("Sub-Pol", CLS_POL2D_OBJEKT, CLS_POL2D_OBJEKT, help<8>, accept_all, sub_pol_check,
                                  sub_pol_run);
    ok &= tman_register_pair_tool("Sub-Free-Pol", CLS_POL2D_OBJEKT, CLS_POL2D_OBJEKT, help<9>, accept_all,
                                  free_sub_pol_check, free_sub_pol_run);
    ok &= tman_register_pair_tool("Add-Pts", CLS_GEO_OBJEKT, CLS_GEO_OBJEKT, help<10>, accept_all, add_points_check,
                                  add_points_run<0>);
    ok &= tman_register_pair_tool("Add-Sel-Pts", CLS_GEO_OBJEKT, CLS_GEO_OBJEKT, help<11>, accept_all, add_points_check,
                                  add_points_run<1>);
    ok &= tman_register_tool("3D-Gitter", CLS_GEO_OBJEKT, help<12>, accept_all, lattice_check, lattice_run);
    ok &= tman_register_tool("Kugel-wickel", CLS_GEO_OBJEKT, help<13>, accept_all, wrap_check, wrap_run);
    ok &=
        tman_register_tool("3D-Linie->Sequ", CLS_POL_OBJEKT, help<14>, accept_all, to_sequence_check, to_sequence_run);
    return ok;
}

int gen_register_move_hook(void)
{
    return edm_add_move_hook([](GEO_OBJEKT* o) { gen_object_moved(o); });
}

void gen_tools_reset(void)
{
    for (Def& d : defs) {
        // The panel is freed before the slot is overwritten, as its pointer would be lost. Objects
        // in the slot are merely forgotten, not unlocked or deleted; finish does that for a
        // running definition.
        if (d.panel)
            treq_param_window_free(d.panel);
        d = Def{};
    }
}
