// Clocks, Sleep and the 15-bit rand.
#include <ctime>

#include "platform/clock.h"
#include "platform/win_kernel.h"

namespace {

// Milliseconds, tick counts and wall-clock seconds come either from the system or, in virtual
// time, from one counter that Sleep and plat_clock_advance move forward. Switching modes sets that
// counter to zero; the random generator keeps a separate state.
bool g_virtual = false;
uint64_t g_virtual_ms = 0;
long long g_virtual_epoch = 0;  // wall-clock seconds when virtual time began

uint64_t real_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint32_t g_rand_state = 1;

}  // namespace

uint64_t plat_clock_ms() { return g_virtual ? g_virtual_ms : real_ms(); }

void plat_clock_set_virtual(bool on)
{
    // The epoch is taken only on entering virtual time: switching it on again rewinds the counter
    // but keeps the first epoch.
    if (on && !g_virtual)
        g_virtual_epoch = static_cast<long long>(time(nullptr));
    g_virtual = on;
    g_virtual_ms = 0;
}

bool plat_clock_is_virtual() { return g_virtual; }

void plat_clock_advance(uint64_t ms)
{
    if (g_virtual)
        g_virtual_ms += ms;
}

long long plat_time_seconds()
{
    if (g_virtual)
        return g_virtual_epoch + static_cast<long long>(g_virtual_ms / 1000);
    return static_cast<long long>(time(nullptr));
}

DWORD GetTickCount() { return static_cast<DWORD>(plat_clock_ms()); }

void Sleep(DWORD ms)
{
    if (g_virtual) {
        g_virtual_ms += ms;
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so an interrupted sleep goes on with the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

// The linear congruential generator whose upper bits give 0..32767.
void plat_srand(unsigned seed) { g_rand_state = seed; }

int plat_rand()
{
    // From state 1 the next state is 2745024, and its upper bits give 41.
    g_rand_state = g_rand_state * 214013u + 2531011u;
    return static_cast<int>((g_rand_state >> 16) & 0x7FFF);
}
