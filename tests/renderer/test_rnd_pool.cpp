// Block pools, the record pool and tracked blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "renderer/pool.h"

namespace {

std::set<void*>* visited = nullptr;
int visit_count = 0;
void count_record(void* record)
{
    visit_count++;
    if (visited)
        visited->insert(record);
}

TEST(RndPool, RecordsInAddressOrderAndNewBlockWhenFull)
{
    RndPoolBlock* pool = rnd_pool_create(100, 10);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->record_size, 12u);
    RndPoolBlock* first = pool;
    std::set<void*> taken;
    uint8_t* previous = nullptr;
    for (int i = 0; i < 100; i++) {
        auto* r = static_cast<uint8_t*>(rnd_pool_take(&pool));
        ASSERT_NE(r, nullptr);
        if (previous) {
            EXPECT_EQ(r, previous + 12);
        }
        previous = r;
        taken.insert(r);
    }
    EXPECT_EQ(pool, first);
    void* r101 = rnd_pool_take(&pool);
    ASSERT_NE(r101, nullptr);
    taken.insert(r101);
    EXPECT_NE(pool, first);
    EXPECT_EQ(pool->previous, first);
    EXPECT_EQ(pool->used, 1u);

    std::set<void*> seen;
    visited = &seen;
    visit_count = 0;
    rnd_pool_free_all(pool, count_record);
    visited = nullptr;
    EXPECT_EQ(visit_count, 101);
    EXPECT_EQ(seen, taken);
}

TEST(RndPool, DamagedPoolIsLeftAlone)
{
    RndPoolBlock* pool = rnd_pool_create(4, 8);
    ASSERT_NE(pool, nullptr);
    pool->magic = 1;
    EXPECT_EQ(rnd_pool_take(&pool), nullptr);
    visit_count = 0;
    rnd_pool_free_all(pool, count_record);  // ignored: nothing visited or freed
    EXPECT_EQ(visit_count, 0);
    pool->magic = RND_POOL_MAGIC;
    rnd_pool_free_all(pool, nullptr);
    EXPECT_EQ(rnd_pool_create(0, 8), nullptr);
    EXPECT_EQ(rnd_pool_create(4, 0), nullptr);
}

TEST(RndPool, RecordPoolReusesWhatWasPutBack)
{
    list_pool_init();
    ASSERT_EQ(rnd_recpool_create(), 1);
    void* a = rnd_recpool_take();
    void* b = rnd_recpool_take();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    rnd_recpool_put(a);
    rnd_recpool_put(b);
    EXPECT_EQ(rnd_recpool_take(), b);  // the head of the free list first
    EXPECT_EQ(rnd_recpool_take(), a);
    void* c = rnd_recpool_take();
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    rnd_recpool_free();
}

TEST(RndPool, FreeTrackedOnlyFreesBlocksOnTheList)
{
    list_pool_init();
    TrackingList tracking = nullptr;
    void* a = mem_alloc_tracked(&tracking, 16);
    void* b = mem_alloc_tracked(&tracking, 16);
    ASSERT_NE(a, nullptr);
    void* stranger = malloc(8);
    EXPECT_EQ(rnd_mem_free_tracked(&tracking, stranger), 0);
    EXPECT_EQ(rnd_mem_free_tracked(&tracking, a), 1);
    EXPECT_EQ(rnd_mem_free_tracked(&tracking, a), 0);  // gone from the list
    EXPECT_EQ(list_count(tracking), 1);
    EXPECT_EQ(reinterpret_cast<void*>(list_nth_data(tracking, 0)), b);
    mem_free_all_tracked(tracking);
    free(stranger);
}

// Arena runs: 8-byte aligned, never overlapping, consecutive within a block;
// a run larger than a block gets a block of its own; a run that does not fit
// the rest of a block starts a new one; the arena is empty after freeing
// and can be used again.
TEST(RndPool, ArenaRunsDoNotOverlap)
{
    RndArena arena;
    struct Run {
        uint8_t* start;
        size_t size;
    };
    std::vector<Run> runs;
    const size_t sizes[] = {1,  7, 8, 24, 1000, RND_ARENA_BLOCK / 2, RND_ARENA_BLOCK / 2 + 8, RND_ARENA_BLOCK * 3,
                            16, 3};
    for (int round = 0; round < 2; round++) {
        runs.clear();
        for (size_t size : sizes) {
            auto* p = static_cast<uint8_t*>(rnd_arena_take(&arena, size));
            ASSERT_NE(p, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << size;
            memset(p, static_cast<int>(runs.size() + 1), size);
            runs.push_back(Run{p, size});
        }
        // Consecutive small runs share a block, each rounded up to 8 bytes.
        EXPECT_EQ(runs[1].start, runs[0].start + 8);
        EXPECT_EQ(runs[2].start, runs[1].start + 8);
        for (size_t i = 0; i < runs.size(); i++) {
            for (size_t k = 0; k < runs[i].size; k += 4093)
                ASSERT_EQ(runs[i].start[k], static_cast<uint8_t>(i + 1)) << i;
            for (size_t j = i + 1; j < runs.size(); j++)
                EXPECT_TRUE(runs[i].start + runs[i].size <= runs[j].start ||
                            runs[j].start + runs[j].size <= runs[i].start)
                    << i << " " << j;
        }
        rnd_arena_free(&arena);
        EXPECT_EQ(arena.newest, nullptr);
    }
    EXPECT_EQ(rnd_arena_take(nullptr, 8), nullptr);
    rnd_arena_free(nullptr);
}

// Resetting an arena keeps blocks up to the bound mapped: the runs that
// follow come from them again (a run larger than a kept block gets a new
// one); blocks past the bound are freed.
TEST(RndPool, ArenaResetKeepsBlocksForReuse)
{
    RndArena arena;
    auto* a = static_cast<uint8_t*>(rnd_arena_take(&arena, 100));
    auto* big = static_cast<uint8_t*>(rnd_arena_take(&arena, RND_ARENA_BLOCK));  // a second block
    ASSERT_NE(a, nullptr);
    ASSERT_NE(big, nullptr);
    rnd_arena_reset(&arena, 4 * RND_ARENA_BLOCK);
    EXPECT_EQ(arena.newest, nullptr);
    // Both blocks are kept; the first run lands at the start of one of them.
    auto* again = static_cast<uint8_t*>(rnd_arena_take(&arena, 100));
    EXPECT_TRUE(again == a || again == big);
    auto* larger = static_cast<uint8_t*>(rnd_arena_take(&arena, 2 * RND_ARENA_BLOCK));
    ASSERT_NE(larger, nullptr);
    memset(larger, 7, 2 * RND_ARENA_BLOCK);
    // Kept: the two first blocks and the larger one; a bound of one block
    // keeps one of them, a bound of 0 none.
    rnd_arena_reset(&arena, 4 * RND_ARENA_BLOCK);
    EXPECT_EQ(rnd_arena_kept(&arena), 4 * RND_ARENA_BLOCK);
    rnd_arena_reset(&arena, RND_ARENA_BLOCK);
    EXPECT_EQ(rnd_arena_kept(&arena), RND_ARENA_BLOCK);
    rnd_arena_reset(&arena, 0);
    EXPECT_EQ(rnd_arena_kept(&arena), 0u);
    EXPECT_EQ(arena.spare, nullptr);
    rnd_arena_free(&arena);
}

// A run taken at its largest and cut to what it uses gives the rest back:
// the next run starts right after the kept bytes (rounded up to 8). Only the
// run taken last can be cut; any other run, or a pointer from elsewhere,
// leaves the arena as it is.
TEST(RndPool, ArenaShrinkLastGivesTheRestBack)
{
    RndArena arena;
    auto* first = static_cast<uint8_t*>(rnd_arena_take(&arena, 64));
    auto* run = static_cast<uint8_t*>(rnd_arena_take(&arena, 4096));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(run, nullptr);
    rnd_arena_shrink_last(&arena, run, 13);
    auto* next = static_cast<uint8_t*>(rnd_arena_take(&arena, 8));
    EXPECT_EQ(next, run + 16);
    // Not the last run: nothing changes.
    rnd_arena_shrink_last(&arena, first, 0);
    auto* after = static_cast<uint8_t*>(rnd_arena_take(&arena, 8));
    EXPECT_EQ(after, next + 8);
    int outside = 0;
    rnd_arena_shrink_last(&arena, &outside, 0);
    rnd_arena_shrink_last(&arena, nullptr, 0);
    rnd_arena_shrink_last(nullptr, run, 0);
    EXPECT_EQ(rnd_arena_take(&arena, 8), after + 8);
    // Cut to nothing: the next run takes its place.
    auto* last = static_cast<uint8_t*>(rnd_arena_take(&arena, 1000));
    rnd_arena_shrink_last(&arena, last, 0);
    EXPECT_EQ(rnd_arena_take(&arena, 8), last);
    rnd_arena_free(&arena);
}

// A later block of an arena takes the free room another run left in its
// large page when the room holds the run, and a fresh block when it does
// not; given back, the room is whole again.
TEST(RndPool, LaterArenaBlocksTakeFreeRoomFirst)
{
    if (mem_big_room() != 0)
        GTEST_SKIP() << "needs a process of its own";
    auto* other = static_cast<uint8_t*>(mem_big_map(MEM_BIG_LEAST, true));
    ASSERT_NE(other, nullptr);
    const size_t room = mem_big_room();
    ASSERT_EQ(room, MEM_BIG_PAGE - MEM_BIG_LEAST);
    auto in_room = [&](const void* p) { return p >= other + MEM_BIG_LEAST && p < other + MEM_BIG_PAGE; };

    RndArena arena;
    void* first = rnd_arena_take(&arena, RND_ARENA_BLOCK - 100);  // fills the first block
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(in_room(first));
    auto* second = static_cast<uint8_t*>(rnd_arena_take(&arena, 100000));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(in_room(second));
    memset(second, 3, 100000);
    // The rest of that block holds the next run; a run longer than any room
    // gets a fresh block.
    auto* third = static_cast<uint8_t*>(rnd_arena_take(&arena, 200000));
    EXPECT_EQ(third, second + 100000);
    void* fourth = rnd_arena_take(&arena, room);
    ASSERT_NE(fourth, nullptr);
    EXPECT_FALSE(in_room(fourth));
    EXPECT_EQ(second[99999], 3);

    rnd_arena_free(&arena);
    EXPECT_EQ(mem_big_room() % MEM_BIG_PAGE, room);
    mem_big_unmap(other, MEM_BIG_LEAST, true);
}

// Large runs: writable over their whole size with or without large pages;
// a run in large pages of at least MEM_BIG_LEAST bytes starts on a
// large-page border (a shorter one comes from the heap). No run of 0 bytes.
TEST(RndPool, BigRunsAreWritable)
{
    const struct {
        size_t bytes;
        bool large;
        bool aligned;
    } cases[] = {{1, false, false},
                 {100000, false, false},
                 {1, true, false},
                 {MEM_BIG_LEAST - 1, true, false},
                 {MEM_BIG_LEAST, true, true},
                 {RND_BIG_PAGE / 2, true, true},
                 {RND_BIG_PAGE, true, true},
                 {RND_BIG_PAGE + 1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << (c.large ? " large" : ""));
        auto* run = static_cast<uint8_t*>(rnd_big_map(c.bytes, c.large));
        ASSERT_NE(run, nullptr);
        if (c.aligned) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(run) % RND_BIG_PAGE, 0u);
        }
        memset(run, 0x5a, c.bytes);
        EXPECT_EQ(run[c.bytes - 1], 0x5a);
        rnd_big_unmap(run, c.bytes, c.large);
    }
    EXPECT_EQ(rnd_big_map(0, true), nullptr);
    EXPECT_EQ(rnd_big_map(0, false), nullptr);
    rnd_big_unmap(nullptr, 0, false);
}

// Runs given back are handed out again: a cleared run is clear even when
// it reuses a run that was written, and the two halves of a run given back
// are two runs of their own.
TEST(RndPool, BigRunsGivenBackAreReusedCleanly)
{
    auto* dirty = static_cast<uint8_t*>(mem_big_map(2 * RND_BIG_PAGE, true));
    ASSERT_NE(dirty, nullptr);
    memset(dirty, 0x5a, 2 * RND_BIG_PAGE);
    mem_big_unmap(dirty, 2 * RND_BIG_PAGE, true);

    auto* a = static_cast<uint8_t*>(mem_big_map_cleared(RND_BIG_PAGE, true));
    auto* b = static_cast<uint8_t*>(mem_big_map_cleared(RND_BIG_PAGE - 100, true));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    for (size_t i = 0; i < RND_BIG_PAGE; i += 4093)
        ASSERT_EQ(a[i], 0) << i;
    for (size_t i = 0; i < RND_BIG_PAGE - 100; i += 4093)
        ASSERT_EQ(b[i], 0) << i;
    memset(a, 1, RND_BIG_PAGE);
    memset(b, 2, RND_BIG_PAGE - 100);
    EXPECT_EQ(a[RND_BIG_PAGE - 1], 1);
    EXPECT_EQ(b[0], 2);
    mem_big_unmap(a, RND_BIG_PAGE, true);
    mem_big_unmap(b, RND_BIG_PAGE - 100, true);
}

}  // namespace
