// The kalto3 program shell: start-up, the main window with its status line,
// the render job, the remote or interactive loop, and the shutdown.
#pragma once

#include <cstddef>

struct TwinWindow;

// The program's main function (called by the program entry with the split
// command line). With an argument the renderer runs under remote control
// with that argument as the temporary-directory prefix. 1 when a loop ran,
// 0 when start-up failed (the main error text is then shown by the entry).
int rnd_main(int argc, char** argv);

// Runs one render of the loaded scene into the picture file. 1, or 0 with
// the message in the buffer.
int rnd_render_job(char* message, size_t size);

// "%s %d Stunden, %d Minuten, %d Sekunden" with the prefix and the time.
void rnd_format_elapsed(const char* prefix, char* buffer, size_t size, long seconds);

// The start-up settings before the configuration is read (home directory,
// formulas, record pool, scene state, tables). 1, or 0 with the main error
// text set.
int rnd_startup_settings();
// Releases the scene, textures, lists and pools (also after a failed start).
void rnd_shutdown_release();

// The job's own abort flag (the line loop watches rnd_frame.stop_request).
extern int rnd_job_abort;
// The main window "KALTO 3.0"; null before start-up made it.
extern TwinWindow* rnd_main_window;
// The label of the status line in the main window; -1 without one.
extern int rnd_status_label;
// The temporary-directory prefix from the command line.
extern char rnd_temp_prefix[1024];
