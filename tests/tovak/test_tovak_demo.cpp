// The whole window library at once: one window with a three-level menu bar
// and every kind of gadget, a message box and a string requester answered by
// script, and a snapshot of the desktop saved as a picture file.
//
// QVL3_DEMO_OUT=path also saves the snapshot there. Run outside ctest with a
// display (ctest forces the headless presenter), the windows appear in the
// host window; QVL3_DEMO_WAIT=seconds then keeps the finished window open
// that long in real time, printing each gadget and menu call, so that a
// person can click and type ("Datei > Öffnen" then opens the string
// requester).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/testing_controls.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/tgad.h"
#include "tovak/tmenu.h"
#include "tovak/treq.h"

namespace {

std::vector<std::string> g_log;
bool g_echo = false;  // print calls as they come (the interactive wait)

void note(const std::string& s)
{
    g_log.push_back(s);
    if (g_echo) {
        printf("demo: %s\n", s.c_str());
        fflush(stdout);
    }
}
TwinWindow* g_main = nullptr;
void on_menu(intptr_t data)
{
    note("menu " + std::to_string(data));
    // In the interactive wait "Datei > Öffnen" shows the string requester
    // for a person to answer.
    if (g_echo && data == 1) {
        const char* answer = treq_ask_string(g_main, "Ihr Name:", "");
        note(std::string("requester ") + (answer ? answer : "(Abbruch)"));
    }
}
void on_button(intptr_t) { note("button"); }
void on_toggle_on(intptr_t) { note("toggle on"); }
void on_toggle_off(intptr_t) { note("toggle off"); }
void on_slider(intptr_t user, float v)
{
    note("slider " + std::to_string(user) + " " + std::to_string(static_cast<int>(v)));
}
void on_cycle(intptr_t, int choice) { note("cycle " + std::to_string(choice)); }
void on_string(intptr_t, const char* text) { note(std::string("string ") + text); }
void on_int(intptr_t, int32_t v) { note("int " + std::to_string(v)); }
void on_float(intptr_t, float v)
{
    char b[40];
    snprintf(b, sizeof b, "float %.2f", static_cast<double>(v));
    note(b);
}
void on_list(intptr_t, ListNode* chosen)
{
    note("list " + std::to_string(chosen ? 1 : 0));
    list_free(chosen);
}

// The steps the idle hook runs while a requester waits for input.
std::vector<void (*)()> g_steps;
size_t g_next_step = 0;
int run_step()
{
    if (g_next_step >= g_steps.size())
        return 0;
    g_steps[g_next_step++]();
    return 1;
}

struct Desk {
    std::vector<BYTE> px;
    int w = 0, h = 0;
    BYTE at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
    int count(BYTE index, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(x, y) == index;
        return n;
    }
};

Desk snapshot()
{
    Desk d;
    EXPECT_EQ(plat_test_snapshot(nullptr, d.px, &d.w, &d.h), 1);
    return d;
}

Desk g_desk_with_requester;
RECT g_requester_seen{};  // where the requester stood in the picture
std::string g_picture_path;

TwinWindow* running_requester()
{
    for (ListNode* n = twin_open_windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w->data && w->data->requester)
            return w;
    }
    return nullptr;
}

// While the string requester waits: photograph the desktop, then answer.
void photograph()
{
    g_desk_with_requester = snapshot();
    if (TwinWindow* r = running_requester())
        g_requester_seen = RECT{r->x, r->y, r->x + r->w, r->y + r->h};
    EXPECT_EQ(plat_test_write_bmp(g_picture_path.c_str(), nullptr), 1);
    const char* out = getenv("QVL3_DEMO_OUT");
    if (out && *out) {
        EXPECT_EQ(plat_test_write_bmp(out, nullptr), 1) << out;
    }
}
void answer_requester() { plat_test_type("Grüße\r"); }

class TovakDemo : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_log.clear();
        g_echo = false;
        ASSERT_EQ(treq_init(), 1);
        g_picture_path = testing::TempDir() + "tovak_demo.bmp";
        for (const char* t : items)
            list_append(&list_data, reinterpret_cast<intptr_t>(t));
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        treq_exit();
        if (g_main)
            twin_dispose_window(g_main);
        g_main = nullptr;
        list_free(list_data);
        TovakTest::TearDown();
    }
    void click(TwinGadget* g)
    {
        plat_test_click(g_main->x + g->x + g->w / 2, g_main->y + g->y + g->h / 2, 0);
        plat_test_run_until_idle();
    }
    void click_menu(int bar, int item, int subitem)
    {
        POINT p{};
        ASSERT_TRUE(plat_test_menu_bar_item(g_main->data->hwnd, bar, &p));
        plat_test_click(p.x, p.y, 0);
        plat_test_run_until_idle();
        ASSERT_TRUE(plat_test_menu_popup_item(0, item, &p));
        plat_test_click(p.x, p.y, 0);
        plat_test_run_until_idle();
        if (subitem < 0)
            return;
        ASSERT_TRUE(plat_test_menu_popup_item(1, subitem, &p));
        plat_test_click(p.x, p.y, 0);
        plat_test_run_until_idle();
    }
    // Keeps the window up in real time for a person to use (QVL3_DEMO_WAIT).
    static void interactive_wait()
    {
        const char* s = getenv("QVL3_DEMO_WAIT");
        int seconds = s ? atoi(s) : 0;
        if (seconds <= 0)
            return;
        printf("demo: presenter %s; the window stays for %d s\n", plat_presenter()->name, seconds);
        fflush(stdout);
        g_echo = true;
        plat_test_virtual_time(false);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        MSG m;
        while (std::chrono::steady_clock::now() < end && g_main && g_main->open) {
            if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            } else {
                Sleep(5);
            }
        }
        g_echo = false;
        plat_test_virtual_time(true);
    }
    const char* items[5] = {"Kugel", "Würfel", "Kegel", "Zylinder", "Torus"};
    ListNode* list_data = nullptr;
};

TEST_F(TovakDemo, EveryGadgetMenusAndRequestersOnOneDesktop)
{
    g_main = twin_new_window(screen, 40, 40, 560, 420, "Alle Gadgets", nullptr, nullptr, TWIN_MOVABLE | TWIN_MENU_BAR);
    ASSERT_TRUE(g_main);
    // Datei: Öffnen, Zuletzt > (eins, zwei); Ansicht: Gitter; Hilfe (no items).
    ASSERT_EQ(tmenu_begin(g_main), 1);
    tmenu_add_title("Datei");
    tmenu_add_item(0, "Öffnen", 0, 1, on_menu);
    tmenu_add_item(0, "Zuletzt", 0, 2, on_menu);
    tmenu_add_subitem(0, 1, "eins", 0, 21, on_menu);
    tmenu_add_subitem(0, 1, "zwei", 0, 22, on_menu);
    tmenu_add_title("Ansicht");
    tmenu_add_item(1, "Gitter", 0, 3, on_menu);
    tmenu_add_title("Hilfe");
    ASSERT_EQ(tmenu_build(), 1);
    ASSERT_EQ(twin_open_window(g_main), 1);
    plat_test_run_until_idle();

    static const char* const colours[] = {"Rot", "Grün", "Blau"};
    std::vector<int> ids = {
        tgad_button(g_main, 20, 50, 100, 24, "Knopf", TGAD_LABEL_CENTRED, nullptr, 0, on_button),
        tgad_toggle(g_main, 140, 50, 100, 24, "Schalter", TGAD_LABEL_CENTRED, nullptr, 0, on_toggle_on, on_toggle_off),
        tgad_cycle(g_main, 320, 50, 120, 24, "Farbe", TGAD_LABEL_LEFT, 3, 0, colours, on_cycle),
        tgad_hslider(g_main, 20, 110, 220, 16, "Breite", TGAD_LABEL_ABOVE, 0.0f, 100.0f, 1, nullptr, on_slider,
                     nullptr),
        tgad_vslider(g_main, 520, 70, 16, 220, "Höhe", TGAD_LABEL_ABOVE, 0.0f, 100.0f, 2, nullptr, on_slider, nullptr),
        tgad_string_field(g_main, 20, 160, 220, 22, "Name", TGAD_LABEL_ABOVE, 40, 0, on_string),
        tgad_int_field(g_main, 20, 220, 100, 22, "Anzahl", TGAD_LABEL_ABOVE, 0, on_int),
        tgad_float_field(g_main, 140, 220, 100, 22, "Faktor", TGAD_LABEL_ABOVE, 0, on_float),
        tgad_list_view(g_main, 270, 100, 220, 220, "Körper", list_data, 0, TGAD_LIST_SINGLE_CLICK, nullptr, on_list),
    };
    for (int id : ids) {
        ASSERT_GT(id, 0);
        tgad_realize(id);
    }
    plat_test_run_until_idle();
    for (int id : ids)
        EXPECT_NE(tgad_find(id)->native_state, 2) << "gadget " << id << " not realized";

    // Each kind answers on this desktop.
    click(tgad_find(ids[0]));
    click(tgad_find(ids[1]));
    click(tgad_find(ids[2]));
    click(tgad_find(ids[5]));
    plat_test_type("Welt\r");
    plat_test_run_until_idle();
    tgad_set_int(ids[6], 42, 1);
    tgad_set_float(ids[7], 2.5f, 1);
    tgad_set_slider(ids[3], 30.0f, 1);
    click_menu(0, 1, 1);   // Datei > Zuletzt > zwei
    click_menu(1, 0, -1);  // Ansicht > Gitter
    for (const char* expected :
         {"button", "toggle on", "cycle 1", "string Welt", "int 42", "float 2.50", "menu 22", "menu 3"})
        EXPECT_NE(std::find(g_log.begin(), g_log.end(), expected), g_log.end()) << expected;

    // The message box answers by script; the string requester is seen on the
    // desktop and then typed into.
    plat_test_msgbox_answer(IDOK);
    EXPECT_EQ(treq_message(g_main, "Alles da."), 1);
    ASSERT_FALSE(plat_test_msgbox_transcript().empty());
    EXPECT_EQ(plat_test_msgbox_transcript().back().text, "Alles da.");
    g_steps = {photograph, answer_requester};
    g_next_step = 0;
    plat_test_set_idle_hook(run_step);
    treq_last_x = 300;
    treq_last_y = 400;
    const char* typed = treq_ask_string(g_main, "Ihr Name:", "");
    plat_test_set_idle_hook(nullptr);
    ASSERT_TRUE(typed);
    EXPECT_STREQ(typed, "Grüße");
    EXPECT_EQ(g_next_step, g_steps.size());
    EXPECT_EQ(running_requester(), nullptr);

    // The picture file: an 8-bit BMP of the whole desktop.
    FILE* f = fopen(g_picture_path.c_str(), "rb");
    ASSERT_TRUE(f) << g_picture_path;
    unsigned char head[30] = {};
    ASSERT_EQ(fread(head, 1, sizeof head, f), sizeof head);
    fclose(f);
    EXPECT_EQ(head[0], 'B');
    EXPECT_EQ(head[1], 'M');
    EXPECT_EQ(head[18] | head[19] << 8, 1024);  // width
    EXPECT_EQ(head[22] | head[23] << 8, 768);   // height
    EXPECT_EQ(head[28], 8);                     // bits per pixel

    // What the picture shows, by indices.
    const Desk& d = g_desk_with_requester;
    ASSERT_EQ(d.w, 1024);
    int wx = g_main->x, wy = g_main->y;
    constexpr BYTE k_grey = 0, k_black = 1, k_white = 2, k_navy = 6, k_dark_grey = 9, k_teal = 8;
    EXPECT_EQ(d.at(5, 5), k_teal);  // the desktop around the windows
    // The main window, now behind the requester: dark grey caption with its
    // light grey title; the menu bar below it with black title texts.
    EXPECT_EQ(d.at(wx + 300, wy + 3), k_dark_grey);
    EXPECT_GT(d.count(k_grey, wx + 2, wy + 1, wx + 150, wy + 19), 20) << "main window title";
    EXPECT_GT(d.count(k_black, wx + 2, wy + 20, wx + 200, wy + 38), 20) << "menu bar titles";
    EXPECT_EQ(d.at(wx + 400, wy + 25), k_grey) << "menu bar";
    // The button: a raised face, white on top, its label in black inside.
    TwinGadget* b = tgad_find(ids[0]);
    EXPECT_EQ(d.at(wx + b->x + 2, wy + b->y), k_white);
    EXPECT_EQ(d.at(wx + b->x + 3, wy + b->y + 3), k_grey) << "button face";
    EXPECT_GT(d.count(k_black, wx + b->x + 2, wy + b->y + 2, wx + b->x + b->w - 2, wy + b->y + b->h - 2), 10);
    // The string requester in front: active caption with a white title, a
    // light grey client area from its class brush.
    int rx = g_requester_seen.left, ry = g_requester_seen.top;
    ASSERT_GT(g_requester_seen.right, rx) << "no requester in the picture";
    EXPECT_EQ(d.at(rx + 60, ry + 3), k_navy);
    EXPECT_GT(d.count(k_white, rx + 2, ry + 1, rx + 100, ry + 19), 10) << "requester title";
    EXPECT_EQ(d.at(rx + 3, ry + 30), k_grey);

    interactive_wait();
}

}  // namespace
