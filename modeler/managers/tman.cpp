// The TOOL-Manager: objects dragged in as icons get the tools registered for
// their class. A click on an icon offers the one-object tools, an icon
// dropped on another the two-object tools for the pair; the last tool that
// succeeded can be run again on the same objects.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/tool_regs.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "modeler/help/help.h"
#include "modeler/ui/ui_services.h"
#include "tovak/tdraw.h"

// Matches objects against the registered tool records, lets the user choose one and runs it. A
// click or a drop reaches tman_click_object or tman_drop_object, which gather the matching
// records, ask choose, and pass the result to run_on_objects or run_pair. Each run goes through
// begin, check and run, and only a success is stored in tman_repeat for the repeat calls. Tools
// may delete objects while they work, so object_deleted, hooked in by tman_init, strikes them from
// the current run and from tman_repeat.
TmanRepeat tman_repeat = {};

namespace {

QVL_OBJEKT* OBJ(intptr_t o) { return reinterpret_cast<QVL_OBJEKT*>(o); }
intptr_t as_word(const void* o) { return reinterpret_cast<intptr_t>(o); }

// Set by tman_init and cleared at the first draw, which arranges the icons once.
int needs_arranging = 0;
// The objects a one-object tool still has to run on; a deleted one is struck
// out so that the loop never hands it to the next run.
std::vector<QVL_OBJEKT*>* running = nullptr;

// Background drag: every icon follows the pointer.
MgrIconDrag pan;

IconWindow* bench() { return mgr_windows[MGR_TOOL]; }

// Falls back on the main window, so the chooser can open even without a bench window.
TwinWindow* chooser_window()
{
    IconWindow* iw = bench();
    return iw && icw_get_window(iw) ? icw_get_window(iw) : app.main_window;
}

void show(const char* msg)
{
    if (msg && msg[0])
        app_notice(msg);
}

void object_deleted(QVL_OBJEKT* o)
{
    // The slot is set to null instead of being erased, which keeps the indexes of the loop in
    // run_on_objects valid.
    if (running)
        std::replace(running->begin(), running->end(), o, static_cast<QVL_OBJEKT*>(nullptr));
    // Losing either object of a pair makes the whole entry useless, so all of it is cleared.
    if (tman_repeat.tool && (o == tman_repeat.a || o == tman_repeat.b))
        tman_repeat = {};
}

// The chooser "Tools": "Information" first, then the tools. The chosen
// record, or none; in information mode a tool's help is shown instead.
const ToolRecord* choose(ListNode* records)
{
    // The labels point at the names inside the records and are not copied, so the records must
    // outlive the chooser.
    std::vector<const char*> labels = {"Information"};
    for (ListNode* n = records; n; n = n->next)
        labels.push_back(reinterpret_cast<const ToolRecord*>(n->data)->name);
    bool information = false;
    TwinWindow* win = chooser_window();
    for (;;) {
        int index = 0;
        int width = gui_max_text_width(win, labels.data(), static_cast<int>(labels.size()), 40);
        if (!gui_popup_choice(win, "Tools", static_cast<int>(labels.size()), labels.data(), &index, width)) {
            // Tells a chooser that could not be shown from one the user closed; only the first
            // brings a notice.
            if (gui_popup_failed) {
                char msg[120];
                snprintf(msg, sizeof msg, "Entweder %s oder zu grosser Textfont fuer Button-Leiste", "Kein Speicher");
                app_notice(msg);
            }
            return nullptr;
        }
        // Choosing "Information" shows the chooser again, and the next tool picked is explained,
        // not run.
        if (index <= 0) {
            information = true;
            continue;
        }
        // Entry 0 is "Information", so the tools are shifted by one: choice 2 is record 1.
        auto* r = reinterpret_cast<const ToolRecord*>(list_nth_data(records, index - 1));
        if (!r)
            return nullptr;
        if (information) {
            if (r->help)
                r->help(win);
            // Callers take null as nothing to run, so asking for help starts no tool.
            return nullptr;
        }
        return r;
    }
}

// One object through prepare, check and execute; 0 ends the loop.
int run_one(const ToolRecord* r, QVL_OBJEKT* o)
{
    // A tool without a begin step gets 1 as its context; 0 is kept for a begin that refuses, which
    // stops without a message.
    intptr_t context = r->begin ? r->begin() : 1;
    if (!context)
        return 0;
    char msg[TOOLREG_MSG_SIZE] = "";
    // For a one-object tool the check gets the object and no list; in run_pair it gets the list
    // and no object.
    if (r->check && !r->check(context, nullptr, o, msg)) {
        show(msg);
        return 0;
    }
    ListNode* list = nullptr;
    if (!list_append(&list, as_word(o)))
        return 0;
    // The tool receives its object as a list of one node, which is freed here whether or not it
    // succeeds. A record without a run function counts as failed, and show then finds the message
    // empty.
    int ok = r->run && r->run(list, context, msg);
    list_free(list);
    if (!ok) {
        show(msg);
        return 0;
    }
    tman_repeat = {r, 1, o, nullptr};
    return 1;
}

// The list stays the caller's to free. A failed check or run shows its message and leaves the
// previous entry in tman_repeat as it was.
void run_pair(const ToolRecord* r, ListNode* list, QVL_OBJEKT* a, QVL_OBJEKT* b)
{
    intptr_t context = r->begin ? r->begin() : 1;
    if (!context)
        return;
    char msg[TOOLREG_MSG_SIZE] = "";
    if ((r->check && !r->check(context, list, nullptr, msg)) || !r->run || !r->run(list, context, msg)) {
        show(msg);
        return;
    }
    tman_repeat = {r, 0, a, b};
}

void run_on_objects(const ToolRecord* r, std::vector<QVL_OBJEKT*> objects)
{
    // Saved and put back at the end, so a tool that starts another run does not leave running
    // pointing at a finished vector.
    std::vector<QVL_OBJEKT*>* outer = running;
    running = &objects;
    for (size_t i = 0; i < objects.size(); i++) {
        QVL_OBJEKT* o = objects[i];
        // The slot is read afresh on each pass, because an earlier run may have deleted this
        // object. Objects of a class the tool is not made for are skipped without ending the loop.
        if (!o || !obj_is_a(o, static_cast<int>(r->object_type)))
            continue;
        if (!run_one(r, o))
            break;
    }
    running = outer;
}

// ---- The bench's icon callbacks -------------------------------------------------------

void bench_drop(intptr_t a, intptr_t b)
{
    int x = 0, y = 0, w = 0, h = 0;
    IconWindow* iw = bench();
    icw_get_home_pos(iw, a, &x, &y);
    icw_get_icon_size(iw, a, &w, &h);
    // Passes the point at the lower left corner of the dragged icon's home place.
    tman_drop_object(OBJ(a), OBJ(b), x, y + h);
}

void bench_place(intptr_t o, int x, int y)
{
    IconWindow* iw = bench();
    int hx = 0, hy = 0, w = 0, h = 0;
    if (!icw_get_home_pos(iw, o, &hx, &hy))
        return;
    icw_get_icon_size(iw, o, &w, &h);
    int dx = x - hx, dy = y - hy;
    // A shift of 2 and 2 adds up to 4 and is still a click; 3 and 2 make 5 and move the icon.
    if (std::abs(dx) + std::abs(dy) < 5) {
        // Put back where it was: a click.
        icw_refresh_object(iw, o);
        tman_click_object(OBJ(o), x, y + h);
        return;
    }
    ListNode* selection = icw_get_selection(iw);
    std::vector<intptr_t> moved;
    for (ListNode* n = selection; n; n = n->next)
        moved.push_back(n->data);
    // An icon outside the selection moves alone, and the selected ones stay where they are.
    if (moved.empty() || std::find(moved.begin(), moved.end(), o) == moved.end())
        moved = {o};
    for (intptr_t m : moved) {
        int mx = 0, my = 0;
        if (icw_get_home_pos(iw, m, &mx, &my)) {
            icw_freeze(iw);
            icw_move_icon(iw, m, mx + dx, my + dy);
            icw_thaw(iw);
        }
    }
    icw_relayout(iw, 1, 0, 0, 0, 0);
}

int bench_pre_draw(IconWindow* iw, int, int, int, int)
{
    if (needs_arranging) {
        // Cleared first, so a draw caused by the arranging would not arrange again.
        needs_arranging = 0;
        icw_arrange(iw);
    }
    return 1;
}

int bench_left_down(IconWindow* iw, int x, int y)
{
    if (y < iw->icon_top)
        return 1;
    mgr_drag_start(iw, &pan, x, y);
    return 0;
}

int bench_move(IconWindow* iw, int x, int y)
{
    if (!pan.active)
        return 1;
    mgr_drag_move(iw, &pan, x, y);
    return 0;
}

int bench_left_up(IconWindow* iw, int x, int y)
{
    if (!mgr_drag_finish(iw, &pan, x, y))
        return 1;
    // Unlike the selection in bench_place, this shift applies to the icons of every type in the
    // window.
    int dx = pan.dx, dy = pan.dy;
    icw_freeze(iw);
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = reinterpret_cast<IconType*>(tn->data)->icons; n; n = n->next) {
            Icon* i = reinterpret_cast<Icon*>(n->data);
            icw_move_icon(iw, i->data, i->x + dx, i->y + dy);
        }
    icw_thaw(iw);
    icw_relayout(iw, 1, 0, 0, 0, 0);
    return 0;
}

void info_click(void) { help_show(app.dragdrop_window ? app.dragdrop_window : app.main_window, "TOOLBENCH"); }

void clean_click(void)
{
    icw_arrange(bench());
    icw_relayout(bench(), 1, 0, 0, 0, 0);
}

bool is_body(Icon* i) { return obj_is_a(OBJ(i->data), CLS_DREI_OBJEKT); }
bool is_line(Icon* i) { return obj_is_a(OBJ(i->data), CLS_POL_OBJEKT); }
bool is_bezier(Icon* i) { return obj_is_a(OBJ(i->data), CLS_BEZIER); }
// Defined as whatever the other three refuse, so tman_arrange leaves no icon without a group.
bool is_other(Icon* i) { return !is_body(i) && !is_line(i) && !is_bezier(i); }

}  // namespace

// Rows from the left edge, 10 pixels apart; bodies, then lines, then Bezier
// surfaces, then the rest, each group below the last.
void tman_arrange(IconWindow* iw, int x0, int y0, int x1, int)
{
    std::vector<Icon*> icons;
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = reinterpret_cast<IconType*>(tn->data)->icons; n; n = n->next)
            icons.push_back(reinterpret_cast<Icon*>(n->data));
    int row_top = y0 + 2;
    for (bool (*group)(Icon*) : {is_body, is_line, is_bezier, is_other}) {
        Icon* last = nullptr;
        int x = x0 + 10;
        for (Icon* i : icons) {
            if (!group(i))
                continue;
            // The first icon of a group is placed even if it is too wide. With x0 = 0, x1 = 130
            // and icons 50 wide, two stand at 10 and 70; a third at 130 would end at 180 and
            // wraps.
            if (last && x + i->width > x1) {
                x = x0 + 10;
                row_top += i->height + 5;
            }
            icw_freeze(iw);
            icw_move_icon(iw, i->data, x, row_top);
            icw_thaw(iw);
            x += i->width + 10;
            last = i;
        }
        // Twice the height leaves one icon height free between groups: icons 30 high put the next
        // group 60 below. An empty group takes no space.
        if (last)
            row_top += 2 * last->height;
    }
}

// Kind 0 looks at the first object only; kind 1 also needs the second. The order counts, as first
// is tested against object_type and second against second_type. The result is null when nothing
// fits; otherwise the caller frees the list, whose nodes only point at the records.
ListNode* tman_matching_tools(int kind, QVL_OBJEKT* first, QVL_OBJEKT* second)
{
    ListNode* out = nullptr;
    for (int i = 0; i < tman_tool_count(kind); i++) {
        const ToolRecord* r = tman_tool_at(kind, i);
        if (!obj_is_a(first, static_cast<int>(r->object_type)))
            continue;
        if (kind == 1 && (!second || !obj_is_a(second, static_cast<int>(r->second_type))))
            continue;
        list_append(&out, as_word(r));
    }
    return out;
}

void tman_click_object(QVL_OBJEKT* o, int, int)
{
    ListNode* records = tman_matching_tools(0, o, nullptr);
    if (!records) {
        app_notice("Dafuer gibt's kein Tool");
        return;
    }
    const ToolRecord* r = choose(records);
    // Frees the nodes only; r points at the record itself and stays usable.
    list_free(records);
    if (!r)
        return;
    std::vector<QVL_OBJEKT*> objects;
    // The tools were matched against o alone, but the chosen one runs on the whole selection;
    // run_on_objects passes over objects of the wrong class. Without a selection o is used.
    for (ListNode* n = icw_get_selection(bench()); n; n = n->next)
        objects.push_back(OBJ(n->data));
    if (objects.empty())
        objects.push_back(o);
    run_on_objects(r, objects);
}

void tman_drop_object(QVL_OBJEKT* a, QVL_OBJEKT* b, int, int)
{
    ListNode* records = tman_matching_tools(1, a, b);
    if (!records) {
        app_notice("Dafuer gibt's kein Tool");
        return;
    }
    const ToolRecord* r = choose(records);
    list_free(records);
    if (!r)
        return;
    // The selection of the manager in front (or A alone), then A at its
    // front and B before it: B, A, the rest.
    IconWindow* front = icw_current() ? icw_current() : mgr_open_manager();
    // Works on a copy, so the selection itself is not changed. Both objects are taken out before
    // being put in front, which prevents duplicates: C A D becomes C D, then A C D, then B A C D.
    ListNode* list = list_copy(icw_get_selection(front));
    list_remove(&list, as_word(a));
    list_remove(&list, as_word(b));
    list_push_front(&list, as_word(a));
    list_push_front(&list, as_word(b));
    run_pair(r, list, a, b);
    list_free(list);
}

void tman_repeat_last_tool(void)
{
    // Held in a local, because the run can overwrite or clear tman_repeat.
    const ToolRecord* r = tman_repeat.tool;
    if (!r)
        return;
    if (tman_repeat.one_object) {
        run_on_objects(r, {tman_repeat.a});
        return;
    }
    QVL_OBJEKT *a = tman_repeat.a, *b = tman_repeat.b;
    ListNode* list = nullptr;
    // Keeps the order of tman_drop_object, B before A, but without any further selected objects.
    list_append(&list, as_word(b));
    list_append(&list, as_word(a));
    run_pair(r, list, a, b);
    list_free(list);
}

void tman_choose_again(void)
{
    if (!tman_repeat.tool)
        return;
    // Starts from the choice again with the stored objects, so another tool can be picked for
    // them.
    if (tman_repeat.one_object)
        tman_click_object(tman_repeat.a, 0, 0);
    else
        tman_drop_object(tman_repeat.a, tman_repeat.b, 0, 0);
}

int tman_init(void)
{
    toolreg_reset();
    // This state is reset even if there is no bench window and the function then returns 0.
    tman_repeat = {};
    needs_arranging = 1;
    pan = {};
    IconWindow* iw = bench();
    if (!iw)
        return 0;
    static const IcwTypeEntry types[] = {
        {mgr_accept_geo, mgr_size_pkl, mgr_draw_object, mgr_label_pkl, bench_drop, bench_place},
    };
    static const IcwToolEntry tools[] = {
        {"Info", info_click, mgr_object_info, nullptr},
        {"Clean", clean_click, nullptr, nullptr},
    };
    if (!icw_set_up(iw, {bench_left_down, bench_left_up, bench_move, bench_pre_draw, tman_arrange}, types, tools))
        return 0;
    // Added last, so no hook is registered when the window could not be set up; its result is the
    // result of the whole start.
    return mgr_add_delete_hook(object_deleted);
}

void tman_exit(void)
{
    // Dropped before the registry is reset, because tman_repeat.tool points at one of its records.
    tman_repeat = {};
    running = nullptr;
    toolreg_reset();
}
