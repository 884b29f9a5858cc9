// The window library's requesters (text, number and value requesters)
// answered as the user answers them. Each time a requester waits, the next
// scripted answer replaces the text of its first field (erase, type, Enter)
// and "OK" confirms it at the next wait; a missing answer (or none left)
// cancels with "Abbruch". Install `answer` as the idle hook while a
// requester may be asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/list.h"
#include "platform/testing.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace requester_answers {

inline std::vector<std::optional<std::string>> answers;
inline std::vector<std::string> titles;     // of the requesters answered, in order
inline std::vector<std::string> proposals;  // the first field's text as each was shown
// Input the user gives right after confirming the last answer.
inline void (*after_last)() = nullptr;
inline TwinWindow* typed_into = nullptr;  // the requester whose field holds the typed answer

inline void script(std::vector<std::optional<std::string>> given)
{
    answers = std::move(given);
    titles.clear();
    proposals.clear();
    typed_into = nullptr;
}
// Counts typed one per requester.
inline void script_counts(const std::vector<int32_t>& counts)
{
    std::vector<std::optional<std::string>> given;
    for (int32_t n : counts)
        given.emplace_back(std::to_string(n));
    script(given);
}

inline TwinWindow* shown()
{
    for (ListNode* n = twin_open_windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w->data && w->data->requester)
            return w;
    }
    return nullptr;
}

inline TgadField* first_field(TwinWindow* w)
{
    TgadField* field = nullptr;
    for (ListNode* n = w->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        const bool is_field = g->type == TGAD_STRING || g->type == TGAD_INT || g->type == TGAD_FLOAT;
        if (is_field && (!field || g->y < field->head.y))
            field = reinterpret_cast<TgadField*>(g);
    }
    return field;
}

inline void press(TwinWindow* w, const std::string& label)
{
    for (ListNode* n = w->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->type == TGAD_BUTTON && g->label && label == g->label) {
            plat_test_click(w->x + g->x + g->w / 2, w->y + g->y + g->h / 2, 0);
            return;
        }
    }
    ADD_FAILURE() << "no button " << label;
}

inline int answer()
{
    TwinWindow* w = shown();
    if (!w)
        return 0;
    if (w == typed_into) {
        typed_into = nullptr;
        press(w, "OK");
        if (answers.empty() && after_last)
            after_last();
        return 1;
    }
    titles.emplace_back(w->title);
    TgadField* field = first_field(w);
    proposals.emplace_back(field && field->text ? field->text : "");
    if (answers.empty() || !answers.front()) {
        if (!answers.empty())
            answers.erase(answers.begin());
        press(w, "Abbruch");
        return 1;
    }
    plat_test_type((std::string(40, '\b') + *answers.front() + "\r").c_str());
    answers.erase(answers.begin());
    typed_into = w;
    return 1;
}

}  // namespace requester_answers
