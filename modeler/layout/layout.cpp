// Window layouts: snapshot, apply, the layout file and the layout commands.
#include "modeler/layout/layout.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "modeler/state/busy.h"
#include "base/bfile.h"
#include "base/list.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"

// Records the places of the screen's windows under a name and puts them back later.
// layout_snapshot turns windows into entries keyed by title; layout_apply finds the windows again
// by those titles and moves, sizes and opens them. layout_list owns the named layouts, and the
// commands add, replace, apply or delete its members. The file functions write and read the same
// data as blank-separated words, which is why names and titles that are empty, too long or contain
// a blank are kept out.
ListNode* layout_list = nullptr;

namespace {

// The first word of a layout file; layout_read_file refuses a file that begins otherwise.
constexpr const char* k_tag = "QVL3_WIN_KONFIGS";

Layout* new_layout()
{
    // Zeroed, so layout_free can take the layout at any stage of filling.
    auto* l = static_cast<Layout*>(calloc(1, sizeof(Layout)));
    return l;
}

// A word fits a name or title: not empty, no blank, at most 99 characters.
bool fits_word(const char* s)
{
    size_t n = strlen(s);
    // LAYOUT_WORD counts the ending zero, so a word that passes can be copied with strcpy into a
    // name or title.
    if (n == 0 || n >= LAYOUT_WORD)
        return false;
    for (size_t i = 0; i < n; i++)
        if (isspace(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

bool is_tool_window(TwinWindow* w) { return list_find(reinterpret_cast<intptr_t>(w), app.tool_windows) != nullptr; }

TwinWindow* window_titled(const char* title)
{
    if (!app.screen)
        return nullptr;
    // Windows with equal titles cannot be told apart; the first in the screen's list is taken.
    for (ListNode* n = app.screen->windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (!strcmp(w->title, title))
            return w;
    }
    return nullptr;
}

// ---- Reading: blank-separated words of at most 99 characters.

// 1 with the next word, 0 at the end of the file or for a longer word.
int read_word(FILE* f, char* word)
{
    // An int, so that EOF stays distinct from every byte value.
    int c;
    do
        c = fgetc(f);
    while (c != EOF && isspace(c));
    if (c == EOF)
        return 0;
    size_t n = 0;
    while (c != EOF && !isspace(c)) {
        // word has no ending zero in this case, so it must not be used after a 0.
        if (n >= LAYOUT_WORD - 1)
            return 0;
        word[n++] = static_cast<char>(c);
        c = fgetc(f);
    }
    word[n] = 0;
    return 1;
}

int read_number(FILE* f, int32_t* value)
{
    char word[LAYOUT_WORD];
    if (!read_word(f, word))
        return 0;
    char* end = nullptr;
    errno = 0;
    long v = strtol(word, &end, 10);
    // long can be wider than 32 bits, so the range is tested besides errno. The value is written
    // only for a good number.
    if (end == word || *end || errno || v < INT32_MIN || v > INT32_MAX)
        return 0;
    *value = static_cast<int32_t>(v);
    return 1;
}

// The word is used up even when it does not match, so it cannot be tried against another tag.
int read_tag(FILE* f, const char* tag)
{
    char word[LAYOUT_WORD];
    return read_word(f, word) && !strcmp(word, tag);
}

// Reads one layout after its tag; 0 with the message to show.
Layout* read_layout(FILE* f, const char** message)
{
    *message = "Datei nicht ok";
    // One layout with one window reads "WIN_KONFIG Normal 1 WIN_POS Info 10 20 300 200 1"; the
    // last five numbers are x, y, width, height and the open flag.
    if (!read_tag(f, "WIN_KONFIG"))
        return nullptr;
    Layout* l = new_layout();
    if (!l) {
        *message = "Kein Speicher";
        return nullptr;
    }
    int32_t count = 0;
    if (!read_word(f, l->name) || !read_number(f, &count) || count < 0) {
        layout_free(l);
        return nullptr;
    }
    for (int32_t i = 0; i < count; i++) {
        auto* e = static_cast<LayoutEntry*>(calloc(1, sizeof(LayoutEntry)));
        if (!e) {
            *message = "Kein Speicher";
            layout_free(l);
            return nullptr;
        }
        bool ok = read_tag(f, "WIN_POS") && read_word(f, e->title) && read_number(f, &e->x) && read_number(f, &e->y) &&
                  read_number(f, &e->w) && read_number(f, &e->h) && read_number(f, &e->open);
        // The entry belongs to the list only once appended, so on failure it is freed by itself,
        // and the earlier ones go with the layout. If the reading went well, the append failed,
        // hence the other message.
        if (!ok || !list_append(&l->entries, reinterpret_cast<intptr_t>(e))) {
            if (ok)
                *message = "Kein Speicher";
            free(e);
            layout_free(l);
            return nullptr;
        }
        l->count++;
    }
    return l;
}

// ---- Choosing a layout.

const char* layout_name(intptr_t data) { return reinterpret_cast<Layout*>(data)->name; }

// Null when there are no layouts, the requester failed or nothing was chosen. The requester
// answers with a list whose data is the chosen layout; only that list is freed, as the layout
// still belongs to layout_list.
Layout* choose_layout()
{
    if (!layout_list)
        return nullptr;
    int w = 0, h = 0;
    // Makes the requester twenty X wide and fifteen text heights high.
    tdraw_text_size(app.main_window, "XXXXXXXXXXXXXXXXXXXX", &w, &h);
    int failed = 0;
    ListNode* chosen = treq_select_from_list(app.main_window, layout_list, -1, -1, w, h * 15, "Window-konfiguration", 0,
                                             layout_name, &failed);
    if (failed) {
        app_notice("Konnte kein Auswahlfenster erzeugen,(vermutlich zu grosser Font)");
        return nullptr;
    }
    Layout* l = chosen ? reinterpret_cast<Layout*>(chosen->data) : nullptr;
    list_free(chosen);
    return l;
}

// ---- Commands.

void new_layout_command()
{
    // Taken before the question, so the dialog for the name is not among the recorded windows.
    Layout* l = layout_snapshot();
    if (!l) {
        app_notice("Nicht geklappt");
        return;
    }
    const char* name = treq_ask_string(app.main_window, "Unter welchem Namen speichern", "Normal");
    if (!name) {
        layout_free(l);
        return;
    }
    // The file holds names as single words.
    if (!fits_word(name) || !list_append(&layout_list, reinterpret_cast<intptr_t>(l))) {
        layout_free(l);
        app_notice("Nicht geklappt");
        return;
    }
    strcpy(l->name, name);
}

void change_layout_command()
{
    // The snapshot is taken before the requester opens and is freed again when nothing is chosen.
    Layout* snap = layout_snapshot();
    if (!snap) {
        app_notice("Nicht geklappt");
        return;
    }
    Layout* old = choose_layout();
    ListNode* node = old ? list_find(reinterpret_cast<intptr_t>(old), layout_list) : nullptr;
    if (!node) {
        layout_free(snap);
        return;
    }
    // The new snapshot takes over the name and the list node of the old one, so the layout keeps
    // its place in the list. The name has to be copied before old is freed.
    strcpy(snap->name, old->name);
    node->data = reinterpret_cast<intptr_t>(snap);
    layout_free(old);
}

// Splits a path into its folder (with the separator) and its file name.
void split_path(const char* path, char* dir, char* file)
{
    const char* cut = nullptr;
    // Both separators count and the last one decides: "lay/old/a.cfg" gives "lay/old/" and
    // "a.cfg". A bare file name gets app.home as its folder.
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/')
            cut = p + 1;
    if (!cut) {
        snprintf(dir, APP_PATH, "%s", app.home);
        snprintf(file, APP_MSG, "%s", path);
        return;
    }
    snprintf(dir, APP_PATH, "%.*s", static_cast<int>(cut - path), path);
    snprintf(file, APP_MSG, "%s", cut);
}

int ask_file(const char* title, char* full)
{
    char dir[APP_PATH], file[APP_MSG];
    split_path(cfg.win_konfig_datei, dir, file);
    if (!app_file_requester(title, full, dir, file))
        return 0;
    // The callers copy the path into cfg.win_konfig_datei with strcpy, so the length is limited
    // here.
    if (strlen(full) >= CFG_WORD) {
        app_notice("Nicht geklappt");
        return 0;
    }
    return 1;
}

void write_command()
{
    if (!layout_list) {
        app_notice("Keine Konfigurationen gespeichert");
        return;
    }
    char full[APP_MSG];
    if (!ask_file("Wo Konfig speichern", full))
        return;
    strcpy(cfg.win_konfig_datei, full);
    if (!layout_write_file(full))
        app_notice("Nicht geklappt");
}

void read_command()
{
    char full[APP_MSG];
    if (!ask_file("Welche Konfig lesen", full))
        return;
    ListNode* read = layout_read_file(full);
    // Null also stands for a file that holds no layouts.
    if (!read) {
        app_notice("Nicht geklappt");
        return;
    }
    // The layouts join those already there without a test for equal names; layout_find then
    // answers with the first match.
    list_concat(&layout_list, read);
    strcpy(cfg.win_konfig_datei, full);
}

}  // namespace

// ---- What the start-up, the menus and the configuration dialogs call.

int layout_load(const char* file, ListNode** layouts)
{
    *layouts = layout_read_file(file);
    // 0 for a file that cannot be read and also for one without layouts.
    return *layouts != nullptr;
}

void layout_replace(ListNode* layouts)
{
    // Without this test, passing the current list would free it and then keep it. Any other list
    // is taken over, and the old one is freed.
    if (layouts == layout_list)
        return;
    layout_free_list(layout_list);
    layout_list = layouts;
}

int layout_count(void) { return list_count(layout_list); }

void layout_apply_start(const char* name)
{
    // Nothing happens, and nothing is reported, when no layout file is set or the name is empty or
    // unknown.
    if (!cfg.win_konfig_datei[0] || !name || !name[0])
        return;
    if (Layout* l = layout_find(name))
        layout_apply(l);
}

void layout_free_all(void)
{
    layout_free_list(layout_list);
    layout_list = nullptr;
}

void layout_menu_command(int command)
{
    // 0 stores a new layout, 1 replaces a chosen one, 2 applies one and 3 deletes one. 4 and 5 do
    // not go through layout_command, so they ask for the animation check themselves.
    switch (command) {
    case 0: layout_command('X'); break;
    case 1: layout_command('u'); break;
    case 2: layout_command('x'); break;
    case 3: layout_command('v'); break;
    case 4:
        if (app_guard_no_animation())
            write_command();
        break;
    case 5:
        if (app_guard_no_animation())
            read_command();
        break;
    default: break;
    }
}

const char* layout_choose(void)
{
    if (!layout_list)
        return nullptr;
    // A single layout is taken without asking. The name returned lies inside the layout and is
    // gone once that layout is freed.
    Layout* l = layout_list->next ? choose_layout() : reinterpret_cast<Layout*>(layout_list->data);
    return l ? l->name : nullptr;
}

Layout* layout_snapshot(void)
{
    Layout* l = new_layout();
    if (!l)
        return nullptr;
    for (ListNode* n = app.screen ? app.screen->windows : nullptr; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        // A title that is not a single word could not be read back from the file.
        if (!fits_word(w->title))
            continue;
        auto* e = static_cast<LayoutEntry*>(calloc(1, sizeof(LayoutEntry)));
        // Adding at the front reverses the order: windows A, B, C become entries C, B, A, and
        // layout_apply goes through them that way.
        if (!e || !list_push_front(&l->entries, reinterpret_cast<intptr_t>(e))) {
            free(e);
            layout_free(l);
            return nullptr;
        }
        strcpy(e->title, w->title);
        e->x = w->x;
        e->y = w->y;
        e->w = w->w;
        e->h = w->h;
        e->open = w->open ? 1 : 0;
        l->count++;
    }
    return l;
}

Layout* layout_find(const char* name)
{
    for (ListNode* n = layout_list; n; n = n->next) {
        auto* l = reinterpret_cast<Layout*>(n->data);
        if (!strcmp(l->name, name))
            return l;
    }
    return nullptr;
}

void layout_apply(Layout* layout)
{
    if (!layout || !app.screen)
        return;
    // 1. Every window closed; the main window does not redraw meanwhile. The
    // tool windows open now are noted: one the user closed stays closed.
    std::vector<TwinWindow*> open_tools;
    for (ListNode* n = app.screen->windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w->open && is_tool_window(w))
            open_tools.push_back(w);
        if (w->open)
            twin_close_window(w);
    }
    app.layout_in_progress = 1;
    // 2. The windows found by title take their places.
    LayoutEntry* main_entry = nullptr;
    std::vector<TwinWindow*> opened;
    for (ListNode* n = layout->entries; n; n = n->next) {
        auto* e = reinterpret_cast<LayoutEntry*>(n->data);
        TwinWindow* w = window_titled(e->title);
        if (!w)
            continue;
        // Only noted here, because step 3 has to come after the other windows.
        if (w == app.main_window) {
            main_entry = e;
            continue;
        }
        // A tool window's entry is not used: step 4 decides by what was open before, not by the
        // layout.
        if (is_tool_window(w))
            continue;
        twin_move_window(w, 0, 0);
        // A window without the sizable flag is moved but keeps its size.
        if (twin_get_flags(w) & TWIN_SIZABLE)
            twin_resize_window(w, e->w, e->h);
        twin_move_window(w, e->x, e->y);
        if (e->open && twin_open_window(w))
            opened.push_back(w);
        if (w == app.dragdrop_window)
            twin_set_title(w, "Dragdrop-tools");
    }
    // 3. The main window last, one pixel wider than recorded where the
    // screen has room for it: a window recorded as wide as the screen stays
    // so. The windows the layout opened come before it again, so that the
    // main window opened after them does not cover them.
    if (main_entry && !anim_running) {
        // Cleared before the main window is sized and opened, so that its drawing is no longer
        // held back.
        app.layout_in_progress = 0;
        int width = main_entry->w + 1;
        // On a screen 1280 wide, a width of 800 at x 0 becomes 801. A width of 1280 at x 0 would
        // need 1281, so the larger of 1280 and 1280 - 0 is taken and it stays 1280. The recorded
        // width is never reduced, even for a window that reaches past the edge.
        if (app.screen && main_entry->x + width > app.screen->width)
            width = std::max(main_entry->w, app.screen->width - std::max(main_entry->x, 0));
        twin_move_window(app.main_window, 0, 0);
        twin_resize_window(app.main_window, width, main_entry->h);
        twin_move_window(app.main_window, main_entry->x, main_entry->y);
        twin_open_window(app.main_window);
        for (TwinWindow* w : opened)
            twin_to_front(w);
    }
    // 4. The tool windows open again.
    for (ListNode* n = app.tool_windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (std::find(open_tools.begin(), open_tools.end(), w) != open_tools.end())
            twin_open_window(w);
    }
    // Needed when step 3 was skipped, since the flag is still set then.
    app.layout_in_progress = 0;
}

void layout_free(Layout* layout)
{
    if (!layout)
        return;
    list_free_with_data(layout->entries);
    free(layout);
}

void layout_free_list(ListNode* layouts)
{
    // The layouts go first, because list_free is used here for the nodes alone.
    for (ListNode* n = layouts; n; n = n->next)
        layout_free(reinterpret_cast<Layout*>(n->data));
    list_free(layouts);
}

int layout_write_file(const char* file)
{
    // Written beside the file first: a failed write leaves the old file.
    FileSave save;
    FILE* f = file_save_create(&save, file);
    if (!f)
        return 0;
    // The numbers come from the lists themselves, so they match the items written below. fprintf
    // answers a negative value on an error, which ends both loops.
    bool ok = fprintf(f, "%s\n%d\n", k_tag, list_count(layout_list)) > 0;
    for (ListNode* n = layout_list; n && ok; n = n->next) {
        auto* l = reinterpret_cast<Layout*>(n->data);
        ok = fprintf(f, "WIN_KONFIG\n%s\n%d\n", l->name, list_count(l->entries)) > 0;
        for (ListNode* m = l->entries; m && ok; m = m->next) {
            auto* e = reinterpret_cast<LayoutEntry*>(m->data);
            ok = fprintf(f, "WIN_POS\n%s\n%d %d %d %d %d\n", e->title, e->x, e->y, e->w, e->h, e->open) > 0;
        }
    }
    ok = !ferror(f) && ok;
    // file_close stands to the left of && so that it runs even after a failed write. Its own
    // failure counts too, since buffered data may reach the disk only then.
    ok = file_close(f) == 0 && ok;
    return file_save_finish(save, ok ? 1 : 0);
}

// All or nothing: one bad layout drops those already read and shows a notice. Null without a
// notice means a valid file with a number of 0.
ListNode* layout_read_file(const char* file)
{
    FILE* f = file_open_read(file);
    if (!f) {
        char msg[APP_MSG];
        snprintf(msg, sizeof msg, "Win-konfig-datei %s nicht zu oeffnen", file);
        app_notice(msg);
        return nullptr;
    }
    ListNode* result = nullptr;
    const char* message = "Datei nicht ok";
    int32_t count = 0;
    bool ok = read_tag(f, k_tag) && read_number(f, &count) && count >= 0;
    for (int32_t i = 0; ok && i < count; i++) {
        Layout* l = read_layout(f, &message);
        if (!l || !list_append(&result, reinterpret_cast<intptr_t>(l))) {
            // A layout that was read but not appended means no memory; otherwise the message set
            // by read_layout stands.
            if (l)
                message = "Kein Speicher";
            layout_free(l);
            ok = false;
        }
    }
    file_close(f);
    if (!ok) {
        app_notice(message);
        layout_free_list(result);
        return nullptr;
    }
    return result;
}

void layout_command(char command)
{
    if (!app_guard_no_animation())
        return;
    // Storing a new layout is the one command that works on an empty list, so it comes before that
    // test.
    if (command == 'X') {
        new_layout_command();
        return;
    }
    if (!layout_list)
        return;
    switch (command) {
    case 'x':
        if (Layout* l = choose_layout())
            layout_apply(l);
        break;
    case 'u': change_layout_command(); break;
    case 'v':
        if (Layout* l = choose_layout()) {
            // Taken out of the list before it is freed, so layout_list does not keep a pointer to
            // freed memory.
            list_remove(&layout_list, reinterpret_cast<intptr_t>(l));
            layout_free(l);
        }
        break;
    default: break;
    }
}
