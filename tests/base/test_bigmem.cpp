// Memory for large runs: free room lent to the runs to come.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bigmem.h"

namespace {

constexpr size_t GRAIN = 4096;
size_t grain_round(size_t bytes) { return (bytes + GRAIN - 1) & ~(GRAIN - 1); }

bool inside(const void* p, const void* start, size_t size)
{
    auto a = reinterpret_cast<uintptr_t>(p), s = reinterpret_cast<uintptr_t>(start);
    return a >= s && a < s + size;
}

struct BigRun {
    uint8_t* start;
    size_t bytes;
    bool large, alone;
    uint8_t mark;
};

BigRun take(size_t bytes, bool large, bool alone, uint8_t mark)
{
    void* p = alone ? mem_big_map_alone(bytes) : mem_big_map(bytes, large);
    BigRun r{static_cast<uint8_t*>(p), bytes, large, alone, mark};
    if (p)
        memset(p, mark, bytes);
    return r;
}

void give(const BigRun& r)
{
    if (r.alone)
        mem_big_unmap_alone(r.start, r.bytes);
    else
        mem_big_unmap(r.start, r.bytes, r.large);
}

// Every live run keeps its bytes, and no two live runs share a byte, while
// runs of every kind are taken, given back and taken again out of the
// pieces of free room the earlier ones left.
TEST(MemBig, LiveRunsNeverShareBytes)
{
    const struct {
        size_t bytes;
        bool large, alone;
    } kinds[] = {{MEM_LEND_LEAST, true, false},
                 {MEM_LEND_LEAST - 1, true, false},
                 {300000, false, false},
                 {MEM_BIG_LEAST, true, false},
                 {MEM_BIG_LEAST + 12345, true, true},
                 {MEM_BIG_PAGE - 64, true, false},
                 {MEM_BIG_PAGE + MEM_BIG_LEAST, true, false},
                 {1100000, true, true},
                 {700000, true, false},
                 {5000, true, false}};
    std::vector<BigRun> runs;
    uint8_t mark = 1;
    for (int round = 0; round < 3; round++) {
        for (const auto& k : kinds) {
            runs.push_back(take(k.bytes, k.large, k.alone, mark++));
            ASSERT_NE(runs.back().start, nullptr);
        }
        // Give back every other run: the next round takes their room.
        std::vector<BigRun> kept;
        for (size_t i = 0; i < runs.size(); i++) {
            if (i % 2 == static_cast<size_t>(round % 2))
                give(runs[i]);
            else
                kept.push_back(runs[i]);
        }
        runs = kept;
        for (const BigRun& a : runs) {
            for (size_t i = 0; i < a.bytes; i += 997)
                ASSERT_EQ(a.start[i], a.mark) << "run " << int(a.mark) << " byte " << i;
            ASSERT_EQ(a.start[a.bytes - 1], a.mark);
            for (const BigRun& b : runs)
                if (&a != &b) {
                    ASSERT_FALSE(inside(b.start, a.start, a.bytes)) << int(a.mark) << " " << int(b.mark);
                }
        }
    }
    for (const BigRun& r : runs)
        give(r);
}

// The rest of a fresh run's large page is free room: the runs that follow
// take it (short runs without large pages too, cleared when asked), a run
// below the least lent size comes from the heap, and once all are given
// back the whole page serves a run of its size again.
TEST(MemBig, TheRestOfALargePageServesTheRunsAfter)
{
    if (mem_big_room() != 0)
        GTEST_SKIP() << "needs a process of its own";
    const size_t a_bytes = MEM_BIG_LEAST + 100000;
    auto* a = static_cast<uint8_t*>(mem_big_map(a_bytes, true));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % MEM_BIG_PAGE, 0u);
    memset(a, 0x5a, a_bytes);
    EXPECT_EQ(mem_big_room(), MEM_BIG_PAGE - grain_round(a_bytes));

    auto* b = static_cast<uint8_t*>(mem_big_map(MEM_LEND_LEAST, true));
    EXPECT_EQ(b, a + grain_round(a_bytes));
    auto* c = static_cast<uint8_t*>(mem_big_map(MEM_LEND_LEAST - 1, true));
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(inside(c, a, MEM_BIG_PAGE));
    memset(b, 0x33, MEM_LEND_LEAST);
    mem_big_unmap(b, MEM_LEND_LEAST, true);
    // b's bytes were written: a cleared run there is cleared anew.
    auto* d = static_cast<uint8_t*>(mem_big_map_cleared(300000, false));
    EXPECT_EQ(d, a + grain_round(a_bytes));
    for (size_t i = 0; i < 300000; i += 251)
        ASSERT_EQ(d[i], 0) << i;
    EXPECT_EQ(a[a_bytes - 1], 0x5a);
    auto* e = static_cast<uint8_t*>(mem_big_map(MEM_LEND_LEAST, true));
    EXPECT_EQ(e, d + grain_round(300000));

    // d, given back last, joins the room on both its sides.
    mem_big_unmap(c, MEM_LEND_LEAST - 1, true);
    mem_big_unmap(a, a_bytes, true);
    mem_big_unmap(e, MEM_LEND_LEAST, true);
    mem_big_unmap(d, 300000, false);
    EXPECT_EQ(mem_big_room(), MEM_BIG_PAGE);
    void* whole = mem_big_map(MEM_BIG_PAGE, true);
    EXPECT_EQ(whole, a);
    EXPECT_EQ(mem_big_room(), 0u);
    mem_big_unmap(whole, MEM_BIG_PAGE, true);
}

// A run given back soon lends none of its large page while it lives; given
// back, its whole page serves the next run of that size.
TEST(MemBig, AnAloneRunLendsNothing)
{
    if (mem_big_room() != 0)
        GTEST_SKIP() << "needs a process of its own";
    const size_t x_bytes = MEM_BIG_LEAST + 100000;
    auto* x = static_cast<uint8_t*>(mem_big_map_alone(x_bytes));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(mem_big_room(), 0u);
    auto* y = static_cast<uint8_t*>(mem_big_map(MEM_BIG_LEAST, true));
    ASSERT_NE(y, nullptr);
    EXPECT_FALSE(inside(y, x, MEM_BIG_PAGE));
    mem_big_unmap_alone(x, x_bytes);
    void* whole = mem_big_map(MEM_BIG_PAGE, true);
    EXPECT_EQ(whole, x);
    mem_big_unmap(whole, MEM_BIG_PAGE, true);
    mem_big_unmap(y, MEM_BIG_LEAST, true);
}

// Past the bound of free room the mappings wholly in free room go back to
// the system; the runs after that are served as before.
TEST(MemBig, FreeRoomPastTheBoundGoesBack)
{
    std::vector<void*> runs;
    const size_t bytes = 2 * MEM_BIG_PAGE;
    const size_t count = 2 * MEM_BIG_KEPT / bytes;
    for (size_t i = 0; i < count; i++) {
        runs.push_back(mem_big_map(bytes, true));
        ASSERT_NE(runs.back(), nullptr);
        memset(runs.back(), 1, bytes);
    }
    for (void* r : runs)
        mem_big_unmap(r, bytes, true);
    EXPECT_LE(mem_big_room(), MEM_BIG_KEPT);
    EXPECT_GE(mem_big_room(), MEM_BIG_KEPT - bytes);
    auto* again = static_cast<uint8_t*>(mem_big_map_cleared(bytes, true));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[bytes - 1], 0);
    mem_big_unmap(again, bytes, true);
}

}  // namespace
