// 4x4 matrices: copy, product and point transformation (row vectors).
#include "base/list.h"
#include "base/vec.h"

void m4_copy(const Mat4* source, Mat4* destination) { *destination = *source; }

void m4_multiply(const Mat4* a, const Mat4* b, Mat4* r)
{
    // Built in a temporary first, so r may be a or b.
    Mat4 t;
    for (int row = 0; row < 4; row++) {
        for (int col = 0; col < 4; col++) {
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += double(a->m[4 * row + k]) * b->m[4 * k + col];
            t.m[4 * row + col] = static_cast<float>(sum);
        }
    }
    *r = t;
}

namespace {

// (x, y, z, 1)·M into three floats; the fourth column is not used.
inline void m4_apply(const float* m, double x, double y, double z, float* ox, float* oy, float* oz)
{
    double rx = m[0] * x + m[4] * y + m[8] * z + m[12];
    double ry = m[1] * x + m[5] * y + m[9] * z + m[13];
    double rz = m[2] * x + m[6] * y + m[10] * z + m[14];
    *ox = static_cast<float>(rx);
    *oy = static_cast<float>(ry);
    *oz = static_cast<float>(rz);
}

}  // namespace

void m4_transform_point(const Mat4* m, const Vec3* p, Vec3* out)
{
    m4_apply(m->m, p->x, p->y, p->z, &out->x, &out->y, &out->z);
}

void m4_transform_arrays(const Mat4* m, int n, const float* xs, const float* ys, const float* zs, float* xd, float* yd,
                         float* zd)
{
    for (int i = 0; i < n; i++)
        m4_apply(m->m, xs[i], ys[i], zs[i], &xd[i], &yd[i], &zd[i]);
}

void m4_transform_listed(const Mat4* m, const ListNode* list, const float* xs, const float* ys, const float* zs,
                         float* xd, float* yd, float* zd)
{
    for (const ListNode* node = list; node; node = node->next) {
        intptr_t i = node->data;
        if (i < 0)
            continue;
        m4_apply(m->m, xs[i], ys[i], zs[i], &xd[i], &yd[i], &zd[i]);
    }
}
