// Memory for large runs, in large pages where the system gives them.
#include "base/bigmem.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

static size_t big_round(size_t bytes) { return (bytes + MEM_BIG_PAGE - 1) & ~(MEM_BIG_PAGE - 1); }

// A run that would get no large page comes from the heap all the same:
// there it may reuse memory the program gave back before, where a mapping
// of its own is fresh pages throughout.
static bool mapped(size_t bytes, bool large_pages) { return large_pages && bytes >= MEM_BIG_LEAST; }

void* mem_big_map(size_t bytes, bool large_pages)
{
    if (bytes == 0 || bytes > (size_t{1} << 40))
        return nullptr;
    if (!mapped(bytes, large_pages))
        return malloc(bytes);
    const size_t size = big_round(bytes);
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
#ifdef MADV_HUGEPAGE
    // A hint: without it, small pages. A large page is cleared whole at its
    // first touch, so only those the run fills at least MEM_BIG_LEAST of
    // are asked for; the short end of a long run takes small pages.
    const size_t large = (bytes + MEM_BIG_PAGE - MEM_BIG_LEAST) & ~(MEM_BIG_PAGE - 1);
    if (large > 0)
        madvise(reinterpret_cast<void*>(aligned), large, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void* mem_big_map_cleared(size_t bytes, bool large_pages)
{
    if (bytes == 0 || bytes > (size_t{1} << 40))
        return nullptr;
    if (!mapped(bytes, large_pages))
        return calloc(bytes, 1);
    return mem_big_map(bytes, large_pages);
}

void mem_big_unmap(void* run, size_t bytes, bool large_pages)
{
    if (!mapped(bytes, large_pages))
        free(run);
    else if (run && bytes > 0)
        munmap(run, big_round(bytes));
}
