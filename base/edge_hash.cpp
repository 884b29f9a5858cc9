// Edge hash: an open-addressing set of unordered index pairs.
#include <algorithm>
#include <cstdint>

#include "base/util.h"

namespace {
int32_t* hash_first = nullptr;   // lower index per slot, -1 = empty
int32_t* hash_second = nullptr;  // higher index per slot
int32_t hash_size = 0;
}  // namespace

void edge_hash_init(int32_t* first, int32_t* second, int32_t size)
{
    hash_first = first;
    hash_second = second;
    hash_size = std::max<int32_t>(size, 0);
    std::fill(first, first + hash_size, -1);
    std::fill(second, second + hash_size, -1);
}

int32_t edge_hash_slot(int32_t a, int32_t b)
{
    int32_t lo = std::min(a, b), hi = std::max(a, b);
    if (hash_size <= 0 || lo < 0)
        return -1;
    // The home slot is lo·hi mod size; products beyond 32 bits are refused.
    int64_t product = int64_t(lo) * hi;
    if (product > INT32_MAX)
        return -1;
    int32_t slot = static_cast<int32_t>(product % hash_size);

    // Probe forward past slots holding other pairs, at most once round.
    for (int32_t tries = 0; tries < hash_size; tries++) {
        if (hash_first[slot] == -1)
            return slot;
        if (hash_first[slot] == lo && hash_second[slot] == hi)
            return slot;
        if (++slot == hash_size)
            slot = 0;
    }
    return -1;
}

int32_t edge_hash_insert(int32_t a, int32_t b)
{
    int32_t slot = edge_hash_slot(a, b);
    if (slot < 0)
        return -1;
    hash_first[slot] = std::min(a, b);
    hash_second[slot] = std::max(a, b);
    return slot;
}

int edge_hash_contains(int32_t a, int32_t b)
{
    int32_t slot = edge_hash_slot(a, b);
    return slot >= 0 && hash_first[slot] == std::min(a, b) && hash_second[slot] == std::max(a, b);
}
