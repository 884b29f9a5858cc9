// The animator: an animation job rendered frame by frame through kalto3,
// each frame kept, colour-mapped and packed into the animation file; the
// job file is rewritten after every frame so that a stopped job resumes.
#pragma once
#include <cstddef>

struct AnimJob;
struct ListNode;

// HAM kinds of a colour-mapped picture type.
enum { ANIM_HAM_NONE = 0, ANIM_HAM6 = 1, ANIM_HAM8 = 2 };

// Options of a job (settings[5]).
enum { AJOB_RENDER = 1, AJOB_CMAP = 2, AJOB_PACK = 4 };

// Animator states (state[0]).
enum {
    ANIMATOR_IDLE = 0,
    ANIMATOR_SCENE = 1,
    ANIMATOR_KALTO = 2,
    ANIMATOR_SHOW = 3,
    ANIMATOR_PACKER = 4,
    ANIMATOR_DONE = 7,
    ANIMATOR_WAITING = 8,
    ANIMATOR_ENDING = 9,
};

enum { ANIMATOR_ERR_LEN = 300 };

// The dither amplitude for mapping true colour to a palette of
// colour_count colours (or to the given HAM kind).
int animator_colour_step(int colour_count, int ham_kind);

// Completion: status 0 error, 2 aborted, 3 finished (or ended after an
// error that was already reported by the renderer's end).
typedef void (*AnimatorDoneFn)(int status, const char* message);

// ---- The windows around the animator (animator_windows.cpp).
// The progress display: the job's state word, and its frame number.
void animator_show_state(const AnimJob* job);
void animator_show_frame_number(int frame);
// The step the animator is at.
void animator_set_status(const char* text);
// Ends the compact progress window and brings the job window to the front
// with its fields and progress brought up to date.
void animator_close_progress(void);
// Takes the main, sequence-manager and drag-and-drop windows off the
// screen; animator_show_windows brings them back, gives the plot-body list
// its objects again and enables the job window's gadgets.
void animator_hide_windows(void);
void animator_show_windows(void);
// Replaces the whole scene by a scene file; 1, or 0 with the reading code
// (4 no scene file, 10 no memory).
int animator_replace_scene(const char* file, unsigned* code);
// A file requester in the scene folder: 1 with the chosen path in `name`
// (size bytes), 0 on cancel.
int animator_choose_scene(const char* title, char* name, size_t size);
// A list requester over the frame numbers first..last: the chosen numbers,
// or none on cancel (the caller frees the list).
ListNode* animator_choose_frames(const char* title, int first, int last);

// The animation-running flag is anim_running (modeler/state/busy.h).
extern AnimJob* animator_job;  // the job being worked through
extern int animator_field_phase;

// The name of a frame from a pattern is animator_frame_name (animation/anim_job.h).
// The display ratio sent with each frame: the job's, or width / height /
// display correction while no resolution set one.
float animator_display_ratio(const AnimJob* job);
// The script of one frame or field (14 lines, 15 with the first-field flag).
// Answers the length written, 0 when it does not fit.
size_t animator_frame_script(const AnimJob* job, float frame_time, int first_field, const char* scene,
                             const char* picture, char* out, size_t size);
// Sets the scene to frame time t (0 <= t < frame count); 1, or 0 with
// "Bildnr %d ungueltig".
int animator_set_frame_time(AnimJob* job, float t, char* error, ListNode* sequences, int redraw);
// Writes the job file (the base name with the extension "job") with the
// frame as current frame; in_progress marks a write from the middle of a
// frame. 1, or 0 with the error.
int animator_write_job(AnimJob* job, int frame, int in_progress, char* error);
// Reads a job file; with option 1 its scene replaces the scene. The job, or
// none with the error.
AnimJob* animator_load_job(const char* file, char* error);

int animator_render_frame(AnimJob* job, float frame_time, int first_field, const char* picture, char* error);
int animator_start(AnimJob* job, char* error, AnimatorDoneFn done);
int animator_start_render(AnimJob* job, char* error, AnimatorDoneFn done);
int animator_frame_tick(void);
int animator_field_tick(void);
int animator_store_frame(AnimJob* job, int frame, char* error);
int animator_convert_frame(AnimJob* job, int first, int frame, char* error);
int animator_make_cmap_frame(AnimJob* job, char* error);
// One palette for the whole animation from the true-colour pictures of the
// frames in `frames` (list data are frame numbers): 1, or 0 with the error.
int animator_cmap_from_frames(AnimJob* job, ListNode* frames, char* error);
int animator_pack_frame(AnimJob* job, const char* cmap_picture, int frame, char* error);
// Interleaves two fields: even output lines from the first.
int animator_combine_fields(const char* first, const char* second, const char* output, int type, char* error);
int animator_finish(AnimJob* job, int ask, char* error);
void animator_done_callback(int status, const char* message);
// The label text of the progress window.
const char* animator_state_text(const AnimJob* job);
