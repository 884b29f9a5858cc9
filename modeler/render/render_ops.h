// The render-parameter and animation-job records and windows of the
// modeler, and the commands of ANIMATION.
#pragma once

struct TwinWindow;
struct AnimJob;

// The window "KALTO-Param" of the single picture, once made.
extern TwinWindow* render_param_window;

// The job window's first resolution and the player's status line.
void render_ops_install(void);

// The render-parameter and job records made at start-up (1 when both are
// there) and freed at shut-down with their windows.
int render_records_create(void);
void render_records_free(void);
// "KALTO-Param" and "Anim-Job", made on the main window's first refresh and
// again after the resolution list changed.
void render_windows_create(void);
// Render > Bild > Renderoptions: shows or hides "KALTO-Param".
void render_window_toggle(void);
// ANIMATION: 0 Neu, 1 Bearbeiten, 2 Lade Anim-Job.
void anim_job_command(int command);
