// The animation-job window "Anim-Job" with its sub-windows "Kalto" (the
// job's render parameters) and "#Farb" (colour count and dithering).
#pragma once

struct TwinWindow;
struct AnimJob;

// The job the menu ANIMATION works on (made at start-up).
extern AnimJob* ajob_current;
// The window of the job, once made.
extern TwinWindow* ajob_window;

// Gives the plot-body list back the objects "Start" took out of it (those
// that still exist, in their order) and redraws the views; called when the
// animation ends, is stopped or fails. Nothing when no start emptied it.
void ajob_restore_plot_list(void);

TwinWindow* ajob_open_window(const char* title);
// Attaches the job: rebuilds the "Kalto" sub-window for its render
// parameters, makes "#Farb" once and sets the fields.
void ajob_fill_window(TwinWindow* win, AnimJob* job);
// Shows the window (and "#Farb" beside it, unless the user closed that by
// its close box since the job window was last opened by the user).
void ajob_show_window(TwinWindow* win);
// The user opens the job window: "#Farb" comes with it again.
void ajob_restore_colour_form(void);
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
void ajob_show_state(TwinWindow* win, const char* state);
void ajob_show_frame(TwinWindow* win, int frame);
// The sub-window "Kalto" of the job window.
TwinWindow* ajob_kalto_window(TwinWindow* win);
TwinWindow* ajob_colour_window(TwinWindow* win);
