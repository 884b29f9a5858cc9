// DREI_OBJEKT: drawing through the triangle plotters of the shell's views.
// The plot mode picks the plotter; the edit groups, the material bindings or
// the round and angular triangles can be drawn group by group instead of the
// whole body, each group labelled with its name.
#include <cstdlib>
#include <vector>

#include "base/list.h"
#include "objects/classes/drei_internal.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"

static_assert(sizeof(Triangle) == 3 * sizeof(uint32_t), "the plotters read three indices per triangle");

namespace drei {
namespace {

const uint32_t* tri_words(DREI_OBJEKT* d) { return reinterpret_cast<const uint32_t*>(d->triangles); }

int plot_all(DREI_OBJEKT* d, int view)
{
    if (d->count <= 0)
        return 1;
    switch (d->plot_mode) {
    case 0: return svc_plot_triangles_mode0(&d->geo.points, d->count, tri_words(d), view);
    case 1: return svc_plot_triangles_mode1(&d->geo.points, d->count, tri_words(d), view);
    case 2: return svc_plot_triangles_mode2(&d->geo.points, d->count, tri_words(d), view);
    default: return 1;
    }
}

void set_pen(TwinWindow* win, int pen)
{
    if (win)
        svc_tdraw_set_color(win, pen);
}

// A temporary group of the triangles whose flag byte is (or is not) zero.
int plot_flag_group(DREI_OBJEKT* d, const char* name, bool round, int view)
{
    std::vector<int> idx;
    for (int t = 0; t < d->count; t++)
        if ((d->flags[t] != 0) == round)
            idx.push_back(t);
    if (idx.empty())
        return 1;
    int ok = 0;
    RangeList* r = ranges_of(idx, &ok);
    if (!ok)
        return 0;
    PointGroup* g = group_new(name, &d->geo, static_cast<int>(idx.size()), r);
    if (!g) {
        std::free(r);
        return 0;
    }
    int res = drei_project_view_points(g, view, d->plot_mode);
    group_free(g);
    return res;
}

}  // namespace

int draw_body(GEO_OBJEKT* g, int view)
{
    DREI_OBJEKT* d = D(g);
    if (box_proxy(d))
        return svc_wire_draw_in_view(&d->box, view);
    ViewRecord* vr = svc_view_find(view);
    TwinWindow* win = vr ? vr->window : nullptr;
    int keep = win ? svc_tdraw_get_color(win) : 0;
    if (d->edit_group_flag) {
        for (ListNode* n = d->edit_groups; n; n = n->next)
            drei_project_view_points(reinterpret_cast<PointGroup*>(n->data), view, d->plot_mode);
    } else if (d->show_bindings) {
        int pens[100];
        int np = svc_dm_get_pen_cycle(pens, 100);
        if (np > 100)
            np = 100;
        int k = 0;
        auto next_pen = [&]() {
            if (np > 0)
                set_pen(win, pens[k++ % np]);
        };
        next_pen();
        // Without bindings every triangle is unbound (the no-binding group is
        // only filled by a rebuild of bindings), so the whole body is drawn.
        if (!d->bindings)
            plot_all(d, view);
        if (d->unbound.count > 0)
            drei_project_view_points(&d->unbound, view, d->plot_mode);
        for (ListNode* n = d->bindings; n; n = n->next) {
            MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
            if (mb->group.count <= 0)
                continue;
            next_pen();
            drei_project_view_points(&mb->group, view, d->plot_mode);
        }
    } else if (d->show_flags) {
        int pens[2];
        int np = svc_dm_get_pen_cycle(pens, 2);
        if (np > 0)
            set_pen(win, pens[0]);
        plot_flag_group(d, "Eckig", false, view);
        if (np > 1)
            set_pen(win, pens[1]);
        plot_flag_group(d, "Rund", true, view);
    } else {
        plot_all(d, view);
    }
    if (win)
        svc_tdraw_set_color(win, keep);
    geo_draw_points(g, view);
    geo_draw_selection(g, view);
    for (ListNode* n = d->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        if (mb->kind == BINDING_TEXTURE && mb->texture_object && pkl_contains(pkl_main_id, GEO(mb->texture_object)))
            geo_draw(GEO(mb->texture_object), view);
    }
    // The geometric part's marks: link markers and the origin.
    obj_call_parent(CLS_GEO_OBJEKT);
    return geo_draw(g, view);
}

int draw_body_solid(GEO_OBJEKT* g, int view)
{
    DREI_OBJEKT* d = D(g);
    if (box_proxy(d))
        return svc_wire_draw_in_view(&d->box, view);
    const float grey[3] = {0.9f, 0.9f, 0.9f};
    int r = svc_plot_solid(&d->geo.points, d->count, tri_words(d), grey, view);
    obj_call_parent(CLS_GEO_OBJEKT);
    geo_draw_solid(g, view);
    return r;
}

}  // namespace drei

int drei_project_view_points(PointGroup* group, int view, int plot_mode)
{
    if (!group || !group->owner)
        return 0;
    DREI_OBJEKT* d = drei_body(group->owner);
    if (!d)
        return 0;
    const uint32_t* tris = drei::tri_words(d);
    PointSet* set = &d->geo.points;
    int r = 1;
    switch (plot_mode) {
    case 0: r = svc_plot_group_mode0(set, group->count, tris, group->ranges, view); break;
    case 1: r = svc_plot_group_mode1(set, group->count, tris, group->ranges, view); break;
    case 2: r = svc_plot_group_mode2(set, group->count, tris, group->ranges, view); break;
    default: break;
    }
    // The label: the group's name at the first point of its first triangle.
    int first = group->ranges ? group->ranges[0] : -1;
    if (first >= 0 && first < d->count && shell_settings.main_window) {
        Vec3 p;
        int x = 0, y = 0;
        if (pts_get_point(set, static_cast<int>(d->triangles[first].a), &p) && geo_point_to_world(&d->geo, &p) &&
            svc_view_project_object(&p, view, &x, &y))
            svc_tdraw_text(shell_settings.main_window, group->name, x, y);
    }
    return r;
}
