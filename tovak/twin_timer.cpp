// The program's one timer: a thread timer whose WM_TIMER only the main loop
// dispatches.
#include <cstring>

#include "platform/windows.h"
#include "tovak/twin_loop.h"

TwinTimer twin_timer = {0, nullptr};

namespace {

// A callback answering 0 stops its own timer only: when it started another
// timer meanwhile, that one keeps running.
void timer_proc(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!twin_timer.callback || twin_timer.id != id)
        return;
    if (twin_timer.callback() == 0 && twin_timer.id == id)
        ttimer_stop();
}

}  // namespace

int ttimer_start(TwinTimerCallback callback, float seconds, char* error_text)
{
    if (twin_timer.id) {
        if (error_text)
            strcpy(error_text, "Timer läuft schon");
        return 0;
    }
    twin_timer.callback = callback;
    // Whole milliseconds, cut; a negative or unreadable period is the
    // shortest, one beyond what a timer can hold the longest.
    double want = static_cast<double>(seconds) * 1000.0;
    UINT ms = !(want > 0.0) ? 0u : want >= 2147483647.0 ? 2147483647u : static_cast<UINT>(want);
    UINT_PTR id = SetTimer(nullptr, 1, ms, timer_proc);
    if (!id) {
        twin_timer.callback = nullptr;
        if (error_text)
            strcpy(error_text, "Windows konnte keinen Timer erzeugen");
        return 0;
    }
    twin_timer.id = id;
    return 1;
}

void ttimer_stop()
{
    if (twin_timer.id)
        KillTimer(nullptr, twin_timer.id);
    twin_timer.id = 0;
    twin_timer.callback = nullptr;
}
