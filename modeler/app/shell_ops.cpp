// The defaults of the declared operations: neutral, except the creation
// panels of "Erzeugen" (primitives and curve generators), filled here.
#include "modeler/app/shell_ops.h"

#include <cstdio>

#include "base/list.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "modeler/help/help.h"
#include "modeler/layout/layout.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/view.h"
#include "geometry/text3d.h"
#include "objects/editors/pol_gen_panel.h"
#include "modeler/tools/prim_requester.h"

// Holds the table of function pointers through which the shell reaches the other parts of the
// modeler, and fills it with defaults. An initialiser at the end of the file runs the reset before
// main: it copies the constant defaults, then lets help and layouts put in their own functions.
// Some defaults lead to real functions, directly or through small adapters that fit the signature;
// the rest are placeholders that do nothing and return a fixed answer. Providers overwrite single
// slots afterwards, and another reset discards what they installed.
ShellOps shell_ops;

namespace {

void nothing() {}
// Used for set-up slots, where 1 means success: start-up can go on although nothing was set up.
int ok() { return 1; }
// For counts, queries and toggles, 0 says that nothing is there or switched on.
int none() { return 0; }
// The answer must be -1 and not 0, because 0 is itself a manager number (PKL).
int no_manager() { return -1; }
void nothing_int(int) {}
int none_int(int) { return 0; }
void nothing_text(const char*) {}
int ok_text(const char*) { return 1; }
void nothing_geo(GEO_OBJEKT*) {}
void nothing_win(TwinWindow*) {}
void nothing_obj(QVL_OBJEKT*) {}
int none_obj(QVL_OBJEKT*) { return 0; }
int no_help_page(TwinWindow*, const char*) { return 0; }
int no_sequence(QVL_OBJEKT*, char*) { return 0; }

// The creation panels of "Erzeugen": primitives and curve generators.
int open_primitive(int index) { return prim_requester(index, nullptr); }
int open_line_generator(int index) { return pol_open_line_generator(index, nullptr); }
int open_polygon_generator() { return pol2d_open_generator(0, nullptr); }

// The small interface services are the shell's own; these adapt their
// signatures to the table's.
void defer_notice(const char* text) { gui_defer_message(text); }
// dnd_init reports nothing the slot could pass on, so the adapter supplies the 1 that stands for
// success.
int dnd_started()
{
    dnd_init();
    return 1;
}
int views_started()
{
    view_init();
    return 1;
}
// Image bars need no set-up; at their exit the deferred calls still queued go.
void deferred_dropped() { gui_defer_clear(); }

int help_text_shown(TwinWindow*, const char*) { return 1; }
// Success with an empty set: the caller's pointer is cleared, so it never works on an
// uninitialised list.
int no_layouts(const char*, ListNode** layouts)
{
    *layouts = nullptr;
    return 1;
}
// Frees nothing; its counterpart no_layouts hands out only a null list.
void drop_layouts(ListNode*) {}
const char* no_layout_chosen() { return nullptr; }
// Answers 0, "not set up", unlike the placeholder for the managers, which reports success.
int dm_not_set_up(TwinWindow*, QVL_OBJEKT*, int) { return 0; }
int managers_made(TwinWindow*, TwinWindow*) { return 1; }
void no_manager_shown(int, TwinWindow*) {}
void no_toggle(int, int) {}
// The slot takes the body first and the font file second, while text3d_build wants the font file
// first and the body last.
int ask_text3d(GEO_OBJEKT* body, const char* font_file) { return text3d_build(font_file, nullptr, body); }
int no_render(ListNode*) { return 0; }
int no_picture(const char*, char* msg)
{
    // Callers show this text when the result is 0, so it must be filled in before returning. The
    // buffer behind msg has to hold at least 200 characters.
    snprintf(msg, 200, "Nicht geklappt");
    return 0;
}
int no_cmap(const char*, const char*, char* msg)
{
    snprintf(msg, 200, "Nicht geklappt");
    return 0;
}
int no_window_cmap(TwinWindow*, const char*, char* msg)
{
    snprintf(msg, 200, "Nicht geklappt");
    return 0;
}

// The entries stand in the order of the fields in ShellOps, as designated initialisers require. A
// slot left out would be null and crash when called, so each new field needs a line here. The
// table consists only of function addresses and is therefore ready before the initialiser at the
// end of the file copies it.
const ShellOps ops_defaults = {
    .install_views = views_install_services,
    .gui_max_text_width = gui_max_text_width,
    .gui_popup_choice = gui_popup_choice,
    .gui_defer_message = defer_notice,
    .bar_init = ok,
    .bar_exit = deferred_dropped,
    .dnd_init = dnd_started,
    .dnd_exit = dnd_exit,
    .help_init = ok_text,
    .help_add_directory = ok_text,
    .help_show_text = help_text_shown,
    .help_show = no_help_page,
    .help_exit = nothing,
    .layout_load = no_layouts,
    .layout_replace = drop_layouts,
    .layout_count = none,
    .layout_write = ok_text,
    .layout_apply_start = nothing_text,
    .layout_free_all = nothing,
    .layout_command = nothing_int,
    .layout_choose = no_layout_chosen,
    .dm_init = dm_not_set_up,
    .dm_close = nothing,
    .dm_draw_views = nothing,
    .dm_fit_views = nothing,
    .dm_center_on = nothing_geo,
    .dm_set_title = nothing,
    .dm_relayout = nothing,
    .dm_toggle_window = no_toggle,
    .view_align_release = nothing_obj,
    .view_registry_init = views_started,
    .view_registry_free = view_free_all,
    .icw_engine_init = ok,
    .icw_engine_exit = nothing,
    .managers_create = managers_made,
    .managers_free = nothing,
    .manager_in_front = no_manager,
    .manager_show = no_manager_shown,
    .manager_refresh_front = nothing,
    .icw_equalise_tools = nothing,
    .mgr_free_shared = nothing,
    .tool_bench_close = nothing,
    .em_init = ok,
    .em_exit = nothing,
    .em_is_on = none,
    .em_toggle = nothing,
    .em_set_object = nothing_geo,
    .register_tool_sets = nothing,
    .body_window_open = nothing_win,
    .body_window_close = nothing,
    .prim_open_requester = open_primitive,
    .prim_close_all = prim_close_all_requesters,
    .text3d_build = ask_text3d,
    .line_generator_open = open_line_generator,
    .line_generators_close = pol_close_line_generators,
    .polygon_generator_open = open_polygon_generator,
    .polygon_generator_close = pol2d_close_generator,
    .bezier_panel_open = none_int,
    .bezier_panels_close = nothing,
    .coord_window_toggle = none,
    .seq_window_create = ok,
    .seq_window_toggle = nothing,
    .seq_free_all = nothing,
    .seq_exists_for = none_obj,
    .seq_free_for = nothing_obj,
    .seq_new_for_object = no_sequence,
    .seq_show_for_object = nothing_obj,
    .rlink_render_scene = no_render,
    .render_records_create = ok,
    .render_records_free = nothing,
    .render_windows_create = nothing,
    .render_window_toggle = nothing,
    .anim_job_command = nothing_int,
    .anim_play = nothing_text,
    .show_picture = no_picture,
    .cmap_from_rgb = no_cmap,
    .cmap_save_window = no_window_cmap,
};

}  // namespace

// Help and window layouts are the shell's own: their slots hold them from the
// start.
void shell_ops_reset(void)
{
    // The copy has to come first; done after the two installers, it would put the placeholders
    // back over the help and layout functions.
    shell_ops = ops_defaults;
    help_install();
    layout_install();
}

// Returns the constant table, not the live one. Its help and layout slots are still placeholders,
// so they differ from those in shell_ops even when no provider has installed anything.
const ShellOps& shell_ops_neutral(void) { return ops_defaults; }

// The table starts filled: a program that never resets it still calls
// functions.
static const int shell_ops_filled = (shell_ops_reset(), 1);
