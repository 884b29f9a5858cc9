// Range lists: the compact form of a bit set, and the global work set.
#include <algorithm>
#include <cstdlib>

#include "base/util.h"

// Converts bit sets to and from arrays of inclusive first/last index pairs ended by -1, so indices
// 2, 3, 4 and 9 become 2, 4, 9, 9, -1. The same conversion serves one work set shared by the
// global routines: begin replaces it, add fills it, and end turns it into ranges and drops it.
// Returned arrays come from malloc() and belong to the caller.
RangeList* bits_to_ranges_in(const BitSet* set, int32_t from, int32_t to)
{
    // Tests the whole set, not the window: a non-empty set with no bit in from..to yields a list
    // holding only -1.
    if (bits_count_range(set, set->min, set->max) == 0)
        return nullptr;
    // 64-bit bounds let the loops step past an upper limit of INT32_MAX without overflow.
    int64_t lo = std::max<int64_t>({from, set->min, 0}), hi = std::min<int64_t>(to, set->max);

    // Count the runs first, so the array is allocated at its exact size.
    int64_t runs = 0;
    bool inside = false;
    for (int64_t i = lo; i <= hi; i++) {
        bool on = bits_test(set, static_cast<int32_t>(i));
        if (on && !inside)
            runs++;
        inside = on;
    }

    auto* ranges = static_cast<RangeList*>(std::malloc(size_t(2 * runs + 1) * sizeof(RangeList)));
    if (!ranges)
        return nullptr;

    // Each maximal run contributes its first and last index.
    int64_t k = 0;
    inside = false;
    for (int64_t i = lo; i <= hi; i++) {
        bool on = bits_test(set, static_cast<int32_t>(i));
        if (on && !inside)
            ranges[k++] = static_cast<int32_t>(i);
        if (!on && inside)
            ranges[k++] = static_cast<int32_t>(i - 1);
        inside = on;
    }
    // A run still open at hi has no clear bit after it to close it.
    if (inside)
        ranges[k++] = static_cast<int32_t>(hi);
    ranges[k] = -1;
    return ranges;
}

RangeList* bits_to_ranges(const BitSet* set) { return bits_to_ranges_in(set, set->min, set->max); }

void bits_from_ranges(BitSet* set, const RangeList* ranges)
{
    if (!ranges)
        return;
    // A first index without a partner is ignored.
    for (const RangeList* p = ranges; p[0] != -1 && p[1] != -1; p += 2) {
        int64_t lo = std::max<int64_t>({p[0], set->min, 0}), hi = std::min<int64_t>(p[1], set->max);
        for (int64_t i = lo; i <= hi; i++)
            bits_set(set, static_cast<int32_t>(i));
    }
}

int bits_ranges_count(const RangeList* ranges, int* covered)
{
    int entries = 0;
    int64_t indices = 0;
    if (ranges) {
        while (ranges[entries] != -1) {
            // Odd entries close a pair: 2, 4, 9, 9 covers 3 + 1 = 4 indices and returns 4 entries.
            if (entries % 2 == 1)
                indices += int64_t(ranges[entries]) - ranges[entries - 1] + 1;
            entries++;
        }
    }
    if (covered)
        *covered = static_cast<int>(indices);
    return entries;
}

// The global work set.
namespace {
BitSet* work_set = nullptr;
}

int bits_global_begin(int32_t max)
{
    bits_free(work_set);
    work_set = bits_create(0, max);
    return work_set != nullptr;
}

void bits_global_add_range(int32_t a, int32_t b)
{
    if (!work_set)
        return;
    // Clamping drops indices outside the set; a reversed range adds nothing.
    int64_t lo = std::max<int64_t>(a, 0), hi = std::min<int64_t>(b, work_set->max);
    for (int64_t i = lo; i <= hi; i++)
        bits_set(work_set, static_cast<int32_t>(i));
}

// Null can mean no begun set, an empty one or failed allocation; a begun set is gone afterwards in
// each case.
RangeList* bits_global_end()
{
    if (!work_set)
        return nullptr;
    RangeList* ranges = bits_to_ranges(work_set);
    bits_free(work_set);
    work_set = nullptr;
    return ranges;
}
