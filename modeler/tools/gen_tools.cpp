// The generator tools of the tool bench and their live definitions.
#include "modeler/tools/gen_tools.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/list.h"
#include "base/utf8.h"
#include "objects/drei_objekt.h"
#include "objects/lattice.h"
#include "objects/pkl.h"
#include "objects/pol2d_objekt.h"
#include "objects/services.h"
#include "objects/tool_regs.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/tools/tool_progress.h"
#include "geometry/generators.h"
#include "geometry/triangulate.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"

namespace {

constexpr float kDegree = 0.01745327777777778f;
constexpr uint32_t kLockInput = 2048, kLockBody = 2304, kLockFixed = 2560;

struct Def {
    int running;
    int finishing;
    int self_deleting;
    GEO_OBJEKT* in[2];  // the inputs, the main one first
    GEO_OBJEKT* aux;    // the band's copy "DEMO", the axis "Achse"
    GEO_OBJEKT* body;
    GEO_OBJEKT* father;  // father of the body at the run
    TwinWindow* panel;
    int px, py, placed;  // last panel position
    int polygon;         // the band runs as "3D-Polygon"
    int32_t modus;       // "3D-Polygon" closing mode
    float radius_min, radius_max;
    GenValues v, built;
};

Def defs[GEN_DEFINITIONS];

intptr_t owner(int kind) { return reinterpret_cast<intptr_t>(&defs[kind]); }

void copy_name(char* dst, size_t size, const char* src) { utf8_copy_text(dst, size, src); }

// "%s<suffix>" cut to an object name between whole characters.
void set_built_name(QVL_OBJEKT* o, const char* format, const char* a, const char* b = "")
{
    char text[300], cut[OBJ_NAME_LEN];
    std::snprintf(text, sizeof text, format, a, b);
    copy_name(cut, sizeof cut, text);
    obj_set_name(o, cut);
}

// World bounding box of an object's points; 0 without points.
int world_box(GEO_OBJEKT* o, Vec3* mn, Vec3* mx)
{
    int n = geo_get_point_count(o);
    if (n <= 0)
        return 0;
    geo_update_world_matrix(o);
    for (int i = 0; i < n; i++) {
        Vec3 p;
        geo_get_point(o, i, &p);
        geo_point_to_world(o, &p);
        if (i == 0)
            *mn = *mx = p;
        mn->x = std::fmin(mn->x, p.x), mn->y = std::fmin(mn->y, p.y), mn->z = std::fmin(mn->z, p.z);
        mx->x = std::fmax(mx->x, p.x), mx->y = std::fmax(mx->y, p.y), mx->z = std::fmax(mx->z, p.z);
    }
    return 1;
}

float cube_edge(GEO_OBJEKT* o)
{
    Vec3 mn, mx;
    if (!world_box(o, &mn, &mx))
        return 1;
    float e = std::fmax(mx.x - mn.x, std::fmax(mx.y - mn.y, mx.z - mn.z));
    return e > 0 ? e : 1;
}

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
void set_pen(GEO_OBJEKT* o, int which)
{
    int pen = gen_display_pen(which);
    if (o && pen >= 0)
        svc_dm_set_object_pen(o, pen);
}
void preview_pen(GEO_OBJEKT* o) { set_pen(o, 1); }
void input_pen(GEO_OBJEKT* o) { set_pen(o, 2); }
void clear_pen(GEO_OBJEKT* o)
{
    if (o)
        svc_dm_clear_object_pen(o);
}

// Gives `to` (a root) the world placement of `from`, wherever `from` hangs.
void take_world_frame(GEO_OBJEKT* from, GEO_OBJEKT* to)
{
    geo_copy_coord_system(from, to);
    if (GEO_OBJEKT* f = geo_get_father(from)) {
        geo_update_world_matrix(f);
        if (geo_link_son(f, to))
            geo_detach_from_father(to);
    }
    geo_update_world_matrix(to);
}

void put_in_main_list(GEO_OBJEKT* o)
{
    if (o && pkl_main_id)
        pkl_add_object(pkl_main_id, o);
}

// Builds the kind's body into b.
int build(int kind, GEO_OBJEKT* b)
{
    Def& d = defs[kind];
    switch (kind) {
    case GEN_TUBE: return gen_tube(d.in[0], d.v.f[0], d.v.n[0], b);
    case GEN_BAND: return gen_band_between(d.in[0], d.aux, d.v.n[0], b);
    case GEN_ROTATION: return gen_rotate_profile(d.in[0], d.aux, d.v.n[0], d.v.f[0] * kDegree, b);
    case GEN_HELIX: {
        GEO_OBJEKT *p = d.in[0], *q = d.in[1];
        float s = p->frame.scale != 0 ? q->frame.scale / p->frame.scale : 1.0f;
        Vec3 op, oq;
        geo_get_origin(p, &op);
        geo_get_origin(q, &oq);
        Vec3 offset = {oq.x - op.x, oq.y - op.y, oq.z - op.z};
        float ap[3] = {0, 0, 0}, aq[3] = {0, 0, 0}, turn[3];
        geo_get_angles(p, ap);
        geo_get_angles(q, aq);
        for (int i = 0; i < 3; i++)
            turn[i] = aq[i] - ap[i];
        return gen_helix_profile(p, d.aux, d.v.n[0], d.v.n[1] * 6.2831853f, s, &offset, turn, b);
    }
    case GEN_POLUMPOL: return gen_sweep_lines(d.in[0], d.in[1], b);
    default: return 0;
    }
}

void finish(int kind);

// A new body for the definition: locked, framed as the old one, built.
GEO_OBJEKT* make_body(int kind, GEO_OBJEKT* frame_from)
{
    Def& d = defs[kind];
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    if (!o)
        return nullptr;
    GEO_OBJEKT* b = GEO(o);
    take_world_frame(frame_from, b);
    if (d.father)
        geo_add_son(d.father, b);
    obj_lock(o, owner(kind), kLockBody);
    if (!build(kind, b)) {
        obj_unlock(o, owner(kind));
        int was = d.self_deleting;
        d.self_deleting = 1;
        obj_delete(o);
        d.self_deleting = was;
        return nullptr;
    }
    // The band's second line hangs under the band.
    if (kind == GEN_BAND && d.aux && geo_get_father(d.aux) != b)
        geo_add_son(b, d.aux);
    char cut[OBJ_NAME_LEN];
    copy_name(cut, sizeof cut, d.v.name);
    obj_set_name(o, cut);
    geo_sync_points(b);
    preview_pen(b);
    return b;
}

void rebuild(int kind)
{
    Def& d = defs[kind];
    if (!d.running || !d.body)
        return;
    if (kind == GEN_WRAP) {
        Vec3 mn, mx;
        if (world_box(d.in[0], &mn, &mx)) {
            float R = std::fmax(mx.x - mn.x, std::fmax(mx.y - mn.y, mx.z - mn.z)) * d.v.f[0];
            gen_wrap_sphere(d.in[0], d.body, R, d.v.f[1] * kDegree, d.v.f[2] * kDegree, d.v.f[3] * kDegree);
            if (PointSet* set = geo_get_point_set(d.body))
                svc_view_invalidate_object_caches(set);
        }
        d.built = d.v;
        svc_dm_redraw();
        return;
    }
    GEO_OBJEKT* old = d.body;
    int mode = drei_get_plot_mode(old);
    QVL_OBJEKT* keep = obj_create(CLS_GEO_OBJEKT);  // holds the frame meanwhile
    if (!keep) {
        finish(kind);
        return;
    }
    take_world_frame(old, GEO(keep));
    delete_own(kind, d.body);
    d.body = make_body(kind, GEO(keep));
    obj_delete(keep);
    d.built = d.v;
    if (!d.body) {
        finish(kind);
        return;
    }
    drei_set_plot_mode(d.body, mode);
    put_in_main_list(d.body);
    svc_dm_redraw();
}

// Closes the ends of a 3D polygon: the triangulated input (Modus 1, 3) and
// the triangulated copy (Modus 2, 3) joined into the band.
void close_polygon_ends(Def& d)
{
    if (d.modus <= 0 || !d.body)
        return;
    svc_progress_open("Triangulieren");
    for (int end = 0; end < 2; end++) {
        if ((end == 0 && d.modus != 1 && d.modus != 3) || (end == 1 && d.modus < 2))
            continue;
        GEO_OBJEKT* outline = end == 0 ? d.in[0] : d.aux;
        QVL_OBJEKT* t = obj_create(CLS_DREI_OBJEKT);
        if (!t)
            break;
        GEO_OBJEKT* tmp = GEO(t);
        // The copy hangs under the band: detached, its frame is a world one.
        if (end == 1)
            geo_detach_from_father(outline);
        geo_copy_coord_system(end == 0 ? d.body : outline, tmp);
        ListNode* outlines = nullptr;
        list_append(&outlines, reinterpret_cast<intptr_t>(outline));
        ListNode* subs = pol2d_get_subpolygons(outline);
        for (ListNode* n = subs; n; n = n->next)
            list_append(&outlines, n->data);
        list_free(subs);
        char msg[TRI_MSG_SIZE] = "";
        ToolProgress bar;
        bar.start = end * 0.5f;
        bar.share = 0.5f;
        const GeoProgress progress = tool_progress(&bar);
        int ok = tri_triangulate(outlines, tmp, &progress, msg);
        list_free(outlines);
        if (!ok) {
            svc_notice(msg);
            obj_delete(t);
            break;
        }
        if (end == 0)
            drei_flip_triangles(tmp);
        geo_sync_points(tmp);
        drei_join(d.body, tmp);
        obj_delete(t);
    }
    svc_progress_close();
}

void finish(int kind)
{
    Def& d = defs[kind];
    if (!d.running || d.finishing)
        return;
    d.finishing = 1;
    if (kind == GEN_BAND && d.polygon)
        close_polygon_ends(d);
    for (GEO_OBJEKT* o : d.in)
        if (o) {
            obj_unlock(&o->obj, owner(kind));
            clear_pen(o);
        }
    clear_pen(d.aux);
    // A wrap whose copy went gives the source back to the main list.
    if (kind == GEN_WRAP && !d.body && d.in[0])
        put_in_main_list(d.in[0]);
    if (d.body) {
        obj_unlock(&d.body->obj, owner(kind));
        clear_pen(d.body);
        char cut[OBJ_NAME_LEN];
        copy_name(cut, sizeof cut, d.v.name);
        if (std::strcmp(cut, d.body->obj.name) != 0)
            obj_set_name(&d.body->obj, cut);
    }
    // Helpers of the run go: the band's copy, the axis, the helix's end.
    if (kind == GEN_BAND || kind == GEN_ROTATION || kind == GEN_HELIX)
        delete_own(kind, d.aux);
    if (kind == GEN_HELIX)
        delete_own(kind, d.in[1]);
    if (TwinWindow* w = d.panel) {
        d.px = w->x, d.py = w->y, d.placed = 1;
        d.panel = nullptr;
        svc_app_window_list_remove(w);
        treq_param_window_free(w);
    }
    d.in[0] = d.in[1] = d.aux = d.body = d.father = nullptr;
    d.running = 0;
    d.finishing = 0;
    svc_dm_redraw();
}

template <int K>
void changed()
{
    gen_changed(K);
}

template <int K>
void closed(TwinWindow*)
{
    Def& d = defs[K];
    if (!d.running || d.finishing)
        return;
    delete_own(K, d.body);
    finish(K);
}

int open_panel(int kind, const char* title)
{
    Def& d = defs[kind];
    TwinWindow* main = shell_settings.main_window;
    if (!main)
        return 1;  // no screen: the definition runs without its panel
    static const int32_t S = TREQ_PARAM_STRING, I = TREQ_PARAM_INT_VALUE, F = TREQ_PARAM_FLOAT_VALUE;
    static const char* const modes[] = {"Offen", "1.Geschlossen", "2.Geschlossen", "Beide geschlossen"};
    static void* cycle[5];
    TreqParamChangeFn change = nullptr;
    TreqParamWindowFn close = nullptr;
    int lines = 0;
    std::vector<int32_t> rows;
    std::vector<void*> vars;
    std::vector<float> ranges;
    std::vector<const char*> labels;
    auto row = [&](int32_t type, int32_t width, void* var, const char* label) {
        rows.insert(rows.end(), {1, type, width});
        vars.push_back(var);
        labels.push_back(label);
        lines++;
    };
    switch (kind) {
    case GEN_TUBE:
        row(S, 10, d.v.name, "Name");
        row(F, 5, &d.v.f[0], "Radius");
        row(I, 5, &d.v.n[0], "Nseg");
        ranges = {d.radius_min, d.radius_max, 3, 30};
        change = changed<GEN_TUBE>, close = closed<GEN_TUBE>;
        break;
    case GEN_BAND:
        row(S, 10, d.v.name, "Name");
        row(I, 5, &d.v.n[0], "Nseg");
        ranges = {1, 20};
        if (d.polygon) {
            cycle[0] = &d.modus;
            for (int i = 0; i < 4; i++)
                cycle[i + 1] = const_cast<char*>(modes[i]);
            rows.insert(rows.end(), {1, TREQ_PARAM_CYCLE, 20, 4});
            vars.push_back(cycle);
            labels.push_back("Modus");
            lines++;
        }
        change = changed<GEN_BAND>, close = closed<GEN_BAND>;
        break;
    case GEN_ROTATION:
        row(S, 20, d.v.name, "Name");
        row(I, 5, &d.v.n[0], "Nseg");
        row(F, 5, &d.v.f[0], "Winkel");
        ranges = {4, 50, 5, 360};
        change = changed<GEN_ROTATION>, close = closed<GEN_ROTATION>;
        break;
    case GEN_HELIX:
        row(S, 20, d.v.name, "Name");
        row(I, 5, &d.v.n[0], "Nseg");
        row(I, 5, &d.v.n[1], "Nmal");
        ranges = {4, 100, 1, 10};
        change = changed<GEN_HELIX>, close = closed<GEN_HELIX>;
        break;
    case GEN_WRAP:
        row(S, 20, d.v.name, "Name");
        row(F, 5, &d.v.f[0], "Radius");
        row(F, 5, &d.v.f[1], "y-winkel");
        row(F, 5, &d.v.f[2], "z-winkel");
        row(F, 5, &d.v.f[3], "start-z");
        ranges = {0.1f, 10, 5, 360, 5, 180, 5, 175};
        change = changed<GEN_WRAP>, close = closed<GEN_WRAP>;
        break;
    case GEN_POLUMPOL:
        row(S, 10, d.v.name, "Name");
        close = closed<GEN_POLUMPOL>;
        break;
    default: return 0;
    }
    TwinWindow* w = treq_param_window(main, title, lines, rows.data(), vars.data(), ranges.data(), labels.data(), kind,
                                      nullptr, close, 0, change, gen_confirm);
    if (!w)
        return 0;
    if (d.placed)
        twin_move_window(w, d.px, d.py);
    else
        twin_move_window(w, main->x, main->y + main->h);
    d.panel = w;
    twin_open_window(w);
    svc_app_window_list_add(w);
    return 1;
}

void set_msg(char* msg, const char* text)
{
    if (msg)
        std::snprintf(msg, GEN_MSG_SIZE, "%s", text);
}

GEO_OBJEKT* only_object(ListNode* list) { return list ? GEO(reinterpret_cast<QVL_OBJEKT*>(list->data)) : nullptr; }

bool is_line(GEO_OBJEKT* o) { return o && obj_is_a(&o->obj, CLS_POL_OBJEKT); }

// Starts a definition whose body is a triangle body framed as `frame_from`.
int start_body(int kind, GEO_OBJEKT* frame_from, const char* title, char* msg)
{
    Def& d = defs[kind];
    d.running = 1;
    d.built = d.v;
    d.body = make_body(kind, frame_from);
    if (!d.body) {
        set_msg(msg, "Nicht geklappt");
        GEO_OBJEKT* none = nullptr;
        std::swap(none, d.body);
        finish(kind);
        return 0;
    }
    for (GEO_OBJEKT* o : {d.in[0], d.in[1], d.aux})
        input_pen(o);
    if (pkl_main_id) {
        pkl_remove_object(pkl_main_id, d.in[0]);
        pkl_add_object(pkl_main_id, d.in[0]);
        if (kind == GEN_POLUMPOL)
            pkl_remove_object(pkl_main_id, d.in[1]);
        for (GEO_OBJEKT* o : {d.in[1], d.aux})
            put_in_main_list(o);
        put_in_main_list(d.body);
    }
    if (!open_panel(kind, title)) {
        delete_own(kind, d.body);
        finish(kind);
        set_msg(msg, "Nicht geklappt");
        return 0;
    }
    svc_dm_redraw();
    return 1;
}

// ---- Tube ---------------------------------------------------------------------

int tube_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (defs[GEN_TUBE].running)
        return set_msg(msg, "Zuerst aktuelle Schlauchdefinition beenden"), 0;
    if (!is_line(GEO(o)))
        return set_msg(msg, "Nur für 3D-Linien oder Polygone"), 0;
    return 1;
}

int tube_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* path = only_object(list);
    Def& d = defs[GEN_TUBE];
    float e = cube_edge(path);
    d.radius_min = 0.0025f * e, d.radius_max = 0.1f * e;
    d.v.f[0] = 0.05f * e;
    if (d.v.n[0] == 0)
        d.v.n[0] = 5;
    d.in[0] = path;
    d.father = geo_get_father(path);
    char text[300];
    std::snprintf(text, sizeof text, "%s_schlauch", path->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    obj_lock(&path->obj, owner(GEN_TUBE), kLockInput);
    return start_body(GEN_TUBE, path, "Schlauch", msg);
}

// ---- Band and 3D polygon ------------------------------------------------------

int band_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (defs[GEN_BAND].running)
        return set_msg(msg, "Zuerst aktuelle band/3D-Polygon-definition beenden"), 0;
    if (!is_line(GEO(o)))
        return set_msg(msg, "Nur für 3D-Linien oder Polygone"), 0;
    return 1;
}

intptr_t band_begin() { return defs[GEN_BAND].polygon = 0, 1; }
intptr_t polygon_begin() { return defs[GEN_BAND].polygon = 1, 1; }

int band_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* line = only_object(list);
    Def& d = defs[GEN_BAND];
    QVL_OBJEKT* c = obj_create(obj_get_type(&line->obj));
    if (!c || !obj_copy_to(&line->obj, c)) {
        if (c)
            obj_delete(c);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    GEO_OBJEKT* copy = GEO(c);
    if (GEO_OBJEKT* f = geo_get_father(line))
        geo_link_son(f, copy);
    geo_copy_coord_system(line, copy);
    Vec3 up = {0, 0, 0.1f * cube_edge(line)};
    geo_set_position(copy, &up);  // shifts the frame by the vector
    geo_update_world_matrix(copy);
    obj_set_name(c, "DEMO");
    d.in[0] = line;
    d.aux = copy;
    d.modus = 0;
    obj_lock(&line->obj, owner(GEN_BAND), kLockInput);
    obj_lock(c, owner(GEN_BAND), kLockInput);
    char text[300];
    std::snprintf(text, sizeof text, "%s_band", line->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    int ok = start_body(GEN_BAND, line, d.polygon ? "3D-Polygon" : "Band", msg);
    if (ok && pkl_main_id)
        pkl_move_to_front(pkl_main_id, copy);
    return ok;
}

// ---- Rotation and helix -------------------------------------------------------

int rot_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg, int kind)
{
    if (defs[kind].running)
        return set_msg(msg, "Zuerst aktuelle Rotationskoerper-definition beenden"), 0;
    if (!is_line(GEO(o)))
        return set_msg(msg, "Es muss ein Polygon sein"), 0;
    return 1;
}
int rotation_check(intptr_t c, ListNode* l, QVL_OBJEKT* o, char* msg) { return rot_check(c, l, o, msg, GEN_ROTATION); }
int helix_check(intptr_t c, ListNode* l, QVL_OBJEKT* o, char* msg) { return rot_check(c, l, o, msg, GEN_HELIX); }

// The axis "Achse" beside the profile: five points along X.
GEO_OBJEKT* make_axis(GEO_OBJEKT* p)
{
    Vec3 mn = {0, 0, 0}, mx = {0, 0, 0};
    world_box(p, &mn, &mx);
    float s = std::fmax(mx.x - mn.x, std::fmax(mx.y - mn.y, mx.z - mn.z));
    QVL_OBJEKT* a = obj_create(CLS_POL_OBJEKT);
    if (!a)
        return nullptr;
    GEO_OBJEKT* axis = GEO(a);
    obj_set_name(a, "Achse");
    Vec3 at = {(mn.x + mx.x) / 2, mx.y, mn.z};
    geo_set_position(axis, &at);
    geo_update_world_matrix(axis);
    for (float k : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}) {
        Vec3 q = {k * s, 0, 0};
        geo_set_point(axis, geo_add_point(axis), &q);
    }
    return axis;
}

int rotation_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* p = only_object(list);
    Def& d = defs[GEN_ROTATION];
    d.v.f[0] = 360;
    if (d.v.n[0] == 0)
        d.v.n[0] = 10;
    GEO_OBJEKT* axis = make_axis(p);
    if (!axis)
        return set_msg(msg, "Kein Speicher"), 0;
    geo_add_son(axis, p);
    d.in[0] = p;
    d.aux = axis;
    d.father = axis;
    obj_lock(&p->obj, owner(GEN_ROTATION), kLockFixed);
    obj_lock(&axis->obj, owner(GEN_ROTATION), kLockFixed);
    char text[300];
    std::snprintf(text, sizeof text, "%s_rotat", p->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    int ok = start_body(GEN_ROTATION, axis, "Rotationskoerper", msg);
    if (ok && pkl_main_id)
        pkl_move_to_back(pkl_main_id, p);
    return ok;
}

int helix_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* p = only_object(list);
    Def& d = defs[GEN_HELIX];
    d.v.n[1] = 1;
    if (d.v.n[0] == 0)
        d.v.n[0] = 10;
    QVL_OBJEKT* c = obj_create(obj_get_type(&p->obj));
    if (!c || !obj_copy_to(&p->obj, c)) {
        if (c)
            obj_delete(c);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    GEO_OBJEKT* q = GEO(c);
    Vec3 mn = {0, 0, 0}, mx = {0, 0, 0};
    world_box(p, &mn, &mx);
    GEO_OBJEKT* axis = make_axis(p);
    if (!axis) {
        obj_delete(c);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    // The axis carries both profiles; the end profile starts one x extent on.
    geo_add_son(axis, p);
    geo_link_son(axis, q);
    geo_copy_coord_system(p, q);
    Vec3 by = {mx.x - mn.x, 0, 0};
    geo_set_position(q, &by);  // shifts the frame by the vector
    geo_update_world_matrix(q);
    d.father = axis;
    d.in[0] = p;
    d.in[1] = q;
    d.aux = axis;
    for (GEO_OBJEKT* o : {p, q, axis})
        obj_lock(&o->obj, owner(GEN_HELIX), kLockFixed);
    char text[300];
    std::snprintf(text, sizeof text, "%s_rotat", p->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    int ok = start_body(GEN_HELIX, axis, "Helixkoerper", msg);
    if (ok && pkl_main_id)
        pkl_move_to_back(pkl_main_id, p);
    return ok;
}

// ---- Wrap onto a sphere ---------------------------------------------------------

int wrap_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (defs[GEN_WRAP].running)
        return set_msg(msg, "Nicht geklappt"), 0;
    if (!obj_is_a(o, CLS_GEO_OBJEKT))
        return set_msg(msg, "Nicht geklappt"), 0;
    if (geo_get_point_count(GEO(o)) <= 0) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s hat keine Punkte", o->name);
        return 0;
    }
    return 1;
}

int wrap_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* src = only_object(list);
    Def& d = defs[GEN_WRAP];
    d.v.f[0] = 2.0f, d.v.f[1] = 90, d.v.f[2] = 90, d.v.f[3] = 45;
    QVL_OBJEKT* c = obj_create(obj_get_type(&src->obj));
    if (!c || !obj_copy_to(&src->obj, c)) {
        if (c)
            obj_delete(c);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    GEO_OBJEKT* copy = GEO(c);
    geo_detach_from_father(copy);
    Vec3 o = {0, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    geo_set_coord_system(copy, &o, &x, &y, &z, 1.0f);
    geo_update_world_matrix(copy);
    d.in[0] = src;
    d.body = copy;
    d.running = 1;
    obj_lock(&src->obj, owner(GEN_WRAP), kLockFixed);
    obj_lock(c, owner(GEN_WRAP), kLockBody);
    if (pkl_main_id) {
        pkl_remove_object(pkl_main_id, src);
        pkl_add_object(pkl_main_id, copy);
    }
    preview_pen(copy);
    char text[300];
    std::snprintf(text, sizeof text, "%s_kug", src->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    char cut[OBJ_NAME_LEN];
    copy_name(cut, sizeof cut, d.v.name);
    obj_set_name(c, cut);
    rebuild(GEN_WRAP);
    svc_dm_center_on(copy);
    if (!open_panel(GEN_WRAP, "Kugel-Wickel")) {
        delete_own(GEN_WRAP, d.body);
        finish(GEN_WRAP);
        return set_msg(msg, "Nicht geklappt"), 0;
    }
    return 1;
}

// ---- Triangulation and line to polygon -----------------------------------------

int tri_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (obj_is_a(o, CLS_POL2D_OBJEKT))
        return 1;
    if (msg)
        std::snprintf(msg, GEN_MSG_SIZE, "%s ist kein Polygon", o->name);
    return 0;
}

int tri_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* poly = only_object(list);
    QVL_OBJEKT* b = obj_create(CLS_DREI_OBJEKT);
    if (!b)
        return set_msg(msg, "Kein Speicher"), 0;
    GEO_OBJEKT* body = GEO(b);
    geo_copy_coord_system(poly, body);
    ListNode* outlines = nullptr;
    list_append(&outlines, reinterpret_cast<intptr_t>(poly));
    ListNode* subs = pol2d_get_subpolygons(poly);
    for (ListNode* n = subs; n; n = n->next)
        list_append(&outlines, n->data);
    list_free(subs);
    svc_progress_open("Trianguliere");
    ToolProgress bar;
    const GeoProgress progress = tool_progress(&bar);
    int ok = tri_triangulate(outlines, body, &progress, msg);
    svc_progress_close();
    list_free(outlines);
    if (!ok) {
        obj_delete(b);
        return 0;
    }
    set_built_name(b, "%s_tri", poly->obj.name);
    geo_sync_points(body);
    if (pkl_main_id && pkl_contains(pkl_main_id, poly))
        pkl_add_object(pkl_main_id, body);
    return 1;
}

int to_polygon_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (obj_get_type(o) == CLS_POL_OBJEKT)
        return 1;
    return set_msg(msg, "Es muss ein Polygon sein"), 0;
}

int to_polygon_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* line = only_object(list);
    GEO_OBJEKT* poly = tri_line_to_polygon(line);
    if (!poly)
        return set_msg(msg, "Kein Speicher"), 0;
    set_built_name(&poly->obj, "%s_2d", line->obj.name);
    geo_sync_points(poly);
    return 1;
}

// ---- Pair tools ----------------------------------------------------------------

GEO_OBJEKT* nth_object(ListNode* list, int i)
{
    for (; list && i > 0; i--)
        list = list->next;
    return list ? GEO(reinterpret_cast<QVL_OBJEKT*>(list->data)) : nullptr;
}

int polumpol_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg)
{
    if (defs[GEN_POLUMPOL].running)
        return set_msg(msg, "Erst alte PolUmPol-Definition beenden"), 0;
    GEO_OBJEKT *first = nth_object(list, 0), *second = nth_object(list, 1);
    if (!is_line(first) || !is_line(second) || first == second)
        return set_msg(msg, "nur fuer polygone"), 0;
    return 1;
}

// The second line swept along the first; the body hangs where the first
// does.
int polumpol_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT *first = nth_object(list, 0), *second = nth_object(list, 1);
    Def& d = defs[GEN_POLUMPOL];
    d.in[0] = first;
    d.in[1] = second;
    d.father = geo_get_father(first);
    char text[300];
    std::snprintf(text, sizeof text, "%s_um_%s", second->obj.name, first->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    obj_lock(&first->obj, owner(GEN_POLUMPOL), kLockInput);
    obj_lock(&second->obj, owner(GEN_POLUMPOL), kLockInput);
    return start_body(GEN_POLUMPOL, first, "Polygon-um_polygon", msg);
}

int classes_of_pair(ListNode* list, int cls, const char* what, char* msg)
{
    GEO_OBJEKT *first = nth_object(list, 0), *second = nth_object(list, 1);
    if (first && second && obj_is_a(&first->obj, cls) && obj_is_a(&second->obj, cls))
        return 1;
    if (msg)
        std::snprintf(msg, GEN_MSG_SIZE, "%s %s", "Nur fuer ", what);
    return 0;
}
int sub_pol_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg)
{
    return classes_of_pair(list, CLS_POL2D_OBJEKT, "Polygone", msg);
}
int free_sub_pol_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg)
{
    if (!classes_of_pair(list, CLS_POL2D_OBJEKT, "Polygone", msg))
        return 0;
    GEO_OBJEKT *first = nth_object(list, 0), *second = nth_object(list, 1);
    if (pol2d_has_subpolygon(first, second))
        return 1;
    if (msg)
        std::snprintf(msg, GEN_MSG_SIZE, "%s ist kein Sub-Polygon von %s", second->obj.name, first->obj.name);
    return 0;
}
int add_points_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg)
{
    return classes_of_pair(list, CLS_GEO_OBJEKT, "Dreieck", msg);
}

template <int SelectedOnly>
int add_points_run(ListNode* list, intptr_t, char* msg)
{
    return gen_add_points(nth_object(list, 0), nth_object(list, 1), SelectedOnly, msg);
}
int sub_pol_run(ListNode* list, intptr_t, char* msg)
{
    return gen_sub_polygon(nth_object(list, 0), nth_object(list, 1), msg);
}
int free_sub_pol_run(ListNode* list, intptr_t, char* msg)
{
    return gen_free_sub_polygon(nth_object(list, 0), nth_object(list, 1), msg);
}

// ---- Lattice and points to a sequence --------------------------------------------

int lattice_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (o && obj_is_a(o, CLS_GEO_OBJEKT))
        return 1;
    return set_msg(msg, "Nicht geklappt"), 0;
}

int lattice_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* o = only_object(list);
    QVL_OBJEKT* l = obj_create(CLS_GITTER);
    if (!l)
        return set_msg(msg, "Kein Speicher"), 0;
    GEO_OBJEKT* lat = GEO(l);
    set_built_name(l, "3DGitt:%s", o->obj.name);
    if (!lat_build(lat, 1, 1, 1)) {
        obj_delete(l);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    char bind_msg[GEN_MSG_SIZE] = "";
    if (!lat_fit_to_objects(lat, o) || !geo_bind_object(lat, o, bind_msg)) {
        obj_delete(l);
        return set_msg(msg, "Nicht geklappt"), 0;
    }
    if (pkl_main_id && pkl_contains(pkl_main_id, o)) {
        pkl_add_object(pkl_main_id, lat);
        svc_dm_redraw();
    }
    return 1;
}

// The object a sequence of the list node is bound to, or none.
QVL_OBJEKT* sequence_object(ListNode* n)
{
    QVL_OBJEKT *bound = nullptr, *second = nullptr;
    char name[64];
    uint32_t value = 0;
    int tracks = 0;
    if (!svc_seq_describe(reinterpret_cast<SequenceRecord*>(n->data), name, &bound, &second, &value, &tracks))
        return nullptr;
    return bound;
}

int to_sequence_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (!o || !obj_is_a(o, CLS_POL_OBJEKT))
        return set_msg(msg, "Nur für 3D-Linien und Subclasses"), 0;
    ListNode* sel = geo_get_selected_points(GEO(o));
    int any = sel != nullptr;
    list_free(sel);
    if (!any)
        return set_msg(msg, "Zuerst Punkte selektieren"), 0;
    ListNode* seqs = svc_seq_available() ? svc_seq_list() : nullptr;
    for (ListNode* n = seqs; n; n = n->next) {
        if (sequence_object(n))
            return 1;
    }
    return set_msg(msg, "Es gibt noch keine Sequenzen von Geo-Objekten"), 0;
}

// The selected points of the line, in selection order, become the positions
// of a chosen object's sequence spread evenly over the manager's time range.
int to_sequence_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* line = only_object(list);
    ListNode* objects = nullptr;
    ListNode* seqs = svc_seq_available() ? svc_seq_list() : nullptr;
    for (ListNode* n = seqs; n; n = n->next) {
        QVL_OBJEKT* bound = sequence_object(n);
        if (bound && !list_find(reinterpret_cast<intptr_t>(bound), objects))
            list_append(&objects, reinterpret_cast<intptr_t>(bound));
    }
    QVL_OBJEKT* target = objects ? svc_app_choose_object("Sequenz von welchem Objekt", objects) : nullptr;
    list_free(objects);
    if (!target)
        return 1;
    std::vector<int> points;
    ListNode* sel = geo_get_selected_points(line);
    for (ListNode* n = sel; n; n = n->next)
        points.push_back(static_cast<int>(n->data));
    list_free(sel);
    const int k = static_cast<int>(points.size());
    if (k == 0)
        return 1;
    float t0 = 0, t1 = 0;
    svc_seq_get_time_range(&t0, &t1);
    const float dt = k > 1 ? (t1 - t0) / float(k - 1) : 0.0f;
    geo_update_world_matrix(line);
    for (int i = 0; i < k; i++) {
        Vec3 p;
        geo_get_point(line, points[static_cast<size_t>(i)], &p);
        geo_point_to_world(line, &p);
        const float at[3] = {p.x, p.y, p.z};
        char err[GEN_MSG_SIZE] = "Kein Speicher";
        if (!svc_seq_eval_object_sequence(target, t0 + float(i) * dt, at, i == k - 1, err))
            return set_msg(msg, err), 0;
    }
    return 1;
}

intptr_t accept_all() { return 1; }

// The help page of each tool, by its topic.
const char* const help_topics[] = {"TOOLSCHLAUCH", "TOOLTRIANG",         "TOOLPOL2D",  "TOOLBAND",
                                   "TOOL3DPOL",    "TOOLROTAT",          "TOOLHELIX",  "TOOLPOLUMPOL",
                                   "TL_SUB_POL",   "TL_DELSUB_POL",      "TOOLADDPTS", "TOOLADDSELPTS",
                                   "TL_3D_GITTER", "TOOLGEOKUGELWICKEL", "TL_POL2SEQ"};
template <int I>
void help(TwinWindow* win)
{
    svc_help_show(win, help_topics[I]);
}

}  // namespace

int gen_display_pen(int which)
{
    int pens[8];
    int n = svc_dm_get_pen_cycle(pens, 8);
    if (n <= 0 || which < 0)
        return -1;
    return pens[which < n ? which : n - 1];
}

GenValues* gen_values(int kind) { return kind >= 0 && kind < GEN_DEFINITIONS ? &defs[kind].v : nullptr; }
GEO_OBJEKT* gen_definition_body(int kind) { return kind >= 0 && kind < GEN_DEFINITIONS ? defs[kind].body : nullptr; }
GEO_OBJEKT* gen_definition_aux(int kind) { return kind >= 0 && kind < GEN_DEFINITIONS ? defs[kind].aux : nullptr; }
TwinWindow* gen_definition_panel(int kind) { return kind >= 0 && kind < GEN_DEFINITIONS ? defs[kind].panel : nullptr; }

void gen_changed(int kind)
{
    if (kind < 0 || kind >= GEN_DEFINITIONS || !defs[kind].running)
        return;
    Def& d = defs[kind];
    if (std::memcmp(d.v.n, d.built.n, sizeof d.v.n) != 0 || std::memcmp(d.v.f, d.built.f, sizeof d.v.f) != 0)
        rebuild(kind);
}

void gen_set_polygon_modus(int modus) { defs[GEN_BAND].modus = modus < 0 ? 0 : modus > 3 ? 3 : modus; }

void gen_confirm(intptr_t kind)
{
    if (kind >= 0 && kind < GEN_DEFINITIONS)
        finish(static_cast<int>(kind));
}

void gen_object_deleted(QVL_OBJEKT* o)
{
    for (int kind : {GEN_BAND, GEN_TUBE, GEN_ROTATION, GEN_HELIX, GEN_WRAP, GEN_POLUMPOL}) {
        Def& d = defs[kind];
        if (!d.running || d.self_deleting || d.finishing || !o)
            continue;
        GEO_OBJEKT* g = GEO(o);
        bool input = g == d.in[0] || g == d.in[1] || (g == d.aux && d.aux);
        if (g == d.body) {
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
            delete_own(kind, d.body);
            finish(kind);
            return;
        }
    }
}

int gen_object_moved(GEO_OBJEKT* o)
{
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

int gen_add_points(GEO_OBJEKT* first, GEO_OBJEKT* second, int selected_only, char* msg)
{
    if (!first || !second || !obj_is_a(&first->obj, CLS_GEO_OBJEKT) || !obj_is_a(&second->obj, CLS_GEO_OBJEKT)) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s %s", "Nur fuer ", "Dreieck");
        return 0;
    }
    std::vector<int> from;
    if (selected_only) {
        ListNode* sel = geo_get_selected_points(first);
        for (ListNode* n = sel; n; n = n->next)
            from.push_back(static_cast<int>(n->data));
        list_free(sel);
        if (from.empty())
            return 1;
    } else {
        for (int i = 0; i < geo_get_point_count(first); i++)
            from.push_back(i);
    }
    int base = geo_get_point_count(second);
    if (base < 0 || !geo_set_point_count(second, base + static_cast<int>(from.size())))
        return set_msg(msg, "Nicht geklappt"), 0;
    geo_update_world_matrix(first);
    geo_update_world_matrix(second);
    for (size_t k = 0; k < from.size(); k++) {
        Vec3 p;
        geo_get_point(first, from[k], &p);
        geo_point_to_world(first, &p);
        geo_point_to_object(second, &p);
        geo_set_point(second, base + static_cast<int>(k), &p);
        geo_select_point(second, base + static_cast<int>(k));
    }
    return 1;
}

int gen_sub_polygon(GEO_OBJEKT* first, GEO_OBJEKT* second, char* msg)
{
    if (!first || !second || !obj_is_a(&first->obj, CLS_POL2D_OBJEKT) || !obj_is_a(&second->obj, CLS_POL2D_OBJEKT)) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s %s", "Nur fuer ", "Polygone");
        return 0;
    }
    if (!pol2d_add_subpolygon(first, second))
        return set_msg(msg, "Nicht geklappt"), 0;
    return 1;
}

int gen_free_sub_polygon(GEO_OBJEKT* first, GEO_OBJEKT* second, char* msg)
{
    if (!first || !second || !obj_is_a(&first->obj, CLS_POL2D_OBJEKT) || !obj_is_a(&second->obj, CLS_POL2D_OBJEKT)) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s %s", "Nur fuer ", "Polygone");
        return 0;
    }
    if (!pol2d_has_subpolygon(first, second)) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s ist kein Sub-Polygon von %s", second->obj.name, first->obj.name);
        return 0;
    }
    if (!pol2d_remove_subpolygon(first, second))
        return set_msg(msg, "Nicht geklappt"), 0;
    return 1;
}

int gen_register_tools(void)
{
    gen_tools_reset();
    defs[GEN_BAND].v.n[0] = 2;
    defs[GEN_BAND].modus = 0;
    int ok = mgr_add_delete_hook(gen_object_deleted);
    ok &= tman_register_tool("Schlauch", CLS_POL_OBJEKT, help<0>, accept_all, tube_check, tube_run);
    ok &= tman_register_tool("trianguliere", CLS_POL2D_OBJEKT, help<1>, accept_all, tri_check, tri_run);
    ok &=
        tman_register_tool("3D-Linie->Polygon", CLS_POL_OBJEKT, help<2>, accept_all, to_polygon_check, to_polygon_run);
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
        if (d.panel)
            treq_param_window_free(d.panel);
        d = Def{};
    }
}
