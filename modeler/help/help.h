// The help viewer: pages of help files found through the help index by topic,
// and texts the program builds, shown in small text windows with link
// buttons to other topics.
#pragma once
#include <cstdint>

struct ListNode;
struct TwinWindow;

constexpr int HELP_TOPIC = 32;  // a topic, link label or link target: at most 31 characters
constexpr int HELP_FILE = 64;   // a help file name: at most 63 characters
constexpr int HELP_NAME = 100;  // a window's topic or text name, the widest line: at most 99 characters

struct HelpIndexEntry {
    char topic[HELP_TOPIC];
    char file[HELP_FILE];
    char** lines;  // the cached line table of the file while it is cached
    int32_t line_count;
    int32_t widest;  // characters of the widest line
};

struct HelpFile {
    char name[HELP_FILE];
    char* directory;
    char* text;    // the whole file, its lines ended by zeros
    char** lines;  // into text
    int32_t line_count;
    int32_t widest;  // index of the widest line
    int32_t widest_chars;
    int32_t use_count;
};

struct HelpLink {
    char label[HELP_TOPIC];
    char target[HELP_TOPIC];  // upper-cased
};

struct HelpLinkRect {
    int32_t x0, y0, x1, y1;
    int32_t link;
};

struct HelpWindow {
    int32_t id;
    TwinWindow* win;
    char** text;         // the page's first text line
    int32_t text_lines;  // text lines up to the page's end
    int32_t top;         // number of the line at the top
    int32_t lines_per_page, columns, char_width, line_height;
    char name[HELP_NAME];  // the topic, empty for built texts
    ListNode* rects;       // HelpLinkRect, redrawn on every refresh
    char* own_text;        // built pages: the copy of the text and its lines
    char** own_lines;
    HelpFile* file;  // topic pages: the cached file
    int32_t link_count;
    HelpLink* links;
    int32_t left, text_top, bottom;
};

extern ListNode* help_windows;  // HelpWindow, the most recent first
extern ListNode* help_files;    // HelpFile, the cache
extern ListNode* help_directories;
extern int help_ready;

// 1 when the index was read; 0 when it cannot be opened, its count is bad,
// a pair is missing or a word is too long for its field.
int help_init(const char* index_file);
int help_add_directory(const char* directory);
// 1 when the topic's window is open (brought to the front when it was).
int help_show(TwinWindow* window, const char* topic);
// A built text with its header of links in an "Info" window.
int help_show_text(TwinWindow* window, const char* text);
// A text without header in an "Info" window.
int help_show_plain(TwinWindow* window, const char* text);
void help_close(HelpWindow* hw);
void help_close_all(void);
void help_exit(void);
HelpWindow* help_window_of(TwinWindow* win);
