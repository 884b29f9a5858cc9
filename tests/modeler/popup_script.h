// The pop-up choice list answered as a user answers it: while the list waits,
// answer_popup presses the button of the next scripted index (Escape when
// none is left) and keeps the list's title and labels.
#pragma once

#include <string>
#include <vector>

#include "base/list.h"
#include "platform/windows.h"
#include "tovak/tgad.h"
#include "tovak/treq_buttons.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_window.h"

namespace popup_script {

inline std::vector<int> answers;                     // the indices to choose, first in first out
inline std::vector<std::vector<std::string>> shown;  // each list shown: its title, then its labels

inline void reset()
{
    answers.clear();
    shown.clear();
}

// The choice list waiting for an answer: the newest open window, a grid of
// buttons, while the hotkeys are off for it and it is no requester.
inline TwinWindow* waiting_list()
{
    if (!twin_open_windows || !twin_hotkeys_off)
        return nullptr;
    auto* w = reinterpret_cast<TwinWindow*>(twin_open_windows->data);
    if (!w->data || w->data->requester || !treq_choice_gadget(w, 0))
        return nullptr;
    return w;
}

// 1 when a list was waiting and got its answer.
inline int answer_popup()
{
    TwinWindow* list = waiting_list();
    if (!list)
        return 0;
    std::vector<std::string> seen{list->title};
    for (int i = 0; treq_choice_gadget(list, i); i++) {
        TwinGadget* g = tgad_find(treq_choice_gadget(list, i));
        seen.emplace_back(g && g->label ? g->label : "");
    }
    shown.push_back(seen);
    if (answers.empty()) {
        twin_key_event(list, 27);
    } else {
        int index = answers.front();
        answers.erase(answers.begin());
        treq_click_gadget(treq_choice_gadget(list, index), 0);
    }
    // Wakes the list's loop, which then sees that it ended.
    if (list->open && list->data && list->data->hwnd)
        PostMessageA(list->data->hwnd, WM_NULL, 0, 0);
    return 1;
}

}  // namespace popup_script
