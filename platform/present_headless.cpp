// The headless presenter: the desktop lives in memory only. Waiting for input
// is a plain sleep that a signal (a close request) cuts short.
#include <ctime>

#include "platform/presenter.h"

namespace {

int headless_open(int, int) { return 1; }

int headless_pump_input(int timeout_ms)
{
    if (timeout_ms == 0)
        return 0;
    // Without a limit, wake up now and then so that a close request is seen.
    int ms = (timeout_ms < 0 || timeout_ms > 100) ? 100 : timeout_ms;
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
    return 0;
}

}  // namespace

const PlatPresenter plat_headless_presenter = {
    .name = "headless",
    .open = headless_open,
    .present = nullptr,  // nothing to show
    .present_rgb = nullptr,
    .display_depth = nullptr,  // the emulated 8-bit palette display
    .pump_input = headless_pump_input,
    .close = nullptr,
};
