// Ties the edit mode to the shell: its operations in shell_ops.
#include "modeler/edit/edm_install.h"

#include "modeler/app/shell_ops.h"
#include "geometry/body_functions.h"
#include "modeler/edit/edit_mode.h"

namespace {

// Connects the shell to the edit mode by filling function pointers in shell_ops; the small
// wrappers here give some of the edit mode's functions the form those slots take, and edm_install
// has to run before the shell uses them.
void em_set_object(GEO_OBJEKT* o) { edm_set_object(o); }
void em_exit(void) { edm_exit(); }
void em_toggle(void) { edm_toggle(); }
// The window argument is dropped, since body_window_open takes none.
void body_open(TwinWindow*) { body_window_open(); }
void body_close(void) { body_window_close(); }

}  // namespace

void edm_install(void)
{
    shell_ops.em_init = edm_init;
    shell_ops.em_exit = em_exit;
    shell_ops.em_is_on = edm_is_on;
    shell_ops.em_toggle = em_toggle;
    shell_ops.em_set_object = em_set_object;
    shell_ops.register_tool_sets = edm_register_tool_sets;
    shell_ops.body_window_open = body_open;
    shell_ops.body_window_close = body_close;
    shell_ops.coord_window_toggle = edm_coord_window_toggle;
}
