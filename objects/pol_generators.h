// Curves from formulas of the parameter T: the circle and spiral presets of
// the curve generators, and the creation panels that show them as a live
// preview "%s_demo" (lines "Kreis" and "Spirale", polygon "Kreis").
#pragma once

struct GEO_OBJEKT;
struct QVL_OBJEKT;
struct TwinWindow;

enum { POLGEN_NAME_SIZE = 201 };

// The values of the generator panels. The two circle panels share theirs.
struct PolCircleValues {
    char name[POLGEN_NAME_SIZE];
    float radius;
    int points;
};
struct PolSpiralValues {
    char name[POLGEN_NAME_SIZE];
    int turns;     // "#Kreise"
    int per_turn;  // "Pts/kreis"
    float height;  // "Hoehe"
    float radius;
};
extern PolCircleValues pol_circle_values;
extern PolSpiralValues pol_spiral_values;
// Back to the defaults ("Kreis", radius 1, 20 points; "Spirale", 3 x 20, 1, 1).
void pol_generator_values_reset(void);

// Appends n points (fx(T), fy(T), fz(T)) for T from t0 to t1 in n steps.
// A formula error shows its text; 1 when all n points were appended.
int pol_from_formulas(GEO_OBJEKT* line, const char* fx, const char* fy, const char* fz, float t0, float t1, int n);
// The circle of the circle values (closed) and the spiral (open).
int pol_preset_circle(GEO_OBJEKT* object);
int pol_preset_spiral(GEO_OBJEKT* line);

// The panels (the editors library): open toggles; 1, or 0 when there is no
// such generator or the panel cannot be made.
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
