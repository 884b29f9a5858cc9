// The message loop, pumping and waiting, tests for waiting input, the stack of
// pending-input hooks, the program's one timer, and modal loops.
#pragma once

#include <cstdint>

#include "platform/win_types.h"
#include "tovak/twin_window.h"

using TwinPollHook = int (*)();
using TwinTimerCallback = int (*)();  // 0 stops the timer

struct TwinTimer {
    UINT_PTR id;  // 0: no timer runs
    TwinTimerCallback callback;
};

extern TwinTimer twin_timer;

// Masks of twin_input_pending.
constexpr int32_t TWIN_PENDING_LEFT_DOWN = 1;
constexpr int32_t TWIN_PENDING_LEFT_UP = 2;
constexpr int32_t TWIN_PENDING_RIGHT_DOWN = 4;
constexpr int32_t TWIN_PENDING_RIGHT_UP = 8;
constexpr int32_t TWIN_PENDING_MOVE = 16;
constexpr int32_t TWIN_PENDING_KEY = 32;
constexpr int32_t TWIN_PENDING_CLICK = 256;
constexpr int32_t TWIN_PENDING_PAINT = 512;

void twin_main_loop();
void twin_quit();
// 1: a close request by signal (SIGINT, SIGTERM) ends the main loop whatever
// window is on top, instead of closing that window; twin_init clears it.
extern int twin_signal_quits;
void twin_pump_message();
void twin_wait_message(TwinWindow* window);
void twin_delay(int seconds);
int twin_input_pending(TwinWindow* window, int32_t mask);
int twin_input_pending_any(int32_t mask);

void twin_push_poll_hook(TwinPollHook hook);
void twin_pop_poll_hook();
int twin_poll_interrupt();
void twin_poll_hooks_free();  // twin_exit

int ttimer_start(TwinTimerCallback callback, float seconds, char* error_text);
void ttimer_stop();

void twin_modal_loop(TwinWindow* window);
int twin_run_requester(TwinWindow* window);
void twin_end_requester(TwinWindow* window);
