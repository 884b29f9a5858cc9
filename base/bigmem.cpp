// Memory for large runs, in large pages where the system gives them.
#include "base/bigmem.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

static size_t big_round(size_t bytes) { return (bytes + MEM_BIG_PAGE - 1) & ~(MEM_BIG_PAGE - 1); }

// A run that would get no large page comes from the heap all the same:
// there it may reuse memory the program gave back before, where a mapping
// of its own is fresh pages throughout.
static bool mapped(size_t bytes, bool large_pages) { return large_pages && bytes >= MEM_BIG_LEAST; }

// Runs given back are kept for the runs asked for next: their pages are
// backed already, where a fresh mapping is cleared again page by page. A
// phase's tables so take over the memory of the phase before (the scene
// file's bytes, a build's scratch tables). A kept run longer than the run
// asked for is cut, and its rest kept.
namespace {
struct KeptRun {
    uint8_t* start;
    size_t size;
};
constexpr int KEPT_RUNS = 8;
constexpr size_t KEPT_BYTES = size_t{32} << 20;
std::mutex kept_lock;
KeptRun kept[KEPT_RUNS];
int kept_count = 0;
size_t kept_bytes = 0;

// The shortest kept run of at least size bytes, cut to size; null when none.
uint8_t* take_kept(size_t size)
{
    std::lock_guard<std::mutex> hold(kept_lock);
    int best = -1;
    for (int i = 0; i < kept_count; i++)
        if (kept[i].size >= size && (best < 0 || kept[i].size < kept[best].size))
            best = i;
    if (best < 0)
        return nullptr;
    uint8_t* run = kept[best].start;
    if (kept[best].size > size) {
        kept[best].start += size;
        kept[best].size -= size;
    } else {
        kept[best] = kept[--kept_count];
    }
    kept_bytes -= size;
    return run;
}

// Keeps a run given back; false when the store of kept runs is full.
bool keep_run(void* run, size_t size)
{
    std::lock_guard<std::mutex> hold(kept_lock);
    if (kept_count >= KEPT_RUNS || kept_bytes + size > KEPT_BYTES)
        return false;
    kept[kept_count++] = {static_cast<uint8_t*>(run), size};
    kept_bytes += size;
    return true;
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

// A mapped run of whole large pages; reused (true in *reused) or fresh.
static void* map_run(size_t bytes, bool* reused)
{
    const size_t size = big_round(bytes);
    *reused = false;
    if (uint8_t* run = take_kept(size)) {
        *reused = true;
        ask_large_pages(run, bytes);
        return run;
    }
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
    ask_large_pages(reinterpret_cast<void*>(aligned), bytes);
    return reinterpret_cast<void*>(aligned);
}

void* mem_big_map(size_t bytes, bool large_pages)
{
    if (bytes == 0 || bytes > (size_t{1} << 40))
        return nullptr;
    if (!mapped(bytes, large_pages))
        return malloc(bytes);
    bool reused;
    return map_run(bytes, &reused);
}

void* mem_big_map_cleared(size_t bytes, bool large_pages)
{
    if (bytes == 0 || bytes > (size_t{1} << 40))
        return nullptr;
    if (!mapped(bytes, large_pages))
        return calloc(bytes, 1);
    // A fresh mapping is clear already; a kept run is not.
    bool reused;
    void* run = map_run(bytes, &reused);
    if (run && reused)
        memset(run, 0, bytes);
    return run;
}

void mem_big_unmap(void* run, size_t bytes, bool large_pages)
{
    if (!mapped(bytes, large_pages))
        free(run);
    else if (run && bytes > 0 && !keep_run(run, big_round(bytes)))
        munmap(run, big_round(bytes));
}
