// Parameter windows: rows laid out from the table, fields bound to the
// caller's variables, the button "Erzeuge", freeing.
#include <cstring>
#include <string>
#include <vector>

#include "tests/tovak/treq_fixture.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq_panels.h"

namespace {

// These tests build parameter windows from a compact integer table and check the layout, the
// caller's variables and the callbacks. A table, a variable array, a range array and labels go
// through make() into treq_param_window, and field() finds the resulting gadgets again by id. Each
// callback appends a word to one shared log, so a test compares the exact number and order of
// reports. The log is global, so it has to be emptied before each test, and within a test before a
// new phase is checked.
std::vector<std::string> g_log;

void changed() { g_log.push_back("change"); }
void created(intptr_t data) { g_log.push_back("create " + std::to_string(data)); }
void freed(TwinWindow*) { g_log.push_back("free"); }
void closed(TwinWindow*) { g_log.push_back("close"); }

class Tparam : public TreqPanelTest {
protected:
    void SetUp() override
    {
        g_log.clear();
        TreqPanelTest::SetUp();
    }
    void TearDown() override
    {
        // Runs before the base class teardown, while the parent window's fixture is still up. The
        // panel may be null here, after a failed make() or after a test that freed it itself.
        treq_param_window_free(panel);
        TreqPanelTest::TearDown();
    }
    TwinWindow* make(int lines, const int32_t* rows, void* const* vars, const float* ranges, const char* const* labels)
    {
        // 42 is the caller's data that comes back in the "create 42" log entry. On failure panel
        // becomes null, which leaves nothing for TearDown to free.
        panel = treq_param_window(win, "Parameter", lines, rows, vars, ranges, labels, 42, freed, closed, 0, changed,
                                  created);
        return panel;
    }
    // The gadget of the nth field record of types 0-3 and 6.
    TwinGadget* field(int n)
    {
        // Value fields (types 4 and 5) sit in a separate list, so n skips them: with types 0, 1,
        // 2, 3, 4, 5, 6 the button is field 4, not 6.
        auto* f = reinterpret_cast<TreqParamField*>(list_nth_data(treq_param_data(panel)->fields, n));
        return tgad_find(f->id);
    }
    int text_width(const char* s)
    {
        int w = 0, h = 0;
        tdraw_text_size(panel, s, &w, &h);
        return w;
    }
    TwinWindow* panel = nullptr;
};

TEST_F(Tparam, TwoIntegerFieldsSideBySide)
{
    // Each line is a field count followed by type and width pairs: 2 fields (1,5) (1,5), then 1
    // field (1,3). Variables and labels are taken in the same running order.
    static const int32_t rows[] = {2, 1, 5, 1, 5, 1, 1, 3};
    int32_t n = 4, m = 7, k = 1;
    void* vars[] = {&n, &m, &k};
    const char* labels[] = {"Netz_N", "Netz_M", "Feinheit der Kurven"};
    ASSERT_TRUE(make(2, rows, vars, nullptr, labels));
    TwinParamWindow* p = treq_param_data(panel);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->magic, TREQ_PARAM_MAGIC);
    EXPECT_EQ(panel->open, 0);

    // The average character width over a 13-character sample. A field of width 5 is then (5 + 1) *
    // cw + 10 pixels wide.
    int cw = text_width("ABCDabcd12345") / 13;
    int first = text_width("Feinheit der Kurven") * 5 / 4;  // the widest first label
    int lb = twin_border(panel, 2);
    TwinGadget* a = field(0);
    TwinGadget* b = field(1);
    TwinGadget* c = field(2);
    EXPECT_EQ(a->type, TGAD_INT);
    EXPECT_EQ(a->x, lb + 20 + first);
    EXPECT_EQ(a->w, 6 * cw + 10);
    EXPECT_EQ(b->y, a->y);
    // Only the first label of a line shares the aligned column; a later field follows its left
    // neighbour after a gap of 10 and its own label's width.
    EXPECT_EQ(b->x, a->x + a->w + 10 + text_width("Netz_M") * 5 / 4);
    EXPECT_EQ(c->x, a->x);
    EXPECT_GT(c->y, a->y);
    EXPECT_STREQ(reinterpret_cast<TgadField*>(a)->text, "4");
    EXPECT_STREQ(reinterpret_cast<TgadField*>(b)->text, "7");
    EXPECT_TRUE(g_log.empty());  // initial values set quietly

    // The window shrank to its contents: the widest line and "Erzeuge" below.
    TwinGadget* create = tgad_find(p->create_id);
    EXPECT_EQ(panel->w, b->x + b->w + twin_border(panel, 3));
    EXPECT_GT(create->y, c->y);
    EXPECT_EQ(panel->h, create->y + create->h + 5 + twin_border(panel, 1));
    tgad_click_button(p->create_id);
    EXPECT_EQ(g_log, (std::vector<std::string>{"create 42"}));
}

TEST_F(Tparam, EveryTypeWritesItsVariableAndReports)
{
    // Type 3 carries a third number, its count of choices, so line three reads 1, then 3, 8, 3.
    // The five lines hold 1, 2, 1, 2 and 1 fields.
    static const int32_t rows[] = {1, 0, 10, 2, 1, 4, 2, 6, 1, 3, 8, 3, 2, 4, 5, 5, 5, 1, 6, 8};
    struct {
        char text[TREQ_PARAM_TEXT + 1];
        // Lies directly behind the text buffer, so a write past TREQ_PARAM_TEXT characters and the
        // terminator would change the G bytes.
        char guard[16];
    } name{};
    strcpy(name.text, "Rohr");
    memset(name.guard, 'G', sizeof name.guard);
    int32_t nseg = 8, choice = 1, steps = 5, presses = 0;
    float radius = 1.5f, scale = 0.25f;
    static const char* const modes[] = {"offen", "zu", "rund"};
    // A cycle takes a single entry in vars: an array whose first pointer is the choice variable
    // and whose others are the choice texts.
    void* cycle[] = {&choice, const_cast<char*>(modes[0]), const_cast<char*>(modes[1]), const_cast<char*>(modes[2])};
    void* vars[] = {name.text, &nseg, &radius, cycle, &steps, &scale, &presses};
    // Only the two value fields use up ranges, one pair each in order: 0 to 20 for steps, -1 to 1
    // for scale.
    const float ranges[] = {0, 20, -1, 1};
    const char* labels[] = {"Name", "Nseg", "Radius", "Modus", "Schritte", "Maß", "Mehr"};
    ASSERT_TRUE(make(5, rows, vars, ranges, labels));
    TwinParamWindow* p = treq_param_data(panel);
    ASSERT_EQ(list_count(p->fields), 5);
    ASSERT_EQ(list_count(p->value_fields), 2);
    EXPECT_EQ(list_count(treq_value_fields), 2);
    EXPECT_STREQ(reinterpret_cast<TgadField*>(field(0))->text, "Rohr");
    EXPECT_EQ(reinterpret_cast<TgadCycle*>(field(3))->choice, 1);
    // The button is laid out as every field: after the label column, (8 + 1)
    // characters + 10 wide.
    EXPECT_EQ(field(4)->x, field(0)->x);
    EXPECT_EQ(field(4)->w, 9 * (text_width("ABCDabcd12345") / 13) + 10);
    auto vf = [&](int i) {
        return treq_value_field_find(reinterpret_cast<TreqParamField*>(list_nth_data(p->value_fields, i))->id);
    };
    EXPECT_FLOAT_EQ(reinterpret_cast<TgadSlider*>(tgad_find(vf(0)->slider_id))->value_x, 5.0f);
    EXPECT_FLOAT_EQ(reinterpret_cast<TgadSlider*>(tgad_find(vf(1)->slider_id))->value_x, 0.25f);

    std::string long_text(250, 'x');
    tgad_set_string(field(0)->id, long_text.c_str(), 1);
    tgad_set_int(field(1)->id, 12, 1);
    tgad_set_float(field(2)->id, 2.5f, 1);
    tgad_set_cycle(field(3)->id, 2);
    treq_value_field_set(vf(0)->id, 17.8f);
    treq_value_field_set(vf(1)->id, -0.5f);
    for (int i = 0; i < 3; ++i)
        tgad_click_button(field(4)->id);
    EXPECT_EQ(strlen(name.text), static_cast<size_t>(TREQ_PARAM_TEXT));
    EXPECT_EQ(std::string(name.guard, sizeof name.guard), std::string(16, 'G'));
    EXPECT_EQ(nseg, 12);
    EXPECT_FLOAT_EQ(radius, 2.5f);
    EXPECT_EQ(choice, 2);
    // 17.8 is cut to 17, not rounded, when it reaches the integer variable.
    EXPECT_EQ(steps, 17);
    EXPECT_FLOAT_EQ(scale, -0.5f);
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(g_log, std::vector<std::string>(9, "change"));  // one per change, three for the button

    // The close box only hides the panel.
    g_log.clear();
    twin_open_window(panel);
    // The message is only posted, so the panel is still open until the queue has been run.
    PostMessageA(panel->data->hwnd, WM_CLOSE, 0, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(panel->open, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"close"}));
    EXPECT_EQ(treq_param_data(panel), p);

    g_log.clear();
    treq_param_window_free(panel);
    // Keeps TearDown from freeing the same window a second time.
    panel = nullptr;
    EXPECT_EQ(g_log, (std::vector<std::string>{"free"}));
    EXPECT_EQ(treq_value_fields, nullptr);
}

TEST_F(Tparam, FreeingOtherWindowsAndFailures)
{
    // The window's data must survive this call, since the fixture still owns the window.
    treq_param_window_free(win);  // not a parameter window
    treq_param_window_free(nullptr);
    EXPECT_TRUE(win->data);
    EXPECT_TRUE(g_log.empty());

    int32_t a = 0;
    float f = 0;
    const char* labels[] = {"A", "B", "C"};
    struct Case {
        const char* what;
        std::vector<int32_t> rows;
        std::vector<void*> vars;
    } bad[] = {
        {"unknown type", {1, 9, 5}, {&a}},
        {"negative count", {-1}, {}},
        {"missing variable", {2, 4, 5, 1, 5}, {&f, nullptr}},
        {"cycle without choices", {1, 3, 5, 0}, {&a}},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(make(1, c.rows.data(), c.vars.data(), nullptr, labels), nullptr) << c.what;
        EXPECT_EQ(treq_value_fields, nullptr) << c.what;  // the value field made first is gone again
    }
    // A failed creation does not run the free callback, so callers must not count on it for
    // cleanup in that case.
    EXPECT_TRUE(g_log.empty());

    // No lines: the panel holds "Erzeuge" alone.
    ASSERT_TRUE(make(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_GT(treq_param_data(panel)->create_id, 0);
}

}  // namespace
