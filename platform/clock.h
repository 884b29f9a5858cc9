// The layer's clocks: a monotonic millisecond clock and the wall clock. Tests
// switch both to virtual time, which moves only when told to (or when a
// program waits), so timers fire without real sleeping.
#pragma once

#include <cstdint>

uint64_t plat_clock_ms();
void plat_clock_set_virtual(bool on);  // on: the virtual clock starts at 0 ms
bool plat_clock_is_virtual();
void plat_clock_advance(uint64_t ms);  // virtual time only
