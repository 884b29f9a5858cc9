// Block pools and the record pool of the renderer.
//
// A block pool hands out fixed-size records from blocks that hold a whole
// number of them; when the newest block is full a new one of the same
// capacity is chained in front of it. Records cannot be given back one by
// one: the pool is freed in one go. The record pool adds a free list on top
// of one block pool of 64-byte records, so that records can be reused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bigmem.h"
#include "base/list.h"

constexpr uint32_t RND_POOL_MAGIC = 11998877;

// Header of one block; the data area of capacity x record_size bytes follows.
struct RndPoolBlock {
    uint32_t magic;          // RND_POOL_MAGIC while the block is alive
    uint32_t used;           // records handed out from this block
    uint32_t record_size;    // bytes per record, a multiple of 4
    uint32_t capacity;       // records the block holds
    uint32_t large;          // the data area is mapped in large pages
    RndPoolBlock* previous;  // older (full) block, or null
    uint8_t* data;           // the data area
};

using RndRecordFn = void (*)(void* record);

// First block of a new pool; null when memory is short or a size is 0. A
// block of a quarter of a large page or more asks for large pages.
RndPoolBlock* rnd_pool_create(uint32_t capacity, uint32_t record_size);
// Next record of the pool (not cleared); chains a new block when the newest
// one is full. Null for a damaged pool or without memory.
void* rnd_pool_take(RndPoolBlock** pool);
// Frees every block, newest first, calling fn (when given) for every record
// handed out. A damaged pool is left alone.
void rnd_pool_free_all(RndPoolBlock* pool, RndRecordFn fn);

// The record pool: 64-byte records, 100 to a block.
constexpr uint32_t RND_RECORD_SIZE = 64;
constexpr uint32_t RND_RECORD_BLOCK = 100;
int rnd_recpool_create();  // 1, or 0 without memory
void* rnd_recpool_take();  // from the free list first; null without memory
void rnd_recpool_put(void* record);
void rnd_recpool_free();

// An arena: byte runs of any size handed out from large blocks, all freed
// at once. Records that live as long as the arena (grid cells and packed
// lists) cost no malloc of their own and no freshly mapped page each.
struct RndArenaBlock;
struct RndArena {
    RndArenaBlock* newest = nullptr;  // blocks handed out from, newest first
    RndArenaBlock* spare = nullptr;   // emptied blocks kept for reuse
    bool large_first = false;         // the first block in large pages too (later ones always are)
};
// A block and its header fill one large page exactly.
constexpr size_t RND_ARENA_BLOCK = (size_t{1} << 21) - 64;
// bytes (rounded up to 8) from the arena; null without memory.
void* rnd_arena_take(RndArena* arena, size_t bytes);
// Gives back the end of the run taken last, keeping its first bytes: a run
// taken at its largest possible size before it is filled. Any other run is
// left as it is.
void rnd_arena_shrink_last(RndArena* arena, void* run, size_t bytes);
// Empties the arena: every run handed out is given up at once, but blocks
// of up to keep bytes in all stay mapped for the runs to come.
void rnd_arena_reset(RndArena* arena, size_t keep);
// Bytes of the blocks kept for reuse.
size_t rnd_arena_kept(const RndArena* arena);
void rnd_arena_free(RndArena* arena);

// Memory for large runs (see base/bigmem.h): grids, tables of many
// thousand entries.
constexpr size_t RND_BIG_PAGE = MEM_BIG_PAGE;
inline void* rnd_big_map(size_t bytes, bool large_pages) { return mem_big_map(bytes, large_pages); }
inline void rnd_big_unmap(void* run, size_t bytes, bool large_pages) { mem_big_unmap(run, bytes, large_pages); }
template <typename T>
using RndBigAlloc = MemBigAlloc<T>;

// Frees one block of a tracking list: 1 when it was on the list, else 0 and
// nothing is freed.
int rnd_mem_free_tracked(TrackingList* tracking, void* block);
