// Inversion of small square matrices by Gauss-Jordan elimination.
#include <cmath>
#include <utility>

#include "base/util.h"

namespace {

using Rows = double[MATN_MAX_ROWS][MATN_MAX_ROWS];

// Forward elimination with partial pivoting on the work matrix a, applied
// alike to the destination d.
void matn_eliminate(int n, Rows& a, Rows& d)
{
    for (int k = 0; k < n - 1; k++) {
        // Pivot: the row with the largest |a[r][k]|; the earlier row on ties.
        int pivot = k;
        for (int r = k + 1; r < n; r++)
            if (std::fabs(a[r][k]) > std::fabs(a[pivot][k]))
                pivot = r;
        if (pivot != k) {
            for (int c = k; c < n; c++)
                std::swap(a[k][c], a[pivot][c]);
            for (int c = 0; c < n; c++)
                std::swap(d[k][c], d[pivot][c]);
        }
        if (a[k][k] == 0)
            continue;  // singular; noticed by the caller
        for (int r = k + 1; r < n; r++) {
            double f = a[r][k] / a[k][k];
            if (!(std::fabs(f) > 1e-12))
                continue;
            for (int c = n - 1; c >= k; c--)
                a[r][c] -= a[k][c] * f;
            for (int c = 0; c < n; c++)
                d[r][c] -= d[k][c] * f;
        }
    }
}

// Back substitution above the diagonal, then normalisation of the rows.
void matn_back_substitute(int n, Rows& a, Rows& d)
{
    for (int k = n - 1; k >= 1; k--) {
        for (int r = 0; r < k; r++) {
            double f = a[r][k] / a[k][k];
            if (f == 0)
                continue;
            a[r][k] -= a[k][k] * f;
            for (int c = 0; c < n; c++)
                d[r][c] -= d[k][c] * f;
        }
    }
    for (int r = 0; r < n; r++) {
        double f = 1 / a[r][r];
        if (f == 1)
            continue;
        a[r][r] *= f;
        for (int c = 0; c < n; c++)
            d[r][c] *= f;
    }
}

}  // namespace

int matn_invert(int n, const float* source, float* destination)
{
    if (n < 1 || n > MATN_MAX_ROWS)
        return 0;

    Rows a, d;
    double largest = 0;
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            a[r][c] = source[r * n + c];
            d[r][c] = r == c ? 1 : 0;
            largest = std::fmax(largest, std::fabs(a[r][c]));
        }
    }

    matn_eliminate(n, a, d);

    // A pivot that vanished against the largest entry marks a singular matrix;
    // the destination is then the identity.
    bool singular = !(largest > 0) || !std::isfinite(largest);
    for (int k = 0; k < n && !singular; k++)
        if (!(std::fabs(a[k][k]) > 1e-12 * largest))
            singular = true;
    if (!singular) {
        matn_back_substitute(n, a, d);
        for (int r = 0; r < n && !singular; r++)
            for (int c = 0; c < n; c++)
                if (!std::isfinite(float(d[r][c])))
                    singular = true;
    }

    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++)
            destination[r * n + c] = singular ? (r == c ? 1.0f : 0.0f) : static_cast<float>(d[r][c]);
    return singular ? 0 : 1;
}
