// The creation panels of the primitives: per kind a parameter panel, a
// preview body "%s_demo" rebuilt when a value changes, and "Erzeuge" that
// keeps the preview as the object.
#include "modeler/tools/prim_requester.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/expr.h"
#include "base/utf8.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "pictures/picture.h"
#include "tovak/tmenu.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_init.h"
#include "tovak/twin_window.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/tools/gen_tools.h"
#include "modeler/tools/text3d_entry.h"
#include "modeler/views/dm.h"
#include "geometry/primitives.h"
#include "modeler/tools/body_window.h"

namespace {

// The picture's file requester: the chosen name into `file`, 0 when
// cancelled.
int ask_picture(char* file, int size)
{
    // dir and name are only working buffers for the requester; the caller gets nothing but the
    // full name in file.
    char dir[TREQ_PATH] = "", name[TREQ_PATH] = "";
    int32_t error = 0;
    return treq_file("Von welchem Bild", dir, sizeof dir, name, sizeof name, file, static_cast<size_t>(size), &error,
                     shell_settings.screen);
}

// Fills an existing, empty body and returns 0 on failure. The parameters are not passed: each
// builder reads them from its kind's values through prim_values.
typedef int (*BuildFn)(GEO_OBJEKT* o);

// Rows of one kind: (field count 1, type, width) per row; labels; slider
// limits; where each row's variable lies.
struct KindTable {
    // Start text of the name row. For the formula kind this text is the formula itself.
    const char* name;
    int rows;
    int32_t row_table[3 * 8];
    const char* labels[8];
    // One pair of minimum and maximum per numeric row; a string row has no pair. "Quader" has four
    // rows but only three pairs, for Dx, Dy and Dz.
    float ranges[2 * 8];
    BuildFn build;
    float f[6];
    int32_t n[4];
};

constexpr int32_t S = TREQ_PARAM_STRING, F = TREQ_PARAM_FLOAT_VALUE, I = TREQ_PARAM_INT_VALUE;

// Indexed by kind, so the order must agree with the PRIM_ constants and with kind_titles and
// checks. Start values are assigned by type in row order: "Torus" begins with I-Radius 0.3,
// A-Radius 1, I-Seg. 10 and A-Seg. 20.
const KindTable kinds[8] = {
    {"Quader",
     4,
     {1, S, 10, 1, F, 5, 1, F, 5, 1, F, 5},
     {"Name", "Dx", "Dy", "Dz"},
     {0.1f, 10, 0.1f, 10, 0.1f, 10},
     prim_make_box,
     {1, 1, 1},
     {}},
    {"Kugel",
     4,
     {1, S, 10, 1, F, 5, 1, I, 5, 1, I, 5},
     {"Name", "Radius", "Nseg1", "Nseg2"},
     {0.1f, 10, 1, 200, 1, 200},
     prim_make_sphere,
     {1},
     {10, 10}},
    {"Torus",
     5,
     {1, S, 10, 1, F, 5, 1, F, 5, 1, I, 5, 1, I, 5},
     {"Name", "I-Radius", "A-Radius", "I-Seg.", "A-Seg."},
     {0.1f, 10, 0.5f, 20, 3, 100, 3, 100},
     prim_make_torus,
     {0.3f, 1},
     {10, 20}},
    {"Tetra",
     4,
     {1, S, 10, 1, F, 5, 1, F, 5, 1, F, 5},
     {"Name", "Dx", "Dy", "Dz"},
     {0.1f, 10, 0.1f, 10, 0.1f, 10},
     prim_make_tetra,
     {1, 1, 1},
     {}},
    {"Zylinder",
     5,
     {1, S, 10, 1, F, 5, 1, F, 5, 1, I, 5, 1, I, 5},
     {"Name", "Radius", "laenge", "Nseg1", "Nseg2"},
     {0.1f, 2, 0.1f, 5, 3, 200, 1, 50},
     prim_make_cylinder,
     {0.1f, 1},
     {10, 2}},
    {"Schach",
     5,
     {1, S, 10, 1, F, 5, 1, F, 5, 1, I, 5, 1, I, 5},
     {"Name", "Dx", "Dy", "#Punkte_x", "#Punkte_y"},
     {0.1f, 10, 0.1f, 10, 1, 50, 1, 50},
     prim_make_board,
     {1, 1},
     {8, 8}},
    {"SIN(X*60)*0.5+COS(Y*30)",
     7,
     {1, S, 50, 1, F, 5, 1, F, 5, 1, F, 5, 1, F, 5, 1, I, 5, 1, I, 5},
     {"Func(X,Y)", "X1", "Y1", "Dx", "Dy", "#Punkte_x", "#Punkte_y"},
     {-10, 10, -10, 10, 1, 10, 1, 10, 2, 50, 2, 50},
     prim_make_formula_surface,
     {0, 0, 1, 1},
     {8, 8}},
    {"",
     5,
     {1, F, 5, 1, F, 5, 1, I, 5, 1, I, 5, 1, F, 5},
     {"Dx", "Dy", "#Punkte_x", "#Punkte_y", "Max-Hoehe"},
     {1, 10, 1, 10, 10, 500, 10, 500, 0.1f, 10},
     prim_make_picture_surface,
     {1, 1, 1},
     {50, 50}},
};

// Panel titles when the caller gives none: the menu's entries.
const char* const kind_titles[8] = {"Quader",   "Kugel",  "Torus",  "Tetra",
                                    "Zylinder", "Schach", "Funkt.", "Bild->Gebirge"};

// The panel of a kind holds pointers into v, so a Kind must not move while its window exists. The
// window outlives closing and is reused at the next opening; preview is non-null only until the
// body is confirmed or deleted.
struct Kind {
    PrimValues v;
    PrimValues built;  // the values of the last build
    TwinWindow* window;
    GEO_OBJEKT* preview;
    int initialised;
};

Kind state[PRIM_KINDS];
// Tells the deletion hook that a vanishing preview is being replaced on purpose, so the panel
// stays open; -1 when no kind is at it.
int rebuilding = -1;  // the kind replacing its own preview
int building_kind = -1;
// The loaded picture, one byte per pixel, row after row. It is owned here and released with free;
// null means no picture is loaded.
uint8_t* grey = nullptr;
int grey_w = 0, grey_h = 0;

const KindTable* table(int kind) { return kind >= 0 && kind < 8 ? &kinds[kind] : nullptr; }

void init_kind(int kind)
{
    Kind& k = state[kind];
    // The table's values are set only once, so what the user entered is still there when the panel
    // is opened again.
    if (k.initialised)
        return;
    const KindTable* t = table(kind);
    k.v = PrimValues{};
    if (t) {
        utf8_copy_text(k.v.name, sizeof k.v.name, t->name);
        std::memcpy(k.v.f, t->f, sizeof k.v.f);
        std::memcpy(k.v.n, t->n, sizeof k.v.n);
    }
    // Equal copies keep the first prim_check from seeing a change that nobody made.
    k.built = k.v;
    k.initialised = 1;
}

// The variables of the rows in row order: the name (kinds 0..6), then the
// floats and integers in the order of the kind's rows.
int bind_variables(int kind, void** vars)
{
    const KindTable* t = table(kind);
    Kind& k = state[kind];
    // Floats and integers are counted separately. For "Zylinder" the five rows get name, f[0],
    // f[1], n[0] and n[1]. The caller provides room for 8 pointers and a kind that has a table.
    int nf = 0, ni = 0;
    for (int r = 0; r < t->rows; r++) {
        int32_t type = t->row_table[3 * r + 1];
        vars[r] = type == S   ? static_cast<void*>(k.v.name)
                  : type == F ? static_cast<void*>(&k.v.f[nf++])
                              : static_cast<void*>(&k.v.n[ni++]);
    }
    return t->rows;
}

void drop_preview(int kind)
{
    GEO_OBJEKT* old = state[kind].preview;
    // The pointer is cleared before the deletion, so the deletion hook no longer finds this body
    // as a preview and does not close the panel. The old value of rebuilding is put back
    // afterwards because prim_check may already have set it around this call.
    state[kind].preview = nullptr;
    if (!old)
        return;
    int was = rebuilding;
    rebuilding = kind;
    obj_delete(&old->obj);
    rebuilding = was;
}

// The panel's change callback takes no argument, so each kind gets its own instance that knows its
// number.
template <int K>
void check_kind()
{
    prim_check(K);
}

const TreqParamChangeFn checks[8] = {check_kind<0>, check_kind<1>, check_kind<2>, check_kind<3>,
                                     check_kind<4>, check_kind<5>, check_kind<6>, check_kind<7>};

int panel_key(TwinWindow* w, int ch)
{
    // 27 is Escape. Pressed in one of the creation panels it closes all of them, not just the one
    // with the focus; the result is then 0, and 1 for a key not handled here.
    if (ch != 27)
        return 1;
    int own = -1;
    for (int i = 0; i < PRIM_KINDS; i++)
        if (state[i].window == w)
            own = i;
    if (own < 0)
        return 1;
    prim_close_all_requesters();
    dm_redraw();
    return 0;
}

void place_and_open(int kind)
{
    TwinWindow* w = state[kind].window;
    // The panel takes the main window's x and starts at its y plus height: a main window at (100,
    // 50) with height 600 puts it at (100, 650).
    if (TwinWindow* main = shell_settings.main_window)
        twin_move_window(w, main->x, main->y + main->h);
    // The preview is built before the window opens, and built is set to match, so the first check
    // after opening does not build the same body again.
    prim_rebuild_preview(kind);
    state[kind].built = state[kind].v;
    twin_open_window(w);
    app_window_list_add(w);
}

// Height of the picture surface at (x, y).
float picture_height(float x, float y)
{
    const PrimValues& v = state[PRIM_PICTURE].v;
    if (!grey || grey_w <= 0 || grey_h <= 0)
        return 0;
    // Maps the position to a pixel: with Dx = 2 and 100 columns, x = 1 gives column 50, while x =
    // 2 gives 100 and is clamped to 99 below. A zero extent uses column 0 instead of dividing by
    // it.
    int col = v.f[0] != 0 ? static_cast<int>(x / v.f[0] * grey_w) : 0;
    int row = v.f[1] != 0 ? static_cast<int>(y / v.f[1] * grey_h) : 0;
    col = col < 0 ? 0 : col > grey_w - 1 ? grey_w - 1 : col;
    row = row < 0 ? 0 : row > grey_h - 1 ? grey_h - 1 : row;
    // A grey value of 128 with a maximum height of 1 gives 0.5; the brightest value, 255, stays
    // just below the maximum. Widening row first keeps the index from overflowing int in large
    // pictures.
    return grey[size_t(row) * grey_w + col] * v.f[2] / 256.0f;
}

}  // namespace

// Returns the live values, not a copy, and sets them up on first use, so a builder also works when
// no panel was ever opened.
PrimValues* prim_values(int kind)
{
    if (kind < 0 || kind >= PRIM_KINDS)
        return nullptr;
    init_kind(kind);
    return &state[kind].v;
}

GEO_OBJEKT* prim_preview(int kind) { return kind >= 0 && kind < PRIM_KINDS ? state[kind].preview : nullptr; }
TwinWindow* prim_window(int kind) { return kind >= 0 && kind < PRIM_KINDS ? state[kind].window : nullptr; }

void prim_install(void) { mgr_add_delete_hook(prim_object_deleted); }

int prim_load_height_picture(const char* file, char* msg)
{
    // The old picture goes before the new one is read. After a failed read there is therefore no
    // picture at all, rather than the previous one.
    std::free(grey);
    grey = nullptr;
    grey_w = grey_h = 0;
    twin_busy_on();
    int h = 0, w = 0;
    uint8_t* bytes = nullptr;
    int ok = grey_map_read(file, &h, &w, &bytes, msg);
    twin_busy_off();
    if (!ok)
        return 0;
    grey = bytes;
    grey_w = w;
    grey_h = h;
    return 1;
}

int prim_requester(int kind, const char* title)
{
    // Kind 8 goes to app_create_primitive, which in turn sends the kinds below 8 back here;
    // neither returns a kind it was handed, so the two calls cannot circle.
    if (kind == 8) {
        app_create_primitive(kind);  // the 3D text has no panel: a body from a font
        return 1;
    }
    prim_install();  // the deletion hook (registered once)
    const KindTable* t = table(kind);
    if (!t)
        return 0;
    // Has to precede the picture branch, which writes the file name into k.v; a later first-time
    // setup would overwrite it.
    init_kind(kind);
    Kind& k = state[kind];
    // The file is asked for only when the panel is about to open, not when this call is going to
    // close it. Cancelling counts as handled and returns 1.
    if (kind == PRIM_PICTURE && !(k.window && k.window->open)) {
        char file[TREQ_PATH] = "";
        if (!ask_picture(file, sizeof file))
            return 1;
        char msg[PRIM_MSG_SIZE] = "";
        if (!prim_load_height_picture(file, msg)) {
            treq_message(shell_settings.main_window, msg);
            return 0;
        }
        utf8_copy_text(k.v.name, sizeof k.v.name, file);
        k.built = k.v;
    }
    // An existing window makes the call a toggle: an open panel is closed along with its preview,
    // a closed one is opened again with a new preview.
    if (k.window) {
        if (k.window->open)
            prim_close_requester(kind);
        else
            place_and_open(kind);
        return 1;
    }
    void* vars[8];
    bind_variables(kind, vars);
    TwinWindow* main = shell_settings.main_window;
    if (!main)
        return 0;
    // The panel gets the addresses of the values themselves, so entries arrive in k.v directly.
    // kind goes along as the data that prim_confirm receives.
    TwinWindow* w =
        treq_param_window(main, title && *title ? title : kind_titles[kind], t->rows, t->row_table, vars, t->ranges,
                          t->labels, kind, nullptr, prim_requester_closed, 0, checks[kind], prim_confirm);
    if (!w)
        return 0;
    twin_add_key_handler(w, panel_key);
    twin_add_key_forward(w, main);
    // Must be stored before place_and_open, which takes the window from the state.
    k.window = w;
    place_and_open(kind);
    return 1;
}

int app_create_primitive(int kind)
{
    if (kind < 8)
        return prim_requester(kind, nullptr);
    // 3D text: a new body "test" built from the font the user picks.
    char full[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester("Welcher Quarvel 3D-Font", full, cfg.font_pfad, file))
        return 1;
    QVL_OBJEKT* body = new_named(CLS_DREI_OBJEKT, "test");
    // Until pkl_add_object the body belongs to this function, so it is deleted here when the text
    // could not be made.
    if (!body || !text3d_ask(full, GEO(body))) {
        if (body)
            obj_delete(body);
        app_notice("Kein Speicher");
        return 1;
    }
    if (pkl_add_object(app.main_pkl, GEO(body)))
        dm_center_on(GEO(body), 1);
    return 1;
}

int prim_rebuild_preview(int kind)
{
    const KindTable* t = table(kind);
    if (!t || !t->build)
        return 0;
    Kind& k = state[kind];
    // The old preview goes first, so a kind has at most one. If anything fails afterwards, the
    // kind is left without a preview.
    drop_preview(kind);
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    if (!o)
        return 0;
    GEO_OBJEKT* body = GEO(o);
    // The function's address serves as the lock's owner value; prim_confirm has to unlock with the
    // same one.
    obj_lock(o, reinterpret_cast<intptr_t>(&prim_rebuild_preview), 0x800);
    // Stored before the build so that drop_preview can remove the half-built body if the build
    // fails.
    k.preview = body;
    int was = building_kind;
    building_kind = kind;
    int ok = t->build(body);
    building_kind = was;
    if (!ok) {
        drop_preview(kind);
        return 0;
    }
    char name[PRIM_NAME_SIZE + 8];
    // "Quader" becomes "Quader_demo". The buffer has room for the suffix, and the result is then
    // cut to the length of an object name.
    std::snprintf(name, sizeof name, "%s_demo", k.v.name);
    char cut[OBJ_NAME_LEN];
    utf8_copy_text(cut, sizeof cut, name);
    obj_set_name(o, cut);
    geo_sync_points(body);
    int pen = gen_display_pen(1);
    if (pen >= 0)
        dm_set_object_pen(body, pen);
    pkl_add_object(pkl_main_id, body);
    dm_center_on(body, 0);
    dm_redraw();
    return 1;
}

void prim_check(int kind)
{
    if (kind < 0 || kind >= 8)
        return;
    Kind& k = state[kind];
    if (!k.window || !k.window->open)
        return;
    // The values are compared as whole arrays. The name counts only for the formula, where it
    // determines the shape; for the other kinds a new name causes no rebuild and reaches the body
    // in prim_confirm.
    bool changed = std::memcmp(k.v.f, k.built.f, sizeof k.v.f) != 0 ||
                   std::memcmp(k.v.n, k.built.n, sizeof k.v.n) != 0 ||
                   (kind == PRIM_FORMULA && std::strcmp(k.v.name, k.built.name) != 0);
    if (changed) {
        rebuilding = kind;
        prim_rebuild_preview(kind);
        rebuilding = -1;
    }
    // Taken over even if the build failed, so a faulty formula is reported once and not tried
    // again until a value changes.
    k.built = k.v;
}

void prim_confirm(intptr_t data)
{
    int kind = static_cast<int>(data);
    if (kind < 0 || kind >= PRIM_KINDS)
        return;
    Kind& k = state[kind];
    // Turns the preview into a normal object: the plain name without "_demo", no lock and no
    // special pen.
    if (GEO_OBJEKT* body = k.preview) {
        char cut[OBJ_NAME_LEN];
        utf8_copy_text(cut, sizeof cut, k.v.name);
        obj_set_name(&body->obj, cut);
        obj_unlock(&body->obj, reinterpret_cast<intptr_t>(&prim_rebuild_preview));
        dm_clear_object_pen(body);
        // The slot must be empty before prim_close_requester runs, since that deletes whatever
        // preview it still finds and would take the finished object with it.
        k.preview = nullptr;
    }
    prim_close_requester(kind);
    dm_redraw();
}

void prim_close_requester(int kind)
{
    // May be called for a kind with neither panel nor preview, which prim_close_all_requesters
    // relies on. The window is only closed, not freed.
    if (kind < 0 || kind >= PRIM_KINDS)
        return;
    Kind& k = state[kind];
    drop_preview(kind);
    // Closed by its close box the window is shut already; either way it
    // leaves the list of tool windows.
    if (k.window && k.window->open)
        twin_close_window(k.window);
    if (k.window)
        app_window_list_remove(k.window);
}

void prim_close_all_requesters(void)
{
    for (int i = 0; i < PRIM_KINDS; i++)
        prim_close_requester(i);
}

void prim_requester_closed(TwinWindow* window)
{
    // Closed by its close box: the preview goes, and so does its drawing.
    bool dropped = false;
    for (int i = 0; i < PRIM_KINDS; i++)
        if (window && state[i].window == window) {
            // Noted before the close, which clears the preview pointer; without a preview there is
            // nothing to redraw.
            dropped = dropped || state[i].preview;
            prim_close_requester(i);
        }
    if (dropped)
        dm_redraw();
}

void prim_object_deleted(QVL_OBJEKT* o)
{
    for (int i = 0; i < PRIM_KINDS; i++) {
        Kind& k = state[i];
        // Catches a preview deleted from elsewhere. The pointer is cleared first, so that closing
        // the panel does not delete the body a second time. A kind replacing its own preview is
        // left out and keeps its panel.
        if (k.preview && &k.preview->obj == o && i != rebuilding) {
            k.preview = nullptr;
            prim_close_requester(i);
        }
    }
    // Runs for each deleted object, whether it was a preview or not.
    body_window_refresh();
}

// ---- Build callbacks ----------------------------------------------------------

int prim_make_box(GEO_OBJEKT* o)
{
    const PrimValues* v = prim_values(PRIM_BOX);
    Vec3 c = {0, 0, 0};
    return prim_build_box(o, &c, v->f[0], v->f[1], v->f[2]);
}

int prim_make_sphere(GEO_OBJEKT* o)
{
    const PrimValues* v = prim_values(PRIM_SPHERE);
    Vec3 c = {0, 0, 0};
    return prim_build_sphere(o, &c, v->f[0], v->n[0], v->n[1], 1);
}

int prim_make_torus(GEO_OBJEKT* o)
{
    const PrimValues* v = prim_values(PRIM_TORUS);
    Vec3 c = {0, 0, 0};
    return prim_build_torus(o, &c, v->f[0], v->f[1], v->n[0], v->n[1]);
}

int prim_make_tetra(GEO_OBJEKT* o)
{
    const PrimValues* v = prim_values(PRIM_TETRA);
    Vec3 c = {0, 0, 0};
    return prim_build_tetra(o, &c, v->f[0], v->f[1], v->f[2]);
}

int prim_make_cylinder(GEO_OBJEKT* o)
{
    const PrimValues* v = prim_values(PRIM_CYLINDER);
    twin_busy_on();
    int ok = prim_build_cylinder(o, v->f[0], v->f[1], v->n[0], v->n[1]);
    twin_busy_off();
    return ok;
}

int prim_make_board(GEO_OBJEKT* o)
{
    const PrimValues* v = prim_values(PRIM_BOARD);
    twin_busy_on();
    int ok =
        prim_build_height_field(o, v->f[0], v->f[1], -v->f[0], -v->f[1], v->n[0] + 1, v->n[1] + 1, nullptr, nullptr);
    twin_busy_off();
    return ok;
}

int prim_make_formula_surface(GEO_OBJEKT* o)
{
    const PrimValues* v = prim_values(PRIM_FORMULA);
    int code = 0;
    char error[EXPR_ERROR_SIZE] = "";
    // The text of the name field is compiled as the formula. On an error the message is shown and
    // 0 returned, upon which prim_rebuild_preview removes the empty body.
    FormulaTree* tree = expr_compile(v->name, &code, error, prim_formula_xy);
    if (!tree) {
        treq_message(shell_settings.main_window, error);
        return 0;
    }
    twin_busy_on();
    // The rows store X1, Y1, Dx, Dy in f[0] to f[3], but the call takes the extents first: the
    // start values are passed as 1, 1, 0, 0. The tree is needed until the surface is built and is
    // freed after that.
    int ok = prim_build_height_field(o, v->f[2], v->f[3], v->f[0], v->f[1], v->n[0], v->n[1], tree, nullptr);
    twin_busy_off();
    expr_free(tree);
    return ok;
}

int prim_make_picture_surface(GEO_OBJEKT* o)
{
    // Without a picture the body stays empty but the build counts as done, so the preview is kept.
    if (!grey)
        return 1;
    const PrimValues* v = prim_values(PRIM_PICTURE);
    twin_busy_on();
    // The surface starts at 0, 0 because picture_height scales x and y from there. The maximum
    // height is not passed; picture_height reads it from f[2].
    int ok = prim_build_height_field(o, v->f[0], v->f[1], 0, 0, v->n[0], v->n[1], nullptr, picture_height);
    twin_busy_off();
    return ok;
}

void prim_reset(void)
{
    for (int i = 0; i < PRIM_KINDS; i++) {
        drop_preview(i);
        if (state[i].window)
            treq_param_window_free(state[i].window);
        // Clearing the whole entry also resets initialised, so the next use starts from the
        // table's values again. The window has to be freed before, as its pointer is lost here.
        state[i] = Kind{};
    }
    rebuilding = building_kind = -1;
    std::free(grey);
    grey = nullptr;
    grey_w = grey_h = 0;
}
