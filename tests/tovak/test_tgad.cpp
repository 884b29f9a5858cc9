// Gadgets: ids, placement, hit tests, buttons, toggles, cycles, slider steps,
// entry fields typed into, number texts, list views.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tovak/tovak_fixture.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"

namespace {

std::vector<std::string> g_log;

void on_button(intptr_t user) { g_log.push_back("button " + std::to_string(user)); }
void on_on(intptr_t user) { g_log.push_back("on " + std::to_string(user)); }
void on_off(intptr_t user) { g_log.push_back("off " + std::to_string(user)); }
void on_cycle(intptr_t, int choice) { g_log.push_back("cycle " + std::to_string(choice)); }
void on_begin(intptr_t, float v) { g_log.push_back("begin " + std::to_string(static_cast<int>(v))); }
void on_change(intptr_t, float v) { g_log.push_back("change " + std::to_string(static_cast<int>(v))); }
void on_end(intptr_t, float v) { g_log.push_back("end " + std::to_string(static_cast<int>(v))); }
void on_string(intptr_t, const char* text) { g_log.push_back(std::string("string ") + text); }
void on_int(intptr_t, int32_t v) { g_log.push_back("int " + std::to_string(v)); }
void on_float(intptr_t, float v)
{
    char b[32];
    snprintf(b, sizeof b, "float %.2f", static_cast<double>(v));
    g_log.push_back(b);
}
int on_mouse(TwinWindow*, int, int)
{
    g_log.push_back("mouse");
    return 1;
}

class Tgad : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_log.clear();
        win = open_window(100, 100, 400, 300);
        ASSERT_TRUE(win);
    }
    void TearDown() override
    {
        twin_dispose_window(win);
        TovakTest::TearDown();
    }
    // A click at window coordinates.
    void click(int x, int y, int button = 0)
    {
        plat_test_click(win->x + x, win->y + y, button);
        plat_test_run_until_idle();
    }
    void type(const char* text)
    {
        plat_test_type(text);
        plat_test_run_until_idle();
    }
    TwinGadget* g(int id) { return tgad_find(id); }
    TgadField* field(int id) { return reinterpret_cast<TgadField*>(tgad_find(id)); }
    TgadSlider* slider(int id) { return reinterpret_cast<TgadSlider*>(tgad_find(id)); }
    void scroll(int id, int code, int pos = 0)
    {
        SendMessageA(win->data->hwnd, WM_HSCROLL, static_cast<WPARAM>((pos << 16) | code),
                     reinterpret_cast<LPARAM>(g(id)->native));
    }
    TwinWindow* win = nullptr;
};

TEST_F(Tgad, IdsAndFittingRectangles)
{
    int a = tgad_button(win, 10, 30, 50, 20, "A", 0, nullptr, 1, on_button);
    int b = tgad_toggle(win, 70, 30, 50, 20, "B", 0, nullptr, 2, on_on, on_off);
    ASSERT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_GT(tgad_button(win, 0, 40, 400, 20, nullptr, 0, nullptr, 0, nullptr), b);
    struct Case {
        int x, y, w, h;
    } refused[] = {{0, 40, 401, 20}, {-1, 40, 10, 10}, {10, -1, 10, 10}, {10, 290, 10, 11}};
    for (const Case& c : refused)
        EXPECT_EQ(tgad_button(win, c.x, c.y, c.w, c.h, "x", 0, nullptr, 0, nullptr), 0) << c.x << " " << c.w;
    EXPECT_EQ(tgad_button(nullptr, 0, 0, 1, 1, nullptr, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(g(a)->type, TGAD_BUTTON);
    EXPECT_EQ(g(a)->enabled, 1);
    EXPECT_EQ(g(a)->native_state, 0);
}

TEST_F(Tgad, LabelPlacement)
{
    int lw = 0, lh = 0;
    tgad_text_size(win, "Wert", &lw, &lh);
    ASSERT_GT(lw, 0);
    struct Case {
        int placement, x, y;
    } cases[] = {
        {TGAD_LABEL_LEFT, -8 - lw, 20},
        {TGAD_LABEL_RIGHT, 60 + 8, 20},
        {TGAD_LABEL_ABOVE, (60 - lw) / 2, -(lh / 4)},
        {TGAD_LABEL_BELOW, (60 - lw) / 2, lh + 20},
        {7, (60 - lw) / 2, lh + (20 - lh) / 2 - tdraw_text_descent(win)},  // centred with its descent
    };
    for (const Case& c : cases) {
        int id = tgad_button(win, 100, 100, 60, 20, "Wert", c.placement, nullptr, 0, nullptr);
        EXPECT_EQ(g(id)->label_x, c.x) << c.placement;
        EXPECT_EQ(g(id)->label_y, c.y) << c.placement;
        EXPECT_STREQ(g(id)->label, "Wert");
        int s = tgad_hslider(win, 100, 150, 60, 20, "Wert", c.placement, 0, 1, 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(g(s)->label_y, c.y - 3) << c.placement;  // slider labels sit 3 pixels higher
    }
    static const int16_t words[] = {1, 1, 0, 0, 9, 9};
    static const TwinPictureDescription picture{10, 10, 1, 6, words};
    int p = tgad_button(win, 100, 200, 60, 20, "Wert", 1, &picture, 0, nullptr);
    EXPECT_EQ(g(p)->label, nullptr);  // a picture button has no label
    ASSERT_TRUE(g(p)->picture);
    EXPECT_EQ(g(p)->picture->words[2], 101);  // scaled into the gadget, one pixel inside
    EXPECT_EQ(g(p)->picture->words[3], 201);
    // Its 10 x 10 units spread over the 58 x 18 pixels inside the frame: unit 9
    // ends 9/10 of the way.
    EXPECT_EQ(g(p)->picture->words[4], 101 + 9 * 58 / 10);
    EXPECT_EQ(g(p)->picture->words[5], 201 + 9 * 18 / 10);
}

TEST_F(Tgad, ButtonToggleAndCycleClicks)
{
    twin_add_mouse_handler(win, TWIN_LEFT_DOWN | TWIN_RIGHT_DOWN, on_mouse);
    static const char* const items[] = {"rot", "grün", "blau"};
    int b = tgad_button(win, 20, 40, 60, 20, "Los", 0, nullptr, 5, on_button);
    int t = tgad_toggle(win, 100, 40, 60, 20, "An", 0, nullptr, 6, on_on, on_off);
    int c = tgad_cycle(win, 180, 40, 60, 20, "Farbe", 3, 3, 0, items, on_cycle);
    click(50, 50);
    click(130, 50);
    click(130, 50);
    click(210, 50);
    click(210, 50);
    click(210, 50);
    EXPECT_EQ(g_log, (std::vector<std::string>{"button 5", "on 6", "off 6", "cycle 1", "cycle 2", "cycle 0"}));
    g_log.clear();
    click(20, 50);     // on the left edge: not inside
    click(50, 50, 1);  // the right button reaches the handlers
    EXPECT_EQ(g_log, (std::vector<std::string>{"mouse", "mouse"}));
    g_log.clear();
    tgad_disable(b);
    click(50, 50);
    EXPECT_TRUE(g_log.empty());  // a disabled gadget does nothing, and the click is not passed on
    tgad_enable(b);
    tgad_click_button(b);
    tgad_click_toggle(t);
    tgad_toggle_on(t, 1);  // on already: nothing
    tgad_toggle_off(t, 0);
    tgad_trigger(c);  // a cycle has no release action
    EXPECT_EQ(g_log, (std::vector<std::string>{"button 5", "on 6"}));
    EXPECT_EQ(reinterpret_cast<TgadToggle*>(g(t))->state, 0);
}

TEST_F(Tgad, SetCycleStepsAndRefusesBadChoices)
{
    static const char* const items[] = {"a", "b", "c", "d"};
    int c = tgad_cycle(win, 10, 40, 60, 20, nullptr, 3, 4, 0, items, on_cycle);
    tgad_set_cycle(c, 0);  // the current choice: nothing
    EXPECT_TRUE(g_log.empty());
    tgad_set_cycle(c, 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"cycle 1", "cycle 2"}));
    g_log.clear();
    tgad_set_cycle(c, 1);  // wraps round
    EXPECT_EQ(g_log, (std::vector<std::string>{"cycle 3", "cycle 0", "cycle 1"}));
    g_log.clear();
    for (int bad : {-1, 4, 1000, -1000})
        tgad_set_cycle(c, bad);
    tgad_set_cycle_quiet(c, -2, 1);
    tgad_set_cycle_quiet(c, 4, 1);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(reinterpret_cast<TgadCycle*>(g(c))->choice, 1);
    tgad_set_cycle_quiet(c, 3, 0);
    tgad_set_cycle_quiet(c, 0, 1);
    EXPECT_EQ(g_log, std::vector<std::string>{"cycle 0"});
    // Calls on an id of another kind do nothing.
    int b = tgad_button(win, 100, 40, 60, 20, nullptr, 0, nullptr, 0, nullptr);
    tgad_set_cycle(b, 0);
    tgad_set_int(c, 5, 1);
    EXPECT_EQ(tgad_get_float(c), 0.0f);
    EXPECT_EQ(tgad_find(99999), nullptr);
}

TEST_F(Tgad, SliderSteps)
{
    int s = tgad_hslider(win, 20, 60, 200, 16, "Wert", 1, 0.0f, 100.0f, 0, on_begin, on_change, on_end);
    EXPECT_EQ(slider(s)->value_x, 50.0f);
    tgad_realize(s);
    ASSERT_TRUE(g(s)->native);
    EXPECT_EQ(g(s)->native_state, 1);
    EXPECT_EQ(GetScrollPos(g(s)->native, SB_CTL), 50);
    struct Case {
        int start, code, expect;
    } cases[] = {
        {50, SB_LINEDOWN, 55}, {3, SB_LINEUP, 0},    {90, SB_PAGEDOWN, 100}, {30, SB_PAGEUP, 10},
        {40, SB_TOP, 0},       {40, SB_BOTTOM, 100}, {97, SB_LINEDOWN, 100},
    };
    for (const Case& c : cases) {
        tgad_set_slider(s, static_cast<float>(c.start), 0);
        g_log.clear();
        scroll(s, c.code);
        EXPECT_EQ(slider(s)->position, c.expect) << c.start << " " << c.code;
        EXPECT_EQ(GetScrollPos(g(s)->native, SB_CTL), c.expect);
        EXPECT_EQ(g_log,
                  (std::vector<std::string>{"begin " + std::to_string(c.start), "end " + std::to_string(c.expect)}));
        EXPECT_EQ(slider(s)->dragging, 0);
    }
    // A drag: begin once, change while tracking, end with end-scroll.
    g_log.clear();
    scroll(s, SB_THUMBTRACK, 30);
    scroll(s, SB_THUMBTRACK, 35);
    EXPECT_EQ(slider(s)->dragging, 1);
    scroll(s, SB_THUMBPOSITION, 35);
    scroll(s, SB_ENDSCROLL);
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 100", "change 30", "change 35", "change 35", "end 35"}));
    // By program: clamped, and with notify all three callbacks.
    g_log.clear();
    tgad_set_slider(s, 250.0f, 1);
    EXPECT_EQ(slider(s)->value_x, 100.0f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 100", "change 100", "end 100"}));
}

// A value is shown at the nearest position, not cut off: 0.35 of 0..1 is a
// float just below 0.35 and still stands at 35.
TEST_F(Tgad, SliderPositionIsTheNearestStep)
{
    struct Case {
        float lo, hi, value;
        int position;
    } cases[] = {{0, 1, 0.35f, 35}, {0, 1, 0.29f, 29}, {10, 20, 12.9f, 29}, {0, 1, 0.994f, 99}};
    for (const Case& c : cases) {
        int s = tgad_hslider(win, 20, 60, 200, 16, "Wert", 1, c.lo, c.hi, 0, on_begin, on_change, on_end);
        tgad_realize(s);
        tgad_set_slider(s, c.value, 0);
        EXPECT_EQ(slider(s)->position, c.position) << c.value;
        EXPECT_EQ(GetScrollPos(g(s)->native, SB_CTL), c.position) << c.value;
    }
}

TEST_F(Tgad, SliderClickOnTheRealScrollBar)
{
    int s = tgad_hslider(win, 20, 60, 200, 16, nullptr, 0, -10.0f, 10.0f, 0, on_begin, on_change, on_end);
    tgad_realize(s);
    RECT r;
    GetWindowRect(g(s)->native, &r);
    plat_test_click(r.right - 4, r.top + 8, 0);  // the right arrow
    plat_test_run_until_idle();
    EXPECT_EQ(slider(s)->position, 55);
    EXPECT_FLOAT_EQ(slider(s)->value_x, 1.0f);
    // The step ends the drag; the end-scroll after it begins and ends anew.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0", "end 1", "begin 1", "end 1"}));
}

TEST_F(Tgad, VerticalSliderUsesTheYRange)
{
    int s = tgad_vslider(win, 300, 40, 16, 200, nullptr, 0, 0.0f, 10.0f, 0, on_begin, on_change, on_end);
    tgad_realize(s);
    SendMessageA(win->data->hwnd, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(g(s)->native));
    EXPECT_FLOAT_EQ(slider(s)->value_y, 7.0f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 5", "end 7"}));
    g_log.clear();
    tgad_set_slider(s, 1.0f, 1);  // horizontal sliders only
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Tgad, EntryFieldsTypingAndEnter)
{
    int sf = tgad_string_field(win, 20, 40, 150, 20, "Name", 3, 10, 0, on_string);
    int in = tgad_int_field(win, 20, 80, 150, 20, "Zahl", 3, 0, on_int);
    int fl = tgad_float_field(win, 20, 120, 150, 20, "Wert", 3, 0, on_float);
    for (int id : {sf, in, fl})
        tgad_realize(id);
    ASSERT_TRUE(g(sf)->native);
    EXPECT_EQ(GetWindowLongA(g(sf)->native, GWL_STYLE), 0x50801080);
    click(30, 50);
    EXPECT_EQ(GetFocus(), g(sf)->native);
    type("\r");  // an empty text is ignored and the focus stays
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(GetFocus(), g(sf)->native);
    type("Haus\r");
    EXPECT_EQ(g_log, std::vector<std::string>{"string Haus"});
    EXPECT_EQ(GetFocus(), g(in)->native);  // on to the next field
    type("-12a3");                         // after the shown "0"
    EXPECT_STREQ(field(in)->text, "0123");
    EXPECT_EQ(field(in)->int_value, 123);
    type("\r");
    EXPECT_EQ(g_log.back(), "int 123");
    EXPECT_EQ(GetFocus(), g(fl)->native);
    char text[32];
    GetWindowTextA(g(fl)->native, text, sizeof text);
    EXPECT_STREQ(text, "0");
    type("\b1.5.2x");
    EXPECT_STREQ(field(fl)->text, "1.5.2");
    EXPECT_FLOAT_EQ(tgad_get_float(fl), 1.5f);
    type("\r");
    EXPECT_EQ(g_log.back(), "float 1.50");
    EXPECT_EQ(GetFocus(), g(sf)->native);  // wraps round
    type("\t");
    EXPECT_EQ(GetFocus(), g(in)->native);
    tgad_set_next_focus(fl);
    type("\t");
    EXPECT_EQ(GetFocus(), g(fl)->native);
    // The release action (by program; clicks go to the control) acts as Enter.
    g_log.clear();
    tgad_trigger(in);
    EXPECT_EQ(g_log, std::vector<std::string>{"int 123"});
}

TEST_F(Tgad, FieldReadBackIsBoundedByTheBuffer)
{
    int sf = tgad_string_field(win, 20, 40, 150, 20, nullptr, 3, 6, 0, on_string);
    int in = tgad_int_field(win, 20, 80, 150, 20, nullptr, 3, 0, on_int);
    tgad_realize(sf);
    tgad_realize(in);
    SetFocus(g(sf)->native);
    type("abcdefghijklmnop\r");
    EXPECT_EQ(g_log, std::vector<std::string>{"string abcd"});  // maximum length - 2 characters
    SetFocus(g(in)->native);
    type("123456789012345678901234567890123456789");
    EXPECT_LE(strlen(field(in)->text), static_cast<size_t>(TGAD_NUMBER_TEXT));
    tgad_set_string(sf, "ein sehr langer Text", 0);
    EXPECT_STREQ(field(sf)->text, "ein se");
    char out[4];
    EXPECT_EQ(tgad_get_string(sf, out, sizeof out), 1);
    EXPECT_STREQ(out, "ein");
}

TEST_F(Tgad, SettingValuesShowsAndNotifies)
{
    int in = tgad_int_field(win, 20, 80, 150, 20, nullptr, 3, 0, on_int);
    int fl = tgad_float_field(win, 20, 120, 150, 20, nullptr, 3, 0, on_float);
    int sf = tgad_string_field(win, 20, 160, 150, 20, nullptr, 3, 30, 0, on_string);
    tgad_realize(in);
    tgad_set_int(in, -42, 1);
    tgad_set_float(fl, 70000.25f, 1);
    tgad_set_string(sf, "Dach", 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"int -42", "float 70000.25", "string Dach"}));
    char text[32];
    GetWindowTextA(g(in)->native, text, sizeof text);
    EXPECT_STREQ(text, "-42");
    EXPECT_STREQ(field(fl)->text, "70000.25");
    tgad_realize(fl);  // made later: shows the current text
    GetWindowTextA(g(fl)->native, text, sizeof text);
    EXPECT_STREQ(text, "70000.25");
}

TEST(TgadNumbers, TextKinds)
{
    struct Case {
        const char* text;
        int kind;
    } cases[] = {{"12", 2},  {"1.5", 1},   {"1-2", 0}, {"", 0},   {"-3", 2},
                 {"+3.", 1}, {"1.2.3", 1}, {"1e5", 0}, {" 1", 0}, {"--1", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(tgad_number_text_kind(c.text), c.kind) << c.text;
    EXPECT_EQ(tgad_number_text_kind(nullptr), 0);
}

TEST(TgadNumbers, FloatWidthAndDecimals)
{
    struct Case {
        double v;
        int width, decimals;
        const char* text;
    } cases[] = {
        {2.5, 1, 1, "2.5"},
        {0.25, 1, 2, "0.25"},
        {0.05, 1, 2, "0.05"},
        {-12, 3, 0, "-12"},
        {0, 1, 0, "0"},
        {1.0, 1, 0, "1"},
        // Integer parts beyond 16 bits.
        {70000.25, 5, 2, "70000.25"},
        {100000.5, 6, 1, "100000.5"},
        {-40000.5, 6, 1, "-40000.5"},
        {65536, 5, 0, "65536"},
        {3000000, 7, 0, "3000000"},
        // Up to four digits of the fraction.
        {1.2345, 1, 4, "1.2345"},
        {-0.0625, 2, 4, "-0.0625"},
        // Fractions stored a little below their decimal value (0.7 is
        // 0.69999...): the digits are counted from the rounded fraction.
        {0.7, 1, 1, "0.7"},
        {-2.3, 2, 1, "-2.3"},
        {0.9999, 1, 4, "0.9999"},
    };
    for (const Case& c : cases) {
        int w = -1, d = -1;
        tgad_float_width_prec(c.v, &w, &d);
        EXPECT_EQ(w, c.width) << c.v;
        EXPECT_EQ(d, c.decimals) << c.v;
        char b[32];
        tgad_format_float(b, sizeof b, static_cast<float>(c.v));
        EXPECT_STREQ(b, c.text) << c.v;
    }
}

std::vector<std::string> g_chosen;

void on_list(intptr_t, ListNode* list)
{
    std::string s;
    for (ListNode* n = list; n; n = n->next)
        s += std::string(reinterpret_cast<const char*>(n->data)) + ";";
    g_chosen.push_back(s);
    list_free(list);
}

class TgadList : public Tgad {
protected:
    void SetUp() override
    {
        Tgad::SetUp();
        g_chosen.clear();
        for (const char* t : texts)
            list_append(&data, reinterpret_cast<intptr_t>(t));
    }
    void TearDown() override
    {
        list_free(data);
        Tgad::TearDown();
    }
    // Middle of visible line `i`.
    void click_line(TgadListView* lv, int i) { click(lv->lines_x + 5, lv->lines_y + i * lv->line_h + lv->line_h / 2); }
    const char* texts[6] = {"eins", "zwei", "drei", "vier", "fünf", "sechs"};
    ListNode* data = nullptr;
};

TEST_F(TgadList, GeometryAndRefusal)
{
    int cw = 0, ch = 0;
    tgad_text_size(win, "W", &cw, &ch);
    int id = tgad_list_view(win, 20, 30, 200, 160, "Liste", data, 0, 0, nullptr, on_list);
    ASSERT_GT(id, 0);
    auto* lv = reinterpret_cast<TgadListView*>(g(id));
    EXPECT_EQ(lv->lines_x, 20 + cw);
    EXPECT_EQ(lv->lines_y, 30 + ch * 6 / 5);
    EXPECT_EQ(lv->lines_w, 200 - 4 * cw);
    EXPECT_EQ(lv->lines_h, 160 - ch * 6 / 5 - ch - 2 * ch);
    EXPECT_EQ(lv->visible, lv->lines_h / (ch * 6 / 5));
    EXPECT_EQ(lv->has_buttons, 1);
    EXPECT_EQ(lv->slider_id, id + 1);
    EXPECT_EQ(g(lv->slider_id)->w, 2 * cw);
    EXPECT_EQ(list_count(lv->items), 6);
    // Too low for two lines, or too narrow.
    EXPECT_EQ(tgad_list_view(win, 20, 30, 200, 3 * ch, "x", data, 0, 0, nullptr, on_list), 0);
    EXPECT_EQ(tgad_list_view(win, 20, 30, 5 * cw, 160, "x", data, 0, 0, nullptr, on_list), 0);
}

TEST_F(TgadList, SelectOkAndNew)
{
    int id = tgad_list_view(win, 20, 30, 200, 200, "Liste", data, 0, 0, nullptr, on_list);
    auto* lv = reinterpret_cast<TgadListView*>(g(id));
    tgad_realize(id);
    ASSERT_TRUE(g(lv->slider_id)->native);
    click_line(lv, 2);
    click_line(lv, 0);
    click_line(lv, 1);
    click_line(lv, 1);  // flips back
    ListNode* sel = tgad_list_refresh(id);
    EXPECT_EQ(list_count(sel), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(sel->data), "eins");  // in item order
    list_free(sel);
    click(lv->ok_x + 3, lv->buttons_y + 3);
    EXPECT_EQ(g_chosen, std::vector<std::string>{"eins;drei;"});
    click(lv->new_x + 3, lv->buttons_y + 3);
    EXPECT_EQ(tgad_list_refresh(id), nullptr);
    click(lv->ok_x + 3, lv->buttons_y + 3);  // nothing selected: no callback
    EXPECT_EQ(g_chosen.size(), 1u);
}

TEST_F(TgadList, SingleClickModeAndScrolling)
{
    int id = tgad_list_view(win, 20, 30, 200, 80, nullptr, data, 0, TGAD_LIST_SINGLE_CLICK, nullptr, on_list);
    auto* lv = reinterpret_cast<TgadListView*>(g(id));
    EXPECT_EQ(lv->has_buttons, 0);
    ASSERT_LT(lv->visible, 6);
    tgad_realize(id);
    click_line(lv, 1);
    EXPECT_EQ(g_chosen, std::vector<std::string>{"zwei;"});
    EXPECT_EQ(tgad_list_refresh(id), nullptr);  // the choice is cleared at once
    // The slider at its end shows the last lines.
    TwinGadget* s = g(lv->slider_id);
    SendMessageA(win->data->hwnd, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(s->native));
    EXPECT_EQ(lv->top, 6 - lv->visible);
    click_line(lv, lv->visible - 1);
    EXPECT_EQ(g_chosen.back(), "sechs;");
    // New items show from the top; the old ones stay when none can be made.
    ListNode* two = nullptr;
    list_append(&two, reinterpret_cast<intptr_t>("x"));
    list_append(&two, reinterpret_cast<intptr_t>("y"));
    EXPECT_EQ(tgad_list_set_items(id, two), 1);
    EXPECT_EQ(lv->top, 0);
    EXPECT_EQ(GetScrollPos(s->native, SB_CTL), 0);  // the thumb back at the top too
    EXPECT_EQ(reinterpret_cast<TgadSlider*>(s)->value_y, 0.0f);
    click_line(lv, 0);
    EXPECT_EQ(g_chosen.back(), "x;");
    list_free(two);
}

TEST_F(Tgad, NativeControlsFollowClosingAndOpening)
{
    int sf = tgad_string_field(win, 20, 40, 150, 20, nullptr, 3, 10, 0, on_string);
    int sl = tgad_hslider(win, 20, 80, 150, 16, nullptr, 0, 0, 1, 0, nullptr, nullptr, nullptr);
    int never = tgad_int_field(win, 20, 120, 150, 20, nullptr, 3, 0, on_int);
    tgad_realize(sf);
    tgad_realize(sl);
    tgad_set_string(sf, "Text", 0);
    twin_close_window(win);
    EXPECT_EQ(g(sf)->native_state, 2);
    EXPECT_EQ(g(sf)->native, nullptr);
    EXPECT_EQ(g(never)->native_state, 0);
    twin_open_window(win);
    plat_test_run_until_idle();
    EXPECT_EQ(g(sf)->native_state, 1);
    ASSERT_TRUE(g(sf)->native);
    char text[16];
    GetWindowTextA(g(sf)->native, text, sizeof text);
    EXPECT_STREQ(text, "Text");
    EXPECT_TRUE(g(sl)->native);
    EXPECT_EQ(g(never)->native, nullptr);
    // A disabled field's control is made disabled.
    tgad_disable(sf);
    EXPECT_FALSE(IsWindowEnabled(g(sf)->native));
    twin_close_window(win);
    twin_open_window(win);
    plat_test_run_until_idle();
    EXPECT_FALSE(IsWindowEnabled(g(sf)->native));
    // Realizing on a closed window marks the gadget for the next opening.
    twin_close_window(win);
    tgad_realize(never);
    EXPECT_EQ(g(never)->native_state, 2);
}

void draws_nothing(TwinWindow*, int, int, int, int) {}

// A window built before it opens, whose refresh draws no gadgets: opening it
// makes the controls of its fields, slider and list, at their places, and the
// keys reach the field the focus moves to.
TEST_F(Tgad, GadgetsAddedBeforeOpeningGetTheirControlsWhenItOpens)
{
    TwinWindow* w = twin_new_window(screen, 200, 150, 400, 300, "Vorher", nullptr, draws_nothing, TWIN_MOVABLE);
    ASSERT_TRUE(w);
    const int top = twin_border(w, 0), left = twin_border(w, 2);
    int sf = tgad_string_field(w, left + 20, top + 10, 150, 20, nullptr, 3, 10, 0, on_string);
    int in = tgad_int_field(w, left + 20, top + 40, 150, 20, nullptr, 3, 0, on_int);
    int sl = tgad_hslider(w, left + 20, top + 70, 150, 16, nullptr, 0, 0, 1, 0, nullptr, nullptr, nullptr);
    int lv = tgad_list_view(w, left + 200, top + 10, 150, 200, "Liste", nullptr, 0, 0, nullptr, nullptr);
    for (int id : {sf, in, sl, lv}) {
        ASSERT_GT(id, 0);
        EXPECT_EQ(g(id)->native, nullptr);
    }
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(twin_open_window(w), 1);
        plat_test_run_until_idle();
        for (int id : {sf, in, sl}) {
            ASSERT_TRUE(g(id)->native) << id;
            EXPECT_TRUE(IsWindowVisible(g(id)->native)) << id;
            RECT r{};
            GetWindowRect(g(id)->native, &r);
            EXPECT_EQ(r.left, w->x + g(id)->x) << id;
            EXPECT_EQ(r.top, w->y + g(id)->y) << id;
        }
        EXPECT_TRUE(list_find(reinterpret_cast<intptr_t>(g(lv)), w->data->list_views));
        if (round == 0) {
            g_log.clear();
            type("42\r");
            EXPECT_EQ(g_log, std::vector<std::string>{"int 42"});
        }
        twin_close_window(w);
        EXPECT_EQ(g(sf)->native, nullptr);
    }
    twin_dispose_window(w);
}

}  // namespace

namespace {

class TgadLook : public Tgad {
protected:
    BYTE at(int x, int y)
    {
        std::vector<BYTE> px;
        int w = 0, h = 0;
        EXPECT_TRUE(plat_test_snapshot(win->data->hwnd, px, &w, &h));
        return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
    int count_unlike(int x0, int y0, int x1, int y1, BYTE colour)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += at(x, y) != colour;
        return n;
    }
};

TEST_F(TgadLook, ToggleSinksAndDisabledButtonIsHatched)
{
    int t = tgad_toggle(win, 100, 40, 60, 20, nullptr, 0, nullptr, 0, nullptr, nullptr);
    int b = tgad_button(win, 100, 80, 60, 20, nullptr, 0, nullptr, 0, nullptr);
    tgad_redraw_all(win);
    BYTE left = at(100, 50), right = at(159, 50), top = at(130, 40), inside = at(130, 50);
    EXPECT_NE(left, right);
    EXPECT_EQ(left, top);
    tgad_toggle_on(t, 0);
    EXPECT_EQ(at(100, 50), right);  // sunk: the light and dark sides swap
    EXPECT_EQ(at(159, 50), left);
    EXPECT_EQ(count_unlike(104, 84, 155, 95, inside), 0);
    tgad_disable(b);
    EXPECT_GT(count_unlike(104, 84, 155, 95, inside), 0);
    tgad_enable(b);
    EXPECT_EQ(count_unlike(104, 84, 155, 95, inside), 0);  // the hatch goes again
}

// Underscores in a button's centred label and in a cycle's text show inside
// the face, above the bottom border, for the heights the suite's bars use.
TEST_F(TgadLook, UnderscoresOfButtonAndCycleTextsShowAboveTheBorder)
{
    int lw = 0, lh = 0;
    tgad_text_size(win, "W", &lw, &lh);
    const BYTE ink = static_cast<BYTE>(tdraw_text_color(win));
    const char* const items[] = {"____"};
    int y0 = 10;
    for (int h : {lh + 2, lh + 4, lh + 8}) {
        SCOPED_TRACE(h);
        ASSERT_TRUE(tgad_button(win, 20, y0, 80, h, "____", TGAD_LABEL_CENTRED, nullptr, 0, nullptr));
        ASSERT_TRUE(tgad_cycle(win, 120, y0, 80, h, nullptr, 0, 1, 0, items, nullptr));
        tgad_redraw_all(win);
        for (int x0 : {20, 120}) {
            int inked = 0;
            for (int y = y0 + 2; y <= y0 + h - 3; y++)
                for (int x = x0 + 2; x <= x0 + 77; x++)
                    inked += at(x, y) == ink;
            EXPECT_GT(inked, 8) << (x0 == 20 ? "button" : "cycle");
        }
        y0 += h + 10;
    }
}

// A check box (label beside it) shows a tick in the text colour when on and
// an empty face when off; the sunk bevel alone is not all it shows.
TEST_F(TgadLook, CheckBoxShowsATickWhenOn)
{
    int t = tgad_toggle(win, 60, 40, 20, 20, "Schatten", TGAD_LABEL_RIGHT, nullptr, 0, nullptr, nullptr);
    tgad_redraw_all(win);
    const BYTE face = at(70, 50);
    EXPECT_EQ(count_unlike(63, 43, 76, 56, face), 0);  // off: an empty face
    tgad_toggle_on(t, 0);
    const BYTE ink = static_cast<BYTE>(tdraw_text_color(win));
    int marked = 0;
    for (int y = 43; y <= 56; y++)
        for (int x = 63; x <= 76; x++)
            marked += at(x, y) == ink;
    EXPECT_GT(marked, 12) << "no tick";
    tgad_toggle_off(t, 0);
    EXPECT_EQ(count_unlike(63, 43, 76, 56, face), 0);  // the tick goes again
}

// The thumb of a slider stands where its value is: at the left end for
// the minimum, at the right end for the maximum, in between in proportion;
// a new slider (range 0 to 20, the ray-depth slider's) set to 0 shows it.
TEST_F(TgadLook, SliderThumbStandsAtItsValue)
{
    const int sx = 40, sy = 60, sw = 200, sh = 16;
    int id = tgad_hslider(win, sx, sy, sw, sh, nullptr, 0, 0.0f, 20.0f, 0, nullptr, nullptr, nullptr);
    tgad_realize(id);
    plat_test_run_until_idle();
    // The thumb is the grey run on the white track between the arrow boxes
    // (as long as the bar is thick), on the bar's middle row.
    auto thumb_start = [&]() {
        std::vector<BYTE> px;
        int w = 0, h = 0;
        EXPECT_TRUE(plat_test_snapshot(g(id)->native, px, &w, &h));
        for (int x = h; x < w - h; x++)
            if (px[static_cast<size_t>(h / 2) * w + x] != 2)
                return x;
        return -1;
    };
    const int room = sw - 3 * sh;  // where the thumb's start may go
    struct Case {
        float value;
        int expect;  // thumb start, pixels from the bar's left end
    } const cases[] = {{0.0f, sh}, {20.0f, sh + room}, {6.0f, sh + room * 6 / 20}, {10.0f, sh + room / 2}};
    for (const Case& c : cases) {
        tgad_set_slider(id, c.value, 0);
        plat_test_run_until_idle();
        EXPECT_NEAR(thumb_start(), c.expect, 2) << "value " << c.value;
    }
}

// A list view marks its chosen lines, shows its slider only while some
// items do not fit, and keeps its title clear of the frame line under it.
TEST_F(TgadLook, ListMarksChoiceFitsWithoutSliderAndTitleClearOfFrame)
{
    static const char* const few_names[] = {"Kugel", "Würfel", "Kegel"};
    ListNode* few = nullptr;
    for (const char* n : few_names)
        list_append(&few, reinterpret_cast<intptr_t>(n));
    int id = tgad_list_view(win, 20, 20, 200, 180, "Körper", few, 0, 0, nullptr, nullptr);
    ASSERT_GT(id, 0);
    tgad_realize(id);
    plat_test_run_until_idle();
    auto* lv = reinterpret_cast<TgadListView*>(g(id));
    ASSERT_GE(lv->visible, 3);
    TwinGadget* slider = g(lv->slider_id);
    ASSERT_TRUE(slider->native);
    EXPECT_FALSE(IsWindowVisible(slider->native)) << "a slider although every item fits";
    const BYTE back = at(slider->x + slider->w / 2, slider->y + slider->h / 2);
    EXPECT_EQ(count_unlike(slider->x, slider->y, slider->x + slider->w - 1, slider->y + slider->h - 1, back), 0);

    // The chosen line stands out from the others over its whole width.
    const int line_y = lv->lines_y + lv->line_h, right = lv->lines_x + lv->lines_w - 1;
    const BYTE plain = at(right - 1, lv->lines_y + 2 * lv->line_h + lv->line_h / 2);
    EXPECT_EQ(at(right - 1, line_y + lv->line_h / 2), plain);
    click(lv->lines_x + 5, line_y + lv->line_h / 2);
    EXPECT_NE(at(right - 1, line_y + lv->line_h / 2), plain) << "no highlight";
    EXPECT_EQ(at(right - 1, line_y + lv->line_h / 2), static_cast<BYTE>(tdraw_nearest_color(win, 0, 0, 128)));
    EXPECT_NE(at(lv->lines_x + 1, line_y + 1), plain);
    EXPECT_EQ(at(right - 1, lv->lines_y + 2 * lv->line_h + lv->line_h / 2), plain);

    // The title's pixels (text colour) stay at least one pixel above the
    // frame line under it.
    const BYTE ink = static_cast<BYTE>(tdraw_text_color(win));
    int tw = 0, th = 0;
    tgad_text_size(win, "Körper", &tw, &th);
    int lowest = -1;
    for (int y = lv->head.y + 2; y <= lv->lines_y - 2; y++)
        for (int x = lv->lines_x; x < lv->lines_x + tw; x++)
            if (at(x, y) == ink && y < lv->lines_y - 2)
                lowest = std::max(lowest, y);
    ASSERT_GT(lowest, 0) << "no title";
    EXPECT_LE(lowest, lv->lines_y - 4);

    // More items than lines: the slider is there.
    static const char* const many_names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    ListNode* many = nullptr;
    for (const char* n : many_names)
        list_append(&many, reinterpret_cast<intptr_t>(n));
    ASSERT_EQ(tgad_list_set_items(id, many), 1);
    EXPECT_TRUE(IsWindowVisible(slider->native));
    list_free(many);
    list_free(few);
}

}  // namespace

#include "platform/testing_controls.h"
#include "tovak/tmenu.h"

namespace {

void nothing_menu(intptr_t) {}

// FNV-1a over a snapshot's palette indices.
uint32_t indices_checksum(const std::vector<BYTE>& px)
{
    uint32_t h = 2166136261u;
    for (BYTE b : px) {
        h ^= b;
        h *= 16777619u;
    }
    return h;
}

// A window with every gadget kind and a menu bar, saved as a picture file a
// person can open (QVL3_SNAPSHOT_DIR, else the test's build folder), and checked
// against the picture it must show.
TEST_F(TgadLook, EveryKindWithMenuBarSnapshot)
{
    TwinWindow* m =
        twin_new_window(screen, 520, 60, 420, 360, "Alle Gadgets", nullptr, nullptr, TWIN_MOVABLE | TWIN_MENU_BAR);
    ASSERT_TRUE(m);
    ASSERT_EQ(tmenu_begin(m), 1);
    tmenu_add_title("Datei");
    tmenu_add_item(0, "Laden", 0, 1, nothing_menu);
    tmenu_add_item(0, "Zuletzt", 0, 2, nothing_menu);
    tmenu_add_subitem(0, 1, "haus.obj", 0, 3, nothing_menu);
    tmenu_add_title("Hilfe");
    ASSERT_EQ(tmenu_build(), 1);
    static const char* const colours[] = {"rot", "grün", "blau"};
    static const char* const names[] = {"eins", "zwei", "drei", "vier", "fünf"};
    ListNode* items = nullptr;
    for (const char* n : names)
        list_append(&items, reinterpret_cast<intptr_t>(n));
    std::vector<int> ids = {
        tgad_button(m, 20, 70, 80, 22, "Los", 0, nullptr, 0, nullptr),
        tgad_toggle(m, 120, 70, 22, 22, "An", 2, nullptr, 0, nullptr, nullptr),
        tgad_cycle(m, 220, 70, 90, 22, "Farbe", 3, 3, 0, colours, nullptr),
        tgad_hslider(m, 20, 120, 180, 16, "Wert", 3, 0, 10, 0, nullptr, nullptr, nullptr),
        tgad_vslider(m, 380, 70, 16, 120, nullptr, 0, 0, 10, 0, nullptr, nullptr, nullptr),
        tgad_string_field(m, 20, 170, 150, 22, "Name", 3, 30, 0, nullptr),
        tgad_int_field(m, 190, 170, 80, 22, "Zahl", 3, 0, nullptr),
        tgad_float_field(m, 290, 170, 80, 22, "Wert", 3, 0, nullptr),
        tgad_list_view(m, 20, 210, 250, 140, "Liste", items, 0, 0, nullptr, on_list),
    };
    for (int id : ids) {
        ASSERT_GT(id, 0);
        tgad_realize(id);
    }
    tgad_set_string(ids[5], "Haus", 0);
    tgad_set_float(ids[7], 2.5f, 0);
    ASSERT_EQ(twin_open_window(m), 1);
    plat_test_run_until_idle();
    tgad_toggle_on(ids[1], 0);
    plat_test_run_until_idle();
    const char* dir = getenv("QVL3_SNAPSHOT_DIR");
    std::string path = std::string(dir ? dir : QVL3_TEST_OUTPUT) + "/qvl3_gadgets.ppm";
    EXPECT_EQ(plat_test_write_ppm(path.c_str(), nullptr), 1);
    // The desktop (system palette: 0 grey, 1 black, 2 white, 6 navy): the
    // fixture's empty window "Fenster" inactive at the left; "Alle Gadgets"
    // active at (520, 60) with the menu bar "Datei  Hilfe", the button "Los",
    // the toggle "An" sunk with its tick, the cycle "Farbe" at "rot", the slider "Wert"
    // and the vertical slider at 0, the fields "Haus" (with the caret), "0"
    // and "2.5", and the list view "Liste" showing eins, zwei, drei with its
    // buttons OK and Neu. Drawn in DejaVu Sans through FreeType's monochrome
    // rendering: another FreeType may move a glyph pixel and the checksum
    // with it, while the single pixels below still hold.
    std::vector<BYTE> desk;
    int dw = 0, dh = 0;
    ASSERT_EQ(plat_test_snapshot(nullptr, desk, &dw, &dh), 1);
    ASSERT_EQ(dw, 1024);
    ASSERT_EQ(dh, 768);
    auto desk_at = [&](int x, int y) { return desk[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)]; };
    EXPECT_EQ(indices_checksum(desk), 0xB881333Eu);
    EXPECT_EQ(desk_at(528, 85), 1);   // the "D" of "Datei" in the menu bar's text row
    EXPECT_EQ(desk_at(524, 85), 0);   // on the grey bar
    EXPECT_EQ(desk_at(541, 130), 2);  // button "Los": light top and left edge,
    EXPECT_EQ(desk_at(540, 140), 2);
    EXPECT_EQ(desk_at(560, 151), 1);  // dark bottom and right edge,
    EXPECT_EQ(desk_at(619, 140), 1);
    EXPECT_EQ(desk_at(560, 140), 0);  // grey face
    EXPECT_EQ(desk_at(645, 130), 1);  // toggle "An" on: the dark edge on top,
    EXPECT_EQ(desk_at(645, 151), 2);  // the light one below
    // And with the pull-downs open down to the sub-items.
    POINT p{};
    ASSERT_TRUE(plat_test_menu_bar_item(m->data->hwnd, 0, &p));
    plat_test_click(p.x, p.y, 0);
    plat_test_run_until_idle();
    ASSERT_TRUE(plat_test_menu_popup_item(0, 1, &p));
    plat_test_click(p.x, p.y, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(plat_test_menu_open_levels(), 2);
    path = std::string(dir ? dir : QVL3_TEST_OUTPUT) + "/qvl3_menus.ppm";
    EXPECT_EQ(plat_test_write_ppm(path.c_str(), nullptr), 1);
    // The same desktop with "Datei" open over the gadgets: "Laden", and
    // "Zuletzt" in navy with its sub-menu "haus.obj" beside it.
    ASSERT_EQ(plat_test_snapshot(nullptr, desk, &dw, &dh), 1);
    EXPECT_EQ(indices_checksum(desk), 0x28CA2FF9u);
    EXPECT_EQ(desk_at(521, 100), 2);  // the pull-down's light left edge
    EXPECT_EQ(desk_at(530, 120), 6);  // "Zuletzt" chosen
    EXPECT_EQ(desk_at(624, 125), 1);  // the "h" of "haus.obj"
    EXPECT_EQ(desk_at(541, 130), 6);  // and over the top edge of the button "Los"
    std::vector<BYTE> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_test_snapshot(m->data->hwnd, px, &w, &h), 1);
    EXPECT_EQ(w, 420);
    twin_dispose_window(m);
    list_free(items);
}

}  // namespace

namespace {

TwinWindow* g_to_dispose = nullptr;
void dispose_on_enter(intptr_t, const char*) { twin_dispose_window(g_to_dispose); }

// A callback may dispose the window with the gadget that called it.
TEST_F(Tgad, EnterCallbackMayDisposeTheWindow)
{
    int sf = tgad_string_field(win, 20, 40, 150, 20, nullptr, 3, 10, 0, dispose_on_enter);
    tgad_string_field(win, 20, 80, 150, 20, nullptr, 3, 10, 0, nullptr);
    tgad_realize(sf);
    SetFocus(g(sf)->native);
    g_to_dispose = win;
    type("weg\r");
    EXPECT_EQ(tgad_find(sf), nullptr);
    win = nullptr;
}

}  // namespace
