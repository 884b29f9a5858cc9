// The help viewer: the help index, the file cache, page parsing, the help
// windows with their drawing, keys and link clicks.
#include "modeler/help/help.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/list.h"
#include "platform/presenter.h"
#include "modeler/state/app_state.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_window.h"

// Looks up a topic in the help index, reads and caches the file that holds it, and shows the page
// in a window whose marked words lead to other topics. help_show needs a successful help_init and
// a registered folder; texts built by the program need neither. Each window has a record in
// help_windows, and the window callbacks get back to it through help_window_of. A topic page
// points straight into the cached file's line table, so its record holds one use of the file until
// it is freed. Each refresh rebuilds the link rectangles that click tests.
ListNode* help_windows = nullptr;
ListNode* help_files = nullptr;
ListNode* help_directories = nullptr;
int help_ready = 0;

namespace {

// One block of index_count entries, replaced as a whole by help_init. load_topic notes the line
// table of a cached file in an entry, and free_file takes it out again.
HelpIndexEntry* index_entries = nullptr;
int32_t index_count = 0;
// Counts on across help_exit, which resets the sizes below but not this.
int32_t next_id = 1;
// 0 means not yet derived from the screen. The height then stays, while the width is measured anew
// for each topic page.
int32_t default_w = 0, default_h = 0;  // the size of later windows, set by the first

// ---- Words of the index and the page headers.

// The next blank-separated word of s into word (size bytes); 1, or 0 when
// there is none or it does not fit.
int next_word(const char*& s, char* word, size_t size)
{
    while (*s && isspace(static_cast<unsigned char>(*s)))
        s++;
    if (!*s)
        return 0;
    size_t n = 0;
    while (*s && !isspace(static_cast<unsigned char>(*s))) {
        // One byte is kept for the ending zero, so a field of 32 takes 31 characters. After a
        // longer word s stands inside it and word has no ending zero; callers must not go on
        // reading after a 0.
        if (n + 1 >= size)
            return 0;
        word[n++] = *s++;
    }
    word[n] = 0;
    return 1;
}

// A whole word as a number.
int word_number(const char* word, long* value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would spoil a good
    // number. The whole word must be used up: "12" passes, "12a" fails, and value then keeps what
    // it had.
    errno = 0;
    long v = strtol(word, &end, 10);
    if (end == word || *end || errno)
        return 0;
    *value = v;
    return 1;
}

// Copies at most size - 1 characters of the first word of s.
void copy_word_cut(const char*& s, char* word, size_t size)
{
    while (*s && isspace(static_cast<unsigned char>(*s)))
        s++;
    size_t n = 0;
    while (*s && !isspace(static_cast<unsigned char>(*s))) {
        // Characters past the limit are dropped but still stepped over, so the next call starts at
        // the following word: a label of 40 characters keeps 31, and the target behind it is still
        // found.
        if (n + 1 < size)
            word[n++] = *s;
        s++;
    }
    word[n] = 0;
}

// ---- The file cache.

int printable_chars(const char* line)
{
    int n = 0;
    // Control characters such as tabs do not count towards the width; each byte from 32 up counts
    // as one.
    for (const char* p = line; *p; p++)
        if (static_cast<unsigned char>(*p) >= 32)
            n++;
    return n;
}

// Splits the text into zero-ended lines at line and form feeds; stops at a
// line that begins with "FIL" or at the end.
int split_lines(char* text, size_t size, std::vector<char*>& lines)
{
    // text[size] must be zero, because strncmp and strlen run on the last line too. The lines are
    // not copied, so the pointers are good only as long as text is.
    size_t i = 0;
    while (i < size) {
        char* line = text + i;
        if (!strncmp(line, "FIL", 3))
            break;
        while (i < size && text[i] != '\n' && text[i] != '\f')
            i++;
        if (i < size)
            text[i++] = 0;
        // Drops the carriage return of a "\r\n" ending: "abc\r\n" becomes "abc".
        size_t len = strlen(line);
        if (len && line[len - 1] == '\r')
            line[len - 1] = 0;
        lines.push_back(line);
    }
    return 1;
}

char** line_table(const std::vector<char*>& lines)
{
    // The extra slot keeps the request above 0 bytes, so null means no memory even when there are
    // no lines. The caller owns the table, not the lines it points to.
    auto** table = static_cast<char**>(calloc(lines.size() + 1, sizeof(char*)));
    if (table)
        for (size_t k = 0; k < lines.size(); k++)
            table[k] = lines[k];
    return table;
}

void free_file(HelpFile* f)
{
    // The table's address tells which index entries were filled from this file. They are cleared
    // before the table is freed, or they would point to freed memory.
    for (int32_t i = 0; i < index_count; i++)
        if (index_entries[i].lines == f->lines) {
            index_entries[i].lines = nullptr;
            index_entries[i].line_count = 0;
            index_entries[i].widest = 0;
        }
    free(f->directory);
    free(f->text);
    free(f->lines);
    free(f);
}

// Folder and name are joined as they stand, so the folder must end in its separator: "help/" and
// "a.hlp" give "help/a.hlp". The use count stays 0 for load_topic to set. Null when the file
// cannot be opened or fully read, or when memory runs out; nothing is left allocated then.
HelpFile* read_file(const char* directory, const char* name)
{
    std::string path = std::string(directory) + name;
    FILE* in = file_open_read(path.c_str());
    if (!in)
        return nullptr;
    long size = file_size(in);
    auto* f = static_cast<HelpFile*>(calloc(1, sizeof(HelpFile)));
    char* text = size >= 0 ? static_cast<char*>(malloc(static_cast<size_t>(size) + 1)) : nullptr;
    // A negative size leaves text null, so no read is tried; a short read counts as a failure.
    bool ok = f && text && file_read(text, 1, static_cast<size_t>(size), in) == static_cast<size_t>(size);
    file_close(in);
    if (!ok) {
        free(f);
        free(text);
        return nullptr;
    }
    // Uses the extra byte allocated above; it ends the last line when the file has no final line
    // feed.
    text[size] = 0;
    std::vector<char*> lines;
    split_lines(text, static_cast<size_t>(size), lines);
    f->lines = line_table(lines);
    f->directory = strdup(directory);
    if (!f->lines || !f->directory) {
        free(f->lines);
        free(f->directory);
        free(f);
        free(text);
        return nullptr;
    }
    f->text = text;
    f->line_count = static_cast<int32_t>(lines.size());
    snprintf(f->name, sizeof f->name, "%s", name);
    for (int32_t k = 0; k < f->line_count; k++) {
        int n = printable_chars(f->lines[k]);
        // The strict comparison keeps the first of several equally wide lines.
        if (n > f->widest_chars) {
            f->widest_chars = n;
            f->widest = k;
        }
    }
    // open_window cuts the widest line to this many bytes before measuring it, so a line of 140
    // characters counts as 99.
    if (f->widest_chars > HELP_NAME - 1)
        f->widest_chars = HELP_NAME - 1;
    return f;
}

// The match is exact and case-sensitive, and the first of duplicate topics wins. parse_header
// upper-cases link targets, so a link cannot reach a topic indexed with lower-case letters.
HelpIndexEntry* find_entry(const char* topic)
{
    for (int32_t i = 0; i < index_count; i++)
        if (!strcmp(index_entries[i].topic, topic))
            return &index_entries[i];
    return nullptr;
}

// The topic's file, cached and counted once more; 0 when it is in no folder.
HelpFile* load_topic(HelpIndexEntry* e)
{
    // The cache goes by file name without the folder, so several topics in one file share one
    // copy.
    for (ListNode* n = help_files; n; n = n->next) {
        auto* f = reinterpret_cast<HelpFile*>(n->data);
        if (!strcmp(f->name, e->file)) {
            f->use_count++;
            return f;
        }
    }
    // help_add_directory puts new folders in front, so the one added last is tried first. A folder
    // where the read fails is passed over.
    for (ListNode* n = help_directories; n; n = n->next) {
        HelpFile* f = read_file(reinterpret_cast<const char*>(n->data), e->file);
        if (!f)
            continue;
        if (!list_push_front(&help_files, reinterpret_cast<intptr_t>(f))) {
            free_file(f);
            return nullptr;
        }
        // This first use belongs to the caller, who hands it to a window record or gives it back
        // through release_file.
        f->use_count = 1;
        e->lines = f->lines;
        e->line_count = f->line_count;
        e->widest = f->widest_chars;
        return f;
    }
    return nullptr;
}

void release_file(HelpFile* f)
{
    // One call is due for each load_topic. A count of 2 drops to 1 and the file stays; a count of
    // 1 drops to 0, and the file leaves the cache list before its memory goes. Null, as for built
    // pages, is ignored.
    if (!f || --f->use_count > 0)
        return;
    list_remove(&help_files, reinterpret_cast<intptr_t>(f));
    free_file(f);
}

// The first line holding "&" + topic as a whole word.
int marker_line(HelpFile* f, const char* topic)
{
    size_t len = strlen(topic);
    for (int32_t k = 0; k < f->line_count; k++)
        for (const char* p = strchr(f->lines[k], '&'); p; p = strchr(p + 1, '&')) {
            if (strncmp(p + 1, topic, len))
                continue;
            // Without this test "&EDIT" would match the topic "ED". The read stays inside the
            // line, because the len characters before it matched and none of them was the ending
            // zero.
            char after = p[1 + len];
            if (after == 0 || after == ' ' || after == '\r' || after == '\n')
                return k;
        }
    return -1;
}

// ---- Pages.

// Reads the header (count and links) from lines[1] on; the text begins after.
int parse_header(HelpWindow* hw, char** lines, int32_t count)
{
    // lines[0] is skipped as the marker line, and lines[1] begins with the number of links. With
    // 10 lines and a number of 3, the links stand in lines[2] to lines[4], and the result is 5,
    // the first text line.
    int32_t first = count < 2 ? count : 2;
    long n = 0;
    if (count >= 2) {
        const char* s = lines[1];
        char word[HELP_NAME];
        // A missing, unreadable or negative number counts as no links.
        if (!next_word(s, word, sizeof word) || !word_number(word, &n) || n < 0)
            n = 0;
        // Keeps lines[2 + i] inside the table: a page of 5 lines can have 3 links at most.
        if (n > count - 2)
            n = count - 2;
    }
    if (n > 0) {
        hw->links = static_cast<HelpLink*>(calloc(static_cast<size_t>(n), sizeof(HelpLink)));
        // -1 can only mean no memory; the callers then free the record.
        if (!hw->links)
            return -1;
        for (long i = 0; i < n; i++) {
            // A link line is a label and then its topic; when the second word is missing, the
            // target is empty.
            const char* s = lines[2 + i];
            copy_word_cut(s, hw->links[i].label, HELP_TOPIC);
            copy_word_cut(s, hw->links[i].target, HELP_TOPIC);
            for (char* p = hw->links[i].target; *p; p++)
                *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
        }
        hw->link_count = static_cast<int32_t>(n);
    }
    return first + static_cast<int32_t>(n);
}

// Text lines up to the one holding "&EN".
int32_t page_length(char** lines, int32_t count)
{
    // The mark counts anywhere in a line, and its line is not shown. Without it the page runs to
    // the end of the table.
    for (int32_t k = 0; k < count; k++)
        if (strstr(lines[k], "&EN"))
            return k;
    return count;
}

// The sample has 16 characters, so a sixteenth of its width is the mean character width. Lines get
// a seventh more than the text height: 14 gives 16. Both results are at least 1 because metrics
// divides by them.
void text_metrics(TwinWindow* win, int* char_w, int* line_h)
{
    int w = 0, h = 0;
    if (win)
        tdraw_text_size(win, "WWWWabcdefabcdef", &w, &h);
    else
        tdraw_text_size_screen("WWWWabcdefabcdef", &w, &h);
    *char_w = w / 16 > 0 ? w / 16 : 1;
    *line_h = h * 8 / 7 > 0 ? h * 8 / 7 : 1;
}

// Run again on each refresh, since the window's size may have changed. The number given to
// twin_border picks the side: 0 top, 1 bottom, 2 left, 3 right.
void metrics(HelpWindow* hw)
{
    TwinWindow* win = hw->win;
    text_metrics(win, &hw->char_width, &hw->line_height);
    int inner_left = twin_border(win, 2), inner_top = twin_border(win, 0);
    int inner_w = win->w - inner_left - twin_border(win, 3);
    int inner_h = win->h - inner_top - twin_border(win, 1);
    // Two lines go to the gap above the text and the strip at the bottom. With 200 pixels inside
    // and lines of 16 this is 12 - 2 = 10. refresh draws one fewer, 9 lines from 34 to 178 below
    // the inner top, which ends above the strip at 184. In a very small window the result can be
    // zero or less, and no line is drawn.
    hw->lines_per_page = inner_h / hw->line_height - 2;
    hw->columns = inner_w / hw->char_width - 1;
    hw->left = inner_left + 2;
    hw->text_top = inner_top + 2 * hw->line_height + 2;
    hw->bottom = win->h - twin_border(win, 1) - hw->line_height;
}

// ---- Drawing.

const HelpLink* link_of(HelpWindow* hw, const std::string& word, int* index)
{
    // Labels are compared without regard to case, and the first of equal labels wins.
    for (int32_t i = 0; i < hw->link_count; i++)
        if (!strcasecmp(hw->links[i].label, word.c_str())) {
            *index = i;
            return &hw->links[i];
        }
    return nullptr;
}

int text_width(TwinWindow* win, const std::string& s)
{
    int w = 0, h = 0;
    if (!s.empty())
        tdraw_text_size(win, s.c_str(), &w, &h);
    return w;
}

// Plain text is gathered and drawn in one run, which ends at a link button or at the end of the
// line. A "&word" that matches a label becomes a button; any other loses its "&" and joins the
// plain text.
void draw_line(HelpWindow* hw, const char* line, int y)
{
    TwinWindow* win = hw->win;
    int x = hw->left;
    int baseline = y + hw->line_height * 6 / 8;
    std::string plain;
    auto flush = [&] {
        if (plain.empty())
            return;
        tdraw_text(win, plain.c_str(), x, baseline);
        x += text_width(win, plain);
        plain.clear();
    };
    for (const char* p = line; *p;) {
        if (*p != '&') {
            plain += *p++;
            continue;
        }
        const char* w = p + 1;
        const char* e = w;
        while (*e && *e != ' ' && *e != '\r' && *e != '\n')
            e++;
        std::string word(w, e);
        int index = -1;
        if (link_of(hw, word, &index)) {
            // The waiting text has to be drawn first, because flush also moves x to where the
            // button starts.
            flush();
            int ww = text_width(win, word);
            // If there is no memory for the rectangle, the button is still drawn but takes no
            // clicks.
            auto* r = static_cast<HelpLinkRect*>(calloc(1, sizeof(HelpLinkRect)));
            if (r) {
                *r = HelpLinkRect{x, y, x + ww + 6, y + hw->line_height, index};
                if (!list_append(&hw->rects, reinterpret_cast<intptr_t>(r)))
                    free(r);
            }
            tdraw_frame_3d(win, x, y, x + ww + 6, y + hw->line_height, 0);
            tdraw_text(win, word.c_str(), x + 3, baseline);
            x += ww + 6;
        } else {
            plain += word;
        }
        // The blank that ended the word is left for the next round, which adds it to the plain
        // text.
        p = e;
    }
    flush();
}

// Redraws the whole page, whatever area is passed in.
void refresh(TwinWindow* win, int, int, int, int)
{
    HelpWindow* hw = help_window_of(win);
    if (!hw)
        return;
    metrics(hw);
    // The old rectangles belong to the positions before a scroll or resize. draw_line fills the
    // list again for the lines it draws, so a link scrolled out of view takes no clicks.
    list_free_with_data(hw->rects);
    hw->rects = nullptr;
    int right = win->w - twin_border(win, 3) - 1;
    int inner_top = twin_border(win, 0);
    int inner_bottom = win->h - twin_border(win, 1) - 1;
    tdraw_mode_normal(win);
    tdraw_set_color(win, tdraw_background_color(win));
    tdraw_fill_rect(win, twin_border(win, 2), inner_top, right, inner_bottom);
    tgad_redraw_all(win);
    tdraw_frame_3d(win, hw->left - 1, inner_top + 1, right - 1, hw->bottom - 1, 1);
    tdraw_box(win, twin_border(win, 2), hw->bottom, right, inner_bottom, 1);
    tdraw_set_color(win, tdraw_text_color(win));
    int y = hw->text_top;
    for (int32_t k = hw->top; k < hw->text_lines && k - hw->top < hw->lines_per_page - 1; k++) {
        draw_line(hw, hw->text[k], y);
        y += hw->line_height;
    }
}

// ---- Events.

void scroll(HelpWindow* hw, int lines)
{
    int32_t top = hw->top + lines;
    // The last line may reach the top, but no more. For an empty page this gives -1, which the
    // next test lifts to 0, so the two tests must stay in this order.
    if (top > hw->text_lines - 1)
        top = hw->text_lines - 1;
    if (top < 0)
        top = 0;
    if (top == hw->top)
        return;
    hw->top = top;
    twin_refresh(hw->win);
}

// 0 for a key used here, 1 for any other. Escape and Q free the record, so hw must not be touched
// after those calls.
int key(TwinWindow* win, int character)
{
    HelpWindow* hw = help_window_of(win);
    if (!hw)
        return 1;
    // At least one line, so that N and P still move the text in a tiny window.
    int half = hw->lines_per_page / 2 > 0 ? hw->lines_per_page / 2 : 1;
    switch (toupper(character)) {
    case 27: help_close(hw); return 0;
    case '+': scroll(hw, 1); return 0;
    case '-': scroll(hw, -1); return 0;
    case 'N': scroll(hw, half); return 0;
    case 'P': scroll(hw, -half); return 0;
    case 'Q': help_close_all(); return 0;
    default: return 1;
    }
}

// 0 when a link button was hit, 1 otherwise; the edges of a rectangle belong to it.
int click(TwinWindow* win, int x, int y)
{
    HelpWindow* hw = help_window_of(win);
    if (!hw)
        return 1;
    for (ListNode* n = hw->rects; n; n = n->next) {
        auto* r = reinterpret_cast<HelpLinkRect*>(n->data);
        if (x >= r->x0 && x <= r->x1 && y >= r->y0 && y <= r->y1) {
            // A copy on the stack, so the topic does not depend on this window's record while
            // help_show works on the windows.
            char target[HELP_TOPIC];
            snprintf(target, sizeof target, "%s", hw->links[r->link].target);
            if (!help_show(win, target))
                app_notice("Nicht geklappt");
            return 0;
        }
    }
    return 1;
}

// A close request by signal ends the program, as for every window of the
// modeler.
void closed(TwinWindow* win)
{
    if (HelpWindow* hw = help_window_of(win))
        help_close(hw);
    else
        twin_dispose_window(win);
    if (plat_close_by_signal())
        twin_quit();
}

void free_record(HelpWindow* hw)
{
    // Frees what the record owns, but neither the window nor its node in help_windows, which are
    // the caller's concern. own_lines only points into own_text, and release_file gives back the
    // use held by a topic page.
    list_free_with_data(hw->rects);
    free(hw->links);
    free(hw->own_text);
    free(hw->own_lines);
    release_file(hw->file);
    free(hw);
}

// Opens the window of a prepared record; 1, or 0 with the record freed.
int open_window(TwinWindow* parent, HelpWindow* hw, const char* title, int widest_chars, const char* widest)
{
    TwinScreen* screen = parent && parent->screen ? parent->screen : app.screen;
    if (!screen) {
        free_record(hw);
        return 0;
    }
    // On a screen of 1200 by 800 the first size is 1000 by 400.
    if (!default_w) {
        default_w = screen->width * 5 / 6;
        default_h = screen->height / 2;
    }
    int x = 10, y = 10;
    if (help_windows) {
        auto* last = reinterpret_cast<HelpWindow*>(help_windows->data);
        x = last->win->x + 3 * last->char_width;
        y = last->win->y + 3 * last->line_height;
    }
    TwinWindow* win = twin_new_window(screen, 0, 0, default_w, default_h, title, closed, refresh, 3);
    if (!win) {
        free_record(hw);
        return 0;
    }
    hw->win = win;
    hw->id = next_id++;
    if (widest) {
        // Measured in the window itself, hence only after its creation. The new width reaches this
        // window through the resize below and also serves later ones.
        std::string w(widest, strnlen(widest, static_cast<size_t>(widest_chars)));
        default_w = text_width(win, w) + twin_border(win, 2) + twin_border(win, 3) + 10;
    }
    // The record must be listed before the window opens, since refresh finds it only through
    // help_windows.
    if (!list_push_front(&help_windows, reinterpret_cast<intptr_t>(hw)) || !twin_add_key_handler(win, key) ||
        !twin_add_mouse_handler(win, TWIN_LEFT_DOWN, click)) {
        list_remove(&help_windows, reinterpret_cast<intptr_t>(hw));
        twin_dispose_window(win);
        free_record(hw);
        return 0;
    }
    metrics(hw);
    tdraw_set_color(win, tdraw_text_color(win));
    tdraw_mode_normal(win);
    twin_move_window(win, x, y);
    twin_resize_window(win, default_w, default_h);
    if (!twin_open_window(win)) {
        // The record is listed by now, so help_close does the whole clean-up.
        help_close(hw);
        return 0;
    }
    return 1;
}

// A built page: the text copied and split, with or without its header.
int show_built(TwinWindow* window, const char* text, bool header)
{
    if (!text)
        return 0;
    auto* hw = static_cast<HelpWindow*>(calloc(1, sizeof(HelpWindow)));
    if (!hw)
        return 0;
    // A copy, because the splitting writes zeros into the text and the page has to outlast the
    // caller's string.
    hw->own_text = strdup(text);
    std::vector<char*> lines;
    if (hw->own_text) {
        size_t size = strlen(hw->own_text);
        for (size_t i = 0; i < size;) {
            char* line = hw->own_text + i;
            while (i < size && hw->own_text[i] != '\n' && hw->own_text[i] != '\f')
                i++;
            if (i < size)
                hw->own_text[i++] = 0;
            lines.push_back(line);
        }
        hw->own_lines = line_table(lines);
    }
    if (!hw->own_lines) {
        free_record(hw);
        return 0;
    }
    int32_t count = static_cast<int32_t>(lines.size());
    int32_t first = header ? parse_header(hw, hw->own_lines, count) : 0;
    if (first < 0) {
        free_record(hw);
        return 0;
    }
    hw->text = hw->own_lines + first;
    hw->text_lines = page_length(hw->text, count - first);
    // The name stays empty, so help_show does not take this window for a topic. With no widest
    // line given, the current default width is kept.
    return open_window(window, hw, "Info", 0, nullptr);
}

}  // namespace

HelpWindow* help_window_of(TwinWindow* win)
{
    for (ListNode* n = help_windows; n; n = n->next) {
        auto* hw = reinterpret_cast<HelpWindow*>(n->data);
        if (hw->win == win)
            return hw;
    }
    return nullptr;
}

// The file is a number followed by that many pairs of topic and file name, such as "1 EDIT
// edit.hlp". The old index goes first, so after a failure there is none and help_show answers 0.
int help_init(const char* index_file)
{
    free(index_entries);
    index_entries = nullptr;
    index_count = 0;
    help_ready = 0;
    FILE* f = file_open_read(index_file);
    if (!f)
        return 0;
    std::string all;
    char buffer[4096];
    size_t got;
    while ((got = file_read(buffer, 1, sizeof buffer, f)) > 0)
        all.append(buffer, got);
    file_close(f);
    const char* s = all.c_str();
    char word[HELP_NAME];
    long count = 0;
    if (!next_word(s, word, sizeof word) || !word_number(word, &count) || count < 0 || count > INT32_MAX)
        return 0;
    // Gathered here first, so a missing pair leaves no half-filled index behind.
    std::vector<HelpIndexEntry> entries;
    for (long i = 0; i < count; i++) {
        HelpIndexEntry e{};
        if (!next_word(s, e.topic, sizeof e.topic) || !next_word(s, e.file, sizeof e.file))
            return 0;
        entries.push_back(e);
    }
    // A number of 0 is a valid, empty index: nothing is allocated, yet help_ready is set.
    if (count > 0) {
        index_entries = static_cast<HelpIndexEntry*>(calloc(entries.size(), sizeof(HelpIndexEntry)));
        if (!index_entries)
            return 0;
        memcpy(index_entries, entries.data(), entries.size() * sizeof(HelpIndexEntry));
    }
    index_count = static_cast<int32_t>(count);
    help_ready = 1;
    return 1;
}

int help_add_directory(const char* directory)
{
    char* copy = strdup(directory);
    if (!copy || !list_push_front(&help_directories, reinterpret_cast<intptr_t>(copy))) {
        free(copy);
        return 0;
    }
    return 1;
}

// A window already showing the topic is used again. Otherwise the way leads from the index entry
// to the file, its marker line and a new record. The use counted by load_topic passes to the
// record: failures before that call release_file, later ones free_record, never both.
int help_show(TwinWindow* window, const char* topic)
{
    if (!help_ready || !topic)
        return 0;
    for (ListNode* n = help_windows; n; n = n->next) {
        auto* hw = reinterpret_cast<HelpWindow*>(n->data);
        if (hw->name[0] && !strcmp(hw->name, topic)) {
            // A layout may have closed it.
            if (!hw->win->open)
                twin_open_window(hw->win);
            twin_to_front(hw->win);
            return 1;
        }
    }
    HelpIndexEntry* e = find_entry(topic);
    if (!e)
        return 0;
    HelpFile* file = load_topic(e);
    if (!file)
        return 0;
    int marker = marker_line(file, topic);
    auto* hw = marker >= 0 ? static_cast<HelpWindow*>(calloc(1, sizeof(HelpWindow))) : nullptr;
    if (!hw) {
        release_file(file);
        return 0;
    }
    hw->file = file;
    snprintf(hw->name, sizeof hw->name, "%s", topic);
    // The table seen from the marker line on, which parse_header takes as lines[0]: a marker at
    // index 40 of 100 lines leaves 60.
    char** page = file->lines + marker;
    int32_t count = file->line_count - marker;
    int32_t first = parse_header(hw, page, count);
    if (first < 0) {
        free_record(hw);
        return 0;
    }
    hw->text = page + first;
    hw->text_lines = page_length(hw->text, count - first);
    return open_window(window, hw, "Hilfe", file->widest_chars, file->lines[file->widest]);
}

int help_show_text(TwinWindow* window, const char* text) { return show_built(window, text, true); }

int help_show_plain(TwinWindow* window, const char* text) { return show_built(window, text, false); }

void help_close(HelpWindow* hw)
{
    // A record that is not in the list is left alone. The window pointer is saved before
    // free_record, as hw is gone after it.
    if (!hw || !list_remove(&help_windows, reinterpret_cast<intptr_t>(hw)))
        return;
    TwinWindow* win = hw->win;
    free_record(hw);
    twin_dispose_window(win);
}

void help_close_all(void)
{
    // help_close takes the head out of the list, so each round meets a new one until the list is
    // empty.
    while (help_windows)
        help_close(reinterpret_cast<HelpWindow*>(help_windows->data));
}

// The order matters: windows point into the files, and free_file walks the index, so the index
// goes after both. The folders are dropped too and have to be added again before another start.
void help_exit(void)
{
    help_close_all();
    while (help_files) {
        auto* f = reinterpret_cast<HelpFile*>(list_pop_front(&help_files));
        free_file(f);
    }
    list_free_with_data(help_directories);
    help_directories = nullptr;
    free(index_entries);
    index_entries = nullptr;
    index_count = 0;
    help_ready = 0;
    default_w = default_h = 0;
}
