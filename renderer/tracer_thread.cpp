// The tracing threads' records and how many threads trace a frame.
#include "renderer/tracer_thread.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

RndTracerThread rnd_main_tracer;
thread_local constinit RndTracerThread* rnd_tracer = &rnd_main_tracer;

void rnd_tracer_line_start()
{
    RndTracerThread* t = rnd_tracer;
    std::fill(t->light_blocker.begin(), t->light_blocker.end(), 0);
    t->segment_blocker = 0;
    t->from_sphere = 0;
}

constexpr int MAX_THREADS = 64;

// The cores this process may run on: a process bound to fewer cores than
// the machine has (taskset, a container's share) traces on as many threads.
static unsigned usable_cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

int rnd_threads_from(const char* text)
{
    const unsigned cores = usable_cores();
    const int fallback = cores < 1 ? 1 : (cores > MAX_THREADS ? MAX_THREADS : static_cast<int>(cores));
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long n = strtol(text, &end, 10);
    if (end == text || *end || n < 1)
        return fallback;
    return n > MAX_THREADS ? MAX_THREADS : static_cast<int>(n);
}

int rnd_frame_thread_count() { return rnd_threads_from(getenv("QVL3_THREADS")); }
