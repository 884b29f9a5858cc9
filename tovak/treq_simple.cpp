// The notice and yes/no boxes, the string requester and the two number
// requesters built on it, and the life of the requester globals.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/windows.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_text.h"

int32_t treq_last_x = 50;
int32_t treq_last_y = 50;

namespace {

// State of the one string requester.
char g_prompt[TREQ_TEXT];
char g_result[TREQ_TEXT];
char* g_answer = nullptr;  // g_result, or null
TwinWindow* g_window = nullptr;
int g_ok_id = 0;
int g_cancel_id = 0;
int g_field_id = 0;

void end_with(char* answer)
{
    g_answer = answer;
    twin_end_requester(g_window);
}

// Enter in the field (also "OK", through the field's Enter action). An
// empty field never gets here: the field ignores Enter on an empty text.
void on_enter(intptr_t, const char* text)
{
    twin_copy_text(g_result, sizeof g_result, text);
    end_with(g_result);
}

void on_ok(intptr_t) { tgad_trigger(g_field_id); }
void on_cancel(intptr_t) { end_with(nullptr); }
void on_close(TwinWindow*) { end_with(nullptr); }

void on_refresh(TwinWindow* window, int, int, int, int)
{
    tgad_redraw_all(window);
    tdraw_set_color(window, tdraw_text_color(window));
    tdraw_mode_normal(window);
    tdraw_text(window, g_prompt, tdraw_font_width(window) + twin_border(window, 2),
               tdraw_font_height(window) + twin_border(window, 0) + 5);
    if (TwinGadget* g = tgad_find(g_field_id); g && g->native)
        SetFocus(g->native);
}

// Builds the requester's gadgets; 1 when all three exist.
int add_gadgets(TwinWindow* win, int width, int height, int bw, int bh)
{
    int left = twin_border(win, 2), right = twin_border(win, 3);
    g_ok_id =
        tgad_button(win, left + 5, height - bh - 15, bw + 10, bh + 10, "OK", TGAD_LABEL_CENTRED, nullptr, 0, on_ok);
    g_cancel_id = tgad_button(win, width - right - 5 - bw - 10, height - bh - 15, bw + 10, bh + 10, "Abbruch",
                              TGAD_LABEL_CENTRED, nullptr, 0, on_cancel);
    int field_x = left + 5;
    g_field_id = tgad_string_field(win, field_x, bh + 35, (width - right - 5) - field_x + 1, bh + 5, nullptr,
                                   TGAD_LABEL_ABOVE, TREQ_STRING_FIELD, 0, on_enter);
    return g_ok_id && g_cancel_id && g_field_id;
}

}  // namespace

void treq_keep_on_screen(const TwinScreen* screen, int inner_width, int height)
{
    if (treq_last_x + inner_width + 30 >= screen->width)
        treq_last_x = screen->width - inner_width - 35;
    if (treq_last_y + height >= screen->height)
        treq_last_y = screen->height - height - 5;
    if (treq_last_x < 1)
        treq_last_x = 0;
    if (treq_last_y < 1)
        treq_last_y = 0;
}

int treq_init()
{
    for (TwinLabel*& label : tdraw_labels) {
        free(label);
        label = nullptr;
    }
    tdraw_label_count = 0;
    treq_last_x = 50;
    treq_last_y = 50;
    treq_panels_reset();
    return 1;
}

void treq_exit()
{
    for (int i = 0; i < TDRAW_LABELS; ++i)
        tdraw_label_free(i);
    tdraw_label_count = 0;
    treq_panels_exit();
}

int treq_message(TwinWindow*, const char* text)
{
    return MessageBoxA(nullptr, text ? text : "", "Meldung", MB_OK | MB_TASKMODAL) != 0;
}

int treq_ask(TwinWindow*, const char* text)
{
    return MessageBoxA(nullptr, text ? text : "", "Frage", MB_YESNO | MB_TASKMODAL) == IDYES;
}

char* treq_ask_string(TwinWindow* window, const char* prompt, const char* default_text)
{
    g_answer = nullptr;
    twin_copy_text(g_prompt, sizeof g_prompt, prompt ? prompt : "");
    if (!window || !window->screen)
        return nullptr;
    int pw = 0, ph = 0, bw = 0, bh = 0;
    tdraw_text_size(window, g_prompt, &pw, &ph);
    tdraw_text_size(window, "Abbruch", &bw, &bh);
    int w = pw < 2 * bw + 60 ? 2 * bw + 60 : pw;
    int h = 3 * ph + bh + 50;
    treq_keep_on_screen(window->screen, w, h);
    g_window = twin_new_window(window->screen, treq_last_x, treq_last_y, w + 30, h, "STRING", on_close, on_refresh,
                               TWIN_MOVABLE);
    if (!g_window)
        return nullptr;
    if (add_gadgets(g_window, w + 30, h, bw, bh)) {
        tgad_realize(g_ok_id);
        tgad_realize(g_cancel_id);
        tgad_realize(g_field_id);
        if (default_text)
            tgad_set_string(g_field_id, default_text, 0);
        twin_run_requester(g_window);
    }
    treq_last_x = g_window->x;
    treq_last_y = g_window->y;
    twin_dispose_window(g_window);
    g_window = nullptr;
    g_field_id = g_ok_id = g_cancel_id = 0;
    return g_answer;
}

// The answer is read as "%d" reads it: the leading integer of the text
// ("1.5" and "12abc" give 1 and 12). A text whose start "%d" cannot read
// (".5", "-", "abc") or one beyond the 32-bit range gives 0, not a success
// with a result that was never set; the result then stays as it was.
int treq_ask_int(TwinWindow* window, const char* prompt, int32_t default_value, int32_t* result)
{
    char text[32];
    snprintf(text, sizeof text, "%d", default_value);
    const char* answer = treq_ask_string(window, prompt, text);
    if (!answer)
        return 0;
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(answer, &end, 10);
    if (end == answer || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return 0;
    if (result)
        *result = static_cast<int32_t>(v);
    return 1;
}

// A number as tgad_number_text_kind judges it, read as "%f" reads it (so
// "1.2.3" gives 1.2, as a float field scans it); a text that is no number,
// one "%f" cannot read (".", "-") or one too large for a float is refused.
int treq_ask_float(TwinWindow* window, const char* prompt, float default_value, float* result)
{
    char text[400];  // "%f" of the largest float takes 46 characters
    snprintf(text, sizeof text, "%f", static_cast<double>(default_value));
    const char* answer = treq_ask_string(window, prompt, text);
    if (!answer || tgad_number_text_kind(answer) == 0)
        return 0;
    char* end = nullptr;
    float v = strtof(answer, &end);
    if (end == answer || !std::isfinite(v))
        return 0;
    if (result)
        *result = v;
    return 1;
}
