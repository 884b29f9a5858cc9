// Remote control through four command files in the temporary directory:
// the client writes a script into "bscript.txt" and then "bscript.sem"; the
// renderer runs it, deletes "bscript.sem" and answers through "bergeb.txt"
// ("OK", "ERROR" and the message, or "ABBRUCH", each with an empty line
// after it) and then "bergeb.sem".
#pragma once

#include <cstdint>

// Loop state.
extern int rnd_remote_waiting_first;  // no script has begun yet: the close box is ignored
extern int rnd_remote_abort;          // close box or Stop: the next answer is "ABBRUCH"
extern int rnd_remote_flag;           // the renderer runs under remote control

// Runs the loop with the prefix that the four file names are appended to.
// Returns when a script ran "KALTO_FERTIG", after an "ERROR" or "ABBRUCH"
// answer, or when an answer cannot be written. 1 after "KALTO_FERTIG", else 0.
int rnd_remote_loop(const char* prefix);

// A signal (SIGTERM, SIGINT, SIGHUP) asks the program to end, whenever it
// comes: unlike the close box and Stop, it is no abort of one script that
// the next script clears. 1 when one has come; all abort flags are then
// set (the loop's, the job's and the line loop's stop).
int rnd_remote_signalled();
// Clears the abort flags before a script; after a signal they stay set.
void rnd_remote_clear_aborts();

// The close box of the main window in remote mode: ignored before the first
// script, else an abort (both abort flags and the line loop's stop).
void rnd_remote_close_request();

// Writes one answer ("OK\n", "ERROR\n<message>\n", "ABBRUCH\n") as
// "%s\n" into bergeb.txt and then "xxxx\n" into bergeb.sem. 1 when both
// were written; 0 when bergeb.txt cannot be created (nothing written) or
// bergeb.sem cannot be (then *sem_failed is set).
int rnd_remote_answer(const char* prefix, const char* answer, int* sem_failed);

// Pumps the window messages that wait; a quit request (no window left to
// close) counts as a close request. Used between picture lines too.
void rnd_remote_pump();

// Waits about ms milliseconds, sleeping in short steps and pumping the
// window messages in between, so that no processor core is kept busy.
void rnd_remote_wait(uint32_t ms);
