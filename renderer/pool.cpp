// Block pools, the record pool and single tracked blocks.
#include "renderer/pool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

RndPoolBlock* rnd_pool_create(uint32_t capacity, uint32_t record_size)
{
    if (capacity == 0 || record_size == 0 || record_size > 0x7FFFFFF0u)
        return nullptr;
    uint32_t size = (record_size + 3u) & ~3u;
    // The data area must fit in memory arithmetic without wrapping.
    if (static_cast<uint64_t>(capacity) * size > (uint64_t{1} << 40))
        return nullptr;
    auto* block = static_cast<RndPoolBlock*>(malloc(sizeof(RndPoolBlock)));
    if (!block)
        return nullptr;
    const size_t bytes = static_cast<size_t>(capacity) * size;
    block->large = bytes >= RND_BIG_PAGE / 4;
    block->data = static_cast<uint8_t*>(rnd_big_map(bytes, block->large));
    if (!block->data) {
        free(block);
        return nullptr;
    }
    block->magic = RND_POOL_MAGIC;
    block->used = 0;
    block->record_size = size;
    block->capacity = capacity;
    block->previous = nullptr;
    return block;
}

void* rnd_pool_take(RndPoolBlock** pool)
{
    if (!pool || !*pool || (*pool)->magic != RND_POOL_MAGIC)
        return nullptr;
    RndPoolBlock* block = *pool;
    if (block->used >= block->capacity) {
        // Chain a fresh block of the same shape in front of the full one.
        RndPoolBlock* fresh = rnd_pool_create(block->capacity, block->record_size);
        if (!fresh)
            return nullptr;
        fresh->previous = block;
        *pool = fresh;
        block = fresh;
    }
    void* record = block->data + static_cast<size_t>(block->used) * block->record_size;
    block->used++;
    return record;
}

void rnd_pool_free_all(RndPoolBlock* pool, RndRecordFn fn)
{
    if (!pool || pool->magic != RND_POOL_MAGIC)
        return;
    RndPoolBlock* block = pool;
    while (block && block->magic == RND_POOL_MAGIC) {
        RndPoolBlock* older = block->previous;
        if (fn) {
            for (uint32_t i = 0; i < block->used; i++)
                fn(block->data + static_cast<size_t>(i) * block->record_size);
        }
        block->magic = 0;
        rnd_big_unmap(block->data, static_cast<size_t>(block->capacity) * block->record_size, block->large);
        free(block);
        block = older;
    }
}

// The record pool: one block pool plus the list of records given back.
static RndPoolBlock* rnd_recpool_blocks = nullptr;
static ListNode* rnd_recpool_free_list = nullptr;

int rnd_recpool_create()
{
    rnd_recpool_free();
    rnd_recpool_blocks = rnd_pool_create(RND_RECORD_BLOCK, RND_RECORD_SIZE);
    return rnd_recpool_blocks != nullptr;
}

void* rnd_recpool_take()
{
    if (rnd_recpool_free_list)
        return reinterpret_cast<void*>(list_pop_front(&rnd_recpool_free_list));
    return rnd_pool_take(&rnd_recpool_blocks);
}

void rnd_recpool_put(void* record)
{
    if (record)
        list_push_front(&rnd_recpool_free_list, reinterpret_cast<intptr_t>(record));
}

void rnd_recpool_free()
{
    list_free(rnd_recpool_free_list);
    rnd_recpool_free_list = nullptr;
    rnd_pool_free_all(rnd_recpool_blocks, nullptr);
    rnd_recpool_blocks = nullptr;
}

struct RndArenaBlock {
    RndArenaBlock* older;
    size_t used, size;  // bytes of the data area
    size_t last;        // start of the run handed out last
    size_t large;       // mapped in large pages (the header keeps the data 8-byte aligned)
    // the data area follows
};
static_assert(sizeof(RndArenaBlock) <= 64, "a default block and its header fill one large page");

void* rnd_arena_take(RndArena* arena, size_t bytes)
{
    if (!arena || bytes > (size_t{1} << 40))
        return nullptr;
    bytes = (bytes + 7) & ~size_t{7};
    RndArenaBlock* block = arena->newest;
    if (!block || block->size - block->used < bytes) {
        // A kept block that is large enough first, else a new one.
        RndArenaBlock** link = &arena->spare;
        while (*link && (*link)->size < bytes)
            link = &(*link)->older;
        RndArenaBlock* fresh = *link;
        if (fresh) {
            *link = fresh->older;
        } else {
            size_t size = bytes > RND_ARENA_BLOCK ? bytes : RND_ARENA_BLOCK;
            // A second block in use means many grids: large pages pay. Such
            // a block takes the free room other tables left in their large
            // pages first, of any length that holds the run, rather than a
            // fresh large page.
            const bool large = arena->large_first || arena->newest != nullptr;
            size_t room = 0;
            if (large)
                fresh = static_cast<RndArenaBlock*>(mem_big_take_room(
                    sizeof(RndArenaBlock) + std::max(bytes, MEM_LEND_LEAST), sizeof(RndArenaBlock) + size, &room));
            if (fresh) {
                size = room - sizeof(RndArenaBlock);
            } else {
                fresh = static_cast<RndArenaBlock*>(rnd_big_map(sizeof(RndArenaBlock) + size, large));
                if (!fresh)
                    return nullptr;
            }
            fresh->size = size;
            fresh->large = large;
        }
        fresh->older = block;
        fresh->used = fresh->last = 0;
        arena->newest = fresh;
        block = fresh;
    }
    void* run = reinterpret_cast<uint8_t*>(block + 1) + block->used;
    block->last = block->used;
    block->used += bytes;
    return run;
}

void rnd_arena_shrink_last(RndArena* arena, void* run, size_t bytes)
{
    RndArenaBlock* block = arena ? arena->newest : nullptr;
    if (!block || !run)
        return;
    // Only the last run: cutting an earlier one would give away the runs
    // after it.
    uint8_t* data = reinterpret_cast<uint8_t*>(block + 1);
    if (static_cast<uint8_t*>(run) != data + block->last || block->last >= block->used)
        return;
    const size_t end = block->last + ((bytes + 7) & ~size_t{7});
    if (end < block->used)
        block->used = end;
}

void rnd_arena_reset(RndArena* arena, size_t keep)
{
    if (!arena)
        return;
    // All blocks become spare; past keep bytes they are freed.
    while (arena->newest) {
        RndArenaBlock* block = arena->newest;
        arena->newest = block->older;
        block->older = arena->spare;
        arena->spare = block;
    }
    size_t kept = 0;
    RndArenaBlock** link = &arena->spare;
    while (*link) {
        RndArenaBlock* block = *link;
        if (kept + block->size <= keep) {
            kept += block->size;
            block->used = block->last = 0;
            link = &block->older;
        } else {
            *link = block->older;
            rnd_big_unmap(block, sizeof(RndArenaBlock) + block->size, block->large);
        }
    }
}

size_t rnd_arena_kept(const RndArena* arena)
{
    size_t kept = 0;
    for (const RndArenaBlock* block = arena ? arena->spare : nullptr; block; block = block->older)
        kept += block->size;
    return kept;
}

void rnd_arena_free(RndArena* arena)
{
    if (!arena)
        return;
    rnd_arena_reset(arena, 0);
}

int rnd_mem_free_tracked(TrackingList* tracking, void* block)
{
    if (!tracking || !block)
        return 0;
    if (!list_find(reinterpret_cast<intptr_t>(block), *tracking))
        return 0;
    list_remove(tracking, reinterpret_cast<intptr_t>(block));
    free(block);
    return 1;
}
