// Evaluation of tracks: the segment kinds and the rules outside the keys.
#include <cmath>

#include "animation/track.h"
#include "base/list.h"

namespace {

// First key k of keys first..last-1 with t < time[k + 1] (last - 1 when none).
int find_key(const Track* tr, int first, int last, float t)
{
    // The test is strict, so a time equal to a key's time moves on to that key, and among keys
    // that share a time the last one wins: with times 0, 5, 5, 9 and t = 5, k ends at 2. Stopping
    // at last - 1 lets callers read key k + 1 whenever last > first.
    int k = first;
    while (k < last - 1 && !(t < tr->times[k + 1]))
        k++;
    return k;
}

float eval_linear(const TrackSegment* s, float t)
{
    const Track* tr = s->track;
    if (s->last <= s->first)
        return tr->values[s->first];
    int k = find_key(tr, s->first, s->last, t);
    float t0 = tr->times[k], t1 = tr->times[k + 1];
    // Two keys at one time leave no span to divide by.
    if (!(t1 > t0))
        return tr->values[k];
    return tr->values[k] + (tr->values[k + 1] - tr->values[k]) * (t - t0) / (t1 - t0);
}

float eval_step(const TrackSegment* s, float t)
{
    const Track* tr = s->track;
    if (s->last <= s->first)
        return tr->values[s->first];
    return tr->values[find_key(tr, s->first, s->last, t)];
}

// Repeatedly blends neighbouring points until one is left: 0, 10, 30 at u = 0.5 gives 5, 20, then
// 12.5. Needs n from 1 to TRK_BEZIER_MAX, the size of w.
double casteljau(const float* p, int n, double u)
{
    double w[TRK_BEZIER_MAX];
    for (int i = 0; i < n; i++)
        w[i] = p[i];
    for (int r = 1; r < n; r++)
        for (int i = 0; i < n - r; i++)
            w[i] = w[i] * (1.0 - u) + w[i + 1] * u;
    return w[0];
}

// The segment's keys are the control points of one curve, in time as well as in value. Time is not
// proportional to u, so u is first searched for on the time curve and then used on the values.
// Keys past TRK_BEZIER_MAX are ignored.
float eval_bezier(const TrackSegment* s, float t)
{
    const Track* tr = s->track;
    int i = s->first, n = s->last - s->first + 1;
    if (n > TRK_BEZIER_MAX)
        n = TRK_BEZIER_MAX;
    int j = i + n - 1;
    if (n < 2 || !(tr->times[j] > tr->times[i]))
        return tr->values[i];
    double u = (double(t) - tr->times[i]) / (double(tr->times[j]) - tr->times[i]);
    double lo = 0.0, hi = 1.0;
    // Bisection, which relies on time rising with u. The first cut is at the proportional guess;
    // each later one halves the range, so a t within the keys needs at most ten rounds.
    for (int guard = 0; guard < 64; guard++) {
        if (t <= casteljau(tr->times + i, n, u))
            hi = u;
        else
            lo = u;
        u = (lo + hi) / 2.0;
        if (u - lo < 0.001)
            break;
    }
    return static_cast<float>(casteljau(tr->values + i, n, u));
}

float eval_smooth(const TrackSegment* s, float t)
{
    const Track* tr = s->track;
    int i = s->first, j = s->last;
    if (j <= i || t < tr->times[i])
        return tr->values[i];
    // Together with the test above, this keeps t strictly before key j, so key k + 1 exists and u
    // stays within 0 to 1.
    if (t >= tr->times[j])
        return tr->values[j];
    int k = find_key(tr, i, j, t);
    double c0 = tr->values[k], c3 = tr->values[k + 1];
    double before = k - 1 >= i ? tr->values[k - 1] : tr->values[i];
    double after = k + 2 <= j ? tr->values[k + 2] : tr->values[j];
    // Inner control points come from the neighbouring keys: for values 0, 6, 12, 18 between the
    // middle two, c1 = 6 + 12 / 6 = 8 and c2 = 12 - 12 / 6 = 10. At a segment's end the end key
    // stands in for the missing neighbour.
    double c1 = c0 + (c3 - before) / 6.0;
    double c2 = c3 - (after - c0) / 6.0;
    double dt = double(tr->times[k + 1]) - tr->times[k];
    if (dt < 0.00001)
        return static_cast<float>(c1);
    double u = (t - tr->times[k]) / dt, v = 1.0 - u;
    return static_cast<float>(v * v * v * c0 + 3 * u * v * v * c1 + 3 * u * u * v * c2 + u * u * u * c3);
}

// Value at a time inside the keys (clamped to them).
float eval_inside(const Track* tr, float t)
{
    int n = tr->key_count;
    if (t < tr->times[0])
        return tr->values[0];
    if (t >= tr->times[n - 1])
        return tr->values[n - 1];
    for (ListNode* l = tr->segments; l; l = l->next) {
        auto* s = reinterpret_cast<TrackSegment*>(l->data);
        // Indices outside the keys would read past the arrays.
        if (s->first < 0 || s->last >= n || s->first > s->last)
            continue;
        // Both ends count, so at a key shared by two segments the one earlier in the list answers.
        if (tr->times[s->first] <= t && t <= tr->times[s->last])
            return s->eval(s, t);
    }
    return tr->values[0];
}

}  // namespace

float seg_eval_for_kind(const TrackSegment* s, float t)
{
    switch (s->kind) {
    case SEG_STEP: return eval_step(s, t);
    case SEG_BEZIER: return eval_bezier(s, t);
    case SEG_SMOOTH: return eval_smooth(s, t);
    default: return eval_linear(s, t);
    }
}

// Returns 0 with *value at 0 when there is no track, no key, or no rule for a time outside the
// keys. The last key's time already counts as outside. If several rule flags are set, the first
// one tested wins.
int trk_eval(const Track* tr, float t, float* value)
{
    *value = 0.0f;
    if (!tr || tr->key_count == 0)
        return 0;
    int n = tr->key_count;
    if (n == 1) {
        *value = tr->values[0];
        return 1;
    }
    float t0 = tr->times[0], tl = tr->times[n - 1];
    if (t0 <= t && t < tl) {
        *value = eval_inside(tr, t);
        return 1;
    }
    float v0 = tr->values[0], vl = tr->values[n - 1];
    uint32_t f = tr->flags;
    double period = double(tl) - t0;
    if (f & TRK_CONSTANT) {
        *value = tr->constant;
    } else if (f & TRK_HOLD) {
        *value = t < t0 ? v0 : vl;
    } else if (f & TRK_LINEAR) {
        if (t >= tl) {
            // The slope is measured over the last hundredth of the final key interval: keys at 90
            // and 100 give d = 0.1, a sample at 99.9. If that is 49.5 and vl is 50, t = 102 gives
            // 60.
            double d = (double(tl) - tr->times[n - 2]) * 0.01;
            if (d <= 0) {
                *value = vl;
                return 1;
            }
            double s = eval_inside(tr, static_cast<float>(tl - d));
            *value = static_cast<float>(vl + (vl - s) / d * (t - tl));
        } else {
            double d = (double(tr->times[1]) - t0) * 0.01;
            if (d <= 0) {
                *value = v0;
                return 1;
            }
            double s = eval_inside(tr, static_cast<float>(t0 + d));
            *value = static_cast<float>(v0 - (s - v0) / d * (t0 - t));
        }
    } else if (f & (TRK_CYCLIC | TRK_PENDULUM | TRK_CYCLIC_OFFSET)) {
        if (!(period > 0)) {
            *value = t < t0 ? v0 : vl;
            return 1;
        }
        double q = std::trunc((double(t) - t0) / period);
        // Checked before the cast, which is undefined for values a long long cannot hold.
        if (!std::isfinite(q) || std::fabs(q) > 1e9) {
            *value = t < t0 ? v0 : vl;
            return 1;
        }
        long long k = static_cast<long long>(q);
        // trunc rounds towards zero, so times before t0 need one period more: with keys from 0 to
        // 10, t = -3 gives q = 0, k = -1 and is read at 7.
        if (t < t0)
            k -= 1;
        // With the same keys, t = 12 has k = 1 and is read at 2; the offset rule also adds k times
        // the rise from first to last value.
        if (f & TRK_CYCLIC) {
            *value = eval_inside(tr, static_cast<float>(t - k * period));
        } else if (f & TRK_PENDULUM) {
            double r = t - k * period - t0;
            bool odd = (k & 1) != 0;
            if ((odd && t >= t0) || (!odd && t < t0))
                r = period - r;
            *value = eval_inside(tr, static_cast<float>(t0 + r));
        } else {
            *value = static_cast<float>(eval_inside(tr, static_cast<float>(t - k * period)) + k * (double(vl) - v0));
        }
    } else {
        return 0;
    }
    return 1;
}
