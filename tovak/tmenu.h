// Menus of Tovak windows (windows with flag 16): titles on the bar, items
// under a title and sub-items under an item. The program describes the
// menus first and then has them built; choosing an item or sub-item calls
// its callback with its data. Also the file requester, the common
// open-file dialog owned by the first open window of a screen.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "tovak/twin_window.h"

using TmenuCallback = void (*)(intptr_t data);

constexpr int TMENU_NAME = 32;  // bytes of a name, at most 31 characters

struct TmenuSubitem {
    char name[TMENU_NAME];
    intptr_t data;
    TmenuCallback callback;
    int32_t index;
    int32_t command;
};

struct TmenuItem {
    char name[TMENU_NAME];
    ListNode* subitems;
    int32_t index;
    int32_t subitem_count;
    intptr_t data;
    TmenuCallback callback;
    HMENU popup;
    int32_t command;
};

struct TmenuTitle {
    char name[TMENU_NAME];
    ListNode* items;
    int32_t index;
    int32_t item_count;
    HMENU popup;
    int32_t command;
};

int tmenu_begin(TwinWindow* window);
int tmenu_add_title(const char* name);
int tmenu_add_item(int title, const char* name, intptr_t ignored, intptr_t data, TmenuCallback callback);
int tmenu_add_subitem(int title, int item, const char* name, intptr_t ignored, intptr_t data, TmenuCallback callback);
int tmenu_build();
void tmenu_free(TwinWindow* window);
int tmenu_command(TwinWindow* window, int id);

// The file requester. `directory` is read and then receives the chosen
// file's folder (at most directory_size bytes); `file_name`, when given,
// receives its name (at most file_name_size bytes); `result` the full path
// (at most result_size bytes). 1 with a chosen file, else 0 with the
// dialog's error code (0 when the user cancelled).
constexpr int TREQ_PATH = 500;
int treq_file(const char* title, char* directory, size_t directory_size, char* file_name, size_t file_name_size,
              char* result, size_t result_size, int32_t* error, TwinScreen* screen);
void treq_split_path(const char* path, char* directory, size_t directory_size, char* file_name, size_t file_name_size);

extern TwinWindow* tmenu_window;    // the window whose menus are being described
extern int32_t tmenu_next_command;  // the command-id counter
extern char treq_path_buffer[TREQ_PATH];
extern char treq_title_buffer[TREQ_PATH];
