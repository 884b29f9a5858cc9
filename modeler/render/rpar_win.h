// The render-parameter window: "KALTO-Param" of the single picture, and the
// sub-window "Kalto" of the animation-job window.
#pragma once

struct TwinWindow;
struct RenderParams;
struct AnimJob;

// The data of one render-parameter window.
struct RparWindow {
    TwinWindow* window;
    RenderParams* record;  // attached by rpar_fill_window, or none
    AnimJob* job;          // the job the record belongs to, or none
    int options;
    int res_id, shadow_id, slider_id, depth_id, aa_id;
    int type_id, save_id, file_id, name_id;  // with options 2
    int type_count;
    int types[10];
};

// Builds the window (not shown); options 2 adds picture type, the save
// toggle, the file button and the name field. None on failure (a partly
// built window is freed).
TwinWindow* rpar_open_window(const char* title, int options);
// Attaches the record and sets the gadgets from it; with single set the
// record gets flag 16 (the single picture's record).
void rpar_fill_window(TwinWindow* win, RenderParams* record, int single);
// The job whose display ratio a chosen resolution sets while it is unlocked.
void rpar_set_job(TwinWindow* win, AnimJob* job);
void rpar_close_window(TwinWindow* win);
// The picture aspect follows the single picture's resolution, and the camera
// views frame what the renderer will be asked for: that resolution at the
// picture aspect over the display correction.
void rpar_update_camera_picture(void);
RparWindow* rpar_window_data(TwinWindow* win);
// What the renderer is told from the attached record; 0 without one.
int rpar_get_render_values(TwinWindow* win, int* width, int* height, int* shadows, int* depth, int* antialias,
                           char* type_name, char* picture_name);
// Resolution, shadows, antialias, ray-depth field and slider, during an
// animation.
void rpar_disable_gadgets(RparWindow* d);
void rpar_enable_gadgets(RparWindow* d);
// The resolution choice alone (a locked job keeps its size).
void rpar_enable_resolution(RparWindow* d, int on);
