// Voxel grid: the list storage of the build and the packed lists with
// their sharing.
#include "renderer/walk/grid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "renderer/config.h"
#include "renderer/frame_state.h"
#include "renderer/walk/intersect.h"
#include "renderer/pool.h"
#include "renderer/rstats.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "renderer/walk/grid_parts.h"

// ---- List storage ---------------------------------------------------------------

// A plain table (not a container), so the blocks stay reachable to the end.
static int32_t** store_blocks = nullptr;
size_t store_count = 0, store_cap = 0;
int64_t store_writes = 0;
// Blocks are cut from runs of large pages, 32 to a run, and not given back
// one by one: a block trimmed off the storage waits as a spare for the next
// build, whose writes then find its pages mapped.
constexpr size_t CHUNK_BLOCKS = RND_BIG_PAGE / (STORE_BLOCK * sizeof(int32_t));
constexpr size_t CHUNKS_KEPT = 8;        // runs kept mapped from scene to scene (16 MB)
static int32_t** chunk_table = nullptr;  // the first run may be on the heap (chunk0_large false)
static bool chunk0_large = false;
static size_t chunk_count = 0, chunk_cap = 0;
static size_t chunk_cut = CHUNK_BLOCKS;   // blocks cut from the newest run
static int32_t** spare_blocks = nullptr;  // room for every block cut so far
bool store_large_first = false;
static size_t spare_count = 0;

static int32_t* store_block_new()
{
    if (spare_count > 0)
        return spare_blocks[--spare_count];
    if (chunk_cut == CHUNK_BLOCKS) {
        if (chunk_count == chunk_cap) {
            size_t cap = chunk_cap ? chunk_cap * 2 : 8;
            auto* table = static_cast<int32_t**>(realloc(chunk_table, cap * sizeof(int32_t*)));
            if (!table)
                return nullptr;
            chunk_table = table;
            auto* spares = static_cast<int32_t**>(realloc(spare_blocks, cap * CHUNK_BLOCKS * sizeof(int32_t*)));
            if (!spares)
                return nullptr;
            spare_blocks = spares;
            chunk_cap = cap;
        }
        // A second run means a large scene; the first is in large pages
        // when the scene's top grid is expected to fill most of it.
        const bool large = chunk_count > 0 || store_large_first;
        auto* run = static_cast<int32_t*>(rnd_big_map(RND_BIG_PAGE, large));
        if (!run)
            return nullptr;
        if (chunk_count == 0)
            chunk0_large = large;
        chunk_table[chunk_count++] = run;
        chunk_cut = 0;
    }
    return chunk_table[chunk_count - 1] + STORE_BLOCK * static_cast<int64_t>(chunk_cut++);
}

// Every block goes back to the spares; the runs past the first few are
// given back to the system.
void store_blocks_release()
{
    rnd_grid_store_trim(0);
    while (store_count > 0)
        spare_blocks[spare_count++] = store_blocks[--store_count];
    if (chunk_count <= CHUNKS_KEPT)
        return;
    for (size_t c = CHUNKS_KEPT; c < chunk_count; c++)
        rnd_big_unmap(chunk_table[c], RND_BIG_PAGE, c > 0 || chunk0_large);
    chunk_count = CHUNKS_KEPT;
    chunk_cut = CHUNK_BLOCKS;
    spare_count = 0;
    for (size_t c = chunk_count; c-- > 0;)
        for (size_t b = CHUNK_BLOCKS; b-- > 0;)
            spare_blocks[spare_count++] = chunk_table[c] + STORE_BLOCK * static_cast<int64_t>(b);
}

// Makes blocks up to and including block exist, showing a dot for each
// beyond the first; 0 without memory.
int store_grow(size_t block)
{
    while (store_count <= block) {
        if (store_count == store_cap) {
            size_t cap = store_cap ? store_cap * 2 : 16;
            auto* table = static_cast<int32_t**>(realloc(store_blocks, cap * sizeof(int32_t*)));
            if (!table)
                return 0;
            store_blocks = table;
            store_cap = cap;
        }
        // A block given back by an earlier trim is taken first: its pages
        // are already mapped.
        int32_t* fresh = store_block_new();
        if (!fresh)
            return 0;
        store_blocks[store_count++] = fresh;
        if (store_count > 1) {
            // One dot per block beyond the first: the grid is growing.
            char text[RND_STATUS_SIZE] = "GRID: ";
            size_t n = store_count - 1;
            size_t len = strlen(text);
            for (size_t i = 0; i < n && len + 1 < sizeof text; i++)
                text[len++] = '.';
            text[len] = 0;
            rnd_status(text);
        }
    }
    return 1;
}

int rnd_grid_store_put(int64_t index, int32_t value)
{
    if (index <= 0)
        return 0;
    size_t block = static_cast<size_t>(index / STORE_BLOCK);
    if (!store_grow(block))
        return 0;
    store_blocks[block][index % STORE_BLOCK] = value;
    if (index > rnd_stats_here->store_high)
        rnd_stats_here->store_high = index;
    if ((++store_writes & 0xFFFF) == 0)
        rnd_event_pump();
    return 1;
}

int64_t rnd_grid_store_get(int64_t index)
{
    size_t block = static_cast<size_t>(index / STORE_BLOCK);
    if (index < 0 || block >= store_count)
        return -1;
    return store_blocks[block][index % STORE_BLOCK];
}

void rnd_grid_store_trim(int64_t count)
{
    size_t keep = static_cast<size_t>((count + STORE_BLOCK - 1) / STORE_BLOCK);
    if (keep < 1)
        keep = 1;
    // The blocks beyond count leave the storage but are kept for the next
    // build of the scene, which would otherwise map fresh pages each time.
    while (store_count > keep)
        spare_blocks[spare_count++] = store_blocks[--store_count];
}

// Fast path of rnd_grid_store_put for an entry whose block exists.
static inline int sput(int64_t index, int32_t value)
{
    size_t block = static_cast<size_t>(index / STORE_BLOCK);
    if (index <= 0 || block >= store_count || (store_writes & 0xFFFF) == 0xFFFF)
        return rnd_grid_store_put(index, value);
    store_blocks[block][index % STORE_BLOCK] = value;
    store_writes++;
    if (index > rnd_stats_here->store_high)
        rnd_stats_here->store_high = index;
    return 1;
}

static inline int32_t sget(int64_t index)
{
    return store_blocks[static_cast<size_t>(index / STORE_BLOCK)][index % STORE_BLOCK];
}

// ---- Packed area and list sharing -------------------------------------------------

// The packed lists of the grid being built go straight into its block in
// the grid arena, taken at the largest size its lists can have and cut to
// what they use; no area of their own is grown and copied.
uint32_t* packed = nullptr;
int64_t packed_n = 0, packed_cap = 0;

static int packed_reserve(int64_t extra) { return packed_n + extra <= packed_cap; }

struct ShareSlot {
    int64_t position;  // -1 empty
    int32_t weighted;
    int32_t n;
    int32_t numbers[10];
};
static ShareSlot share_table[512];
static int share_count = 0;

// Slots filled since the last reset: only those are emptied again.
static int16_t share_used[512];
static int share_used_n = 0;
static bool share_ready = false;

void share_reset()
{
    if (!share_ready) {
        for (auto& slot : share_table)
            slot.position = -1;
        share_ready = true;
    }
    for (int i = 0; i < share_used_n; i++)
        share_table[share_used[i]].position = -1;
    share_used_n = 0;
    share_count = 0;
}

// The end of the run of consecutive numbers that starts at numbers[i]: the
// index of its last number (i itself for a number on its own).
static inline int rnd_grid_runs_next(const int32_t* numbers, int n, int i)
{
    int j = i;
    while (j + 1 < n && numbers[j + 1] == numbers[j] + 1)
        j++;
    return j;
}

// The box of the objects' boxes (rnd_grid_object_box) in the three words
// at box; the whole range when the objects have no boxes.
static void list_box(const int32_t* numbers, int n, uint32_t* box)
{
    uint16_t b[6] = {0, 0, UINT16_MAX, UINT16_MAX, 0, UINT16_MAX};
    if (rnd_grid_object_box) {
#if defined(__SSE2__)
        // All six values at once: minima and maxima of 16-bit values moved
        // by 2^15, which order them as signed values.
        const __m128i move = _mm_set1_epi16(INT16_MIN);
        __m128i low = _mm_set1_epi16(INT16_MAX), high = _mm_set1_epi16(INT16_MIN);
        for (int i = 0; i < n; i++) {
            const uint16_t* o = rnd_grid_object_box[numbers[i]];
            int32_t z_words;
            memcpy(&z_words, o + 4, sizeof z_words);
            const __m128i v = _mm_xor_si128(
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(o)), _mm_cvtsi32_si128(z_words)),
                move);
            low = _mm_min_epi16(low, v), high = _mm_max_epi16(high, v);
        }
        uint16_t lows[8], highs[8];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lows), _mm_xor_si128(low, move));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(highs), _mm_xor_si128(high, move));
        b[0] = lows[0], b[1] = lows[1], b[2] = highs[2], b[3] = highs[3], b[4] = lows[4], b[5] = highs[5];
#else
        b[0] = b[1] = b[4] = UINT16_MAX;
        b[2] = b[3] = b[5] = 0;
        for (int i = 0; i < n; i++) {
            const uint16_t* o = rnd_grid_object_box[numbers[i]];
            b[0] = std::min(b[0], o[0]), b[1] = std::min(b[1], o[1]), b[4] = std::min(b[4], o[4]);
            b[2] = std::max(b[2], o[2]), b[3] = std::max(b[3], o[3]), b[5] = std::max(b[5], o[5]);
        }
#endif
    }
    memcpy(box, b, sizeof b);
}

// Writes the numbers (ascending) as a packed list into the packed area.
static int64_t rnd_grid_store_list(const int32_t* numbers, int n, int marked, int weighted, int level, int nesting)
{
    // A header (after the list's box), then a word per single number and two
    // per run of two or more.
    if (!packed_reserve(static_cast<int64_t>(n) + 1 + RND_LIST_BOX_WORDS))
        return -1;
    int64_t start = packed_n;
    if (nesting && (level == 0 || weighted > rnd_grid_threshold[level])) {
        list_box(numbers, n, packed + packed_n);
        packed_n += RND_LIST_BOX_WORDS;
        start = packed_n;
        uint32_t count = weighted > static_cast<int>(RND_LIST_COUNT) ? RND_LIST_COUNT : static_cast<uint32_t>(weighted);
        packed[packed_n++] = count | (marked ? RND_LIST_HEADER : RND_LIST_HEADER | RND_LIST_NO_NEST);
    }
    for (int i = 0; i < n;) {
        const int j = rnd_grid_runs_next(numbers, n, i);
        if (j == i) {
            packed[packed_n++] = static_cast<uint32_t>(numbers[i]);
        } else {
            packed[packed_n++] = static_cast<uint32_t>(numbers[i]) | RND_LIST_RUN;
            packed[packed_n++] = static_cast<uint32_t>(numbers[j]);
        }
        i = j + 1;
    }
    packed[packed_n - 1] |= RND_LIST_LAST;
    rnd_stats_here->lists_stored++;
    rnd_stats_here->objects_stored += static_cast<uint64_t>(n);
    return start;
}

// Position of the list in the packed area, shared with an equal list of this
// grid when the list is short; -1 on failure.
int64_t liste_in_ram(const int32_t* numbers, int n, int marked, int weighted, int level, int nesting)
{
    if (weighted > 10 || n > 10) {
        if (weighted < 50)
            rnd_stats_here->list_histogram[weighted]++;
        return rnd_grid_store_list(numbers, n, marked, weighted, level, nesting);
    }
    rnd_stats_here->list_histogram[weighted]++;
    uint32_t hash = static_cast<uint32_t>(weighted);
    for (int i = 0; i < n; i++)
        hash = (static_cast<uint32_t>(numbers[i]) * 7 + hash) & 0x1ff;
    for (int probe = 0; probe < 1000; probe++) {
        ShareSlot& slot = share_table[hash];
        if (slot.position < 0) {
            if (++share_count > 400) {
                share_reset();
                share_count = 1;
            }
            int64_t pos = rnd_grid_store_list(numbers, n, marked, weighted, level, nesting);
            if (pos < 0)
                return -1;
            ShareSlot& fresh = share_table[hash];
            if (share_used_n < 512)
                share_used[share_used_n++] = static_cast<int16_t>(hash);
            fresh.position = pos;
            fresh.weighted = weighted;
            fresh.n = n;
            memcpy(fresh.numbers, numbers, sizeof(int32_t) * static_cast<size_t>(n));
            return pos;
        }
        if (slot.weighted == weighted && slot.n == n &&
            memcmp(slot.numbers, numbers, sizeof(int32_t) * static_cast<size_t>(n)) == 0) {
            rnd_stats_here->lists_shared++;
            return slot.position;
        }
        hash = (hash + 1) & 0x1ff;
    }
    return -1;
}
