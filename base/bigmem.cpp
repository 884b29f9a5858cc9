// Memory for large runs, in large pages where the system gives them.
#include "base/bigmem.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

static size_t big_round(size_t bytes) { return (bytes + MEM_BIG_PAGE - 1) & ~(MEM_BIG_PAGE - 1); }

// Runs are cut from the mappings in whole small pages.
constexpr size_t GRAIN = 4096;
static size_t grain_round(size_t bytes) { return (bytes + GRAIN - 1) & ~(GRAIN - 1); }

// A run that would get no large page comes from the heap all the same:
// there it may reuse memory the program gave back before, where a mapping
// of its own is fresh pages throughout.
static bool mapped(size_t bytes, bool large_pages) { return large_pages && bytes >= MEM_BIG_LEAST; }

// The mappings (whole large pages) and the free room in them. A run takes
// the whole pages it needs from a mapping, and the rest of the mapping's
// last large page is free room: that page is cleared whole at its first
// touch, so that the runs asked for next (of any size from
// MEM_LEND_LEAST on) take their memory from it rather than from fresh
// pages. Runs given back become free room too, joined with free room
// beside them, so that a phase's tables take over the memory of the phase
// before (the scene file's bytes, a build's scratch tables). A run takes
// the shortest piece of free room it fits in.
//
// The tables are plain arrays: runs are given back from static objects'
// destructors too, after which no table may have been destroyed.
namespace {
struct Mapping {
    uint8_t* start;
    size_t size;
};
struct Room {
    uint8_t* start;
    size_t size;
    bool clear;  // never handed out: as clear as the system mapped it
};
constexpr int MAPPINGS = 64;
constexpr int ROOMS = 256;
std::mutex lock;
Mapping mappings[MAPPINGS];
int mapping_count = 0;
Room rooms[ROOMS];  // by address, none touching the next
int room_count = 0;
size_t room_bytes = 0;

bool in_mapping(const void* run)
{
    const auto* p = static_cast<const uint8_t*>(run);
    for (int i = 0; i < mapping_count; i++)
        if (p >= mappings[i].start && p < mappings[i].start + mappings[i].size)
            return true;
    return false;
}

// Removes room i from the table (its bytes are accounted by the caller).
void erase_room(int i)
{
    memmove(&rooms[i], &rooms[i + 1], sizeof(Room) * static_cast<size_t>(room_count - i - 1));
    room_count--;
}

// The start of the shortest free room of at least size bytes, its first
// size bytes taken; null when none. *clear: they were never handed out.
uint8_t* take_room(size_t size, bool* clear)
{
    int best = -1;
    for (int i = 0; i < room_count; i++)
        if (rooms[i].size >= size && (best < 0 || rooms[i].size < rooms[best].size))
            best = i;
    if (best < 0)
        return nullptr;
    Room& r = rooms[best];
    uint8_t* run = r.start;
    *clear = r.clear;
    r.start += size;
    r.size -= size;
    room_bytes -= size;
    if (r.size == 0)
        erase_room(best);
    return run;
}

// Past the bound of free room, the mappings that lie wholly in room i go
// back to the system; what is left of the room stays.
void give_back_mappings(int i)
{
    for (int m = 0; m < mapping_count && i < room_count && room_bytes > MEM_BIG_KEPT;) {
        const Room r = rooms[i];
        const Mapping map = mappings[m];
        if (map.start < r.start || map.start + map.size > r.start + r.size) {
            m++;
            continue;
        }
        // The room splits into the part before the mapping, which keeps
        // place i, and the part after it.
        const Room after = {map.start + map.size, static_cast<size_t>(r.start + r.size - (map.start + map.size)),
                            r.clear};
        if (after.size > 0 && room_count == ROOMS)
            return;
        munmap(map.start, map.size);
        mappings[m] = mappings[--mapping_count];
        room_bytes -= map.size;
        rooms[i].size = static_cast<size_t>(map.start - r.start);
        if (after.size > 0) {
            memmove(&rooms[i + 2], &rooms[i + 1], sizeof(Room) * static_cast<size_t>(room_count - i - 1));
            rooms[i + 1] = after;
            room_count++;
        }
        if (rooms[i].size == 0)
            erase_room(i);
        m = 0;
    }
}

// Makes size bytes at run free room, joined with the room beside them. A
// run that finds no place in a full table stays mapped, unused.
void give_room(uint8_t* run, size_t size, bool clear)
{
    int at = 0;
    while (at < room_count && rooms[at].start < run)
        at++;
    const bool join_before = at > 0 && rooms[at - 1].start + rooms[at - 1].size == run;
    const bool join_after = at < room_count && run + size == rooms[at].start;
    if (join_before && join_after) {
        rooms[at - 1].size += size + rooms[at].size;
        rooms[at - 1].clear = rooms[at - 1].clear && clear && rooms[at].clear;
        erase_room(at);
        at--;
    } else if (join_before) {
        rooms[at - 1].size += size;
        rooms[at - 1].clear = rooms[at - 1].clear && clear;
        at--;
    } else if (join_after) {
        rooms[at].start = run;
        rooms[at].size += size;
        rooms[at].clear = rooms[at].clear && clear;
    } else {
        if (room_count == ROOMS)
            return;
        memmove(&rooms[at + 1], &rooms[at], sizeof(Room) * static_cast<size_t>(room_count - at));
        rooms[at] = {run, size, clear};
        room_count++;
    }
    room_bytes += size;
    if (room_bytes > MEM_BIG_KEPT)
        give_back_mappings(at);
}
}  // namespace

// A hint: without it, small pages. A large page is cleared whole at its
// first touch, so only those the run fills at least MEM_BIG_LEAST of are
// asked for; the short end of a long run takes small pages.
static void ask_large_pages(void* run, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const size_t large = (bytes + MEM_BIG_PAGE - MEM_BIG_LEAST) & ~(MEM_BIG_PAGE - 1);
    if (large > 0)
        madvise(run, large, MADV_HUGEPAGE);
#else
    (void)run;
    (void)bytes;
#endif
}

// A fresh mapping of whole large pages for a run of bytes, starting on a
// large-page border; null without memory or room in the table.
static uint8_t* map_fresh(size_t bytes)
{
    const size_t size = big_round(bytes);
    if (mapping_count == MAPPINGS)
        return nullptr;
    // Map one large page more than asked and cut the ends off, so that the
    // run starts on a large-page boundary.
    void* raw = mmap(nullptr, size + MEM_BIG_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + MEM_BIG_PAGE - 1) & ~static_cast<uintptr_t>(MEM_BIG_PAGE - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const size_t tail = start + size + MEM_BIG_PAGE - (aligned + size);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    auto* run = reinterpret_cast<uint8_t*>(aligned);
    ask_large_pages(run, bytes);
    mappings[mapping_count++] = {run, size};
    return run;
}

// A run of bytes: from free room when it is not short, else from a fresh
// mapping when large pages pay (the rest of its last large page becoming
// free room unless the run keeps its pages alone), else from the heap.
// Null without memory. *clear: the run is clear.
static void* map_any(size_t bytes, bool large_pages, bool alone, bool cleared, bool* clear)
{
    *clear = false;
    if (bytes == 0 || bytes > (size_t{1} << 40))
        return nullptr;
    const bool big = mapped(bytes, large_pages);
    if (bytes >= MEM_LEND_LEAST) {
        const size_t size = alone && big ? big_round(bytes) : grain_round(bytes);
        std::lock_guard<std::mutex> hold(lock);
        if (uint8_t* run = take_room(size, clear))
            return run;
        if (big) {
            uint8_t* run = map_fresh(bytes);
            if (run) {
                *clear = true;
                if (big_round(bytes) > size)
                    give_room(run + size, big_round(bytes) - size, true);
                return run;
            }
            if (mapping_count < MAPPINGS)
                return nullptr;  // no memory; a full table falls back to the heap
        }
    }
    *clear = cleared;
    return cleared ? calloc(bytes, 1) : malloc(bytes);
}

void* mem_big_map(size_t bytes, bool large_pages)
{
    bool clear;
    return map_any(bytes, large_pages, false, false, &clear);
}

void* mem_big_map_cleared(size_t bytes, bool large_pages)
{
    bool clear;
    void* run = map_any(bytes, large_pages, false, true, &clear);
    // Memory never handed out is clear already; other memory is not.
    if (run && !clear)
        memset(run, 0, bytes);
    return run;
}

void* mem_big_map_alone(size_t bytes)
{
    bool clear;
    return map_any(bytes, true, true, false, &clear);
}

static void unmap_any(void* run, size_t size)
{
    if (!run)
        return;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (in_mapping(run)) {
            give_room(static_cast<uint8_t*>(run), size, false);
            return;
        }
    }
    free(run);
}

void mem_big_unmap(void* run, size_t bytes, bool large_pages)
{
    (void)large_pages;
    unmap_any(run, grain_round(bytes));
}

void mem_big_unmap_alone(void* run, size_t bytes)
{
    unmap_any(run, mapped(bytes, true) ? big_round(bytes) : grain_round(bytes));
}

void* mem_big_take_room(size_t least, size_t most, size_t* got)
{
    *got = 0;
    least = grain_round(least);
    most = most & ~(GRAIN - 1);
    if (least == 0 || most < least)
        return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    int longest = -1;
    for (int i = 0; i < room_count; i++)
        if (rooms[i].size >= least && (longest < 0 || rooms[i].size > rooms[longest].size))
            longest = i;
    if (longest < 0)
        return nullptr;
    bool clear;
    const size_t size = rooms[longest].size < most ? rooms[longest].size : most;
    // The longest room is the shortest one of at least its own length.
    uint8_t* run = take_room(size, &clear);
    if (run)
        *got = size;
    return run;
}

size_t mem_big_room()
{
    std::lock_guard<std::mutex> hold(lock);
    return room_bytes;
}
