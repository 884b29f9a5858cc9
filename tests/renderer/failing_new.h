// Test helper: an operator new for the renderer's tests that fails one
// chosen allocation, so that a test can make memory run out at each
// allocation of a step in turn.
#pragma once

#include <atomic>
#include <functional>

// Sanitizers bring their own operator new; the memory tests run without them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QVL3_FAILING_NEW 0
#else
#define QVL3_FAILING_NEW 1
#endif

namespace failing_new {

// Allocations left before the one that fails; 0 while nothing is to fail.
extern std::atomic<long> allocations_left;
// Set when the chosen allocation was failed.
extern std::atomic<bool> failed_one;
// Only allocations made on a thread other than the tests' main thread are
// counted (and failed) while this is set.
extern std::atomic<bool> off_main_thread_only;
// Like allocations_left, for the blocks the JPEG library takes through its
// memory manager (from malloc, not operator new; the same with sanitizers).
extern std::atomic<long> jpeg_allocations_left;

// Runs prepare and then step for n = 1, 2, ..., the n-th allocation that
// counter counts failing in step, until a run of step in which none failed;
// after each run with a failure, judge(n, escaped) checks what step left
// (escaped: an exception left step). Stops early at a fatal test failure.
// Returns the number of runs with a failure, or -1 when no run went
// through within the limit of runs.
long sweep(const std::function<void()>& prepare, const std::function<void()>& step,
           const std::function<void(long n, bool escaped)>& judge, std::atomic<long>& counter = allocations_left,
           long limit = 100000);

}  // namespace failing_new
