// Simple requesters driven by scripted input (one step each time the modal
// loop runs dry), message boxes through the transcript, and text labels.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/tovak/tovak_fixture.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"

namespace {

using Step = std::function<void()>;
std::vector<Step> g_steps;
size_t g_next = 0;

int run_step()
{
    if (g_next >= g_steps.size())
        return 0;  // the script is used up: the wait is a fault
    g_steps[g_next++]();
    return 1;
}

// The requester that is running.
TwinWindow* requester()
{
    for (ListNode* n = twin_open_windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w->data && w->data->requester)
            return w;
    }
    return nullptr;
}

Step type(std::string text)
{
    return [text] { plat_test_type(text.c_str()); };
}
Step enter()
{
    return [] { plat_test_key(VK_RETURN, 13); };
}
// Replaces the field's text as the user would: erase, type, Enter.
Step answer(std::string text) { return type(std::string(40, '\b') + text + "\r"); }
Step press(std::string label)
{
    return [label] {
        TwinWindow* w = requester();
        ASSERT_TRUE(w);
        for (ListNode* n = w->data->gadgets; n; n = n->next) {
            auto* g = reinterpret_cast<TwinGadget*>(n->data);
            if (g->type == TGAD_BUTTON && g->label && label == g->label) {
                plat_test_click(w->x + g->x + g->w / 2, w->y + g->y + g->h / 2, 0);
                return;
            }
        }
        FAIL() << "no button " << label;
    };
}
Step close_box()
{
    return [] {
        TwinWindow* w = requester();
        ASSERT_TRUE(w);
        plat_test_click(w->x + w->w - 1 - 10, w->y + 10, 0);
    };
}
Step drag_by(int dx, int dy)
{
    return [dx, dy] {
        TwinWindow* w = requester();
        ASSERT_TRUE(w);
        plat_test_mouse_down(w->x + 20, w->y + 8, 0);
        plat_test_mouse_move(w->x + 20 + dx, w->y + 8 + dy);
        plat_test_mouse_up(w->x + 20 + dx, w->y + 8 + dy, 0);
    };
}
// The program is told to end while the requester waits (a quit message, as
// a close signal gives one too).
Step program_ends()
{
    return [] { PostQuitMessage(0); };
}
// Takes the quit message the requester leaves for the program's own loop.
bool quit_left_behind()
{
    MSG m;
    bool quit = false;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        quit = quit || m.message == WM_QUIT;
    return quit;
}
Step expect_at(int x, int y)
{
    return [x, y] {
        TwinWindow* w = requester();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->x, x);
        EXPECT_EQ(w->y, y);
    };
}

class Treq : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        ASSERT_EQ(treq_init(), 1);
        win = open_window(100, 100, 400, 300);
        ASSERT_TRUE(win);
        plat_test_set_idle_hook(run_step);
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        treq_exit();
        twin_dispose_window(win);
        TovakTest::TearDown();
    }
    // Runs the steps; every step must have been used.
    void script(std::vector<Step> steps)
    {
        g_steps = std::move(steps);
        g_next = 0;
    }
    void expect_script_used() { EXPECT_EQ(g_next, g_steps.size()); }
    TwinWindow* win = nullptr;
};

TEST_F(Treq, StringRequesterAnswers)
{
    struct Case {
        const char* name;
        const char* default_text;
        std::vector<Step> steps;
        const char* expect;  // null: no answer
    } cases[] = {
        {"typed and Enter", nullptr, {type("Haus"), enter()}, "Haus"},
        {"typed and OK", nullptr, {type("Haus"), press("OK")}, "Haus"},
        {"default and OK", "Dach", {press("OK")}, "Dach"},
        {"Abbruch", "Dach", {type("x"), press("Abbruch")}, nullptr},
        {"close box", "Dach", {close_box()}, nullptr},
        // An empty field ignores Enter and "OK"; only "Abbruch" ends it.
        {"empty field", nullptr, {enter(), press("OK"), press("Abbruch")}, nullptr},
        // The program's end is no answer; the program still ends.
        {"program ends", "Dach", {type("x"), program_ends()}, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.steps);
        const char* got = treq_ask_string(win, "Name des Objekts", c.default_text);
        expect_script_used();
        EXPECT_EQ(quit_left_behind(), std::string(c.name) == "program ends");
        if (c.expect)
            EXPECT_STREQ(got, c.expect);
        else
            EXPECT_EQ(got, nullptr);
        EXPECT_EQ(requester(), nullptr);
    }
}

TEST_F(Treq, StringFieldKeepsAtMost98Characters)
{
    script({type(std::string(150, 'a')), enter()});
    const char* got = treq_ask_string(win, "Text", nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(got), std::string(98, 'a'));
}

TEST_F(Treq, NumberRequestersAcceptOnlyNumbers)
{
    static const std::string too_large(60, '9');
    struct Case {
        bool is_float;
        const char* typed;  // null: "Abbruch"
        int expect;
        double value;  // the result afterwards (starts at 7)
    } cases[] = {
        {false, "12", 1, 12},        {false, "-12", 1, -12},
        {false, "+3", 1, 3},         {false, "abc", 0, 7},
        {false, "12abc", 1, 12},     {false, "1,5", 1, 1},
        {false, "1.5", 1, 1},        {false, ".5", 0, 7},
        {false, "-", 0, 7},          {false, "2147483647", 1, 2147483647.0},
        {false, "2147483648", 0, 7}, {false, "99999999999999999999", 0, 7},
        {false, nullptr, 0, 7},      {true, "1.5", 1, 1.5},
        {true, "-2", 1, -2},         {true, "1,5", 0, 7},
        {true, "abc", 0, 7},         {true, "2x", 0, 7},
        {true, ".", 0, 7},           {true, "-.5", 1, -0.5},
        {true, "1.2.3", 1, 1.2},     {true, too_large.c_str(), 0, 7},
        {true, nullptr, 0, 7},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.is_float ? "float " : "int ") + (c.typed ? c.typed : "Abbruch"));
        if (c.typed)
            script({answer(c.typed)});
        else
            script({press("Abbruch")});
        if (c.is_float) {
            float v = 7;
            EXPECT_EQ(treq_ask_float(win, "Wert", 0.5f, &v), c.expect);
            EXPECT_FLOAT_EQ(v, static_cast<float>(c.value));
        } else {
            int32_t v = 7;
            EXPECT_EQ(treq_ask_int(win, "Anzahl", 3, &v), c.expect);
            EXPECT_EQ(v, static_cast<int32_t>(c.value));
        }
        expect_script_used();
    }
}

TEST_F(Treq, ValuesRequester)
{
    const char* labels[] = {"Breite", "Hoehe", "Tiefe"};
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int expect;
        std::vector<int32_t> values;
    } cases[] = {
        // The first field has the focus; Enter moves on to the next.
        {"edited and OK", {answer("42"), answer("5"), press("OK")}, 1, {42, 5, 3}},
        // Text typed without Enter never reached the value.
        {"typed, no Enter", {type("\b9"), press("OK")}, 1, {1, 2, 3}},
        {"OK unchanged", {press("OK")}, 1, {1, 2, 3}},
        {"edited and Abbruch", {answer("42"), press("Abbruch")}, 0, {1, 2, 3}},
        {"edited and closed", {answer("42"), close_box()}, 0, {1, 2, 3}},
        // The program's end is no answer: nothing is taken; the program still ends.
        {"edited and program ends", {answer("42"), program_ends()}, 0, {1, 2, 3}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.steps);
        std::vector<int32_t> values{1, 2, 3};
        EXPECT_EQ(treq_ask_values(win, "Masse", 3, labels, values.data()), c.expect);
        EXPECT_EQ(values, c.values);
        expect_script_used();
        EXPECT_EQ(quit_left_behind(), std::string(c.name) == "edited and program ends");
        EXPECT_EQ(requester(), nullptr);
    }
}

// For no values up to the most it holds, the requester shows its fields and
// buttons inside the window, all of one height, none over another, and OK
// answers 1.
TEST_F(Treq, ValuesRequesterLaysOutEveryCount)
{
    for (int n : {0, 1, 3, TREQ_MAX_VALUES}) {
        SCOPED_TRACE(n);
        std::vector<int32_t> values(static_cast<size_t>(n), 6);
        std::vector<const char*> labels(static_cast<size_t>(n), "Wert");
        Step look = [n] {
            TwinWindow* w = requester();
            ASSERT_TRUE(w);
            std::vector<TwinGadget*> shown;
            for (ListNode* k = w->data->gadgets; k; k = k->next)
                shown.push_back(reinterpret_cast<TwinGadget*>(k->data));
            EXPECT_EQ(shown.size(), static_cast<size_t>(n + 2));
            for (size_t i = 0; i < shown.size(); i++) {
                const TwinGadget* a = shown[i];
                // Buttons are as tall as the value fields.
                EXPECT_EQ(a->h, shown[0]->h) << "gadget " << i;
                EXPECT_TRUE(a->x >= 0 && a->y >= 0 && a->x + a->w <= w->w && a->y + a->h <= w->h)
                    << "gadget " << i << " outside the window";
                for (size_t j = i + 1; j < shown.size(); j++) {
                    const TwinGadget* b = shown[j];
                    EXPECT_FALSE(a->x < b->x + b->w && b->x < a->x + a->w && a->y < b->y + b->h && b->y < a->y + a->h)
                        << "gadgets " << i << " and " << j << " overlap";
                }
            }
        };
        script({look, press("OK")});
        EXPECT_EQ(treq_ask_values(win, "Werte", n, labels.data(), values.data()), 1);
        EXPECT_EQ(values, std::vector<int32_t>(static_cast<size_t>(n), 6));
        expect_script_used();
    }
}

TEST_F(Treq, RefusedWithoutRunning)
{
    script({});
    std::vector<int32_t> values(21, 4);
    std::vector<const char*> labels(21, "Wert");
    // More values than the requester holds are refused, the values unchanged.
    EXPECT_EQ(treq_ask_values(win, "Viele", 21, labels.data(), values.data()), 0);
    EXPECT_EQ(values, std::vector<int32_t>(21, 4));
    EXPECT_EQ(treq_ask_values(win, "Negativ", -1, labels.data(), values.data()), 0);
    // A window without a screen: failure at once.
    TwinWindow no_screen{};
    no_screen.data = win->data;
    int32_t v = 9;
    float f = 9;
    EXPECT_EQ(treq_ask_string(&no_screen, "Text", "a"), nullptr);
    EXPECT_EQ(treq_ask_int(&no_screen, "Zahl", 1, &v), 0);
    EXPECT_EQ(treq_ask_float(&no_screen, "Zahl", 1, &f), 0);
    EXPECT_EQ(treq_ask_values(&no_screen, "Werte", 1, labels.data(), values.data()), 0);
    EXPECT_EQ(treq_ask_string(nullptr, "Text", "a"), nullptr);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(f, 9);
    expect_script_used();
}

TEST_F(Treq, PositionIsKeptWhereTheUserLeftIt)
{
    EXPECT_EQ(treq_last_x, 50);
    EXPECT_EQ(treq_last_y, 50);
    script({expect_at(50, 50), drag_by(100, 60), press("Abbruch")});
    EXPECT_EQ(treq_ask_string(win, "Text", nullptr), nullptr);
    expect_script_used();
    EXPECT_EQ(treq_last_x, 150);
    EXPECT_EQ(treq_last_y, 110);
    // The value requester shares the position and keeps it moved too.
    const char* label = "Wert";
    int32_t value = 1;
    script({expect_at(150, 110), drag_by(-40, 20), press("OK")});
    EXPECT_EQ(treq_ask_values(win, "Werte", 1, &label, &value), 1);
    expect_script_used();
    EXPECT_EQ(treq_last_x, 110);
    EXPECT_EQ(treq_last_y, 130);
    script({expect_at(110, 130), press("Abbruch")});
    EXPECT_EQ(treq_ask_string(win, "Text", nullptr), nullptr);
    expect_script_used();
}

TEST_F(Treq, WindowsAreKeptOnTheScreen)
{
    // A prompt wider than the screen: x becomes 0, never negative.
    std::string wide(300, 'W');
    treq_last_x = 500;
    script({expect_at(0, 50), press("Abbruch")});
    EXPECT_EQ(treq_ask_string(win, wide.c_str(), nullptr), nullptr);
    expect_script_used();
    EXPECT_EQ(treq_last_x, 0);
    // Near the bottom right corner: moved up and left to fit.
    treq_last_x = 1000;
    treq_last_y = 760;
    script({[] {
                TwinWindow* w = requester();
                ASSERT_TRUE(w);
                EXPECT_LE(w->x + w->w, 1024);
                EXPECT_LE(w->y + w->h, 768);
                EXPECT_GT(w->x, 0);
                EXPECT_GT(w->y, 0);
            },
            press("Abbruch")});
    EXPECT_EQ(treq_ask_string(win, "Text", nullptr), nullptr);
    expect_script_used();
}

TEST_F(Treq, MessageAndQuestionBoxes)
{
    struct Case {
        bool ask;
        int scripted;  // the box's answer; 0 when showing it failed
        int expect;
    } cases[] = {{false, IDOK, 1}, {false, 0, 0}, {true, IDYES, 1}, {true, IDNO, 0}, {true, 0, 0}};
    for (auto& c : cases) {
        plat_test_msgbox_answer(c.scripted);
        int got = c.ask ? treq_ask(win, "Wirklich loeschen?") : treq_message(nullptr, "Datei fehlt : a.scn");
        EXPECT_EQ(got, c.expect);
        const PlatMessageBoxRecord& r = plat_test_msgbox_transcript().back();
        EXPECT_EQ(r.title, c.ask ? "Frage" : "Meldung");
        EXPECT_EQ(r.text, c.ask ? "Wirklich loeschen?" : "Datei fehlt : a.scn");
        EXPECT_EQ(r.style, c.ask ? UINT(MB_YESNO | MB_TASKMODAL) : UINT(MB_OK | MB_TASKMODAL));
    }
    EXPECT_EQ(plat_test_msgbox_transcript().size(), std::size(cases));
}

class TreqLabel : public Treq {
protected:
    std::vector<BYTE> pixels()
    {
        std::vector<BYTE> px;
        int w = 0, h = 0;
        EXPECT_EQ(plat_test_snapshot(win->data->hwnd, px, &w, &h), 1);
        return px;
    }
};

TEST_F(TreqLabel, TableOfFiftySlots)
{
    for (int i = 0; i < TDRAW_LABELS; ++i)
        ASSERT_EQ(tdraw_label_new(win, 1, 2, 10, 10 + i), i);
    EXPECT_EQ(tdraw_label_count, 50);
    EXPECT_EQ(tdraw_label_new(win, 1, 2, 10, 10), -1);
    tdraw_label_free(7);
    tdraw_label_free(7);  // an empty slot is ignored
    EXPECT_EQ(tdraw_label_count, 49);
    EXPECT_EQ(tdraw_label_new(win, 3, 4, 5, 6), 7);
    EXPECT_EQ(tdraw_labels[7]->index, 7);
    EXPECT_EQ(tdraw_labels[7]->colour, 3);
    EXPECT_STREQ(tdraw_labels[7]->text, "");
    for (int bad : {-1, 50, 1000}) {  // indices outside the table are ignored
        tdraw_label_set_text(bad, "x");
        tdraw_label_free(bad);
    }
    treq_exit();
    EXPECT_EQ(tdraw_label_count, 0);
    for (TwinLabel* l : tdraw_labels)
        EXPECT_EQ(l, nullptr);
}

TEST_F(TreqLabel, TextIsCutToTheBuffer)
{
    int l = tdraw_label_new(win, tdraw_black_color(win), tdraw_background_color(win), 20, 40);
    tdraw_label_set_text(l, std::string(150, 'x').c_str());
    EXPECT_EQ(std::string(tdraw_labels[l]->text), std::string(99, 'x'));
    // A two-byte character that would not fit whole is left out.
    tdraw_label_set_text(l, (std::string(98, 'y') + "\xC3\xA4" + "z").c_str());
    EXPECT_EQ(std::string(tdraw_labels[l]->text), std::string(98, 'y'));
}

TEST_F(TreqLabel, NewTextErasesTheOldOne)
{
    int l = tdraw_label_new(win, tdraw_black_color(win), tdraw_background_color(win), 20, 60);
    std::vector<BYTE> blank = pixels();
    tdraw_label_set_text(l, "Welt");
    std::vector<BYTE> welt = pixels();
    EXPECT_NE(welt, blank);
    tdraw_label_set_text(l, "Hallo 123");
    EXPECT_NE(pixels(), welt);
    tdraw_label_set_text(l, "Welt");
    EXPECT_EQ(pixels(), welt);
    tdraw_label_set_text(l, "");
    EXPECT_EQ(pixels(), blank);
    // Null redraws the current text after the window was cleared; the
    // window's colour and mode stay as they were.
    tdraw_label_set_text(l, "Welt");
    tdraw_set_color(win, tdraw_background_color(win));
    tdraw_fill_rect(win, 10, 30, 200, 80);
    tdraw_set_color(win, 5);
    tdraw_mode_complement(win);
    tdraw_label_set_text(l, nullptr);
    EXPECT_EQ(pixels(), welt);
    EXPECT_EQ(tdraw_get_color(win), 5);
    EXPECT_EQ(tdraw_get_mode(win), TDRAW_MODE_COMPLEMENT);
}

}  // namespace
