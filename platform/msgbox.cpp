// MessageBoxA. Headless it prints "title: text" to standard error and answers
// OK, or No to a question (Cancel where neither is offered), unless the test
// interface scripted an answer. Every box goes into the transcript.
#include <cstdio>
#include <deque>

#include "platform/testing.h"
#include "platform/win_user.h"

namespace {

std::deque<int>& scripted()
{
    static std::deque<int> q;
    return q;
}

std::vector<PlatMessageBoxRecord>& transcript()
{
    static std::vector<PlatMessageBoxRecord> t;
    return t;
}

int default_answer(UINT style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL: return IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

}  // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR title, UINT style)
{
    const char* t = title ? title : "Error";
    const char* s = text ? text : "";
    fprintf(stderr, "%s: %s\n", t, s);
    int answer = default_answer(style);
    if (!scripted().empty()) {
        answer = scripted().front();
        scripted().pop_front();
    }
    transcript().push_back(PlatMessageBoxRecord{t, s, style, answer});
    return answer;
}

void plat_test_msgbox_answer(int answer) { scripted().push_back(answer); }
const std::vector<PlatMessageBoxRecord>& plat_test_msgbox_transcript() { return transcript(); }

void plat_msgbox_reset()
{
    scripted().clear();
    transcript().clear();
}
