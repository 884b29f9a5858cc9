// The creation panels of the eight primitives (menu "Erzeugen", "Dreieck"):
// one parameter panel per kind with a live preview "%s_demo" that becomes
// the object on "Erzeuge".
#pragma once
#include <cstdint>

struct GEO_OBJEKT;
struct QVL_OBJEKT;
struct TwinWindow;

enum {
    PRIM_KINDS = 10,  // kinds 0..7 are used
    PRIM_BOX = 0,
    PRIM_SPHERE = 1,
    PRIM_TORUS = 2,
    PRIM_TETRA = 3,
    PRIM_CYLINDER = 4,
    PRIM_BOARD = 5,
    PRIM_FORMULA = 6,
    PRIM_PICTURE = 7,
    PRIM_NAME_SIZE = 201,  // a text field of the panel
    PRIM_MSG_SIZE = 200,
};

// The values of one kind's panel rows in row order: the name (or formula,
// or picture file), floats and integers as the kind's rows list them.
struct PrimValues {
    char name[PRIM_NAME_SIZE];
    float f[6];
    int32_t n[4];
};

// Opens (or, when open, closes) the panel of a kind with a fresh preview.
// Kind 7 first asks for the picture; cancelling does nothing and gives 1.
// 1, or 0 when the panel or the picture fails.
int prim_requester(int kind, const char* title);
// Erzeugen > Dreieck, entries 0 to 8: the primitive requester of kinds 0
// to 7; kind 8 builds a body "test" from the 3D font the user picks
// ("Kein Speicher" shown when that fails). 0 when a requester could not be
// made.
int app_create_primitive(int kind);
int prim_rebuild_preview(int kind);
void prim_confirm(intptr_t kind);
void prim_close_requester(int kind);
void prim_close_all_requesters(void);
void prim_requester_closed(TwinWindow* window);
// Deletion hook: a preview deleted from elsewhere closes its panel.
void prim_object_deleted(QVL_OBJEKT* o);
// Reads the grey map of the picture surface; 1, or 0 with the message.
int prim_load_height_picture(const char* file, char* msg);
// Registers the deletion hook; called once at start-up.
void prim_install(void);

// Build callbacks: 1, or 0 when the body's arrays cannot be sized.
int prim_make_box(GEO_OBJEKT* o);
int prim_make_sphere(GEO_OBJEKT* o);
int prim_make_torus(GEO_OBJEKT* o);
int prim_make_tetra(GEO_OBJEKT* o);
int prim_make_cylinder(GEO_OBJEKT* o);
int prim_make_board(GEO_OBJEKT* o);
int prim_make_formula_surface(GEO_OBJEKT* o);
int prim_make_picture_surface(GEO_OBJEKT* o);

// The state the panels work on (tests and the shell read it).
PrimValues* prim_values(int kind);
GEO_OBJEKT* prim_preview(int kind);
TwinWindow* prim_window(int kind);
// The panel's check: rebuilds the preview when a value changed.
void prim_check(int kind);
// Forgets every panel (freeing the windows) and preview and puts the values
// back to their defaults; for a fresh start of the window library.
void prim_reset(void);
