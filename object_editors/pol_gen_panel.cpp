// The curve generator panels: lines "Kreis" (0) and "Spirale" (1), the
// polygon "Kreis" (2). Each shows a preview "%s_demo" rebuilt when a value
// changes; "Erzeuge" keeps it, closing deletes it.
#include "object_editors/pol_gen_panel.h"

#include <cstdio>
#include <cstring>

#include "base/utf8.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol_generators.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/services.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"

namespace {

enum { GENERATORS = 3 };

// One generator's panel and its running preview. The window outlives closing and is used again at
// the next open; pol_generators_reset frees it. Generators 0 and 2 compare against circle,
// generator 1 against spiral.
struct Generator {
    TwinWindow* window;
    GEO_OBJEKT* preview;
    // The values of the last build.
    PolCircleValues circle;
    PolSpiralValues spiral;
};

Generator gens[GENERATORS];
// While it holds g, pol_preview_deleted ignores the deletion of g's preview, so replacing a
// preview does not close its panel.
int rebuilding = -1;  // the generator replacing its own preview

// A function's address serves as a unique token. Locking and unlocking must pass the same one.
intptr_t lock_owner() { return reinterpret_cast<intptr_t>(&pol_open_line_generator); }

// Generators 0 and 2 share the circle values, so a name, radius or point count entered in one
// panel holds for the other too.
char* name_of(int g) { return g == 1 ? pol_spiral_values.name : pol_circle_values.name; }

// Deletes the preview without closing the panel. The pointer is cleared first, so nothing reached
// from obj_delete can find the dying object through the slot.
void drop_preview(int g)
{
    GEO_OBJEKT* old = gens[g].preview;
    gens[g].preview = nullptr;
    if (!old)
        return;
    // Saved and put back rather than set to -1, because refresh_panel may already have set it
    // around the whole rebuild.
    int was = rebuilding;
    rebuilding = g;
    obj_delete(&old->obj);
    rebuilding = was;
}

// Builds the preview of generator g (0, 1 lines; 2 the polygon).
int build_preview(int g)
{
    // The old preview goes first, so a build that fails leaves the generator without one.
    drop_preview(g);
    QVL_OBJEKT* o = obj_create(g == 2 ? CLS_POL2D_OBJEKT : CLS_POL_OBJEKT);
    if (!o)
        return 0;
    GEO_OBJEKT* line = GEO(o);
    // Just the line previews are locked and given a pen. pol_accept_line_generator undoes both,
    // while pol2d_accept_generator has nothing to undo.
    if (g != 2) {
        obj_lock(o, lock_owner(), 2048);
        // The display's drawing pen, fixed for the preview.
        int pen = 0;
        if (svc_dm_get_pen_cycle(&pen, 1) > 0)
            svc_dm_set_object_pen(line, pen);
    }
    char msg[POLGEN_MSG_SIZE];
    int ok = g == 1 ? pol_preset_spiral(line, msg) : pol_preset_circle(line, msg);
    if (!ok) {
        if (msg[0])
            svc_notice(msg);
        // The object is not yet entered in gens, so deleting it does not touch the panel.
        obj_delete(o);
        return 0;
    }
    char name[POLGEN_NAME_SIZE + 8], cut[OBJ_NAME_LEN];
    std::snprintf(name, sizeof name, "%s_demo", name_of(g));
    // The name with its suffix can be longer than an object name may be, so it is cut to
    // OBJ_NAME_LEN.
    utf8_copy_text(cut, sizeof cut, name);
    obj_set_name(o, cut);
    gens[g].preview = line;
    // A snapshot of the values this preview was built from; refresh_panel compares against it to
    // see whether a rebuild is needed.
    gens[g].circle = pol_circle_values;
    gens[g].spiral = pol_spiral_values;
    geo_sync_points(line);
    pkl_add_object(pkl_main_id, line);
    svc_dm_redraw();
    return 1;
}

// The preview is deleted even if the panel is not open. The window is closed but kept, and the
// caller has to redraw the display.
void close_generator(int g)
{
    drop_preview(g);
    if (TwinWindow* w = gens[g].window; w && w->open) {
        twin_close_window(w);
        svc_app_window_list_remove(w);
    }
}

// The preview of generator g through the builder of its class.
int rebuild(int g) { return g == 2 ? pol2d_build_preview(0) : pol_build_line_preview(g); }

// The test for null matters: a generator never opened has a null window and would match a null w.
int generator_of(TwinWindow* w)
{
    for (int g = 0; g < GENERATORS; g++)
        if (w && gens[g].window == w)
            return g;
    return -1;
}

void closed_by_user(TwinWindow* w)
{
    int g = generator_of(w);
    if (g >= 0)
        close_generator(g);
}

int panel_key(TwinWindow* w, int ch)
{
    int g = generator_of(w);
    if (ch != 27 || g < 0)
        return 1;
    // Escape in either line panel closes both of them; the polygon's panel closes alone.
    if (g == 2)
        pol2d_close_generator();
    else
        pol_close_line_generators();
    svc_dm_redraw();
    return 0;
}

// The panel's change callback carries no argument, so each generator needs its own function,
// picked by changes[g].
void changed0() { pol_refresh_circle_panel(); }
void changed1() { pol_refresh_spiral_panel(); }
void changed2() { pol2d_refresh_circle_panel(); }

void accept(intptr_t g)
{
    if (g == 2)
        pol2d_accept_generator();
    else
        pol_accept_line_generator(static_cast<int>(g));
}

int open_generator(int g, const char* title)
{
    Generator& gen = gens[g];
    // Opening an open panel closes it, and its preview with it, and still counts as success.
    if (gen.window && gen.window->open) {
        close_generator(g);
        return 1;
    }
    TwinWindow* main = shell_settings.main_window;
    // The panel is made once and reused, so a title given at a later open has no effect.
    if (!gen.window) {
        if (!main)
            return 0;
        static const int32_t circle_rows[] = {1, TREQ_PARAM_STRING,    30, 1, TREQ_PARAM_FLOAT_VALUE, 5,
                                              1, TREQ_PARAM_INT_VALUE, 5};
        static const char* const circle_labels[] = {"Name", "Radius", "#Punkte"};
        // One low and high pair for each number row; the name row has none. Here the radius runs
        // from 1 to 10 and the points from 3 to 100.
        static const float circle_ranges[] = {1, 10, 3, 100};
        static const int32_t spiral_rows[] = {1, TREQ_PARAM_STRING,      10, 1, TREQ_PARAM_INT_VALUE,   5,
                                              1, TREQ_PARAM_INT_VALUE,   5,  1, TREQ_PARAM_FLOAT_VALUE, 5,
                                              1, TREQ_PARAM_FLOAT_VALUE, 5};
        static const char* const spiral_labels[] = {"Name", "#Kreise", "Pts/kreis", "Hoehe", "Radius"};
        static const float spiral_ranges[] = {1, 10, 5, 100, 0.1f, 5, 0.1f, 5};
        TwinWindow* w;
        static const TreqParamChangeFn changes[] = {changed0, changed1, changed2};
        if (g == 1) {
            PolSpiralValues& s = pol_spiral_values;
            // The addresses lead straight to the shared values, which the build and the change
            // check read. Their order must follow the rows and labels.
            void* const vars[] = {s.name, &s.turns, &s.per_turn, &s.height, &s.radius};
            w = treq_param_window(main, title && *title ? title : "Spirale", 5, spiral_rows, vars, spiral_ranges,
                                  spiral_labels, g, nullptr, closed_by_user, 0, changes[g], accept);
        } else {
            PolCircleValues& c = pol_circle_values;
            void* const vars[] = {c.name, &c.radius, &c.points};
            w = treq_param_window(main, title && *title ? title : "Kreis", 3, circle_rows, vars, circle_ranges,
                                  circle_labels, g, nullptr, closed_by_user, 0, changes[g], accept);
        }
        if (!w)
            return 0;
        twin_add_key_handler(w, panel_key);
        twin_add_key_forward(w, main);
        gen.window = w;
    }
    // A failed build does not stop the panel from opening. As no preview is then held, the next
    // change callback tries again even with unchanged values.
    rebuild(g);
    // Puts the panel's corner at the main window's lower edge, halfway along: a main window at 0,
    // 0 of 800 x 600 gives 400, 600.
    if (main)
        twin_move_window(gen.window, main->x + main->w / 2, main->y + main->h);
    twin_open_window(gen.window);
    svc_app_window_list_add(gen.window);
    return 1;
}

}  // namespace

int pol_open_line_generator(int k, const char* title) { return k == 0 || k == 1 ? open_generator(k, title) : 0; }

// The polygon's k 0 is slot 2 in gens; k is not the slot number here.
int pol2d_open_generator(int k, const char* title) { return k == 0 ? open_generator(2, title) : 0; }

void pol_close_line_generators(void)
{
    close_generator(0);
    close_generator(1);
}

void pol2d_close_generator(void) { close_generator(2); }

// Rebuilds generator g's preview when a value differs from its last build.
static void refresh_panel(int g)
{
    Generator& gen = gens[g];
    // The name is not compared, so typing a name alone rebuilds nothing. The preview keeps its old
    // demo name, and accepting it reads the new one.
    bool same =
        g == 1 ? (gen.spiral.turns == pol_spiral_values.turns && gen.spiral.per_turn == pol_spiral_values.per_turn &&
                  gen.spiral.height == pol_spiral_values.height && gen.spiral.radius == pol_spiral_values.radius)
               : (gen.circle.radius == pol_circle_values.radius && gen.circle.points == pol_circle_values.points);
    if (same && gen.preview)
        return;
    // Fewer than three points are raised to 3 before the build. If the last build had 3 and 2 is
    // typed, the values differ, so the preview is rebuilt with 3 again.
    if (g != 1 && pol_circle_values.points < 3)
        pol_circle_values.points = 3;
    rebuilding = g;
    rebuild(g);
    rebuilding = -1;
}

int pol_build_line_preview(int k) { return k == 0 || k == 1 ? build_preview(k) : 0; }

// The polygon generator has one preset, the circle (k = 0).
int pol2d_build_preview(int k) { return k == 0 ? build_preview(2) : 0; }

void pol_refresh_circle_panel(void) { refresh_panel(0); }
void pol_refresh_spiral_panel(void) { refresh_panel(1); }
void pol2d_refresh_circle_panel(void) { refresh_panel(2); }

void pol_accept_line_generator(int k)
{
    if (k != 0 && k != 1)
        return;
    if (GEO_OBJEKT* line = gens[k].preview) {
        char cut[OBJ_NAME_LEN];
        utf8_copy_text(cut, sizeof cut, name_of(k));
        // The final name replaces the one ending in "_demo".
        obj_set_name(&line->obj, cut);
        obj_unlock(&line->obj, lock_owner());
        svc_dm_clear_object_pen(line);
        // Giving up the pointer is what keeps the object: close_generator deletes whatever preview
        // the slot still holds. Without a preview, accepting just closes the panel.
        gens[k].preview = nullptr;
    }
    close_generator(k);
    svc_dm_redraw();
}

void pol2d_accept_generator(void)
{
    if (GEO_OBJEKT* poly = gens[2].preview) {
        char cut[OBJ_NAME_LEN];
        utf8_copy_text(cut, sizeof cut, name_of(2));
        obj_set_name(&poly->obj, cut);
        // Cleared before the close for the same reason as with the lines, or the accepted polygon
        // would be deleted.
        gens[2].preview = nullptr;
    }
    close_generator(2);
    svc_dm_redraw();
}

void pol_preview_deleted(QVL_OBJEKT* o)
{
    // Line and polygon previews alike: none is left dangling.
    for (int g = 0; g < GENERATORS; g++)
        if (gens[g].preview && &gens[g].preview->obj == o && g != rebuilding) {
            // The object is already being deleted, so the pointer must go before close_generator,
            // which would otherwise delete it a second time.
            gens[g].preview = nullptr;
            close_generator(g);
        }
}

// Null for an index out of range as well as for a generator without a running preview.
GEO_OBJEKT* pol_generator_preview(int g) { return g >= 0 && g < GENERATORS ? gens[g].preview : nullptr; }
TwinWindow* pol_generator_window(int g) { return g >= 0 && g < GENERATORS ? gens[g].window : nullptr; }

// Deletes the previews, frees the panels and empties the slots, so the next open makes a new
// window. The shared values are reset last, when no panel is left that points to them.
void pol_generators_reset(void)
{
    for (int g = 0; g < GENERATORS; g++) {
        drop_preview(g);
        if (gens[g].window)
            treq_param_window_free(gens[g].window);
        gens[g] = Generator{};
    }
    rebuilding = -1;
    pol_generator_values_reset();
}
