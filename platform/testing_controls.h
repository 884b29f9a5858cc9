// The test interface for menus and the open-file dialog (beside testing.h).
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

// Desktop points to click: the middle of title `index` on a window's bar, and
// the middle of item `index` of the open pull-down at `level` (0 the one
// under the bar). 1, or 0 when there is no such title, pull-down or item.
int plat_test_menu_bar_item(HWND hwnd, int index, POINT* centre);
int plat_test_menu_popup_item(int level, int index, POINT* centre);
int plat_test_menu_open_levels();

// Open-file dialogs: scripted answers, used first in, first out. A path
// answers OK with that path (as the user would have chosen it), a cancel
// answers Cancel. Without a script the headless dialog answers Cancel.
void plat_test_filedlg_answer(const char* path);
void plat_test_filedlg_cancel();
struct PlatFileDialogRecord {
    std::string title;
    std::string initial_dir;
    std::string file;  // the file buffer as the program passed it
    DWORD flags;
    int ok;
    std::string answer;
};
const std::vector<PlatFileDialogRecord>& plat_test_filedlg_transcript();
// Shows the dialog window even headless when nothing is scripted, so that a
// test can work it through input (from the idle hook while it waits).
void plat_test_filedlg_interactive(bool on);
