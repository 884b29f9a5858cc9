// The message boxes the modeler showed, read from the platform's transcript
// as a list of their texts: the notices ("Meldung") or the questions
// ("Frage") since the list was last cleared. Questions get the answers
// scripted with answer_yes; unscripted boxes take their default (a question
// "no").
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/windows.h"

class BoxTexts {
public:
    explicit BoxTexts(const char* title) : title_(title) {}
    void clear() { from_ = plat_test_msgbox_transcript().size(); }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        const auto& all = plat_test_msgbox_transcript();
        for (size_t i = from_ < all.size() ? from_ : all.size(); i < all.size(); i++)
            if (all[i].title == title_)
                out.push_back(all[i].text);
        return out;
    }
    size_t size() const { return texts().size(); }
    bool empty() const { return texts().empty(); }
    std::string operator[](size_t i) const { return texts().at(i); }
    std::string back() const { return empty() ? std::string() : texts().back(); }
    friend bool operator==(const BoxTexts& a, const std::vector<std::string>& b) { return a.texts() == b; }
    friend std::ostream& operator<<(std::ostream& out, const BoxTexts& a)
    {
        for (const std::string& t : a.texts())
            out << '"' << t << "\" ";
        return out;
    }

private:
    const char* title_;
    size_t from_ = 0;
};

// The next n boxes are answered "yes" (a notice in between takes one).
inline void answer_yes(int n)
{
    for (int i = 0; i < n; i++)
        plat_test_msgbox_answer(IDYES);
}
