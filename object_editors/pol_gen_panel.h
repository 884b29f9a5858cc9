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
// Builds the preview of line generator k (0 "Kreis", 1 "Spirale") or of the
// polygon's circle (k = 0) anew; 0 without a preset for k or when it fails.
int pol_build_line_preview(int k);
int pol2d_build_preview(int k);
// The panels' change callbacks: the preview is rebuilt when a value differs
// from the last build.
void pol_refresh_circle_panel(void);
void pol_refresh_spiral_panel(void);
void pol2d_refresh_circle_panel(void);
// Frees the panels and forgets the previews (fresh window library).
void pol_generators_reset(void);
