// View axes, signs and point copies.
#include "base/util.h"

int axis_of_view(int code, int* horizontal, int* vertical, int* flag1, int* flag2)
{
    // Per view code: horizontal axis, vertical axis, flag 1, flag 2.
    static const int table[6][4] = {
        {1, 2, 0, 0},  // 0
        {1, 2, 1, 0},  // 1
        {0, 2, 1, 0},  // 2
        {0, 2, 0, 0},  // 3
        {0, 1, 1, 1},  // 4
        {0, 1, 0, 1},  // 5
    };
    *flag1 = 0;
    *flag2 = 0;
    // Tested before the table is read, so an unknown code indexes no row; code 2 yields axes 0 and
    // 2 with flags 1 and 0.
    if (code < 0 || code > 5)
        return 0;
    *horizontal = table[code][0];
    *vertical = table[code][1];
    *flag1 = table[code][2];
    *flag2 = table[code][3];
    return 1;
}

int axis_third(int a, int b)
{
    for (int k = 0; k < 3; k++)
        if (k != a && k != b)
            return k;
    // Not reached: two arguments can rule out at most two of the three candidates.
    return 0;
}

// a = 1 gives 0 and 2, as does any value outside 0 to 2.
void axis_others(int a, int* first, int* second)
{
    *first = a == 0 ? 1 : 0;
    *second = a == 2 ? 1 : 2;
}

int num_sign(double f)
{
    if (f < 0)
        return -1;
    if (f > 0)
        return 1;
    // Zero of either sign and NaN fail both comparisons and end here.
    return 0;
}

void xyz_copy_point(float* xs, float* ys, float* zs, int i, Vec3* vector, int direction)
{
    if (direction) {
        xs[i] = vector->x;
        ys[i] = vector->y;
        zs[i] = vector->z;
    } else {
        vector->x = xs[i];
        vector->y = ys[i];
        vector->z = zs[i];
    }
}
