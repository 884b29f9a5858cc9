// The queue of deferred calls: functions run one per tick of the program's
// timer (0.1 s) from the message loop, in the order queued, and notices shown
// that way.
#include <cstdlib>

#include "base/utf8.h"
#include "objects/system/services.h"
#include "modeler/ui/ui_services.h"
#include "tovak/treq.h"
#include "tovak/twin_loop.h"

namespace {

// One queued call: a function without or with its argument, or a notice with
// its own copy of the text.
struct DeferEntry {
    GuiDeferFn fn;
    GuiDeferArgFn fn_arg;
    intptr_t arg;
    int32_t notice;
    char text[GUI_NOTICE_TEXT];
};

ListNode* defer_queue = nullptr;  // DeferEntry records, first to run first

// Timer tick: runs the first call; an empty queue ends the timer.
int defer_tick()
{
    auto* e = reinterpret_cast<DeferEntry*>(list_pop_front(&defer_queue));
    if (!e)
        return 0;
    // Taken off first: the call may queue more or run a modal loop that
    // brings the next tick.
    if (e->notice)
        treq_message(shell_settings.main_window, e->text);
    else if (e->fn)
        e->fn();
    else if (e->fn_arg)
        e->fn_arg(e->arg);
    free(e);
    return 1;
}

// The timer runs for the queue: already (a call queued from a running call
// finds it so), or started now.
int defer_timer_running()
{
    if (twin_timer.id && twin_timer.callback == defer_tick)
        return 1;
    char error[128] = "";
    return ttimer_start(defer_tick, GUI_DEFER_PERIOD_MS / 1000.0f, error);
}

int defer_queue_entry(DeferEntry* e)
{
    if (!e)
        return 0;
    if (!defer_timer_running() || !list_append(&defer_queue, reinterpret_cast<intptr_t>(e))) {
        free(e);
        if (!defer_queue && twin_timer.callback == defer_tick)
            ttimer_stop();
        return 0;
    }
    return 1;
}

DeferEntry* defer_entry_new() { return static_cast<DeferEntry*>(calloc(1, sizeof(DeferEntry))); }

}  // namespace

int gui_defer_call(GuiDeferFn fn)
{
    if (!fn)
        return 0;
    DeferEntry* e = defer_entry_new();
    if (e)
        e->fn = fn;
    return defer_queue_entry(e);
}

int gui_defer_call(GuiDeferArgFn fn, intptr_t arg)
{
    if (!fn)
        return 0;
    DeferEntry* e = defer_entry_new();
    if (e) {
        e->fn_arg = fn;
        e->arg = arg;
    }
    return defer_queue_entry(e);
}

int gui_defer_message(const char* text)
{
    DeferEntry* e = defer_entry_new();
    if (e) {
        e->notice = 1;
        // At most 99 bytes, never half a character.
        utf8_copy_text(e->text, sizeof e->text, text ? text : "");
    }
    return defer_queue_entry(e);
}

int gui_defer_pending() { return list_count(defer_queue); }

void gui_defer_clear()
{
    list_free_with_data(defer_queue);
    defer_queue = nullptr;
    if (twin_timer.id && twin_timer.callback == defer_tick)
        ttimer_stop();
}
