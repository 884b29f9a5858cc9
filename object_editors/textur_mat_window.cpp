// The texture editor: the "TEXM" gadget group of a texture material's object
// window (flags, file names chosen or typed, bump angle) and the window of
// its material table.
#include "object_editors/textur_mat_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "base/list.h"
#include "object_editors/obj_window.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/tmenu.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_init.h"
#include "tovak/twin_window.h"

namespace {

// Builds the gadgets with which a user edits a texture material, and a separate window listing its
// material slots. txm_build_requester allocates one TexmEditor, hands its address to the gadgets
// as user data and gives it to the group, which frees it through free_editor. Gadget callbacks
// turn that address back into the record, through which they read or change the material and bring
// related gadgets in line. Calls from outside find the record from the material's window instead.
// The table window's lines live inside the record, so it has to be closed before the record goes.
enum {
    G_TOGGLES = 0,  // 0..4
    G_TABLE = 5,
    G_TEXTURE = 6,
    G_SHOW_TEXTURE = 7,
    G_TEXTURE_NAME = 8,
    G_BUMP = 9,
    G_SHOW_BUMP = 10,
    G_BUMP_NAME = 11,
    G_ANGLE = 12,
    G_SLIDER = 13,
    G_COUNT = 14,
    TABLE_LINE = 64,
};

// One line of the table's list view. The list carries the record's address as its data, so a click
// leads straight to the slot number in index and the text never has to be parsed.
struct TableLine {
    int index;
    char text[TABLE_LINE];
};

// The editor record: the group's user data, freed with the group.
struct TexmEditor {
    QVL_OBJEKT* owner;
    int drawn;  // the first refresh has filled the gadgets
    int ids[G_COUNT];
    TwinWindow* table;  // the material-table window, or none
    int list_id;
    TableLine lines[TXM_SLOTS];
    ListNode* line_list;  // the 32 line records, for the list view
};

// Entry k here belongs with entry k of flag_labels, on_fns and off_fns and with the gadget
// G_TOGGLES + k, so a new order has to be made in all of them.
const uint32_t flag_bits[5] = {TXM_FLAG_ETIK, TXM_FLAG_GENL, TXM_FLAG_MAT, TXM_FLAG_PKT, TXM_FLAG_RUND};
const char* const flag_labels[5] = {"Etik", "Genl", "Mat", "Pkt", "Rund"};

// Shared by all editors and by the texture and bump requesters, so the next request starts where
// the last accepted one ended.
char remembered[TREQ_PATH];
// Kept apart from an empty remembered, so that the first texture path is looked up just once per
// run or reset, even when there was no path to take.
int remembered_set;

void notice(const char* text) { treq_message(shell_settings.main_window, text); }

TexmEditor* editor_of(QVL_OBJEKT* m)
{
    if (!m || !m->window)
        return nullptr;
    return reinterpret_cast<TexmEditor*>(obj_group_data(m, "TEXM"));
}

TexmEditor* ed(intptr_t user) { return reinterpret_cast<TexmEditor*>(user); }

// ---- Flags ----------------------------------------------------------------------

template <int K>
void flag_on(intptr_t user)
{
    char text[TXM_MSG_SIZE];
    txm_toggle_flag(ed(user)->owner, flag_bits[K], 1, text);
    if (text[0])
        notice(text);
}

template <int K>
void flag_off(intptr_t user)
{
    txm_toggle_flag(ed(user)->owner, flag_bits[K], 0, nullptr);
}

// A button callback gets only the user data, so the flag number K is built into the function:
// gadget k takes on_fns[k] and off_fns[k], and flag_on<2> sets flag_bits[2].
const TgadButtonFn on_fns[5] = {flag_on<0>, flag_on<1>, flag_on<2>, flag_on<3>, flag_on<4>};
const TgadButtonFn off_fns[5] = {flag_off<0>, flag_off<1>, flag_off<2>, flag_off<3>, flag_off<4>};

// ---- File names -------------------------------------------------------------------

void show_name(TexmEditor* e, int i)
{
    char name[TXM_NAME_SIZE] = "";
    txm_get_file(e->owner, i, name);
    tgad_set_string(e->ids[i == 0 ? G_TEXTURE_NAME : G_BUMP_NAME], name, 0);
}

void choose_file(TexmEditor* e, int i)
{
    if (!remembered_set) {
        remembered_set = 1;
        if (txm_texture_paths && txm_texture_paths->data)
            std::snprintf(remembered, sizeof remembered, "%s", reinterpret_cast<const char*>(txm_texture_paths->data));
    }
    char dir[TREQ_PATH];
    // The requester works on a copy: it may change dir, and a cancelled request must leave
    // remembered as it was.
    std::snprintf(dir, sizeof dir, "%s", remembered);
    char file[TREQ_PATH] = "";
    char full[TREQ_PATH] = "";
    int32_t error = 0;
    TwinScreen* screen = static_cast<TwinScreen*>(shell_settings.screen);
    if (!screen && shell_settings.main_window)
        screen = shell_settings.main_window->screen;
    if (!treq_file(i == 0 ? "Welche Textur-datei" : "Welche Bump-datei", dir, sizeof dir, file, sizeof file, full,
                   sizeof full, &error, screen))
        return;
    std::snprintf(remembered, sizeof remembered, "%s", dir);
    // The material is given only the file name, not the directory, so a directory outside the
    // texture paths draws a warning and an offer to add it. The file is set afterwards whatever
    // the user answers.
    if (!txm_is_texture_path(dir)) {
        std::string text = std::string("Achtung: ") + dir + " ist kein gültiger Textur-Pfad";
        notice(text.c_str());
        if (treq_ask(shell_settings.main_window, "Soll ich den Pfad anfügen ?") && svc_add_texture_path(dir))
            notice("Damit Kalto den Pfad auch erkennt, muß die qvl3.cfg gesichert werden");
    }
    int status = 0;
    if (!txm_set_file(e->owner, i, file, &status))
        notice("Nicht geklappt");
    // Read back from the material, so after a refusal the field shows the name that is stored, not
    // the one asked for.
    show_name(e, i);
}

void texture_button(intptr_t user) { choose_file(ed(user), 0); }
void bump_button(intptr_t user) { choose_file(ed(user), 1); }

void typed(TexmEditor* e, int i, const char* text)
{
    int status = 0;
    if (!txm_name_typed(e->owner, i, text, &status))
        notice("Nicht geklappt");
    show_name(e, i);
}

void texture_typed(intptr_t user, const char* text) { typed(ed(user), 0, text); }
void bump_typed(intptr_t user, const char* text) { typed(ed(user), 1, text); }

void show(TexmEditor* e, int i)
{
    char name[TXM_NAME_SIZE] = "";
    txm_get_file(e->owner, i, name);
    char full[TXM_FULL_NAME], msg[TXM_MSG_SIZE];
    int w, h, kind, extra;
    if (!txm_check_picture(name, txm_texture_paths, full, &w, &h, &kind, &extra, msg)) {
        notice(msg);
        return;
    }
    int target = svc_choose_show_target();
    if (target < 0)
        return;
    if (target == 4) {
        if (!svc_rlink_picture(full))
            notice("Nicht geklappt");
        return;
    }
    // Emptied because the buffer was handed to the check above; text found later can then only
    // come from svc_show_picture.
    msg[0] = 0;
    twin_busy_on();
    int ok = svc_show_picture(full, target, msg);
    twin_busy_off();
    if (!ok)
        notice(msg[0] ? msg : "Nicht geklappt");
}

void show_texture(intptr_t user) { show(ed(user), 0); }
void show_bump(intptr_t user) { show(ed(user), 1); }

// ---- Bump angle ----------------------------------------------------------------------

void angle_typed(intptr_t user, float a)
{
    TexmEditor* e = ed(user);
    txm_set_bump_angle(e->owner, a);
    // Only the slider is set, as the field already holds the typed number; angle_slid does the
    // reverse.
    tgad_set_slider(e->ids[G_SLIDER], txm_slider_from_angle(a), 0);
}

void angle_slid(intptr_t user, float s)
{
    TexmEditor* e = ed(user);
    float a = txm_angle_from_slider(s);
    txm_set_bump_angle(e->owner, a);
    tgad_set_float(e->ids[G_ANGLE], a, 0);
}

// ---- Material table --------------------------------------------------------------------

const char* line_text(intptr_t data) { return reinterpret_cast<TableLine*>(data)->text; }

// Rewrites the texts in place. The records keep their addresses, so a list already built on them
// stays valid.
void fill_lines(TexmEditor* e)
{
    for (int i = 0; i < TXM_SLOTS; i++) {
        e->lines[i].index = i;
        txm_table_line(e->owner, i, e->lines[i].text);
    }
}

void close_table(TexmEditor* e)
{
    TwinWindow* t = e->table;
    // Cleared before the window is disposed, so should table_closed be called meanwhile,
    // editor_of_table finds no match and the window is not disposed twice.
    e->table = nullptr;
    e->list_id = 0;
    if (t)
        twin_dispose_window(t);
    // Freed after the window, since its list view was built on these nodes. The line records are
    // part of the editor and stay.
    list_free(e->line_list);
    e->line_list = nullptr;
}

// The close callback gets only the window, so the editors of the listed texture materials are
// compared with it; null when the table has already been detached from its editor.
TexmEditor* editor_of_table(TwinWindow* win)
{
    for (ListNode* n = TexturMaterialList; n; n = n->next) {
        TexmEditor* e = editor_of(reinterpret_cast<QVL_OBJEKT*>(n->data));
        if (e && e->table == win)
            return e;
    }
    return nullptr;
}

void table_closed(TwinWindow* win)
{
    if (TexmEditor* e = editor_of_table(win))
        close_table(e);
}

void line_clicked(intptr_t user, ListNode* chosen)
{
    TexmEditor* e = ed(user);
    // The index is copied before the chosen list is freed; -1 stands for a click that delivered no
    // line.
    int i = chosen ? reinterpret_cast<TableLine*>(chosen->data)->index : -1;
    list_free(chosen);
    if (i >= 0)
        txm_table_choose(e->owner, i);
}

int open_table(TexmEditor* e)
{
    TwinWindow* owner_win = e->owner->window;
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : owner_win;
    int cw = 0, ch = 0;
    tdraw_text_size(main, "Mat.00:WWWWWWWWWWWWWWWWWWWW", &cw, &ch);
    int inner_w = cw + 6 * ch;
    int inner_h = 20 * ch;
    int w = inner_w + twin_border(main, 2) + twin_border(main, 3);
    int h = inner_h + twin_border(main, 0) + twin_border(main, 1);
    int x = owner_win->x + owner_win->w;
    int y = owner_win->y;
    TwinScreen* screen = owner_win->screen;
    // The table stands right of the object window, pulled back when it would run off the screen:
    // with x 700, w 200 and a screen 800 wide, x becomes 599. A table wider than the screen starts
    // at 0.
    if (screen && x + w > screen->width)
        x = screen->width - w - 1 < 0 ? 0 : screen->width - w - 1;
    TwinWindow* t = twin_new_window(screen, x, y, w, h, "Material-tab", table_closed, nullptr, TWIN_MOVABLE);
    if (!t)
        return 0;
    fill_lines(e);
    ListNode* lines = nullptr;
    // Until the list view exists nothing is stored in the editor, so each failure releases just
    // the list and the window made here.
    for (TableLine& l : e->lines)
        if (!list_append(&lines, reinterpret_cast<intptr_t>(&l))) {
            list_free(lines);
            twin_dispose_window(t);
            return 0;
        }
    int id = tgad_list_view(t, twin_border(t, 2), twin_border(t, 0), inner_w, inner_h, nullptr, lines,
                            reinterpret_cast<intptr_t>(e), TGAD_LIST_SINGLE_CLICK, line_text, line_clicked);
    if (!id) {
        list_free(lines);
        twin_dispose_window(t);
        return 0;
    }
    e->table = t;
    e->list_id = id;
    e->line_list = lines;
    tgad_realize(id);
    twin_open_window(t);
    return 1;
}

// ---- The group -------------------------------------------------------------------------

void button_table(intptr_t user) { txm_table_toggle(ed(user)->owner); }

// Fills the gadgets once. Later refreshes return at drawn, so they do not overwrite what the
// callbacks keep up to date.
int first_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    TexmEditor* e = o ? reinterpret_cast<TexmEditor*>(obj_group_data(o, "TEXM")) : nullptr;
    if (!e || e->drawn)
        return 1;
    e->drawn = 1;
    uint32_t flags = txm_get_flags(o);
    for (int k = 0; k < 5; k++)
        if (flags & flag_bits[k])
            tgad_toggle_on(e->ids[G_TOGGLES + k], 0);
    show_name(e, 0);
    show_name(e, 1);
    float a = 0.0f;
    txm_get_bump_angle(o, &a);
    tgad_set_float(e->ids[G_ANGLE], a, 0);
    tgad_set_slider(e->ids[G_SLIDER], txm_slider_from_angle(a), 0);
    return 1;
}

// The table goes first: its lines and its callbacks point into the record being freed.
void free_editor(intptr_t data)
{
    TexmEditor* e = ed(data);
    if (!e)
        return;
    close_table(e);
    std::free(e);
}

}  // namespace

const char* txm_remembered_dir(void) { return remembered; }
void txm_editor_reset(void)
{
    remembered[0] = 0;
    remembered_set = 0;
}

// Lays the rows out below the surface material's groups, starting from the *h those leave. The new
// size is stored only on success; on failure the record and the gadget list are freed here.
int txm_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    obj_call_parent(CLS_OBERFL_MAT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    // The zero fill matters: it stands for no table, no list and not yet drawn.
    TexmEditor* e = static_cast<TexmEditor*>(std::calloc(1, sizeof(TexmEditor)));
    if (!e)
        return 0;
    e->owner = o;
    auto user = reinterpret_cast<intptr_t>(e);
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    int tw = 0, th = 0;
    tdraw_text_size(main, "Genlxx", &tw, &th);
    int gh = th * 4 / 3;
    int x0 = shell_settings.left_margin + twin_border(main, 2);
    int y = *h + 8;
    int right = 0;
    int ok = 1;
    // Notes a failed gadget and the rightmost edge so far, and passes the id through so the call
    // can wrap the creation. Once ok is 0, no further gadgets are made.
    auto track = [&](int id, int x, int gw) {
        if (!id)
            ok = 0;
        if (x + gw > right)
            right = x + gw;
        return id;
    };
    // Row 1: the flag toggles.
    int x = x0;
    for (int k = 0; k < 5 && ok; k++) {
        e->ids[G_TOGGLES + k] = track(
            tgad_toggle(win, x, y, tw, gh, flag_labels[k], TGAD_LABEL_CENTRED, nullptr, user, on_fns[k], off_fns[k]), x,
            tw);
        x += tw + 4;
    }
    y += gh + 6;
    // Row 2: the material table.
    int bw = 0, bh = 0;
    tdraw_text_size(main, "Material-Tabellexx", &bw, &bh);
    if (ok)
        e->ids[G_TABLE] =
            track(tgad_button(win, x0, y, bw, gh, "Material-Tabelle", TGAD_LABEL_CENTRED, nullptr, user, button_table),
                  x0, bw);
    y += gh + 6;
    // Rows 3 and 4: texture and bump file.
    int nw = 0, nh = 0, sw = 0, fw = 0;
    tdraw_text_size(main, "Texturxx", &nw, &nh);
    tdraw_text_size(main, "Showxx", &sw, &nh);
    tdraw_text_size(main, "0123456789abcdefghij", &fw, &nh);
    const struct {
        const char* label;
        TgadButtonFn choose, show;
        TgadStringFn typed;
    } rows[2] = {{"Textur", texture_button, show_texture, texture_typed}, {"Bump", bump_button, show_bump, bump_typed}};
    for (int i = 0; i < 2 && ok; i++) {
        // The three ids of a row follow one another in the enum as chooser, Show button and name
        // field: the texture row fills 6, 7, 8 and the bump row 9, 10, 11.
        int base = i == 0 ? G_TEXTURE : G_BUMP;
        x = x0;
        e->ids[base] = track(
            tgad_button(win, x, y, nw, gh, rows[i].label, TGAD_LABEL_CENTRED, nullptr, user, rows[i].choose), x, nw);
        x += nw + 4;
        if (ok)
            e->ids[base + 1] =
                track(tgad_button(win, x, y, sw, gh, "Show", TGAD_LABEL_CENTRED, nullptr, user, rows[i].show), x, sw);
        x += sw + 4;
        if (ok)
            e->ids[base + 2] = track(
                tgad_string_field(win, x, y, fw, gh, nullptr, TGAD_LABEL_LEFT, TXM_NAME_SIZE, user, rows[i].typed), x,
                fw);
        y += gh + 6;
    }
    // Row 5: the bump angle, field and slider.
    int lw = 0;
    tdraw_text_size(main, "Bmpwixx", &lw, &nh);
    int aw = 0;
    tdraw_text_size(main, "000.000", &aw, &nh);
    x = x0 + lw;
    if (ok)
        e->ids[G_ANGLE] =
            track(tgad_float_field(win, x, y, aw, gh, "Bmpwi", TGAD_LABEL_LEFT, user, angle_typed), x, aw);
    x += aw + 6;
    int slw = fw;
    if (ok)
        e->ids[G_SLIDER] = track(tgad_hslider(win, x, y, slw, gh, nullptr, TGAD_LABEL_LEFT, 0.0f, 1.0f, user, nullptr,
                                              angle_slid, angle_slid),
                                 x, slw);
    y += gh + 6;

    // Gadgets are listed in enum order, so their place in the list equals their G_ number.
    ListNode* gadgets = nullptr;
    for (int i = 0; i < G_COUNT && ok; i++)
        if (!list_append(&gadgets, reinterpret_cast<intptr_t>(tgad_find(e->ids[i]))))
            ok = 0;
    int width = right + 15 > *w ? right + 15 : *w;
    if (!ok || !obj_add_gadget_group(o, "TEXM", gadgets, user, width, y, first_refresh, free_editor)) {
        // The gadgets made belong to the window, which the caller disposes.
        list_free(gadgets);
        std::free(e);
        return 0;
    }
    *w = width;
    *h = y;
    return 1;
}

void txm_editor_angle_changed(QVL_OBJEKT* m)
{
    TexmEditor* e = editor_of(m);
    if (!e)
        return;
    float a = 0.0f;
    txm_get_bump_angle(m, &a);
    tgad_set_float(e->ids[G_ANGLE], a, 0);
    tgad_set_slider(e->ids[G_SLIDER], txm_slider_from_angle(a), 0);
}

int txm_table_toggle(QVL_OBJEKT* m)
{
    TexmEditor* e = editor_of(m);
    if (!e)
        return 0;
    if (e->table) {
        close_table(e);
        return 1;
    }
    return open_table(e);
}

TwinWindow* txm_table_window(QVL_OBJEKT* m)
{
    TexmEditor* e = editor_of(m);
    return e ? e->table : nullptr;
}

TwinGadget* txm_table_list(QVL_OBJEKT* m)
{
    TexmEditor* e = editor_of(m);
    return e && e->table ? tgad_find(e->list_id) : nullptr;
}

int txm_table_choose(QVL_OBJEKT* m, int i)
{
    if (i < 0 || i >= TXM_SLOTS)
        return 0;
    ListNode* candidates = txm_table_candidates();
    if (!candidates) {
        notice("Nur 'nicht-textur'-materialien erlaubt");
        return 0;
    }
    int failed = 0;
    TwinWindow* parent = txm_table_window(m);
    if (!parent)
        parent = m->window ? m->window : shell_settings.main_window;
    ListNode* chosen = treq_select_from_list(
        parent, candidates, -1, -1, -1, -1, "Material", 0,
        [](intptr_t d) -> const char* { return reinterpret_cast<QVL_OBJEKT*>(d)->name; }, &failed);
    // The choice is a list of its own, so the candidates can go before it is read. Its data is the
    // material itself, not a copy of a candidate node.
    list_free(candidates);
    // failed tells a requester that went wrong from a user who chose nothing; the second case ends
    // without a notice.
    if (failed) {
        list_free(chosen);
        notice("Nicht geklappt");
        return 0;
    }
    if (!chosen)
        return 0;
    int ok = txm_set_slot(m, i, reinterpret_cast<QVL_OBJEKT*>(chosen->data));
    list_free(chosen);
    txm_table_refresh(m);
    return ok;
}

void txm_table_refresh(QVL_OBJEKT* m)
{
    TexmEditor* e = editor_of(m);
    if (!e || !e->table)
        return;
    fill_lines(e);
    tgad_list_set_items(e->list_id, e->line_list);
}
