// The replaced operator new of the renderer's tests (failing_new.h).
#include "tests/renderer/failing_new.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>

namespace failing_new {

std::atomic<long> allocations_left{0};
std::atomic<bool> failed_one{false};
std::atomic<bool> off_main_thread_only{false};
std::atomic<long> jpeg_allocations_left{0};

namespace {

// The thread that starts the tests (static initialisation runs on it).
const std::thread::id main_thread = std::this_thread::get_id();

}  // namespace

long sweep(const std::function<void()>& prepare, const std::function<void()>& step,
           const std::function<void(long n, bool escaped)>& judge, std::atomic<long>& counter, long limit)
{
    long failed_runs = 0;
    for (long n = 1; n < limit; n++) {
        if (prepare)
            prepare();
        if (::testing::Test::HasFatalFailure())
            return failed_runs;
        failed_one = false;
        counter = n;
        bool escaped = false;
        try {
            step();
        } catch (...) {
            escaped = true;
        }
        counter = 0;
        if (!failed_one && !escaped)
            return failed_runs;
        failed_runs++;
        judge(n, escaped);
        if (::testing::Test::HasFatalFailure())
            return failed_runs;
    }
    return -1;
}

// Whether the counter's next allocation is the one to fail.
static bool fails_now(std::atomic<long>& counter)
{
    if (counter.load(std::memory_order_relaxed) > 0 && counter.fetch_sub(1, std::memory_order_relaxed) == 1) {
        failed_one = true;
        return true;
    }
    return false;
}

}  // namespace failing_new

// The JPEG library's memory manager takes its blocks through these two; the
// test program's own come first.
extern "C" void* jpeg_get_small(void*, size_t size)
{
    return failing_new::fails_now(failing_new::jpeg_allocations_left) ? nullptr : std::malloc(size);
}
extern "C" void* jpeg_get_large(void*, size_t size)
{
    return failing_new::fails_now(failing_new::jpeg_allocations_left) ? nullptr : std::malloc(size);
}

#if QVL3_FAILING_NEW
void* operator new(std::size_t size)
{
    using namespace failing_new;
    if (allocations_left.load(std::memory_order_relaxed) > 0 &&
        (!off_main_thread_only.load(std::memory_order_relaxed) || std::this_thread::get_id() != main_thread) &&
        fails_now(allocations_left))
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The replaced operator new takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
