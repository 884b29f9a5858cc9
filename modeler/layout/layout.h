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

// Fills the shell's layout slots with these functions.
void layout_install(void);
