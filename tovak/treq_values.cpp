// The multi-value requester: a column of labelled integer fields with "OK"
// and "Abbruch".
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/twin_loop.h"

namespace {

// Runs one modal requester for a set of integers and keeps its state in these globals, so a second
// call must not start while one is running. treq_ask_values opens the window, copies the caller's
// array into g_values and blocks in twin_run_requester. Meanwhile on_value stores edits in
// g_values, and the buttons or the close box record the outcome and end the loop. The caller's
// array is written only after an "OK".
TwinWindow* g_window = nullptr;
int g_ok_id = 0;
int g_cancel_id = 0;
int g_cancelled = 1;
int32_t g_values[TREQ_MAX_VALUES];
int g_field_ids[TREQ_MAX_VALUES];

void on_value(intptr_t i, int32_t value)
{
    if (i >= 0 && i < TREQ_MAX_VALUES)
        g_values[i] = value;
}

void end_with(int cancelled)
{
    // Stored before the loop is told to end, since treq_ask_values reads it once
    // twin_run_requester returns.
    g_cancelled = cancelled;
    twin_end_requester(g_window);
}

void on_ok(intptr_t) { end_with(0); }
void on_cancel(intptr_t) { end_with(1); }
void on_close(TwinWindow*) { end_with(1); }

// The borders a movable, fixed-size window will have.
int border_of_movable(int side)
{
    TwinWindowData d{};
    d.border_top = -1;
    d.flags = TWIN_MOVABLE;
    TwinWindow w{};
    w.data = &d;
    return twin_border(&w, side);
}

int scaled(int v) { return v * 4 / 3; }

}  // namespace

// More than TREQ_MAX_VALUES values (or a negative count) are refused with 0.
int treq_ask_values(TwinWindow* window, const char* title, int n, const char* const* labels, int32_t* values)
{
    if (!window || !window->screen || n < 0 || n > TREQ_MAX_VALUES || (n > 0 && !values))
        return 0;
    if (!title)
        title = "";
    int tw = 0, th = 0, bw = 0, bh = 0, lw = 0, lh = 0, fw = 0, fh = 0;
    tdraw_text_size(window, title, &tw, &th);
    tdraw_text_size(window, "Abbruch", &bw, &bh);
    tdraw_text_size(window, "WWWWWW", &lw, &lh);
    tdraw_text_size(window, "WWWWWWWWWW", &fw, &fh);
    th = scaled(th);
    bh = scaled(bh);
    lw = scaled(lw);
    fw = scaled(fw);
    fh = scaled(fh);
    int inner = tw < 2 * bw + 60 ? 2 * bw + 60 : tw;
    int top = border_of_movable(0), bottom = border_of_movable(1);
    int left = border_of_movable(2), right = border_of_movable(3);
    // One row more than n leaves space above the buttons: with n = 3 and fh = 20 this reserves 4 *
    // 25 = 100, while the last field ends 5 + 2 * 23 + 20 = 71 below the top border.
    int height = (fh + 5) * (n + 1) + top + bottom + bh + 4;
    treq_keep_on_screen(window->screen, inner, height);
    int width = left + right + fw + lw + 10;
    g_window = twin_new_window(window->screen, treq_last_x, treq_last_y, width, height, title, on_close, nullptr,
                               TWIN_MOVABLE);
    if (!g_window)
        return 0;
    // Only "OK" answers: the close box, "Abbruch" and a requester ended by
    // the program's end give no values.
    g_cancelled = 1;
    int y = height - bottom - bh - 2;
    g_ok_id = tgad_button(g_window, 20, y, bw + 10, bh, "OK", TGAD_LABEL_CENTRED, nullptr, 0, on_ok);
    g_cancel_id =
        tgad_button(g_window, width - bw - 20, y, bw + 10, bh, "Abbruch", TGAD_LABEL_CENTRED, nullptr, 0, on_cancel);
    bool all = g_ok_id && g_cancel_id;
    for (int i = 0; i < n; ++i) {
        // Seeded here, so a field the user never edits hands back its original value.
        g_values[i] = values[i];
        g_field_ids[i] = tgad_int_field(g_window, lw + bottom + 5, top + 5 + i * (fh + 3), fw, fh,
                                        labels ? labels[i] : nullptr, TGAD_LABEL_LEFT, i, on_value);
        // One failed gadget skips the requester loop, but the window is still disposed below and
        // the result is 0.
        all = all && g_field_ids[i];
    }
    if (all) {
        tgad_realize(g_ok_id);
        tgad_realize(g_cancel_id);
        for (int i = 0; i < n; ++i) {
            tgad_realize(g_field_ids[i]);
            tgad_set_int(g_field_ids[i], g_values[i], 0);
        }
        twin_run_requester(g_window);
        if (!g_cancelled)
            for (int i = 0; i < n; ++i)
                values[i] = g_values[i];
    }
    // Read before the window is disposed, so the next requester starts from where the user left
    // this one.
    treq_last_x = g_window->x;
    treq_last_y = g_window->y;
    twin_dispose_window(g_window);
    g_window = nullptr;
    return all && !g_cancelled;
}
