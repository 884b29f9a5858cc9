// Ready-made panels: progress bar, form windows, button grids, the list
// choice, value fields and the rubber band.
#include <cstring>
#include <string>
#include <vector>

#include "tests/tovak/treq_fixture.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq_panels.h"

namespace {

std::vector<std::string> g_log;

void log(const std::string& s) { g_log.push_back(s); }

class TreqPanels : public TreqPanelTest {
protected:
    void SetUp() override
    {
        g_log.clear();
        TreqPanelTest::SetUp();
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        treq_progress_close();
        TreqPanelTest::TearDown();
    }
    static BYTE pixel(TwinWindow* w, int x, int y)
    {
        uint8_t b = 0;
        tdraw_get_bytes(w, x, y, x, y, &b);
        return b;
    }
    static std::vector<uint8_t> area(TwinWindow* w, int x0, int y0, int x1, int y1)
    {
        std::vector<uint8_t> v(static_cast<size_t>((x1 - x0 + 1) * (y1 - y0 + 1)));
        tdraw_get_bytes(w, x0, y0, x1, y1, v.data());
        return v;
    }
    static TwinGadget* gadget(int id) { return tgad_find(id); }
};

// ---------------------------------------------------------------- progress

TEST_F(TreqPanels, ProgressClampsAndIsOneAtATime)
{
    ASSERT_EQ(treq_progress_open(win, "Rechne"), 1);
    TwinWindow* p = treq_progress_window;
    ASSERT_TRUE(p);
    EXPECT_EQ(treq_progress_open(win, "Noch einer"), 0);
    EXPECT_EQ(treq_progress_window, p);
    EXPECT_GE(p->w, screen->width / 3);
    EXPECT_EQ(p->x, (screen->width - p->w) / 2);
    EXPECT_EQ(treq_progress_drawn, 0);

    int x0, y0, x1, y1;
    tdraw_get_clip(p, &x0, &y0, &x1, &y1);
    int w = x1 - x0 + 1, h = y1 - y0 + 1, bw = w * 3 / 4, bh = h * 3 / 4;
    int bx = x0 + (w - bw) / 2, by = y0 + (h - bh) / 3, mid = by + bh / 2;
    EXPECT_EQ(pixel(p, bx, mid), tdraw_black_color(p));
    EXPECT_EQ(pixel(p, bx + 2, mid), tdraw_background_color(p));

    struct Case {
        float given, kept;
        int fill;
    } cases[] = {{0.5f, 0.5f, (bw - 4) / 2}, {1.5f, 1.0f, bw - 4}, {-3.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        treq_progress_set(c.given);
        EXPECT_FLOAT_EQ(treq_progress_fraction, c.kept) << c.given;
        EXPECT_EQ(treq_progress_drawn, c.fill) << c.given;
    }
    // The full bar reached the end of the fill; falling back erased nothing.
    EXPECT_EQ(pixel(p, bx + bw - 4, mid), tdraw_white_color(p));
    EXPECT_EQ(pixel(p, bx + bw - 3, mid), tdraw_background_color(p));

    treq_progress_close();
    EXPECT_EQ(treq_progress_window, nullptr);
    treq_progress_set(0.3f);  // no window: nothing happens
    EXPECT_EQ(treq_progress_open(nullptr, "x"), 0);
    EXPECT_EQ(treq_progress_open(win, "Wieder"), 1);
}

TEST_F(TreqPanels, ProgressCloseBoxKeepsTheRecordUntilClosed)
{
    ASSERT_EQ(treq_progress_open(win, "Rechne"), 1);
    TwinWindow* p = treq_progress_window;
    PostMessageA(p->data->hwnd, WM_CLOSE, 0, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(p->open, 0);
    treq_progress_set(0.7f);  // draws into a closed window: nothing, no fault
    EXPECT_EQ(treq_progress_open(win, "x"), 0);
    treq_progress_close();
    EXPECT_EQ(treq_progress_open(win, "x"), 1);
}

// ---------------------------------------------------------------- forms

TwinWindow* g_form = nullptr;

void form_press(int i, intptr_t data)
{
    std::string s = "press " + std::to_string(i) + " data " + std::to_string(data);
    TreqForm* f = treq_form_data(g_form);
    if (f && f->toggles) {
        auto* t0 = reinterpret_cast<TgadToggle*>(
            tgad_find(reinterpret_cast<TreqFormItem*>(list_nth_data(f->items, 0))->gadget_id));
        s += " item0 " + std::to_string(t0->state);
    }
    log(s);
}
void form_release(int i, intptr_t) { log("release " + std::to_string(i)); }
void form_close(intptr_t data) { log("close " + std::to_string(data)); }

const char* const k_labels[] = {"Punkte", "Kanten", "Flächen und mehr", "Alles"};

TEST_F(TreqPanels, ExclusiveFormSwitchesTheOtherOffFirst)
{
    g_form = treq_form_window(win, "Modus", 10, 20, 0, 3, 1, 1, k_labels, 7, form_press, nullptr, form_close, nullptr);
    ASSERT_TRUE(g_form);
    TreqForm* f = treq_form_data(g_form);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->toggles, 1);
    EXPECT_EQ(f->pressed, -1);
    auto item = [&](int i) { return reinterpret_cast<TreqFormItem*>(list_nth_data(f->items, i)); };
    EXPECT_EQ(item(2)->index, 2);

    treq_form_click(g_form, 0);
    // The user's click on item 2 in the window.
    TwinGadget* g2 = gadget(item(2)->gadget_id);
    plat_test_click(g_form->x + g2->x + g2->w / 2, g_form->y + g2->y + g2->h / 2, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(g_log, (std::vector<std::string>{"press 0 data 7 item0 1", "press 2 data 7 item0 0"}));
    EXPECT_EQ(f->pressed, 2);

    g_log.clear();
    treq_form_click(g_form, 2);  // releasing the pressed toggle: no release callback given
    EXPECT_EQ(f->pressed, -1);
    treq_form_toggle(g_form, 1);  // flips quietly
    EXPECT_EQ(reinterpret_cast<TgadToggle*>(gadget(item(1)->gadget_id))->state, 1);
    treq_form_click(g_form, 9);  // no such item
    EXPECT_TRUE(g_log.empty());

    EXPECT_EQ(twin_key_event(g_form, 27), 0);  // Escape closes as the close box does
    EXPECT_EQ(g_form->open, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"close 7"}));
    treq_form_free(g_form);
    treq_form_free(win);  // not a form: left alone
    EXPECT_EQ(treq_form_data(g_form), nullptr);
}

TEST_F(TreqPanels, FormOfButtonsAndTogglesWithRelease)
{
    g_form =
        treq_form_window(win, "Knöpfe", -50, 5000, 80, 2, 0, 0, k_labels, 3, form_press, nullptr, nullptr, nullptr);
    ASSERT_TRUE(g_form);
    EXPECT_EQ(g_form->open, 0);
    EXPECT_EQ(g_form->x, 0);  // kept on the screen
    EXPECT_EQ(g_form->y, screen->height - g_form->h - 1);
    TreqForm* f = treq_form_data(g_form);
    EXPECT_EQ(f->toggles, 0);
    EXPECT_EQ(gadget(reinterpret_cast<TreqFormItem*>(list_nth_data(f->items, 1))->gadget_id)->w, 80);
    treq_form_click(g_form, 1);
    treq_form_click(g_form, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"press 1 data 3", "press 1 data 3"}));
    treq_form_free(g_form);

    g_log.clear();
    g_form =
        treq_form_window(win, "Schalter", 0, 0, 0, 2, 0, 1, k_labels, 4, form_press, form_release, nullptr, nullptr);
    ASSERT_TRUE(g_form);
    treq_form_click(g_form, 1);
    treq_form_click(g_form, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"press 1 data 4 item0 0", "release 1"}));
    EXPECT_EQ(treq_form_data(g_form)->pressed, -1);
    treq_form_free(g_form);

    EXPECT_EQ(treq_form_window(win, "Leer", 0, 0, 0, 0, 0, 1, k_labels, 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

// ---------------------------------------------------------------- button grid

void grid_press(int i) { log("press " + std::to_string(i)); }
void grid_release(int i) { log("release " + std::to_string(i)); }
void grid_close(TwinWindow* w)
{
    log("close");
    treq_list_window_free(w);  // a close callback may free the grid
}

const char* const k_ten[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};

TEST_F(TreqPanels, ButtonGridColumnsAndKeys)
{
    TwinWindow* grid = treq_choice(win, "Wahl", 10, k_ten, grid_close, grid_press, nullptr, 0);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->x, 0);
    EXPECT_EQ(grid->y, 0);
    // Three columns: buttons 0..2 in the first row, 3 starts the second.
    TwinGadget* b0 = gadget(treq_choice_gadget(grid, 0));
    TwinGadget* b2 = gadget(treq_choice_gadget(grid, 2));
    TwinGadget* b3 = gadget(treq_choice_gadget(grid, 3));
    EXPECT_EQ(b2->y, b0->y);
    EXPECT_EQ(b2->x, b0->x + 2 * (b0->w + 5));
    EXPECT_EQ(b3->x, b0->x);
    EXPECT_EQ(b3->y, b0->y + b0->h + 3);
    EXPECT_EQ(treq_choice_gadget(grid, 10), 0);

    struct Case {
        int key;
        const char* logged;
    } keys[] = {{'3', "press 2"}, {'1', "press 0"}, {':', "press 9"}, {'x', nullptr}};
    for (const Case& c : keys) {
        g_log.clear();
        twin_key_event(grid, c.key);
        EXPECT_EQ(g_log, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{}) << c.key;
    }
    g_log.clear();
    EXPECT_EQ(twin_key_event(grid, 27), 0);  // Escape: closed, then the callback frees it
    EXPECT_EQ(g_log, (std::vector<std::string>{"close"}));
}

TEST_F(TreqPanels, ButtonGridKeysNamingNoButtonDoNothing)
{
    TwinWindow* grid = treq_choice(win, "Vier", 4, k_ten, nullptr, grid_press, grid_release, 1);
    ASSERT_TRUE(grid);
    for (int key : {'5', '9', ':'})
        EXPECT_EQ(twin_key_event(grid, key), 0);
    EXPECT_TRUE(g_log.empty());
    twin_key_event(grid, '4');
    twin_key_event(grid, '4');  // toggles: on, then off
    EXPECT_EQ(g_log, (std::vector<std::string>{"press 3", "release 3"}));
    treq_list_window_free(grid);
    treq_list_window_free(win);  // not a grid: left alone
    EXPECT_TRUE(win->data);
}

TEST_F(TreqPanels, ButtonGridThatDoesNotFitFails)
{
    std::vector<const char*> many(300, "Eine sehr lange Beschriftung für jeden Knopf");
    EXPECT_EQ(treq_choice(win, "Zu viel", 300, many.data(), nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(treq_choice(win, "Nichts", 0, k_ten, nullptr, nullptr, nullptr, 0), nullptr);
}

// Forms and grids measure the label with the most characters; "Größe" has
// more bytes than "Breite" but fewer characters.
TEST_F(TreqPanels, WidestLabelIsTheOneWithMostCharacters)
{
    const char* const labels[] = {"Größe", "Breite"};
    int gw = 0, bw = 0, h = 0;
    tdraw_text_size(win, "Größe", &gw, &h);
    tdraw_text_size(win, "Breite", &bw, &h);
    ASSERT_NE(gw * 4 / 3, bw * 4 / 3);

    g_form = treq_form_window(win, "Form", 0, 0, 0, 2, 0, 0, labels, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(g_form);
    TreqForm* f = treq_form_data(g_form);
    EXPECT_EQ(gadget(reinterpret_cast<TreqFormItem*>(list_nth_data(f->items, 0))->gadget_id)->w,
              bw * 4 / 3 + tdraw_font_width(win));
    treq_form_free(g_form);

    TwinWindow* grid = treq_choice(win, "G", 2, labels, nullptr, nullptr, nullptr, 0);  // a title the labels outgrow
    ASSERT_TRUE(grid);
    EXPECT_EQ(gadget(treq_choice_gadget(grid, 0))->w, bw * 4 / 3);
    treq_list_window_free(grid);
}

// A title wider than the buttons: the grid window widens its buttons until
// the caption shows the whole title, drawn as a wide window's caption draws
// it, left of the close box.
TEST_F(TreqPanels, ButtonGridShowsItsWholeTitle)
{
    const char* const labels[] = {"Ja", "Nein"};
    const char* title = "Objekt Editieren";
    TwinWindow* grid = treq_choice(win, title, 2, labels, nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(grid);
    ASSERT_TRUE(twin_open_window(grid));
    TwinWindow* wide = twin_create_window(screen, 0, 400, 600, 100, title, nullptr, nullptr, TWIN_MOVABLE);
    ASSERT_TRUE(wide);
    plat_test_run_until_idle();
    // The columns of the caption holding the title's ink (pixels other than
    // the caption's own colour), from the window's left edge.
    auto title_columns = [](TwinWindow* w, int end) {
        std::vector<BYTE> px;
        int ww = 0, wh = 0;
        EXPECT_TRUE(plat_test_snapshot(w->data->hwnd, px, &ww, &wh));
        std::vector<int> cols;
        const int top = twin_border(w, 0);
        const BYTE ground = px[static_cast<size_t>(top / 2) * ww + ww / 2];
        for (int x = 0; x < end && x < ww; x++)
            for (int y = top / 3; y < top - 2; y++)
                if (px[static_cast<size_t>(y) * ww + x] != ground && y > 3 && x > 3) {
                    cols.push_back(x);
                    break;
                }
        return cols;
    };
    const int end = twin_border(grid, 2) + 4 + tdraw_caption_text_width(title) + 1;
    const std::vector<int> shown = title_columns(wide, end);
    ASSERT_GT(shown.size(), 20u);
    EXPECT_EQ(title_columns(grid, end), shown);
    EXPECT_GE(grid->w, end + 2 + 16 + 2);
    twin_dispose_window(wide);
    treq_list_window_free(grid);
}

// ---------------------------------------------------------------- list choice

std::vector<std::string> g_shown;
int g_step = 0;

TgadListView* running_list_view()
{
    for (ListNode* n = tgad_all; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->type == TGAD_LIST_VIEW)
            return reinterpret_cast<TgadListView*>(g);
    }
    return nullptr;
}

const char* item_text(intptr_t data) { return reinterpret_cast<const char*>(data); }

class TreqPanelsList : public TreqPanels {
protected:
    void SetUp() override
    {
        TreqPanels::SetUp();
        g_shown.clear();
        g_step = 0;
        for (const char* t : {"beta", "Alpha", "gamma"})
            list_append(&items, reinterpret_cast<intptr_t>(t));
    }
    void TearDown() override
    {
        list_free(items);
        TreqPanels::TearDown();
    }
    ListNode* items = nullptr;
};

TEST_F(TreqPanelsList, SortedIgnoringCaseAndChosenByClick)
{
    plat_test_set_idle_hook([]() {
        TgadListView* lv = running_list_view();
        if (!lv || g_step++ > 0)
            return 0;
        for (ListNode* n = lv->items; n; n = n->next)
            g_shown.push_back(item_text(reinterpret_cast<TgadListItem*>(n->data)->data));
        TwinWindow* w = lv->head.window;
        plat_test_click(w->x + lv->lines_x + 3, w->y + lv->lines_y + lv->line_h + 2, 0);  // the second line
        return 1;
    });
    int failed = -1;
    ListNode* chosen = treq_select_from_list(win, items, 50, 60, -1, -1, "Wähle", 0, item_text, &failed);
    EXPECT_EQ(g_shown, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(list_count(chosen), 1);
    EXPECT_STREQ(item_text(chosen->data), "beta");
    list_free(chosen);
    EXPECT_EQ(list_count(items), 3);  // the caller's list is untouched
    EXPECT_STREQ(item_text(items->data), "beta");
}

// A text function may answer every call in the same buffer, as object
// name functions do: the list is still sorted.
const char* text_in_one_buffer(intptr_t data)
{
    static char buffer[32];
    snprintf(buffer, sizeof buffer, "%s", reinterpret_cast<const char*>(data));
    return buffer;
}

TEST_F(TreqPanelsList, SortedWhenTheTextsComeInOneBuffer)
{
    plat_test_set_idle_hook([]() {
        TgadListView* lv = running_list_view();
        if (!lv || g_step++ > 0)
            return 0;
        for (ListNode* n = lv->items; n; n = n->next)
            g_shown.push_back(item_text(reinterpret_cast<TgadListItem*>(n->data)->data));
        plat_test_key(VK_ESCAPE, 27);
        return 1;
    });
    int failed = -1;
    EXPECT_EQ(treq_select_from_list(win, items, 50, 60, -1, -1, "Wähle", 0, text_in_one_buffer, &failed), nullptr);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(g_shown, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
}

TEST_F(TreqPanelsList, EscapeAndCloseGiveNull)
{
    plat_test_set_idle_hook([]() {
        if (g_step++ > 0)
            return 0;
        plat_test_key(VK_ESCAPE, 27);
        return 1;
    });
    int failed = -1;
    EXPECT_EQ(treq_select_from_list(win, items, -1, -1, 200, 150, "Wähle", 1, item_text, &failed), nullptr);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(g_step, 1);

    g_step = 0;
    plat_test_set_idle_hook([]() {
        TgadListView* lv = running_list_view();
        if (!lv || g_step++ > 0)
            return 0;
        PostMessageA(lv->head.window->data->hwnd, WM_CLOSE, 0, 0);
        return 1;
    });
    EXPECT_EQ(treq_select_from_list(win, items, 10, 10, 200, 150, "Wähle", 0, item_text, &failed), nullptr);
    // A window too small for a list view fails at once and leaves no window.
    plat_test_set_idle_hook(nullptr);
    const int windows = list_count(twin_all_windows);
    EXPECT_EQ(treq_select_from_list(win, items, 10, 10, 30, 30, "Klein", 0, item_text, &failed), nullptr);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(list_count(twin_all_windows), windows);
}

// A title wider than the list asked for: the window widens until the
// caption shows the whole title left of its close box.
TEST_F(TreqPanelsList, ListChoiceShowsItsWholeTitle)
{
    static int shown_w;
    shown_w = 0;
    plat_test_set_idle_hook([]() {
        TgadListView* lv = running_list_view();
        if (!lv || g_step++ > 0)
            return 0;
        shown_w = lv->head.window->w;
        plat_test_key(VK_ESCAPE, 27);
        return 1;
    });
    const char* title = "Window-konfiguration";
    int failed = -1;
    EXPECT_EQ(treq_select_from_list(win, items, 10, 10, 60, 150, title, 0, item_text, &failed), nullptr);
    EXPECT_EQ(failed, 0);
    const int border = GetSystemMetrics(SM_CXBORDER);
    EXPECT_GE(shown_w, border + 4 + tdraw_caption_text_width(title) + 2 + 16 + 2 + border);
    // A title that fits keeps the width asked for.
    g_step = 0;
    EXPECT_EQ(treq_select_from_list(win, items, 10, 10, 400, 150, title, 0, item_text, &failed), nullptr);
    EXPECT_EQ(shown_w, 400);
}

// ---------------------------------------------------------------- value fields

void value_changed(intptr_t data, float v)
{
    log(std::to_string(data) + " " + std::to_string(static_cast<int>(v * 10)));
}

TEST_F(TreqPanels, ValueFieldAndSliderUpdateEachOtherOnce)
{
    int w = 0, h = 0;
    int id = treq_value_field(win, 60, 40, 50, 20, &w, &h, 0.0f, 100.0f, 10.0f, 5, "Wert", 1, value_changed);
    ASSERT_EQ(id, 1);
    TreqValueField* v = treq_value_field_find(id);
    ASSERT_TRUE(v);
    EXPECT_EQ(w, 50 + tdraw_font_width(win) + 100);  // the slider takes at least 100
    EXPECT_EQ(h, tdraw_font_height(win) * 3 / 2);
    auto* slider = reinterpret_cast<TgadSlider*>(gadget(v->slider_id));
    auto* field = reinterpret_cast<TgadField*>(gadget(v->field_id));
    EXPECT_FLOAT_EQ(slider->value_x, 10.0f);
    EXPECT_STREQ(field->text, "10");
    EXPECT_TRUE(g_log.empty());

    tgad_set_int(v->field_id, 40, 1);  // as an entered value
    EXPECT_FLOAT_EQ(slider->value_x, 40.0f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"5 400"}));
    // A value beyond the range moves the slider to its end; the field and
    // the caller take the value the slider holds.
    g_log.clear();
    tgad_set_int(v->field_id, 500, 1);
    EXPECT_FLOAT_EQ(slider->value_x, 100.0f);
    EXPECT_STREQ(field->text, "100");
    EXPECT_EQ(g_log, (std::vector<std::string>{"5 1000"}));
    g_log.clear();
    tgad_set_int(v->field_id, 40, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"5 400"}));

    g_log.clear();
    treq_value_field_set(id, 70.6f);  // the slider, and through it the field
    EXPECT_EQ(field->int_value, 70);
    EXPECT_STREQ(field->text, "70");
    EXPECT_EQ(g_log, (std::vector<std::string>{"5 700"}));

    g_log.clear();
    SendMessageA(win->data->hwnd, WM_HSCROLL, static_cast<WPARAM>((25 << 16) | SB_THUMBTRACK),
                 reinterpret_cast<LPARAM>(slider->head.native));
    EXPECT_STREQ(field->text, "25");
    EXPECT_EQ(g_log, (std::vector<std::string>{"5 250"}));
    // The drag ends: the value was reported already. A page step ends a move
    // of its own without a change before it: the field follows all the same.
    struct Step {
        int code;
        const char* text;
        std::vector<std::string> logged;
    } steps[] = {
        {SB_ENDSCROLL, "25", {}}, {SB_PAGEDOWN, "45", {"5 450"}}, {SB_LINEUP, "40", {"5 400"}},
        {SB_TOP, "0", {"5 0"}},   {SB_LINEUP, "0", {}},
    };
    for (const Step& s : steps) {
        g_log.clear();
        SendMessageA(win->data->hwnd, WM_HSCROLL, static_cast<WPARAM>(s.code),
                     reinterpret_cast<LPARAM>(slider->head.native));
        EXPECT_STREQ(field->text, s.text) << s.code;
        EXPECT_EQ(g_log, s.logged) << s.code;
    }

    int second = treq_value_field(win, 60, 100, 50, 150, nullptr, nullptr, -1.0f, 1.0f, 0.5f, 6, "F", 0, value_changed);
    EXPECT_EQ(second, 2);
    treq_value_field_free(id);
    EXPECT_EQ(treq_value_field_find(id), nullptr);
    g_log.clear();
    tgad_set_int(field->head.id, 3, 1);  // the gadgets outlive the record: nothing is reached
    EXPECT_TRUE(g_log.empty());
    treq_value_field_set(second, 2.0f);  // clamped by the slider
    EXPECT_EQ(g_log, (std::vector<std::string>{"6 10"}));
    EXPECT_EQ(treq_value_field(win, 390, 40, 50, 100, nullptr, nullptr, 0, 1, 0, 0, "x", 1, nullptr), 0);
    EXPECT_EQ(list_count(treq_value_fields), 1);
}

// ---------------------------------------------------------------- rubber band

void band_finish(int x0, int y0, int x1, int y1)
{
    log("finish " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
        std::to_string(y1));
}
void band_cancel() { log("cancel"); }
int own_right_down(TwinWindow*, int, int)
{
    log("own right down");
    return 1;
}

TEST_F(TreqPanels, RubberBandErasesItselfAndReports)
{
    tdraw_set_color(win, 5);
    std::vector<uint8_t> before = area(win, 20, 40, 380, 280);
    ASSERT_EQ(treq_value_bar(win, 0, 1, 200, 150, 230, 170, band_cancel, band_finish), 1);
    EXPECT_EQ(treq_value_bar_active(), 1);
    EXPECT_NE(pixel(win, 170, 130), before[static_cast<size_t>((130 - 40) * 361 + 170 - 20)]);
    EXPECT_EQ(twin_key_event(win, 'q'), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(area(win, 20, 40, 380, 280), before);
    EXPECT_EQ(tdraw_get_color(win), 5);
    EXPECT_EQ(tdraw_get_mode(win), TDRAW_MODE_NORMAL);
    EXPECT_EQ(treq_value_bar_active(), 0);

    // Aspect locked 2:1; the mouse drags the corner, the right button finishes.
    // The band takes the right press for itself: the window's own handler
    // hears of it only once the band is gone.
    g_log.clear();
    ASSERT_EQ(twin_add_mouse_handler(win, TWIN_RIGHT_DOWN, own_right_down), 1);
    treq_value_bar(win, 0, 0, 200, 150, 240, 170, band_cancel, band_finish);
    plat_test_mouse_move(win->x + 260, win->y + 150);
    plat_test_run_until_idle();
    plat_test_mouse_down(win->x + 260, win->y + 150, 1);
    plat_test_mouse_up(win->x + 260, win->y + 150, 1);
    plat_test_run_until_idle();
    EXPECT_EQ(g_log, (std::vector<std::string>{"finish 140 120 260 180"}));
    EXPECT_EQ(area(win, 20, 40, 380, 280), before);
    twin_button_event(win, 260, 150, TWIN_RIGHT_DOWN);
    EXPECT_EQ(g_log, (std::vector<std::string>{"finish 140 120 260 180", "own right down"}));
    twin_remove_mouse_handler(win, TWIN_RIGHT_DOWN, own_right_down);

    // Moving the centre; a new band cancels the running one; a key finishes.
    g_log.clear();
    treq_value_bar(win, 1, 1, 100, 100, 110, 120, band_cancel, band_finish);
    twin_move_event(win, 150, 160);
    treq_value_bar(win, 1, 1, 100, 100, 110, 120, nullptr, band_finish);
    twin_button_event(win, 120, 120, TWIN_LEFT_DOWN);
    twin_key_event(win, 'x');  // ignored while the left button is down
    twin_move_event(win, 130, 140);
    twin_button_event(win, 130, 140, TWIN_LEFT_UP);
    plat_test_mouse_move(win->x + 140, win->y + 150);  // the centre follows again
    plat_test_run_until_idle();
    twin_key_event(win, 'x');
    EXPECT_EQ(g_log, (std::vector<std::string>{"cancel", "finish 110 110 170 190"}));
    EXPECT_EQ(area(win, 20, 40, 380, 280), before);
}

}  // namespace
