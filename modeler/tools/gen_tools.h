// The generator tools of the tool bench: tube, band, 3D polygon,
// triangulation, line to polygon, rotation and helix bodies and the wrap
// onto a sphere, each a live definition (inputs, result body, parameter
// panel with "Erzeuge") that rebuilds when a value or an input changes;
// and the pair tools that add points and sub-polygons.
#pragma once
#include <cstdint>

struct GEO_OBJEKT;
struct QVL_OBJEKT;
struct TwinWindow;

enum {
    GEN_TUBE = 0,
    GEN_BAND = 1,
    GEN_ROTATION = 2,
    GEN_HELIX = 3,
    GEN_WRAP = 4,
    GEN_POLUMPOL = 5,
    GEN_DEFINITIONS = 6,
    GEN_MSG_SIZE = 200,
};

// Clears every definition, registers the one-object tools and the deletion
// hook. 1 when every registration succeeded.
int gen_register_tools(void);
// Deletion hook: the definitions whose inputs or body go end (first taker).
void gen_object_deleted(QVL_OBJEKT* o);
// Registers gen_object_moved as the edit mode's move hook. 1, or 0.
int gen_register_move_hook(void);
// Move hook of the edit mode: a moved input rebuilds its definition; 1 when
// a definition took the object.
int gen_object_moved(GEO_OBJEKT* o);

// The running definition of a kind: its body, or none.
GEO_OBJEKT* gen_definition_body(int kind);
GEO_OBJEKT* gen_definition_aux(int kind);  // the band's copy, the rotation's axis
// The panel's values of a kind (integers "Nseg"/"Nmal"/"Modus", floats
// "Radius"/"Winkel"/"y-winkel"/"z-winkel"/"start-z") and its change check.
struct GenValues {
    char name[201];
    int32_t n[2];
    float f[4];
};
GenValues* gen_values(int kind);
void gen_changed(int kind);
// The closing mode of a running "3D-Polygon" (the panel's "Modus": 0
// "Offen", 1 and 2 one end, 3 both ends).
void gen_set_polygon_modus(int modus);
// "Erzeuge" of a kind.
void gen_confirm(intptr_t kind);

// Pair tools (first, second as the tool bench passes them): 1, or 0 with
// the message.
int gen_add_points(GEO_OBJEKT* first, GEO_OBJEKT* second, int selected_only, char* msg);
int gen_sub_polygon(GEO_OBJEKT* first, GEO_OBJEKT* second, char* msg);
int gen_free_sub_polygon(GEO_OBJEKT* first, GEO_OBJEKT* second, char* msg);
// The display's pen for previews (1) or for the inputs of a definition (2),
// taken from its pen cycle; -1 when the display has no pens.
int gen_display_pen(int which);
// Forgets every definition and frees its panel (fresh window library).
void gen_tools_reset(void);
