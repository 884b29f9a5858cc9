// Curves from formulas of the parameter T and the circle and spiral presets
// of the curve generators, with the values their creation panels edit
// (object_editors/pol_gen_panel.h).
#pragma once

struct GEO_OBJEKT;

enum {
    POLGEN_NAME_SIZE = 201,
    POLGEN_MSG_SIZE = 200,  // message buffers of the generators
};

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
// 1 when all n points were appended, else 0 with the text for the user in
// msg (POLGEN_MSG_SIZE bytes): the formula's error text or "Kein Speicher".
int pol_from_formulas(GEO_OBJEKT* line, const char* fx, const char* fy, const char* fz, float t0, float t1, int n,
                      char* msg);
// The circle of the circle values (closed) and the spiral (open); 1, or 0
// with the message as above.
int pol_preset_circle(GEO_OBJEKT* object, char* msg);
int pol_preset_spiral(GEO_OBJEKT* line, char* msg);
