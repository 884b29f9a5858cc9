// What the animator offers the picture code beside it.
#pragma once

// HAM kinds of a colour-mapped picture type.
enum { ANIM_HAM_NONE = 0, ANIM_HAM6 = 1, ANIM_HAM8 = 2 };

// The dither amplitude for mapping true colour to a palette of
// colour_count colours (or to the given HAM kind).
int animator_colour_step(int colour_count, int ham_kind);
