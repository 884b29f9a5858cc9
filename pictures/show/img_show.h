// Pictures in windows: a window's contents saved as a colour-mapped picture,
// and a picture file shown in a window "show" of its own, quantised to the
// colours the display leaves free (one picture shown at a time).
#pragma once

#include "tovak/twin_window.h"

// Writes the window's inner area as a colour-mapped picture of type 4 to 8;
// the colour count is the highest index used + 1. 1 when every line was
// written, else 0 with the message (200 bytes).
int img_cmap_save_window(TwinWindow* window, const char* name, int type, char* message);

// Asks where to show a picture ("Wo darstellen") among the targets the display
// offers; with the program's window alone, mode 0 without asking. 1 with mode
// and planes, 0 when the user cancels.
int img_show_choose_target(int* mode, int* planes);

// Shows the picture in the window "show": mode 0 in the free palette entries
// of the program's screen, 1 and 2 as HAM6 and HAM8 and 3 with 2^planes
// colours on a screen of its own. 1, or 0 with the message (200 bytes).
int img_show_picture(const char* name, int mode, int planes, char* message);

// The show window, or null while no picture is shown.
TwinWindow* img_show_window();

// The display's capabilities as the target choice asks for them (the window
// library's by default). A test seam: the window library's display offers
// only true-colour pictures (13), so the own-screen and palette entries of
// the target table can be chosen only on a display a test makes up.
extern int (*img_show_display_can)(int capability);
