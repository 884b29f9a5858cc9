// The animation-job window "Anim-Job" with its sub-windows "Kalto" (the
// job's render parameters) and "#Farb" (colour count and dithering).
#pragma once

struct TwinWindow;
struct AnimJob;

// The job the menu ANIMATION works on (made at start-up).
extern AnimJob* ajob_current;
// The window of the job, once made.
extern TwinWindow* ajob_window;

// Starts the animator on the job: 1, or 0 with the reason in error (256
// bytes). Filled by the animator; none leaves "Start" at its checks.
extern int (*ajob_start_fn)(AnimJob* job, char* error);
// The time range shown in the sequence manager: 1 with it; none (or 0)
// leaves "Seq.Intervall" without effect.
extern int (*ajob_shown_range_fn)(float* start, float* end);
// Whether an animation runs (its gadgets stay disabled while it does).
extern int (*ajob_running_fn)(void);

// Gives the plot-body list back the objects "Start" took out of it (those
// that still exist, in their order) and redraws the views; called when the
// animation ends, is stopped or fails. Nothing when no start emptied it.
void ajob_restore_plot_list(void);

TwinWindow* ajob_open_window(const char* title);
// Attaches the job: rebuilds the "Kalto" sub-window for its render
// parameters, makes "#Farb" once and sets the fields.
void ajob_fill_window(TwinWindow* win, AnimJob* job);
// Shows the window (and "#Farb" beside it).
void ajob_show_window(TwinWindow* win);
// Takes the window and its two sub-windows off the screen; while an
// animation runs the compact progress window shows the state and frame in
// their place.
void ajob_hide_window(TwinWindow* win);
// Ends the compact progress window and brings the job window back.
void ajob_close_progress(TwinWindow* win);
TwinWindow* ajob_progress_window(TwinWindow* win);
void ajob_close_window(TwinWindow* win);
// Disables or enables the job gadgets and the render-parameter gadgets.
void ajob_enable_gadgets(TwinWindow* win, int on);
// The window's text fields and label after the job changed.
void ajob_refresh_fields(TwinWindow* win);
// The running job's frame number and state in the window's two labels.
void ajob_show_progress(TwinWindow* win, int frame, const char* state);
// The sub-window "Kalto" of the job window.
TwinWindow* ajob_kalto_window(TwinWindow* win);
TwinWindow* ajob_colour_window(TwinWindow* win);
