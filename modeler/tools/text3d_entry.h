// The 3D text typed by the user (menu "Erzeugen").
#pragma once

struct GEO_OBJEKT;

// Asks for lines ("Text eingeben ") on the main window until an empty line
// or a cancel, each line built into the body (from the font file) before
// the next is asked for; a body that got its lines joins the main
// plot-body list and the views are redrawn. Non-zero on success.
int text3d_ask(const char* font_file, GEO_OBJEKT* body);
