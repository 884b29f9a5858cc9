// MessageBoxA. On screen the box is a modal window of the layer: a top-level
// window centred on the desktop, the title as its caption, the text wrapped
// to lines of at most five eighths of the desktop width (at spaces, else
// between characters), and a row of buttons under it. The buttons carry the
// layer's words: "OK", "Abbrechen", "Ja", "Nein", "Wiederholen", "Ignorieren"
// (the open-file dialog says "Abbrechen" as well).
//
// While the box runs, the owner's top-level window is disabled; without an
// owner, or with MB_TASKMODAL or MB_SYSTEMMODAL, every other top-level window
// is. They get no mouse or key input until the box is gone; timers, paints
// and posted messages go on, since the box runs a message loop of its own.
//
// Keys: Enter or Space presses the focused button (the first one to begin
// with); Tab, Right and Down move the focus to the next button, Left and Up
// to the one before. Escape and the close box answer Cancel where the box has
// a Cancel button, OK on a box with OK alone, No on a Yes/No box, and do
// nothing on Abort/Retry/Ignore. A mouse press on a button and its release on
// the same button answer that button.
//
// Headless the box is not shown: the text goes to standard error as
// "title: text" and the answer is OK, or No to a question (Cancel where
// neither is offered). A test may script answers (used first in, first out,
// before anything else) or ask for the real window on the headless desktop.
// Every box goes into the transcript.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/ctl_state.h"
#include "platform/presenter.h"
#include "platform/testing.h"

namespace {

std::deque<int>& scripted()
{
    static std::deque<int> q;
    return q;
}

std::vector<PlatMessageBoxRecord>& transcript()
{
    static std::vector<PlatMessageBoxRecord> t;
    return t;
}

bool g_windows = false;  // tests: the real window even on the headless desktop

int default_answer(UINT style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL: return IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

// Layout of the client area, in pixels.
constexpr int k_margin = 12;      // around the text and the button row
constexpr int k_button_w = 76;    // at least; wider when the word needs it
constexpr int k_button_pad = 16;  // room beside the word in a button
constexpr int k_button_h = 24;
constexpr int k_button_gap = 8;
constexpr int k_caption_room = 40;  // beside the title: close box and some air

struct Button {
    int answer;
    RECT rect;  // client coordinates
};

struct Box {
    HWND hwnd = nullptr;
    std::vector<std::string> lines;
    int line_height = 16;
    std::vector<Button> buttons;
    int focus = 0;     // the button Enter presses
    int pressed = -1;  // the button the mouse went down on
    int escape = 0;    // the answer to Escape and the close box, 0 for none
    bool done = false;
    int answer = 0;
    bool every = false;        // it keeps every other top-level window from input
    HWND owner_top = nullptr;  // else only this one
    std::vector<HWND> off;     // the windows it disabled, enabled again at its end
};

std::vector<Box*> g_open;  // boxes on the desktop, the newest last

const char* label_of(int answer)
{
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Abbrechen";
    case IDABORT: return "Abbrechen";
    case IDRETRY: return "Wiederholen";
    case IDIGNORE: return "Ignorieren";
    case IDYES: return "Ja";
    case IDNO: return "Nein";
    default: return "";
    }
}

// The buttons of a box type, left to right; a type the layer does not know
// gets OK alone.
std::vector<int> answers_of(UINT style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int escape_answer_of(UINT style)
{
    std::vector<int> a = answers_of(style);
    if (std::find(a.begin(), a.end(), IDCANCEL) != a.end())
        return IDCANCEL;
    if (a.size() == 1)
        return a[0];
    if ((style & MB_TYPEMASK) == MB_YESNO)
        return IDNO;
    return 0;
}

int width_of(HWND hwnd, const std::string& s)
{
    int w = ctl_text_width(hwnd, s.c_str(), static_cast<int>(s.size()), nullptr);
    return w < 0 ? 0 : w;
}

// The byte after the UTF-8 character that starts at i.
size_t next_char(const std::string& s, size_t i)
{
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Splits a word too wide for a line of its own between characters: the
// longest head that fits, at least one character.
size_t fitting_head(HWND hwnd, const std::string& word, int limit)
{
    size_t cut = next_char(word, 0);
    while (cut < word.size()) {
        size_t next = next_char(word, cut);
        if (width_of(hwnd, word.substr(0, next)) > limit)
            break;
        cut = next;
    }
    return cut;
}

// Lines of the text: a line break of the text ("\n" or "\r\n") ends a line;
// within a paragraph words go onto a line while it stays within the limit.
std::vector<std::string> wrap(HWND hwnd, const std::string& text, int limit)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!para.empty() && para.back() == '\r')
            para.pop_back();
        std::replace(para.begin(), para.end(), '\t', ' ');
        std::string line;
        bool any = false;  // something (even an empty word) went onto the line
        size_t pos = 0;
        while (pos <= para.size()) {
            size_t space = para.find(' ', pos);
            std::string word = para.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
            pos = space == std::string::npos ? para.size() + 1 : space + 1;
            for (;;) {
                std::string candidate = any ? line + " " + word : word;
                if (width_of(hwnd, candidate) <= limit) {
                    line = candidate;
                    any = true;
                    break;
                }
                if (any) {
                    lines.push_back(line);
                    line.clear();
                    any = false;
                    continue;
                }
                size_t cut = fitting_head(hwnd, word, limit);
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

int line_height_of(HWND hwnd)
{
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return 16;
    TEXTMETRICA tm{};
    int h = GetTextMetricsA(dc, &tm) && tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 16;
    ReleaseDC(hwnd, dc);
    return h;
}

// Measures the text and the buttons, then gives the (still hidden) window
// its size, centred on the desktop.
void lay_out(Box& b, const char* title, const char* text, UINT style)
{
    const Desktop& d = wm_desktop();
    int limit = std::max(100, d.width * 5 / 8);
    b.lines = wrap(b.hwnd, text, limit);
    b.line_height = line_height_of(b.hwnd);

    std::vector<int> answers = answers_of(style);
    int bw = k_button_w;
    for (int a : answers)
        bw = std::max(bw, width_of(b.hwnd, label_of(a)) + k_button_pad);
    int n = static_cast<int>(answers.size());
    int row_w = n * bw + (n - 1) * k_button_gap;

    WindowRecord* w = wm_find(b.hwnd);
    RECT c = wm_client_in_window(w);
    int extra_w = (w->rect.right - w->rect.left) - (c.right - c.left);
    int extra_h = (w->rect.bottom - w->rect.top) - (c.bottom - c.top);

    // As many lines as the desktop has room for.
    int room = d.height - extra_h - 3 * k_margin - k_button_h;
    int fit = std::max(1, room / std::max(1, b.line_height));
    if (static_cast<int>(b.lines.size()) > fit)
        b.lines.resize(static_cast<size_t>(fit));

    int text_w = 0;
    for (const std::string& l : b.lines)
        text_w = std::max(text_w, width_of(b.hwnd, l));
    int client_w = std::max({text_w, row_w, width_of(b.hwnd, title) + k_caption_room}) + 2 * k_margin;
    client_w = std::min(client_w, std::max(d.width - extra_w, row_w + 2 * k_margin));
    int text_h = static_cast<int>(b.lines.size()) * b.line_height;
    int client_h = k_margin + text_h + k_margin + k_button_h + k_margin;

    int x0 = (client_w - row_w) / 2, y0 = client_h - k_margin - k_button_h;
    for (int i = 0; i < n; ++i) {
        int x = x0 + i * (bw + k_button_gap);
        b.buttons.push_back(Button{answers[static_cast<size_t>(i)], RECT{x, y0, x + bw, y0 + k_button_h}});
    }
    b.escape = escape_answer_of(style);

    int outer_w = client_w + extra_w, outer_h = client_h + extra_h;
    MoveWindow(b.hwnd, std::max(0, (d.width - outer_w) / 2), std::max(0, (d.height - outer_h) / 2), outer_w, outer_h,
               FALSE);
}

Box* box_of(HWND hwnd)
{
    for (Box* b : g_open)
        if (b->hwnd == hwnd)
            return b;
    return nullptr;
}

int button_at(const Box& b, POINT q)
{
    for (size_t i = 0; i < b.buttons.size(); ++i) {
        const RECT& r = b.buttons[i].rect;
        if (q.x >= r.left && q.x < r.right && q.y >= r.top && q.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void finish(Box& b, int answer)
{
    b.answer = answer;
    b.done = true;
}

void paint(HWND hwnd, const Box& b)
{
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return;
    RECT c = wm_client_in_window(w);
    ctl_fill(w, c.left, c.top, c.right, c.bottom, CTL_GREY);
    int y = c.top + k_margin;
    for (const std::string& l : b.lines) {
        ctl_text(hwnd, c.left + k_margin, y, l.c_str(), RGB(0, 0, 0), nullptr);
        y += b.line_height;
    }
    for (size_t i = 0; i < b.buttons.size(); ++i) {
        const Button& bt = b.buttons[i];
        int x0 = c.left + bt.rect.left, y0 = c.top + bt.rect.top, x1 = c.left + bt.rect.right,
            y1 = c.top + bt.rect.bottom;
        bool sunk = static_cast<int>(i) == b.pressed;
        ctl_fill(w, x0, y0, x1, y1, CTL_GREY);
        if (static_cast<int>(i) == b.focus) {  // the focused button wears a black rim
            ctl_frame(w, x0, y0, x1, y1, CTL_BLACK);
            ctl_frame_3d(w, x0 + 1, y0 + 1, x1 - 1, y1 - 1, sunk);
        } else {
            ctl_frame_3d(w, x0, y0, x1, y1, sunk);
        }
        const char* label = label_of(bt.answer);
        int lw = width_of(hwnd, label);
        int shift = sunk ? 1 : 0;
        ctl_text(hwnd, (x0 + x1 - lw) / 2 + shift, (y0 + y1 - b.line_height) / 2 + shift, label, RGB(0, 0, 0), nullptr);
    }
}

// Disables the windows the box keeps from input; returns those it disabled.
std::vector<HWND> disable_others(HWND box, HWND owner, UINT style)
{
    std::vector<HWND> off;
    HWND owner_top = owner ? wm_top_level_of(owner) : nullptr;
    bool every = !owner_top || (style & (MB_TASKMODAL | MB_SYSTEMMODAL));
    std::vector<HWND> tops = wm_desktop().zorder;
    for (HWND h : tops) {
        if (h == box || (!every && h != owner_top))
            continue;
        WindowRecord* w = wm_find(h);
        if (w && w->enabled && !w->destroying && w->class_name != "#32768") {
            EnableWindow(h, FALSE);
            off.push_back(h);
        }
    }
    return off;
}

// Shows the box and runs its loop. The answer, or 0 when the box could not
// be shown (then *shown is false) or the loop ended without an answer.
int run_box(HWND owner, const char* title, const char* text, UINT style, bool* shown)
{
    *shown = false;
    Box b;
    b.hwnd = CreateWindowExA(0, "#msgbox", title, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    if (!b.hwnd)
        return 0;
    g_open.push_back(&b);
    lay_out(b, title, text, style);

    menu_close_all();
    Desktop& d = wm_desktop();
    HWND was_active = d.active, was_focus = d.focus;
    if (d.capture)
        ReleaseCapture();
    b.off = disable_others(b.hwnd, owner, style);
    b.owner_top = owner ? wm_top_level_of(owner) : nullptr;
    b.every = !b.owner_top || (style & (MB_TASKMODAL | MB_SYSTEMMODAL));
    ShowWindow(b.hwnd, SW_SHOW);
    SetFocus(b.hwnd);
    *shown = g_windows || plat_screen_is_open();  // a host view that failed to open cannot be answered
    if (*shown) {
        MSG m;
        while (!b.done && IsWindow(b.hwnd)) {
            BOOL r = GetMessageA(&m, nullptr, 0, 0);
            if (r <= 0) {
                if (r == 0)
                    PostQuitMessage(static_cast<int>(m.wParam));  // the program's own loop ends on it
                break;
            }
            // A close request by signal ends the program, not just the box:
            // the box goes without an answer and the program's own loop
            // ends on the quit (the request itself went to the box on top).
            if (plat_close_by_signal()) {
                PostQuitMessage(0);
                break;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    for (HWND h : b.off)
        if (IsWindow(h))
            EnableWindow(h, TRUE);
    g_open.erase(std::find(g_open.begin(), g_open.end(), &b));
    if (IsWindow(b.hwnd))
        DestroyWindow(b.hwnd);
    if (was_active && IsWindow(was_active) && IsWindowVisible(was_active)) {
        SetActiveWindow(was_active);
        if (was_focus && IsWindow(was_focus) && wm_is_descendant(was_active, was_focus))
            SetFocus(was_focus);
    }
    return b.done ? b.answer : 0;
}

}  // namespace

size_t ctl_msgbox_front_slot(HWND hwnd)
{
    const WindowRecord* w = wm_find(hwnd);
    if (w && w->class_name == "#msgbox")
        return 0;  // a newer box goes in front of the older ones
    const std::vector<HWND>& z = wm_desktop().zorder;
    size_t slot = 0;
    for (size_t i = 0; i < z.size(); i++)
        for (const Box* b : g_open)
            if (b->hwnd == z[i] && b->hwnd != hwnd && (b->every || b->owner_top == hwnd))
                slot = i + 1;
    return slot;
}

void ctl_msgbox_window_created(HWND hwnd)
{
    const WindowRecord* w = wm_find(hwnd);
    if (!w || w->parent || w->class_name == "#msgbox" || w->class_name == "#32768" || !w->enabled)
        return;
    for (auto b = g_open.rbegin(); b != g_open.rend(); ++b)
        if ((*b)->every) {
            EnableWindow(hwnd, FALSE);
            (*b)->off.push_back(hwnd);
            return;
        }
}

LRESULT ctl_msgbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Box* b = box_of(hwnd);
    if (!b)
        return DefWindowProcA(hwnd, msg, wp, lp);
    int n = static_cast<int>(b->buttons.size());
    switch (msg) {
    case WM_PAINT: paint(hwnd, *b); return 0;
    case WM_CLOSE:
        if (b->escape)
            finish(*b, b->escape);
        return 0;
    case WM_LBUTTONDOWN: {
        int i = button_at(*b, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (i >= 0) {
            b->pressed = b->focus = i;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (b->pressed < 0)
            return 0;
        int p = b->pressed;
        b->pressed = -1;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (button_at(*b, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) == p)
            finish(*b, b->buttons[static_cast<size_t>(p)].answer);
        return 0;
    }
    case WM_KEYDOWN:
        switch (static_cast<int>(wp)) {
        case VK_RETURN:
        case VK_SPACE:
            if (b->focus >= 0 && b->focus < n)
                finish(*b, b->buttons[static_cast<size_t>(b->focus)].answer);
            break;
        case VK_ESCAPE:
            if (b->escape)
                finish(*b, b->escape);
            break;
        case VK_TAB:
        case VK_RIGHT:
        case VK_DOWN:
            b->focus = (b->focus + 1) % n;
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        case VK_LEFT:
        case VK_UP:
            b->focus = (b->focus + n - 1) % n;
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        default: break;
        }
        return 0;
    case WM_CHAR: return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR title, UINT style)
{
    const char* t = title ? title : "Error";
    const char* s = text ? text : "";
    int answer = 0;
    if (!scripted().empty()) {
        answer = scripted().front();
        scripted().pop_front();
        fprintf(stderr, "%s: %s\n", t, s);
    } else {
        bool shown = false;
        if (!plat_headless() || g_windows)
            answer = run_box(owner, t, s, style, &shown);
        if (!shown) {
            fprintf(stderr, "%s: %s\n", t, s);
            answer = default_answer(style);
        }
    }
    transcript().push_back(PlatMessageBoxRecord{t, s, style, answer});
    return answer;
}

void plat_test_msgbox_answer(int answer) { scripted().push_back(answer); }
const std::vector<PlatMessageBoxRecord>& plat_test_msgbox_transcript() { return transcript(); }
void plat_test_msgbox_windows(bool on) { g_windows = on; }
HWND plat_test_msgbox_window() { return g_open.empty() ? nullptr : g_open.back()->hwnd; }

int plat_test_msgbox_button(int answer, POINT* centre)
{
    if (g_open.empty() || !centre)
        return 0;
    const Box& b = *g_open.back();
    WindowRecord* w = wm_find(b.hwnd);
    if (!w)
        return 0;
    RECT c = wm_client_on_desktop(w);
    for (const Button& bt : b.buttons)
        if (bt.answer == answer) {
            centre->x = c.left + (bt.rect.left + bt.rect.right) / 2;
            centre->y = c.top + (bt.rect.top + bt.rect.bottom) / 2;
            return 1;
        }
    return 0;
}

void plat_msgbox_reset()
{
    g_windows = false;
    scripted().clear();
    transcript().clear();
}
