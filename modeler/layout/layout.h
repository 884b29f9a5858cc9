// Window layouts: named records of where every window of the screen stands,
// how big it is and whether it is open; kept in a list, written to and read
// from the layout file, and applied by title.
#pragma once
#include <cstdint>

struct ListNode;
struct TwinWindow;

constexpr int LAYOUT_WORD = 100;  // a name or title: at most 99 characters

struct LayoutEntry {
    char title[LAYOUT_WORD];
    int32_t x, y, w, h;  // the outer rectangle
    int32_t open;        // 1 open, 0 closed
};

struct Layout {
    char name[LAYOUT_WORD];
    int32_t count;      // entries
    ListNode* entries;  // LayoutEntry
};

extern ListNode* layout_list;  // Layout, in the order added or read

// A new unnamed layout of every window of the screen, in the reverse order of
// the screen's window list; 0 when memory runs out. Windows whose title is
// empty or holds a blank are left out: the file could not hold them.
Layout* layout_snapshot(void);
Layout* layout_find(const char* name);
void layout_apply(Layout* layout);
void layout_free(Layout* layout);
void layout_free_list(ListNode* layouts);
// 1 written, 0 when the file could not be written (no file is left then).
int layout_write_file(const char* file);
// A new list of the layouts of the file, or 0 with the message shown.
ListNode* layout_read_file(const char* file);
// 'X' new, 'u' change, 'x' apply, 'v' delete (after the animation guard).
void layout_command(char command);

// Reads a layout file into a new set without touching the held ones: 1 with
// the set, or 0 (the message shown).
int layout_load(const char* file, ListNode** layouts);
// Frees the held layouts and holds the given set instead.
void layout_replace(ListNode* layouts);
int layout_count(void);
// Applies the layout of that name at start-up, when a layout file is named.
void layout_apply_start(const char* name);
void layout_free_all(void);
// Konfig > Fenster: 0 Neu, 1 Ändern, 2 Auswaehlen, 3 Löschen, 4 Schreiben,
// 5 Lesen (the hotkeys X, x and Ctrl-X are 0, 2 and 3).
void layout_menu_command(int command);
// The name of a held layout chosen by the user (one is taken without
// asking), or none.
const char* layout_choose(void);
