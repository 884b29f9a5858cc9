// Memory for large runs that will be mostly used.
//
// Every fresh 4 KB page costs a fault of its own when it is first touched;
// a large page (2 MB) costs one fault but is cleared at once. Runs mapped
// for large pages pay only when they will be mostly used: tables of many
// thousand entries, a picture's file image.
#pragma once

#include <cstddef>
#include <new>

constexpr size_t MEM_BIG_PAGE = size_t{1} << 21;

// Memory for a run (not cleared). With large_pages a run of at least half
// a large page is mapped in whole runs of 2 MB, of which the system may
// back those the run fills at least half of with large pages; a shorter
// run, or any without, comes from the heap, whose pages may be in use
// already. Null without memory.
void* mem_big_map(size_t bytes, bool large_pages);
// Gives back a run of mem_big_map with the same byte count and flag.
void mem_big_unmap(void* run, size_t bytes, bool large_pages);

// Allocator of large runs: from the heap while small, asking for large
// pages from a quarter of a large page on.
template <typename T>
struct MemBigAlloc {
    using value_type = T;
    MemBigAlloc() = default;
    template <typename U>
    MemBigAlloc(const MemBigAlloc<U>&)
    {}
    static bool large(size_t n) { return n * sizeof(T) >= MEM_BIG_PAGE / 4; }
    T* allocate(size_t n)
    {
        if (n > (size_t{1} << 40) / sizeof(T))
            throw std::bad_alloc();
        void* run = mem_big_map(n * sizeof(T), large(n));
        if (!run)
            throw std::bad_alloc();
        return static_cast<T*>(run);
    }
    void deallocate(T* run, size_t n) { mem_big_unmap(run, n * sizeof(T), large(n)); }
    template <typename U>
    bool operator==(const MemBigAlloc<U>&) const
    {
        return true;
    }
};
