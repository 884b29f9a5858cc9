// Bit sets over index ranges.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "base/util.h"

namespace {

// The valid range: min..max, but never below 0, where the storage starts.
inline int64_t range_lo(const BitSet* set) { return std::max<int64_t>(set->min, 0); }
// A set whose max lies below range_lo has no valid index, so every check fails and every search
// loop runs zero times.
inline int64_t range_hi(const BitSet* set) { return set->max; }

inline bool in_range(const BitSet* set, int64_t i) { return i >= range_lo(set) && i <= range_hi(set); }

// Bit i of the storage, without a range check (the caller checked).
inline bool bit_at(const BitSet* set, int64_t i) { return (set->bytes[i >> 3] >> (i & 7)) & 1; }

// At least one byte more than max / 8 + 1 for any max from 0 up: max 7 gives 23 / 8 = 2 bytes, max
// 8 gives 3. The 64-bit parameter keeps the addition from overflowing near INT32_MAX.
inline int64_t byte_count_for(int64_t max) { return (max + 16) / 8; }

// Bytes covering indices 0 up to the smaller maximum of two sets.
int64_t common_bytes(const BitSet* a, const BitSet* b)
{
    // Maxima 20 and 100 give 20 / 8 + 1 = 3 bytes, which is bits 0 to 23, because the last byte is
    // taken whole.
    int64_t n = std::min(a->max, b->max) / 8 + 1;
    n = std::min<int64_t>(n, std::min(a->byte_count, b->byte_count));
    // A negative maximum can push the count below zero: -16 gives -2 + 1 = -1, which becomes 0
    // here.
    return std::max<int64_t>(n, 0);
}

}  // namespace

BitSet* bits_create(int32_t min, int32_t max)
{
    int64_t count = byte_count_for(max);
    // A max from -16 to -1 still makes a set, one without valid indices; anything lower is
    // refused.
    if (int64_t(max) + 16 < 0)
        return nullptr;
    auto* set = static_cast<BitSet*>(std::malloc(sizeof(BitSet)));
    if (!set)
        return nullptr;
    // The storage starts zeroed, so a new set is empty. At least one byte is requested because
    // calloc may return null for size 0, which would look like a failure here.
    set->bytes = static_cast<uint8_t*>(std::calloc(std::max<int64_t>(count, 1), 1));
    if (!set->bytes) {
        std::free(set);
        return nullptr;
    }
    set->min = min;
    set->max = max;
    set->byte_count = static_cast<int32_t>(count);
    return set;
}

BitSet* bits_copy(const BitSet* set)
{
    // The same max gives the same byte count, so the whole storage fits, including bits outside
    // the valid range.
    BitSet* copy = bits_create(set->min, set->max);
    if (copy)
        std::memcpy(copy->bytes, set->bytes, size_t(set->byte_count));
    return copy;
}

void bits_free(BitSet* set)
{
    if (!set)
        return;
    std::free(set->bytes);
    std::free(set);
}

// Single bits.
int bits_set(BitSet* set, int32_t i)
{
    // The check also keeps a negative i away from the shift and the array access below.
    if (!in_range(set, i))
        return 0;
    set->bytes[i >> 3] |= uint8_t(1u << (i & 7));
    return 1;
}

int bits_clear(BitSet* set, int32_t i)
{
    if (!in_range(set, i))
        return 0;
    // Index 10 is bit 2 of byte 1, so that byte is masked with 0xFB.
    set->bytes[i >> 3] &= uint8_t(~(1u << (i & 7)));
    return 1;
}

int bits_test(const BitSet* set, int32_t i) { return in_range(set, i) && bit_at(set, i); }

// Whole sets.
int bits_clear_all(BitSet* set)
{
    std::memset(set->bytes, 0, size_t(set->byte_count));
    return 1;
}

int bits_set_all(BitSet* set)
{
    // Also sets bits below min and above max. The single-bit, counting and searching functions
    // hide them by checking the range, while the byte-wise operations work on raw bytes.
    std::memset(set->bytes, 0xFF, size_t(set->byte_count));
    return 1;
}

int bits_invert(BitSet* set)
{
    for (int32_t k = 0; k < set->byte_count; k++)
        set->bytes[k] = uint8_t(~set->bytes[k]);
    return 1;
}

// Counting and searching, always inside the valid range.
int bits_count_range(const BitSet* set, int32_t a, int32_t b)
{
    // Clamping makes an inverted or outside range count as 0. The 64-bit index lets the loop end
    // even when hi is INT32_MAX.
    int64_t lo = std::max<int64_t>(a, range_lo(set)), hi = std::min<int64_t>(b, range_hi(set));
    int count = 0;
    for (int64_t i = lo; i <= hi; i++)
        count += bit_at(set, i);
    return count;
}

int32_t bits_find_first(const BitSet* set, int32_t a, int32_t b)
{
    int64_t lo = std::max<int64_t>(a, range_lo(set)), hi = std::min<int64_t>(b, range_hi(set));
    for (int64_t i = lo; i <= hi; i++)
        if (bit_at(set, i))
            return static_cast<int32_t>(i);
    // Cannot be mistaken for a hit, since valid indices start at 0.
    return -1;
}

int bits_grow(BitSet* set, int32_t new_max)
{
    // A set never shrinks; a smaller or equal maximum counts as success and changes nothing.
    if (set->max >= new_max)
        return 1;
    if (new_max < 0)
        return 0;
    int64_t count = byte_count_for(new_max);
    // Zeroed storage makes the newly valid indices start out clear. If the allocation fails, the
    // set keeps its old storage and maximum.
    auto* bytes = static_cast<uint8_t*>(std::calloc(size_t(count), 1));
    if (!bytes)
        return 0;
    // Keep only the bits up to the old max: bits beyond it (left by
    // bits_set_all or bits_invert) must not turn into valid set bits.
    for (int64_t i = 0; i <= set->max; i++)
        if (bit_at(set, i))
            bytes[i >> 3] |= uint8_t(1u << (i & 7));
    std::free(set->bytes);
    set->bytes = bytes;
    set->byte_count = static_cast<int32_t>(count);
    set->max = new_max;
    return 1;
}

// Lists of indices.
ListNode* bits_to_list(const BitSet* set, int32_t from, int32_t to, int* count)
{
    int64_t lo = std::max<int64_t>(from, range_lo(set)), hi = std::min<int64_t>(to, range_hi(set));
    ListNode* list = nullptr;
    int n = 0;
    // Walking down while pushing to the front yields an ascending list: with bits 3 and 9 set, 9
    // goes in first and 3 lands before it.
    for (int64_t i = hi; i >= lo; i--) {
        if (!bit_at(set, i))
            continue;
        if (!list_push_front(&list, static_cast<intptr_t>(i))) {
            list_free(list);
            // On failure the count tells how many indices had been listed, although the list is
            // gone. Null with a count of 0 can also just mean that no bit was set.
            if (count)
                *count = n;
            return nullptr;
        }
        n++;
    }
    if (count)
        *count = n;
    return list;
}

void bits_set_listed(BitSet* set, const ListNode* list)
{
    for (const ListNode* node = list; node; node = node->next) {
        intptr_t i = node->data;
        // Checks against the storage, not min and max. With max 7 there are 2 bytes, so index 12
        // is stored, yet bits_test still reports 0 for it and bits_grow drops it.
        if (i < 0 || i >= intptr_t(set->byte_count) * 8)
            continue;
        set->bytes[i >> 3] |= uint8_t(1u << (i & 7));
    }
}

void bits_set_listed_in_range(BitSet* set, const ListNode* list)
{
    for (const ListNode* node = list; node; node = node->next) {
        intptr_t i = node->data;
        // Unlike bits_set_listed, this skips indices outside the valid range even where storage
        // exists for them.
        if (in_range(set, i))
            set->bytes[i >> 3] |= uint8_t(1u << (i & 7));
    }
}

// Byte-wise operations of two sets.
int bits_overlap(const BitSet* a, const BitSet* b)
{
    int64_t n = common_bytes(a, b);
    for (int64_t k = 0; k < n; k++)
        if (a->bytes[k] & b->bytes[k])
            return 1;
    return 0;
}

void bits_and_not(BitSet* a, const BitSet* b)
{
    // Bytes of a beyond the common part stay as they are.
    int64_t n = common_bytes(a, b);
    for (int64_t k = 0; k < n; k++)
        a->bytes[k] &= uint8_t(~b->bytes[k]);
}

void bits_or(BitSet* a, const BitSet* b)
{
    // The set a does not grow: with maxima 7 and 100 only byte 0 is merged. Call bits_grow on a
    // first to take in higher indices of b.
    int64_t n = common_bytes(a, b);
    for (int64_t k = 0; k < n; k++)
        a->bytes[k] |= b->bytes[k];
}
