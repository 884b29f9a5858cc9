// The curve generator panels: lines "Kreis" (0) and "Spirale" (1), the
// polygon "Kreis" (2). Each shows a live preview "%s_demo" of the values of
// objects/classes/pol_generators.h, rebuilt when a value changes; "Erzeuge" keeps
// it, closing deletes it.
#pragma once

struct GEO_OBJEKT;
struct QVL_OBJEKT;
struct TwinWindow;

// Open toggles; 1, or 0 when there is no such generator or the panel cannot
// be made.
int pol_open_line_generator(int k, const char* title);
int pol2d_open_generator(int k, const char* title);
void pol_close_line_generators(void);
void pol2d_close_generator(void);
void pol_accept_line_generator(int k);
void pol2d_accept_generator(void);
// Deletion hook: a preview deleted elsewhere is forgotten and its panel closed.
void pol_preview_deleted(QVL_OBJEKT* o);
// The running previews and panels (index 0, 1 lines; 2 the polygon).
GEO_OBJEKT* pol_generator_preview(int index);
TwinWindow* pol_generator_window(int index);
// The panel's change callback for a generator (index as above).
void pol_generator_changed(int index);
// Frees the panels and forgets the previews (fresh window library).
void pol_generators_reset(void);
