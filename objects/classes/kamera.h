// KAMERA (class 10): the camera. A geometric object without editable
// points: its frame gives eye and orientation (it looks along its -Y axis,
// +Z up), an opening angle the field of view, a focus setting the depth of
// field. It is drawn as a pyramid wire symbol. A texture material assigned
// to it gives it a background texture object hung under it and locked for it.
#pragma once
#include <cstdint>
#include "objects/geo/geo_objekt.h"

enum {
    KAM_FOCUS_ON = 1,        // flag bit 0
    KAM_FOCUS_WORDS = 10,    // focus values: distance, second value, 8 zero words
    KAM_TEXTURE_LOCK = 769,  // lock mode of the background texture object
    KAM_WORDS = GEO_WORDS + 7,
};

struct KAMERA;

// Symbol-model record: a camera model drawn in place of the wire symbol.
// No model template is ever loaded, so cameras never get one.
struct KamSymbolModel {
    QVL_OBJEKT* model;
    float size;
    intptr_t word;
    KAMERA* camera;
};

struct KAMERA {
    GEO_OBJEKT geo;
    float symbol_depth;   // 0.5 cot(opening angle)
    float opening_angle;  // degrees
    WireModel symbol;     // 9 points, 12 edges
    KamSymbolModel* symbol_model;
    GEO_OBJEKT* texture_object;  // background "Textur-Objekte" object, owned
    uint32_t flags;
    float focus[KAM_FOCUS_WORDS];
};

inline KAMERA* KAM(GEO_OBJEKT* g) { return reinterpret_cast<KAMERA*>(g); }

typedef int (*SlotFn_kam_set_opening_angle)(GEO_OBJEKT* cam, float degrees);
typedef int (*SlotFn_kam_aim_through)(GEO_OBJEKT* cam, float u, float v);
typedef int (*SlotFn_kam_set_focus)(GEO_OBJEKT* cam, int on);
typedef int (*SlotFn_kam_has_focus)(GEO_OBJEKT* cam);
typedef int (*SlotFn_kam_set_focus_params)(GEO_OBJEKT* cam, const float* block);
typedef int (*SlotFn_kam_get_focus_params)(GEO_OBJEKT* cam, float* block);
typedef int (*SlotFn_kam_get_opening_angle)(GEO_OBJEKT* cam, float* out);

extern ObjectClass kam_class_desc[KAM_WORDS];

// Registration (class 10): descriptor and the two PKL listeners.
int kam_class_init(void);

// Class words (0 for an object that is no camera).
int kam_set_opening_angle(GEO_OBJEKT* cam, float degrees);
int kam_set_focus(GEO_OBJEKT* cam, int on);
int kam_has_focus(GEO_OBJEKT* cam);
int kam_set_focus_params(GEO_OBJEKT* cam, const float* block);  // 10 words
int kam_get_focus_params(GEO_OBJEKT* cam, float* block);        // 10 words
int kam_get_opening_angle(GEO_OBJEKT* cam, float* out);

// The background texture object, or none.
GEO_OBJEKT* kam_get_material(GEO_OBJEKT* cam);
// Re-places the background texture object on the picture plane by its kind; 1.
int kam_place_texture_object(GEO_OBJEKT* cam);
// Couples a given texture object and texture material to the camera (the
// scene reader and copy): 1, or 0 for a missing argument.
int kam_couple_texture_object(GEO_OBJEKT* cam, GEO_OBJEKT* txo, QVL_OBJEKT* m);

// A texture object being deleted on its own: every camera that has it as its
// background lets go of it.
void kam_forget_texture_object(GEO_OBJEKT* txo);

// Hierarchy-change listeners (called by the shell's hierarchy manager).
typedef void (*KamHierarchyListener)(GEO_OBJEKT* o);
int kam_add_listener(KamHierarchyListener fn);
extern ListNode* kam_hierarchy_listeners;

// After an edit that moved the camera, the shell's camera views that show it
// are set from it again and re-project the main list (the shell installs
// this; empty, nothing follows).
extern void (*kam_camera_views_follow)(GEO_OBJEKT* cam);

// Registers the tool "Zeige-Textur" for class 10.
int kam_register_show_texture_tool(void);
