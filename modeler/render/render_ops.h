// The render-parameter and animation-job windows and the player in the
// modeler: fills their shell_ops slots.
#pragma once

struct TwinWindow;
struct AnimJob;

// The window "KALTO-Param" of the single picture, once made.
extern TwinWindow* render_param_window;

// Loads a job file for "Lade Anim-Job" (with its scene): the new record, or
// none with the message (APP_MSG bytes). Filled by the animator; without it
// the job file alone is read.
extern AnimJob* (*ajob_load_fn)(const char* name, char* msg);

void render_ops_install(void);
