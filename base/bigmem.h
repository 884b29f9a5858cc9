// Memory for large runs that will be mostly used.
//
// Every fresh 4 KB page costs a fault of its own when it is first touched,
// and on a virtual machine that fault is dear: a megabyte of small pages
// costs more than a large page (2 MB, one fault, cleared at once) even when
// the host has yet to back the large page, and many times more once it has.
// A large page therefore pays once a run fills a quarter of it: tables of
// many thousand entries, a file's bytes, a picture's file image.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

constexpr size_t MEM_BIG_PAGE = size_t{1} << 21;
// The shortest run that is worth a large page of its own.
constexpr size_t MEM_BIG_LEAST = MEM_BIG_PAGE / 4;
// The shortest run that takes memory given back before (or the unused rest
// of a large page) where some is free: a shorter one comes from the heap.
constexpr size_t MEM_LEND_LEAST = size_t{1} << 16;

// Free room kept for the runs to come: past this many bytes, mappings that
// lie wholly in free room go back to the system.
constexpr size_t MEM_BIG_KEPT = size_t{32} << 20;

// Memory for a run (not cleared). A run of at least MEM_LEND_LEAST bytes
// takes free room where some is large enough: memory given back before,
// or the rest of another run's last large page, which that run's first
// touch cleared and backed already. Else, with large_pages, a run of at
// least MEM_BIG_LEAST bytes is mapped in whole runs of 2 MB from a
// large-page border, of which the system may back those the run fills at
// least MEM_BIG_LEAST of with large pages, and the rest of its last large
// page becomes free room. Any other run comes from the heap, whose pages
// may be in use already. Runs from free room or a mapping start on a
// small-page border. Null without memory.
void* mem_big_map(size_t bytes, bool large_pages);
// The same run, cleared: memory never handed out is clear already, other
// memory is cleared here.
void* mem_big_map_cleared(size_t bytes, bool large_pages);
// Gives back a run of mem_big_map with the same byte count and flag.
void mem_big_unmap(void* run, size_t bytes, bool large_pages);
// A run in large pages that is given back soon: no other run is lent the
// rest of its large pages while it lives, so that its whole pages serve
// the runs after it. Given back with mem_big_unmap_alone and the same count.
void* mem_big_map_alone(size_t bytes);
void mem_big_unmap_alone(void* run, size_t bytes);
// The longest piece of free room of at least least bytes, cut to at most
// most bytes (both in whole small pages), for a table that can use room of
// any length: *got its length. Null when none is that long. Given back with
// mem_big_unmap(run, *got, true).
void* mem_big_take_room(size_t least, size_t most, size_t* got);
// Bytes of free room.
size_t mem_big_room();

// Allocator of large runs: from the heap while small, asking for large
// pages from MEM_BIG_LEAST bytes on.
template <typename T>
struct MemBigAlloc {
    using value_type = T;
    MemBigAlloc() = default;
    template <typename U>
    MemBigAlloc(const MemBigAlloc<U>&)
    {}
    static bool large(size_t n) { return n * sizeof(T) >= MEM_BIG_LEAST; }
    // n items from map (given their byte count), or bad_alloc.
    template <typename Map>
    static T* items(size_t n, Map map)
    {
        if (n > (size_t{1} << 40) / sizeof(T))
            throw std::bad_alloc();
        void* run = map(n * sizeof(T));
        if (!run)
            throw std::bad_alloc();
        return static_cast<T*>(run);
    }
    T* allocate(size_t n)
    {
        return items(n, [n](size_t bytes) { return mem_big_map(bytes, large(n)); });
    }
    void deallocate(T* run, size_t n) { mem_big_unmap(run, n * sizeof(T), large(n)); }
    template <typename U>
    bool operator==(const MemBigAlloc<U>&) const
    {
        return true;
    }
};

// The same allocator, but a container's new items are left as they are
// (not cleared): for runs that are written over before they are read, such
// as a file's bytes, so that no fresh page is touched twice.
template <typename T>
struct MemBigRawAlloc : MemBigAlloc<T> {
    MemBigRawAlloc() = default;
    template <typename U>
    MemBigRawAlloc(const MemBigRawAlloc<U>&)
    {}
    template <typename U>
    void construct(U* item) noexcept
    {
        ::new (static_cast<void*>(item)) U;
    }
    template <typename U, typename... Args>
    void construct(U* item, Args&&... args)
    {
        ::new (static_cast<void*>(item)) U(std::forward<Args>(args)...);
    }
};

// The raw allocator for a run that is given back soon, such as a file's
// bytes while they are read (see mem_big_map_alone).
template <typename T>
struct MemBigAloneAlloc : MemBigRawAlloc<T> {
    MemBigAloneAlloc() = default;
    template <typename U>
    MemBigAloneAlloc(const MemBigAloneAlloc<U>&)
    {}
    T* allocate(size_t n) { return MemBigRawAlloc<T>::items(n, mem_big_map_alone); }
    void deallocate(T* run, size_t n) { mem_big_unmap_alone(run, n * sizeof(T)); }
    template <typename U>
    bool operator==(const MemBigAloneAlloc<U>&) const
    {
        return true;
    }
};
