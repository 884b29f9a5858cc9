// The help viewer over the help files of the home template, and what it
// shows: the topics of its open pages and the texts of its "Info" windows.
#pragma once

#include <string>
#include <vector>

#include "base/list.h"
#include "modeler/help/help.h"

inline void help_pages_start()
{
    const std::string dir = std::string(QVL3_SOURCE_DIR) + "/modeler/home/hilfe/";
    help_init((dir + "help_ind.txt").c_str());
    help_add_directory(dir.c_str());
}

// The topics of the open help pages, oldest first.
inline std::vector<std::string> help_pages_shown()
{
    std::vector<std::string> out;
    for (ListNode* n = help_windows; n; n = n->next) {
        auto* hw = reinterpret_cast<HelpWindow*>(n->data);
        if (hw->name[0])
            out.insert(out.begin(), hw->name);
    }
    return out;
}

// The texts of the open "Info" windows, oldest first: each line the window
// holds ended by a line feed.
inline std::vector<std::string> info_pages_shown()
{
    std::vector<std::string> out;
    for (ListNode* n = help_windows; n; n = n->next) {
        auto* hw = reinterpret_cast<HelpWindow*>(n->data);
        if (!hw->own_lines)
            continue;
        std::string text;
        for (char** line = hw->own_lines; *line; line++)
            text += std::string(*line) + "\n";
        out.insert(out.begin(), text);
    }
    return out;
}
