// Lens flares: the formula texts that size them, the flare records of a
// frame and the depth-of-field formula texts.
//
// Before a frame is traced, every visible light that asks for lens flares
// becomes a list of flare records (a core, a halo, a ring, a star and a chain
// of lens ghosts from the light through the picture centre); the post pass
// paints them over the written picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/list.h"

// The 21 flare formula slots: the 20 configuration keys (LF_SK_RAD 0 to
// SF_ALPHA2 19) and the star ray width (20), which has no key.
constexpr int RND_FML_SLOTS = 21;
enum {
    RND_FML_SK_RAD = 0,     // core radius (fraction of the picture width)
    RND_FML_SK_ALPHA = 1,   // core strength, also the halo's inner strength
    RND_FML_VK_RAD = 2,     // halo radius
    RND_FML_VK_ALPHA = 3,   // halo outer strength
    RND_FML_VR_RAD1 = 4,    // ring inner radius
    RND_FML_VR_RAD2 = 5,    // ring outer radius
    RND_FML_VR_ALPHA1 = 6,  // ring strength 1
    RND_FML_VR_ALPHA2 = 7,  // ring strength 2
    // 8 to 14 (FL_...) are only stored after a compile test.
    RND_FML_SF_NSTRAHL = 15,  // star ray count
    RND_FML_SF_RAD1 = 16,     // star inner radius
    RND_FML_SF_RAD2 = 17,     // star outer radius (ray tips)
    RND_FML_SF_ALPHA1 = 18,   // star strength 1
    RND_FML_SF_ALPHA2 = 19,   // star strength 2
    RND_FML_SF_WIDTH = 20,    // star ray width (fraction of the angle between rays)
};

// Flare record kinds.
enum : int32_t {
    RND_FLARE_CORE = 0,       // hard disc
    RND_FLARE_SOFT_DISC = 1,  // soft disc (halo, ghost discs)
    RND_FLARE_HARD_RING = 2,  // never made by the set-up
    RND_FLARE_SOFT_RING = 3,  // soft ring (light ring, ghost rings)
    RND_FLARE_STAR = 4,
};

// A flare record: a 64-byte record of the record pool, kept in rnd_flare_list.
struct RndFlare {
    int32_t kind;
    float colour[3];
    float strength1, strength2;
    float x, y;              // centre in pixels
    float radius1, radius2;  // pixels
    float rays, ray_width;   // stars only
};

// The flare records of the frame, in the order they are painted.
extern ListNode* rnd_flare_list;

// The 21 default texts and the three depth-of-field texts. 1, or 0 (every
// text released) when memory is short.
int rnd_fml_set_defaults();
// Replaces the text of a slot when it compiles: 1, or 0 with the message
// ("Unerlaubte Zeichen in Formel : %s", "Fehler in Formel : %s",
// "Kein Speicher", "Falsche nr") in message (size bytes) and the old text
// kept.
int rnd_fml_set(int slot, const char* text, char* message, size_t size);
// The text of a slot (null for a slot outside 0-20 or before the defaults).
const char* rnd_fml_text(int slot);
void rnd_fml_free_all();
// The configuration reader's hook for a flare key: a refused text keeps its
// old text; its message goes to the status line (and standard error under
// remote control).
void rnd_fml_from_config(int slot, const char* text);

// Variables of the flare formulas: X, Y, R, G, B and INTENS by their first
// letter, NFK and FKI whole. 1 with the value, 0 for any other name.
int rnd_flare_var(const char* name, double* value);

// Builds the flare records of the frame (after the camera and the pre-pass
// are set up). 1, or 0 when the record pool is exhausted (no records left).
int rnd_flare_setup();
// The lens ghosts of a light (its screen position stored already): 1, or 0
// on a malformed line or an exhausted pool (this light's ghosts released).
struct RndLight;
int rnd_flare_lens_elements(RndLight* light);
// Gives every flare record back to the record pool; the list is empty after.
void rnd_flare_release();
