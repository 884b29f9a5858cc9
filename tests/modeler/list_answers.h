// The window library's list choice answered as the user answers it: the
// lines whose texts are wanted are clicked, then "OK"; with none of them
// offered the list is escaped. The titles of the lists answered are kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/list.h"
#include "platform/testing.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace list_answers {

inline std::vector<std::string> titles;

inline TgadListView* running()
{
    for (ListNode* n = tgad_all; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->type == TGAD_LIST_VIEW && g->window && g->window->data && g->window->data->requester)
            return reinterpret_cast<TgadListView*>(g);
    }
    return nullptr;
}

// Answers the running list choice with the lines whose texts `want`
// accepts; 0 when none runs.
template <typename Want>
inline int choose_if(Want want)
{
    TgadListView* lv = running();
    if (!lv)
        return 0;
    TwinWindow* w = lv->head.window;
    titles.emplace_back(w->title);
    int line = 0, picked = 0;
    for (ListNode* n = lv->items; n; n = n->next, line++) {
        auto* item = reinterpret_cast<TgadListItem*>(n->data);
        const std::string text = lv->item_text ? lv->item_text(item->data) : "";
        if (!want(text))
            continue;
        const int row = line - lv->top;
        if (row < 0 || row >= lv->visible) {
            ADD_FAILURE() << text << " is not in sight";
            continue;
        }
        plat_test_click(w->x + lv->lines_x + 3, w->y + lv->lines_y + row * lv->line_h + lv->line_h / 2, 0);
        picked++;
    }
    if (picked)
        plat_test_click(w->x + lv->ok_x + lv->buttons_w / 2, w->y + lv->buttons_y + lv->buttons_h / 2, 0);
    else
        plat_test_key(VK_ESCAPE, 27);
    return 1;
}

// The lines of these texts.
inline int choose(const std::vector<std::string>& wanted)
{
    return choose_if([&wanted](const std::string& text) {
        for (const std::string& t : wanted)
            if (t == text)
                return true;
        return false;
    });
}
// Every line.
inline int choose_all()
{
    return choose_if([](const std::string&) { return true; });
}

}  // namespace list_answers
