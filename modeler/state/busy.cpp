/*
 * Defines the two run flags, both clear at program start.
 */
#include "modeler/state/busy.h"

int rlink_render_running = 0;
int anim_running = 0;
