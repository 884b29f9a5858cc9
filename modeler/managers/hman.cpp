// The HIRARCHIE-Manager: every tree of geometric objects drawn from its root
// to the right, one column per depth, with lines from each father to his
// sons. Dropping icons on an icon hangs them under it; tools cut, kill,
// duplicate whole trees and centre; a click flips the object's membership in
// the main plot-body list.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/tree.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "modeler/help/help.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"
#include "tovak/tdraw.h"
#include "tovak/twin_init.h"

namespace {

// Derives the place of each tree from the father-son links of its objects and the current icon
// place of its root; a son's place is recomputed at each layout. draw_trees collects the roots,
// measures each tree depth by depth, fixes the centre of each column and lets place_node walk down
// the sons. Clean, Cut and Kill share one pattern: they mark roots in place_anew or ask for new
// places throughout, run draw_trees without painting so that the new places are settled, then call
// relayout. hman_init has to come first, since it resets the shared layout state and hooks the
// callbacks into the icon window.
constexpr int LEVELS = 30;  // levels of a tree that are drawn

QVL_OBJEKT* OBJ(intptr_t o) { return reinterpret_cast<QVL_OBJEKT*>(o); }
intptr_t as_word(const void* o) { return reinterpret_cast<intptr_t>(o); }
IconWindow* hw() { return mgr_windows[MGR_HIRARCHIE]; }

int first_layout = 1;
std::set<GEO_OBJEKT*> place_anew;  // roots whose tree goes to a free place at the next drawing

MgrIconDrag pan;

// The first two arrays are measured: the widest icon of a depth and the stacked height of its
// icons with 5 pixels between them. The last two are set by draw_trees: column is the centre x of
// a depth, row the centre y of the next icon there, which place_node moves down as it goes.
// deepest is -1 for a tree with nothing to show.
struct Levels {
    int width[LEVELS];
    int height[LEVELS];
    int column[LEVELS];
    int row[LEVELS];
    int deepest;
};

bool drawable(IconWindow* iw)
{
    return iw && iw->open && !iw->frozen && iw->window && iw->window->open && iw->window->data;
}

GEO_OBJEKT* father_of(GEO_OBJEKT* o)
{
    TreeNode* p = o->node ? tree_parent(o->node) : nullptr;
    return p ? reinterpret_cast<GEO_OBJEKT*>(tree_data(p)) : nullptr;
}

GEO_OBJEKT* root_of(GEO_OBJEKT* o)
{
    // Stops at the object that has no father, so the links must not form a ring; link_dropped
    // refuses the drops that would make one.
    for (GEO_OBJEKT* f = father_of(o); f; f = father_of(f))
        o = f;
    return o;
}

std::vector<GEO_OBJEKT*> sons_of(GEO_OBJEKT* o)
{
    // Built as a copy of the sons, so kill_subtree can detach them from the tree while it walks
    // the result.
    std::vector<GEO_OBJEKT*> out;
    for (ListNode* n = o->node ? tree_children(o->node) : nullptr; n; n = n->next)
        if (auto* t = reinterpret_cast<TreeNode*>(n->data))
            out.push_back(reinterpret_cast<GEO_OBJEKT*>(tree_data(t)));
    return out;
}

bool shown(IconWindow* iw, GEO_OBJEKT* o) { return !obj_is_secret(&o->obj) && icw_find_icon(iw, as_word(o)); }

void measure(IconWindow* iw, GEO_OBJEKT* o, int level, Levels& l)
{
    // An object that is secret or has no icon ends its branch: its sons are not measured either.
    // place_node makes the same test, and the two must stay alike or the rows would no longer
    // match the measured heights.
    if (level >= LEVELS || !shown(iw, o))
        return;
    Icon* i = icw_find_icon(iw, as_word(o));
    l.width[level] = std::max(l.width[level], i->width);
    l.height[level] += i->height + 5;
    l.deepest = std::max(l.deepest, level);
    for (GEO_OBJEKT* s : sons_of(o))
        measure(iw, s, level + 1, l);
}

Levels measure_tree(IconWindow* iw, GEO_OBJEKT* root)
{
    Levels l{};
    l.deepest = -1;
    measure(iw, root, 0, l);
    // measure adds a gap after each icon, so one gap too many is taken off here. Three icons of
    // height 20 give 3 * 25 - 5 = 70.
    for (int k = 0; k <= l.deepest; k++)
        l.height[k] -= 5;
    return l;
}

int total_width(const Levels& l)
{
    int w = 0;
    for (int k = 0; k <= l.deepest; k++)
        w += l.width[k] + 15;
    return w;
}

int total_height(const Levels& l) { return l.deepest < 0 ? 0 : *std::max_element(l.height, l.height + l.deepest + 1); }

bool overlaps_any(IconWindow* iw, int x, int y, int w, int h)
{
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = reinterpret_cast<IconType*>(tn->data)->icons; n; n = n->next) {
            Icon* i = reinterpret_cast<Icon*>(n->data);
            // The comparisons are strict, so rectangles that merely touch do not overlap.
            if (i->x < x + w && x < i->x + i->width && i->y < y + h && y < i->y + i->height)
                return true;
        }
    return false;
}

// The first free place for a w x h rectangle, row by row.
void free_place(IconWindow* iw, int w, int h, int* px, int* py)
{
    int cw = std::max(1, iw->char_width), ch = std::max(1, iw->char_height);
    int right = iw->right - iw->side_width;
    int y = iw->icon_top + 2, x = iw->left + cw;
    // Tries 1002 rows, each one character height lower, stepping two character widths to the right
    // within a row. If none is free, the place is the left margin below the last row tried,
    // whatever stands there.
    for (int row = 0; row < 1002; row++, y += ch) {
        for (x = iw->left + cw; x + w < right; x += 2 * cw)
            if (!overlaps_any(iw, x, y, w, h)) {
                *px = x;
                *py = y;
                return;
            }
    }
    *px = iw->left + cw;
    *py = y;
}

void draw_lines(IconWindow* iw, std::vector<int32_t>& seg)
{
    if (seg.empty() || !drawable(iw))
        return;
    TwinWindow* win = iw->window;
    tdraw_set_color(win, tdraw_black_color(win));
    for (size_t k = 0; k + 3 < seg.size(); k += 4)
        tdraw_line(win, seg[k], seg[k + 1], seg[k + 2], seg[k + 3]);
    seg.clear();
}

void place_node(IconWindow* iw, GEO_OBJEKT* o, int level, Levels& l, std::vector<int32_t>& seg)
{
    if (level >= LEVELS || !shown(iw, o))
        return;
    Icon* i = icw_find_icon(iw, as_word(o));
    // The row holds centres while icons are placed by their upper left corner, hence the two
    // halves taken off.
    icw_move_icon(iw, as_word(o), l.column[level] - i->width / 2, l.row[level] - i->height / 2);
    l.row[level] += i->height + 5;
    for (GEO_OBJEKT* s : sons_of(o)) {
        // The son is placed before his icon is read, because the connection ends at his new place.
        place_node(iw, s, level + 1, l, seg);
        Icon* si = icw_find_icon(iw, as_word(s));
        if (level + 1 >= LEVELS || !si || !shown(iw, s))
            continue;
        // Three segments join father and son: level to the right edge of the father's column,
        // across the 15 pixel gap, then level to the son. With a column centre of 100 and a width
        // of 60, the bend is at 130 and the next column starts at 145.
        int fy = i->y + i->height / 2, bend = l.column[level] + l.width[level] / 2, sy = si->y + si->height / 2;
        int32_t line[12] = {i->x + i->width, fy, bend, fy, bend, fy, bend + 15, sy, bend + 15, sy, si->x, sy};
        seg.insert(seg.end(), line, line + 12);
        if (seg.size() >= 90 * 4)
            draw_lines(iw, seg);
    }
}

// Lays every tree out from its root's place (placing the marked ones, or all
// at the first drawing and on "Clean") and draws the lines and the icons.
void draw_trees(IconWindow* iw, bool place_all, bool draw)
{
    std::vector<GEO_OBJEKT*> roots;
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        QVL_OBJEKT* o = OBJ(n->data);
        if (!obj_is_a(o, CLS_GEO_OBJEKT) || !shown(iw, GEO(o)))
            continue;
        // Each object leads to its root, and a root is taken once however many of its descendants
        // are met. If the root itself is not shown, its whole tree is left out.
        GEO_OBJEKT* r = root_of(GEO(o));
        if (shown(iw, r) && std::find(roots.begin(), roots.end(), r) == roots.end())
            roots.push_back(r);
    }
    // The root places are saved here because the next step moves the icons away, the roots
    // included.
    std::vector<std::pair<int, int>> at;
    for (GEO_OBJEKT* r : roots) {
        Icon* i = icw_find_icon(iw, as_word(r));
        at.emplace_back(i->x, i->y);
    }
    icw_freeze(iw);
    // The icons are parked outside the area, so their old places do not block free_place. Those
    // that no tree reaches, such as objects below the last drawn level, stay parked and are
    // skipped when painting.
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = reinterpret_cast<IconType*>(tn->data)->icons; n; n = n->next)
            icw_move_icon(iw, reinterpret_cast<Icon*>(n->data)->data, -100, -100);
    if (draw && drawable(iw)) {
        int x0, y0, x1, y1;
        icw_get_content_rect(iw, &x0, &y0, &x1, &y1);
        tdraw_set_color(iw->window, tdraw_background_color(iw->window));
        tdraw_fill_rect(iw->window, x0, y0, x1 - iw->side_width - 5, y1);
    }
    std::vector<int32_t> seg;
    for (size_t k = 0; k < roots.size(); k++) {
        GEO_OBJEKT* r = roots[k];
        Icon* ri = icw_find_icon(iw, as_word(r));
        Levels l = measure_tree(iw, r);
        int x = at[k].first, y = at[k].second;
        if (place_all || place_anew.count(r)) {
            int x0, y0, x1, y1;
            icw_get_content_rect(iw, &x0, &y0, &x1, &y1);
            int w = total_width(l) + 30, h = total_height(l);
            // A rectangle wider than a row would never be accepted by free_place, so the width is
            // halved until it fits. With 580 pixels allowed, 1300 becomes 650 and then 325.
            while (w > 1 && w > x1 - x0 - 20)
                w /= 2;
            free_place(iw, w, h, &x, &y);
            // free_place returns the top of the rectangle, but the root stands at mid-height with
            // its columns centred on it.
            y += h / 2;
        }
        l.column[0] = x + ri->width / 2;
        l.row[0] = y + ri->height / 2;
        for (int lv = 1; lv <= l.deepest; lv++) {
            // Half of both widths plus the gap separates two centres: widths 60 and 40 put the
            // next centre 50 + 15 = 65 further right.
            l.column[lv] = l.column[lv - 1] + (l.width[lv - 1] + l.width[lv]) / 2 + 15;
            // Centres the column on the root. With a root centre of 100, icons of height 20 and
            // three sons, the first centre is 100 + 10 - 35 = 75, followed by 100 and 125.
            l.row[lv] = l.row[0] + ri->height / 2 - l.height[lv] / 2;
        }
        place_node(iw, r, 0, l, seg);
    }
    // A call uses up the marks even when it does not paint, so a tool must insert its roots before
    // calling draw_trees.
    place_anew.clear();
    draw_lines(iw, seg);
    icw_thaw(iw);
    // Without draw the call ends once the places are settled, and painting is left to the relayout
    // that the callers run next.
    if (!draw || !drawable(iw))
        return;
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = reinterpret_cast<IconType*>(tn->data)->icons; n; n = n->next) {
            Icon* i = reinterpret_cast<Icon*>(n->data);
            if (i->x == -100 && i->y == -100)
                continue;
            if (i->selected)
                tdraw_frame_3d(iw->window, i->x - 2, i->y - 2, i->x + i->width + 2, i->y + i->height + 2, 1);
            mgr_draw_object(iw, i->data, i->x, i->y);
        }
}

int pre_draw(IconWindow* iw, int, int, int, int)
{
    // Just the first drawing after hman_init gives every tree a new place; later ones start from
    // where the roots stand.
    bool place_all = first_layout;
    first_layout = 0;
    draw_trees(iw, place_all, true);
    return 0;  // the icons are drawn with the trees
}

void arrange(IconWindow* iw, int, int, int, int) { draw_trees(iw, true, true); }

void relayout() { icw_relayout(hw(), 1, 0, 0, 0, 0); }

std::vector<QVL_OBJEKT*> selection_or(intptr_t dragged)
{
    // A selection takes precedence over the dragged object, which is not added to it. The result
    // is empty when there is neither, which center_click uses to decide whether to ask.
    std::vector<QVL_OBJEKT*> out;
    for (ListNode* n = icw_get_selection(hw()); n; n = n->next)
        out.push_back(OBJ(n->data));
    if (out.empty() && dragged)
        out.push_back(OBJ(dragged));
    return out;
}

bool lock_allows(QVL_OBJEKT* o) { return obj_lock_allows(o, 0, 0xffffffffu); }

void notice_with(const char* format, const char* name)
{
    char text[120];
    std::snprintf(text, sizeof text, format, name);
    app_notice(text);
}

// Icons dropped on an icon hang under it: all are checked first.
void link_dropped(intptr_t dragged, intptr_t target)
{
    GEO_OBJEKT* father = GEO(OBJ(target));
    std::vector<QVL_OBJEKT*> sons = selection_or(dragged);
    // Refuses the target itself, an ancestor of the target, which would close a ring, and a locked
    // object. One refusal cancels the whole drop before any link has changed.
    for (QVL_OBJEKT* o : sons)
        if (GEO(o) == father || geo_is_ancestor_of(GEO(o), father) || !lock_allows(o)) {
            notice_with("Bei %s nicht erlaubt", o->name);
            relayout();
            return;
        }
    // A failure here stops the loop, but the sons already hung stay under their new father.
    for (QVL_OBJEKT* o : sons)
        if (!geo_add_son(father, GEO(o))) {
            notice_with("Bei %s nicht geklappt", o->name);
            break;
        }
    relayout();
}

void redraw_views()
{
    if (icw_get_window(hw()) != app.main_window)
        dm_redraw();
}

// Moved at least 5 pixels: the icons move (a son goes back, his place is
// his tree's); less is a click that flips the plot-body list membership.
void placed(intptr_t dragged, int x, int y)
{
    IconWindow* iw = hw();
    int hx = 0, hy = 0;
    if (!icw_get_home_pos(iw, dragged, &hx, &hy))
        return;
    int dx = x - hx, dy = y - hy;
    std::vector<QVL_OBJEKT*> objects = selection_or(dragged);
    // An icon dragged from outside the selection is handled alone, and the selection is left out
    // of it.
    if (std::find(objects.begin(), objects.end(), OBJ(dragged)) == objects.end())
        objects = {OBJ(dragged)};
    icw_freeze(iw);
    // The distance is the sum of both axes: 3 across and 2 down is a move, 2 and 2 is still a
    // click.
    if (std::abs(dx) + std::abs(dy) >= 5) {
        for (QVL_OBJEKT* o : objects) {
            int ox = 0, oy = 0;
            if (!icw_get_home_pos(iw, as_word(o), &ox, &oy))
                continue;
            if (father_of(GEO(o)))
                icw_move_icon(iw, as_word(o), ox, oy);
            else
                icw_move_icon(iw, as_word(o), ox + dx, oy + dy);
        }
    } else {
        for (QVL_OBJEKT* o : objects) {
            icw_refresh_object(iw, as_word(o));
            if (!pkl_main_id)
                continue;
            // Each object is flipped by itself, so in a mixed selection the members leave the list
            // and the others join it.
            if (pkl_contains(pkl_main_id, GEO(o)))
                pkl_remove_object(pkl_main_id, GEO(o));
            else
                pkl_add_object(pkl_main_id, GEO(o));
        }
    }
    icw_thaw(iw);
    relayout();
    redraw_views();
}

// Panning: a drag on free space shifts every icon.
int left_down(IconWindow* iw, int x, int y)
{
    // A press above the icon area starts no pan and returns 1, as move does while no pan is
    // active.
    if (y < iw->icon_top)
        return 1;
    mgr_drag_start(iw, &pan, x, y);
    return 0;
}

int move(IconWindow* iw, int x, int y)
{
    if (!pan.active)
        return 1;
    mgr_drag_move(iw, &pan, x, y);
    return 0;
}

void shift_all(IconWindow* iw, int dx, int dy)
{
    icw_freeze(iw);
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = reinterpret_cast<IconType*>(tn->data)->icons; n; n = n->next) {
            Icon* i = reinterpret_cast<Icon*>(n->data);
            // Sons are shifted along with their roots, though the next layout derives their places
            // again from the root. Callers follow up with relayout.
            if (!obj_is_secret(OBJ(i->data)))
                icw_move_icon(iw, i->data, i->x + dx, i->y + dy);
        }
    icw_thaw(iw);
}

int left_up(IconWindow* iw, int x, int y)
{
    if (!mgr_drag_finish(iw, &pan, x, y))
        return 1;
    shift_all(iw, pan.dx, pan.dy);
    relayout();
    return 0;
}

TwinWindow* help_window() { return app.dragdrop_window ? app.dragdrop_window : app.main_window; }
void info_click() { help_show(help_window(), "HIRABENCH"); }
void kill_click() { help_show(help_window(), "HIRABENCH_KILL"); }
void duphi_click() { help_show(help_window(), "HIRABENCH_DOUBLE_HIRA"); }
void del_click() { help_show(help_window(), "DEL_MATBENCH"); }

void clean_click()
{
    IconWindow* iw = hw();
    // Only settles new places for the trees; the drawing done by relayout then starts from them.
    draw_trees(iw, true, false);
    relayout();
}

void clean_drop(intptr_t o)
{
    for (QVL_OBJEKT* s : selection_or(o))
        if (obj_is_a(s, CLS_GEO_OBJEKT))
            place_anew.insert(root_of(GEO(s)));
    draw_trees(hw(), false, false);
    relayout();
}

void cut_drop(intptr_t dropped)
{
    for (QVL_OBJEKT* o : selection_or(dropped)) {
        if (!lock_allows(o)) {
            app_notice("Nicht erlaubt");
            continue;
        }
        // Each object is judged alone: one that is locked, already a root or cannot be detached is
        // reported, and the loop goes on with the next.
        if (!father_of(GEO(o))) {
            app_notice("Nicht die Wurzel eines Baumes");
            continue;
        }
        if (!geo_detach_from_father(GEO(o))) {
            app_notice("Nicht geklappt");
            continue;
        }
        // The detached object is now a root, but its icon still stands inside the old tree, so it
        // needs a place of its own.
        place_anew.insert(GEO(o));
    }
    draw_trees(hw(), false, false);
    relayout();
}

// Sons first, each only when its lock allows.
void kill_subtree(GEO_OBJEKT* o)
{
    for (GEO_OBJEKT* s : sons_of(o))
        kill_subtree(s);
    // The dropped object is also detached from its own father. A locked son stays under his father
    // while the rest of the tree is taken apart.
    if (father_of(o) && lock_allows(&o->obj) && geo_detach_from_father(o))
        place_anew.insert(o);
}

void kill_drop(intptr_t dropped)
{
    for (QVL_OBJEKT* o : selection_or(dropped))
        if (obj_is_a(o, CLS_GEO_OBJEKT))
            kill_subtree(GEO(o));
    draw_trees(hw(), false, false);
    relayout();
}

// A copy of o (named as duplicates are) under the given father, then its
// sons the same way; 0 after a failure, which has been shown.
int copy_tree(GEO_OBJEKT* o, GEO_OBJEKT* father)
{
    // A secret object counts as copied, so it and its sons are passed over without ending the
    // whole copy.
    if (obj_is_secret(&o->obj))
        return 1;
    char name[32];
    std::snprintf(name, sizeof name, "%s", o->obj.name);
    QVL_OBJEKT* copy = obj_create(static_cast<int>(o->obj.class_id));
    bool ok = copy && obj_copy_to(&o->obj, copy);
    if (ok) {
        char new_name[32];
        mgr_duplicate_name(name, new_name);
        if (std::strcmp(copy->name, new_name) != 0)
            obj_set_name(copy, new_name);
        // The copy may already hang under some father after obj_copy_to. It is detached unless
        // that is the wanted one, so with no father given it ends up as a root.
        if (father_of(GEO(copy)) && father_of(GEO(copy)) != father)
            geo_detach_from_father(GEO(copy));
        ok = !father || father_of(GEO(copy)) == father || geo_add_son(father, GEO(copy));
    }
    if (!ok) {
        // Only the copy that failed is deleted; those made before it remain.
        if (copy)
            obj_delete(copy);
        char text[120];
        std::snprintf(text, sizeof text, "%s %s %s", "Kopieren von Objekt", name, "Nicht geklappt");
        app_notice(text);
        return 0;
    }
    for (GEO_OBJEKT* s : sons_of(o))
        if (!copy_tree(s, GEO(copy)))
            return 0;
    return 1;
}

void duphi_drop(intptr_t dropped)
{
    QVL_OBJEKT* o = OBJ(dropped);
    if (!obj_is_a(o, CLS_GEO_OBJEKT)) {
        app_notice("ist kein geo-objekt!");
        return;
    }
    twin_busy_on();
    icw_freeze(hw());
    // Works on the dropped object alone and ignores the selection. The copy starts without a
    // father and becomes the root of a new tree.
    copy_tree(GEO(o), nullptr);
    icw_thaw(hw());
    twin_busy_off();
    relayout();
}

void del_drop(intptr_t o)
{
    mgr_delete(OBJ(o), [] { relayout(); });
}

// The mean place of the objects' icons goes to the middle of the area.
void centre_on(const std::vector<QVL_OBJEKT*>& objects)
{
    IconWindow* iw = hw();
    long sx = 0, sy = 0;
    int n = 0;
    for (QVL_OBJEKT* o : objects) {
        int x = 0, y = 0;
        if (icw_get_icon_pos(iw, as_word(o), &x, &y)) {
            sx += x;
            sy += y;
            n++;
        }
    }
    // Objects without an icon position are not counted; when none is left, there is no mean to
    // divide for.
    if (!n)
        return;
    int x0, y0, x1, y1;
    icw_get_content_rect(iw, &x0, &y0, &x1, &y1);
    // Shifts all icons by one offset, so the trees keep their distances. A mean x of 200 in an
    // area whose middle is 400 moves them 200 to the right.
    shift_all(iw, (x0 + x1) / 2 - static_cast<int>(sx / n), (y0 + y1) / 2 - static_cast<int>(sy / n));
    relayout();
}

void center_drop(intptr_t o) { centre_on(selection_or(o)); }

void center_click()
{
    std::vector<QVL_OBJEKT*> chosen = selection_or(0);
    if (chosen.empty()) {
        // Both lists are filled in step, so the index chosen among the labels also picks the
        // object.
        std::vector<QVL_OBJEKT*> objects;
        std::vector<const char*> labels;
        for (ListNode* n = ObjectWorld; n; n = n->next)
            if (obj_is_a(OBJ(n->data), CLS_GEO_OBJEKT) && shown(hw(), GEO(OBJ(n->data)))) {
                objects.push_back(OBJ(n->data));
                labels.push_back(OBJ(n->data)->name);
            }
        if (labels.empty())
            return;
        TwinWindow* win = icw_get_window(hw());
        int index = 0;
        int width = gui_max_text_width(win, labels.data(), static_cast<int>(labels.size()), 40);
        if (!gui_popup_choice(win, "Center", static_cast<int>(labels.size()), labels.data(), &index, width) ||
            index < 0 || index >= static_cast<int>(objects.size()))
            return;
        chosen.push_back(objects[index]);
    }
    centre_on(chosen);
}

}  // namespace

int hman_init(void)
{
    IconWindow* iw = hw();
    if (!iw)
        return 0;
    first_layout = 1;
    place_anew.clear();
    pan = {};
    // Dropping on an icon calls link_dropped, while dragging an icon to a new place or clicking it
    // ends in placed.
    static const IcwTypeEntry types[] = {
        {mgr_accept_geo, mgr_size_pkl, mgr_draw_object, mgr_label_pkl, link_dropped, placed},
    };
    static const IcwToolEntry tools[] = {
        {"Info", info_click, mgr_object_info, nullptr},
        {"Clean", clean_click, clean_drop, nullptr},
        {"Cut", nullptr, cut_drop, nullptr},
        {"Kill", kill_click, kill_drop, nullptr},
        {"Edit", mgr_edit_info_click, mgr_edit_drop, nullptr},
        {"Dup", mgr_tool_info_click, mgr_duplicate, nullptr},
        {"DupHi", duphi_click, duphi_drop, nullptr},
        {"Seq", mgr_edit_info_click, mgr_sequence, nullptr},
        {"Del", del_click, del_drop, nullptr},
        {"Save", mgr_save_all_click, mgr_save, nullptr},
        {"Center", center_click, center_drop, nullptr},
    };
    // The three mouse functions share one signature, so a wrong order here would still compile.
    return icw_set_up(iw, {left_down, left_up, move, pre_draw, arrange}, types, tools);
}
