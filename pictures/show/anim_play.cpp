// Playback of in-memory animations in Tovak windows.

#include "pictures/show/anim_play.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/anim_internal.h"
#include "platform/clock.h"
#include "tovak/tdraw.h"
#include "tovak/twin_screen.h"

// Shows an animation's frames in a window and runs the two timed playback loops. anim_play
// attaches an Animation to a window; anim_show_next_frame then seeks a frame and hands it to draw,
// which turns one-bit or planar data into a byte per pixel in wire_buffer, and put_frame sends the
// bytes out through the colour map in force. The state between calls lives in the Animation, where
// a non-null display_window means attached, until anim_stop_display clears it. The timed loops
// know no Animation and work only through their callbacks.
uint8_t anim_expansion_table[256][8];

namespace {

bool attached(const Animation* anim) { return anim->display_window != nullptr; }

// The colour map in force, or null for a two-colour wire animation, whose
// pixels are the window's own colours.
const uint8_t* colour_map(const Animation* anim)
{
    const AnimFrameRecord* map = anim->current_colour_map;
    return map && map->colours && !(anim->flags & ANIM_FLAG_WIRE) ? map->colours : nullptr;
}

bool true_colour_display(const TwinWindow* window) { return window->screen && window->screen->depth > 8; }

// On a palette display the colours of the map go into the window's palette,
// index for index, where the screen lets them be set; a true-colour display
// shows them as they are and needs no palette.
void load_palette(Animation* anim)
{
    auto* window = static_cast<TwinWindow*>(anim->display_window);
    const uint8_t* colours = colour_map(anim);
    if (!colours || true_colour_display(window))
        return;
    for (int i = 0; i < anim->colour_count && i < 256; i++)
        twin_set_palette_entry(window, i, colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2]);
    // Stays 0 while no map is in force, so anim_show_next_frame tries again with each frame until
    // one has brought a map.
    anim->palette_loaded = 1;
}

// The window index each colour of the map is shown with on a palette
// display: itself where the screen let it be set, else the entry (reserved
// or set from the map) nearest to its colour.
void shown_indices(const Animation* anim, const TwinWindow* window, const uint8_t* colours, uint8_t index[256])
{
    const int first = window->screen->first_free;
    // Indices first to end - 1 hold map colours. With first_free 10, 200 usable colours and a map
    // of 64, entries 10 to 63 stand for themselves, while 0 to 9 and 64 to 255 need a nearest
    // match.
    const int end = std::min({window->screen->usable_colours, int(anim->colour_count), 256});
    int reds[256], greens[256], blues[256];
    for (int i = 0; i < 256; i++) {
        if (i >= first && i < end)
            reds[i] = colours[i * 3], greens[i] = colours[i * 3 + 1], blues[i] = colours[i * 3 + 2];
        else
            twin_get_palette_entry(const_cast<TwinWindow*>(window), i, &reds[i], &greens[i], &blues[i]);
    }
    for (int i = 0; i < 256; i++) {
        if (i >= first && i < end) {
            index[i] = uint8_t(i);
            continue;
        }
        // Indices beyond the map are matched as black.
        const int r = i < anim->colour_count ? colours[i * 3] : 0;
        const int g = i < anim->colour_count ? colours[i * 3 + 1] : 0;
        const int b = i < anim->colour_count ? colours[i * 3 + 2] : 0;
        int best = 0, best_distance = 1 << 30;
        // A map no larger than the reserved part gives end <= first; the search then still covers
        // the reserved entries 0 to first - 1.
        for (int k = 0; k < std::max(end, first); k++) {
            // The distance is at most 3 * 255 = 765, so entry 0 beats the starting value whenever
            // it is searched, and a tie keeps the lower index.
            const int d = std::abs(reds[k] - r) + std::abs(greens[k] - g) + std::abs(blues[k] - b);
            if (d < best_distance)
                best = k, best_distance = d;
        }
        index[i] = uint8_t(best);
    }
}

// Shows a chunky frame of palette indices in the colours of the map in force.
void put_frame(Animation* anim, const uint8_t* pixels, int width, int height)
{
    auto* window = static_cast<TwinWindow*>(anim->display_window);
    const uint8_t* colours = colour_map(anim);
    const size_t n = size_t(width) * size_t(height);
    // The screen test has to come before shown_indices, which reads window->screen unchecked.
    if (!colours || !window->screen) {
        tdraw_put_bytes(window, anim->display_x, anim->display_y, width, height, pixels);
        return;
    }
    if (true_colour_display(window)) {
        std::vector<uint8_t> r(n), g(n), b(n);
        for (size_t i = 0; i < n; i++)
            r[i] = colours[pixels[i] * 3], g[i] = colours[pixels[i] * 3 + 1], b[i] = colours[pixels[i] * 3 + 2];
        // The corners are inclusive, hence the - 1: 320 pixels from x = 10 end at 329.
        tdraw_put_rgb_dib(window, anim->display_x, anim->display_y, anim->display_x + width - 1,
                          anim->display_y + height - 1, r.data(), g.data(), b.data());
        return;
    }
    uint8_t index[256];
    shown_indices(anim, window, colours, index);
    std::vector<uint8_t> shown(n);
    for (size_t i = 0; i < n; i++)
        shown[i] = index[pixels[i]];
    tdraw_put_bytes(window, anim->display_x, anim->display_y, width, height, shown.data());
}

void draw(Animation* anim)
{
    const AnimFrameBuffer* work = anim->work_frame;
    AnimFrameBuffer* out = anim->wire_buffer;
    if (!work)
        return;
    if (work->kind == ANIM_BUFFER_CHUNKY) {
        put_frame(anim, work->data, work->width, work->height);
        return;
    }
    if (!out)
        return;
    if (anim->flags & ANIM_FLAG_WIRE) {
        // One bit per pixel, least significant bit leftmost, into padded rows.
        const int row_bytes = work->words_per_row * 2;
        // Rows can be wider than the output, so copying ends at the last whole group of 8 that
        // fits: with 3 words per row and an output of 32 pixels, 4 of the 6 bytes are expanded.
        for (int y = 0; y < work->height; y++) {
            const uint8_t* bits = work->planes[0] + size_t(y) * row_bytes;
            uint8_t* row = out->data + size_t(y) * out->width;
            for (int i = 0; i < row_bytes && i * 8 + 8 <= out->width; i++)
                std::memcpy(row + i * 8, anim_expansion_table[bits[i]], 8);
        }
    } else {
        // A planar frame of an IFF animation is shown through its chunky copy.
        anim_chunky_from_planar(work, out->data, out->width);
    }
    put_frame(anim, out->data, out->width, out->height);
}

double seconds_since(uint64_t then) { return double(plat_clock_ms() - then) * 0.001; }

}  // namespace

void anim_build_expansion_table(int set_colour, int clear_colour)
{
    // For b = 5, bits 0 and 2 are set, so pixels 0 and 2 get set_colour and the other six
    // clear_colour.
    for (int b = 0; b < 256; b++)
        for (int k = 0; k < 8; k++)
            anim_expansion_table[b][k] = uint8_t(b & (1 << k) ? set_colour : clear_colour);
}

int anim_play(Animation* anim, TwinWindow* window, int x, int y, int set_colour, int clear_colour)
{
    if (!anim_is_animation(anim) || !window || !window->open)
        return 0;
    // An animation has room for one output and one buffer, so the earlier pair is released before
    // new ones are made.
    if (attached(anim))
        anim_stop_display(anim);
    TwinDibOutput* dib = tdraw_dib_open(window, x, y, x + anim->display_width - 1, y + anim->display_height - 1);
    if (!dib)
        return 0;
    const bool wire = anim->flags & ANIM_FLAG_WIRE;
    // This is a range test on the type values: a planar type numbered outside it would get no
    // buffer, and draw would show nothing for it.
    const bool planar = wire || (anim->type >= ANIM_TYPE_ANIM5 && anim->type <= ANIM_TYPE_ANIM5_HAM8);
    if (planar) {
        if (wire)
            anim_build_expansion_table(set_colour, clear_colour);
        // Wire widths are rounded down to whole 16-pixel words: 40 / 16 * 16 = 32.
        const int width = wire ? anim->display_width / 16 * 16 : anim->display_width;
        anim->wire_buffer = anim_buffer_new(ANIM_BUFFER_CHUNKY, anim->display_height, width, 0);
        if (!anim->wire_buffer) {
            tdraw_dib_close(dib);
            return 0;
        }
    }
    // The fields are set only once both the output and the buffer exist, so a failed call leaves
    // the animation detached.
    anim->display_window = window;
    anim->display_x = x, anim->display_y = y;
    anim->dib_output = dib;
    anim->palette_loaded = 0;
    // Must follow the attachment, as load_palette finds its window through display_window.
    load_palette(anim);
    anim_detach_display = anim_stop_display;
    return 1;
}

int anim_play_wire(Animation* anim, TwinWindow* window, int x, int y)
{
    if (!window)
        return 0;
    return anim_play(anim, window, x, y, tdraw_black_color(window), tdraw_background_color(window));
}

int anim_show_next_frame(Animation* anim, int frame, int32_t* value, int* error)
{
    // The seek comes before the attachment test, so a detached animation is still moved to the
    // frame before error 1 is given.
    if (!anim_seek_frame(anim, frame, error))
        return 0;
    if (!attached(anim)) {
        *error = 1;
        return 0;
    }
    if (!anim->palette_loaded)
        load_palette(anim);
    if (value)
        *value = anim->current_value;
    draw(anim);
    return 1;
}

int anim_stop_display(Animation* anim)
{
    if (!anim_is_animation(anim) || !attached(anim))
        return 0;
    tdraw_dib_close(static_cast<TwinDibOutput*>(anim->dib_output));
    anim_buffer_free(anim->wire_buffer);
    anim->wire_buffer = nullptr;
    anim->dib_output = nullptr;
    // This makes attached() false, so a second call returns 0 and releases nothing twice.
    anim->display_window = nullptr;
    anim->palette_loaded = 0;
    return 1;
}

int anim_play_timed(double start, double end, void (*before_frame)(), void (*frame)(double time), int (*stop)())
{
    // The first frame and the first before_frame call are timed together, and the step from them
    // holds for the whole run.
    const uint64_t then = plat_clock_ms();
    frame(start);
    if (before_frame)
        before_frame();
    double step = seconds_since(then);
    // The lower limit also keeps the time moving when the clock shows no difference at all.
    if (step < 0.04)
        step = 0.04;
    double time = start;
    frame(time);
    for (;;) {
        // With start 0, end 1 and step 0.4 the times run 0, 0.4, 0.8 and then 0 again, as 1.2 is
        // past the end.
        time += step;
        if (time > end)
            time = start;
        if (before_frame)
            before_frame();
        frame(time);
        // The stop test is first asked here, after frame has been called three times.
        if (stop())
            return 1;
    }
}

int anim_play_preview(int, void (*before_frame)(), void (*frame)(int* counter), double (*frame_time)(), int (*stop)())
{
    // The loop never changes the counter; advancing it is left to frame.
    int counter = 0;
    // The frame time is taken from the caller from the start, so that a
    // preview runs at its pace from the first frame on.
    double wait = frame_time ? frame_time() : 0.0;
    uint64_t last = plat_clock_ms();
    bool first = true;
    for (;;) {
        // Without frame_time the wait stays 0, so a frame is shown on each pass.
        if (first || seconds_since(last) >= wait) {
            first = false;
            // Taken before drawing, so drawing counts towards the wait: at 0.1 s per frame, 0.03 s
            // of drawing leaves 0.07 s.
            last = plat_clock_ms();
            if (before_frame)
                before_frame();
            frame(&counter);
            if (stop())
                return 1;
        } else if (frame_time) {
            // Asked again while waiting, so a changed pace takes effect within the current wait.
            wait = frame_time();
        }
    }
}

void anim_free_frame_list(AnimPreviewList* list)
{
    if (!list)
        return;
    for (ListNode* n = list->frames; n; n = n->next) {
        auto* f = reinterpret_cast<AnimPreviewFrame*>(n->data);
        if (!f)
            continue;
        // The count only tells whether the buffers are to be freed, not how many: a count of 1
        // frees all three, and free accepts null.
        if (f->count > 0)
            for (uint8_t* b : f->buffers)
                std::free(b);
        std::free(f);
    }
    // The nodes go last, since the walk above reads their next pointers.
    list_free(list->frames);
    std::free(list);
}
