// The renderer link: modeler drives kalto3 through four small files in the
// temporary directory. A script goes into bscript.txt with bscript.sem as
// its signal; the answer comes back in bergeb.txt with bergeb.sem.
#pragma once
#include <cstddef>

#include "modeler/state/busy.h"

enum { RLINK_PATH_LEN = 260, RLINK_MSG_LEN = 101 };

// Answer status.
enum { RLINK_OK = 0, RLINK_ERROR = 1, RLINK_ABORT = 2 };

// The configured temporary directory (ending with a path separator).
extern char rlink_temp_dir[RLINK_PATH_LEN];

// Builds the four file names from rlink_temp_dir and removes those that
// exist; 0 as soon as one cannot be removed.
int rlink_reset_files(void);
// Writes the text and a newline into bscript.txt, then "xxxx" into
// bscript.sem; 1, or 0 when a file cannot be created.
int rlink_send(const char* text);
// 1 when an answer was read (status and, for "ERROR" and "ABBRUCH", the
// message line); 0 without one. bergeb.sem without bergeb.txt is no answer
// and is removed.
int rlink_read_answer(int* status, char* message);
// Pumps window messages and looks for an answer every second; 1 once one
// was read, 0 after more than timeout seconds (0: practically never).
int rlink_wait(char* message, int* status, int timeout);
// Sends a command and waits for its answer: 1 done, 0 time-out or "ERROR"
// (also a stale one waiting before), -1 "ABBRUCH".
int rlink_command(const char* text, char* message, int timeout);
// The nine-line script of one picture. A picture aspect of 0 (no resolution
// chosen yet) takes width / height; an empty picture name renders into
// tmp.klt in the temporary directory. Answers the length written.
size_t rlink_picture_script(char* out, size_t size, float aspect, float display_correction, const char* scene,
                            const char* picture, int width, int height, int shadows, int depth, int antialias,
                            const char* type);

struct ListNode;
struct RenderParams;

// Completion of a single picture: status 0 error, 1 picture done, 2 aborted.
typedef void (*RlinkDoneFn)(int status, const char* message);

// The home directory (where KALTO3.EXE lies), whether the start-up write
// test of the temporary directory passed, the picture aspect (1.0 at start)
// and the display correction that divides it.
extern char rlink_home[RLINK_PATH_LEN];
extern int rlink_temp_usable;
extern float rpar_picture_aspect;
extern float rpar_display_correction;
// The render parameters of the single picture (none until created).
extern RenderParams* rpar_single;

// A record of width and height 100 and everything else 0; none without
// memory.
RenderParams* rpar_create(void);
void rpar_free(RenderParams* r);
// The values the renderer is told from a record: the picture type's name
// and the save name when flag 8 is set (else empty); 0 without a record.
int rpar_render_values(const RenderParams* r, int* width, int* height, int* shadows, int* depth, int* antialias,
                       char* type_name, char* picture_name);

// Starts kalto3 and sends the script of one picture; the answer reaches the
// callback from the 1-second timer. 1 when the script went out (or an abort
// went to the callback), 0 after a notice.
int rlink_render_picture(const char* scene, int width, int height, int shadows, int depth, int antialias,
                         const char* type, const char* picture, RlinkDoneFn done);
// The timer callback of a single picture: 1 keeps the timer.
int rlink_timer_poll(void);
// "Render": writes the objects as tmp.q3 and renders it with the single
// picture's parameters; 1 when the render started.
int rlink_render_scene(ListNode* objects);
// "Render" of the Display-Manager's tools: the bodies among the objects
// with what they depend on, in the object world's order; 1 when the render
// started.
int app_render_with_hierarchy(ListNode* objects);
// Shows the finished picture, or the renderer's message.
void rlink_done_callback(int status, const char* message);
// Accepts a picture name and does nothing.
int rlink_picture_hook(const char* name);
