// Shared renderer state: home directory, main error text, status line.
#include "renderer/settings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "renderer/tracer_thread.h"

RndSettings rnd_settings;
RndHooks rnd_hooks;
char rnd_main_error[RND_ERROR_SIZE] = "";
char rnd_status_text[RND_STATUS_SIZE] = "";

// Line workers may set the text too (a nested grid built while the lines
// are traced): one writer at a time.
static std::mutex error_lock;

void rnd_set_error(const char* format, ...)
{
    std::lock_guard<std::mutex> hold(error_lock);
    va_list args;
    va_start(args, format);
    vsnprintf(rnd_main_error, sizeof rnd_main_error, format, args);
    va_end(args);
}

void rnd_copy_text(char* buffer, size_t size, const char* text)
{
    if (!buffer || size == 0)
        return;
    if (!text)
        text = "";
    size_t n = strlen(text);
    if (n >= size) {
        n = size - 1;
        // Never leave the first bytes of a character without its rest.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            n--;
    }
    memcpy(buffer, text, n);
    buffer[n] = 0;
}

int rnd_settings_home()
{
    const char* home = getenv("QVL3");
    if (!home || !*home) {
        rnd_settings.home_dir[0] = 0;
        rnd_set_error("QVL3 nicht gesetzt");
        return 0;
    }
    rnd_copy_text(rnd_settings.home_dir, sizeof rnd_settings.home_dir, home);
    return 1;
}

int rnd_status(const char* text)
{
    // The status line and its window belong to the main thread: a line
    // worker's message (a nested grid it builds on demand) is not shown,
    // or it would write the text and draw the window while the main
    // thread does.
    if (!rnd_tracer->pumps)
        return 1;
    if (!text)
        text = "";
    // Copy at most what the label holds, then drop one trailing line break.
    rnd_copy_text(rnd_status_text, sizeof rnd_status_text, text);
    size_t n = strlen(rnd_status_text);
    if (n > 0 && rnd_status_text[n - 1] == '\n')
        rnd_status_text[--n] = 0;
    if (n > 0 && rnd_status_text[n - 1] == '\r')
        rnd_status_text[--n] = 0;
    if (rnd_hooks.status_hook)
        rnd_hooks.status_hook(rnd_status_text);
    return 1;
}
