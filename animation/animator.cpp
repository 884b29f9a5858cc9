// The animator's dither amplitude: the fewer colours, the stronger the dither.
#include "animation/animator.h"

int animator_colour_step(int colour_count, int ham_kind)
{
    if (ham_kind == ANIM_HAM8)
        return 5;
    if (colour_count > 128)
        return 10;
    if (colour_count > 64 || ham_kind == ANIM_HAM6)
        return 20;
    if (colour_count > 32)
        return 30;
    return 40;
}
