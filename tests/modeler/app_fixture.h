// app_main run in-process on a headless desktop: a home folder, the user's
// actions as steps (one each time the program waits), menu clicks, and the
// notices of the transcript.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modeler/state/busy.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"
#include "objects/scene/scene_file.h"
#include "platform/testing.h"
#include "platform/testing_controls.h"
#include "modeler/app/app.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/help/help.h"
#include "objects/system/classes.h"
#include "popup_script.h"
#include "shell_fixture.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_window.h"

namespace shell_test {

inline std::vector<std::function<void()>> steps;
inline size_t next_step = 0;
inline void step(std::function<void()> f) { steps.push_back(std::move(f)); }

// The first body (class DREI_OBJEKT) of a list of objects, or null.
inline QVL_OBJEKT* first_body(ListNode* objects)
{
    for (ListNode* n = objects; n; n = n->next)
        if (obj_is_a(reinterpret_cast<QVL_OBJEKT*>(n->data), CLS_DREI_OBJEKT))
            return reinterpret_cast<QVL_OBJEKT*>(n->data);
    return nullptr;
}

// The texts of the "Info" windows shown, in the order shown: each line the
// window holds ended by a line feed. The user reads each and closes it,
// unless the test keeps them open.
inline std::vector<std::string> info_texts;
inline bool keep_info_windows = false;
inline int32_t last_info_id = 0;
inline void read_info_windows()
{
    std::vector<HelpWindow*> fresh;
    for (ListNode* n = help_windows; n; n = n->next) {
        auto* hw = reinterpret_cast<HelpWindow*>(n->data);
        if (hw->own_lines && hw->id > last_info_id)
            fresh.insert(fresh.begin(), hw);  // the list holds the newest first
    }
    for (HelpWindow* hw : fresh) {
        std::string text;
        for (char** line = hw->own_lines; *line; line++)
            text += std::string(*line) + "\n";
        info_texts.push_back(text);
        last_info_id = hw->id;
        if (!keep_info_windows)
            help_close(hw);
    }
}

// The pop-up choice answers with the next scripted index (none left: no
// choice); the titles of the lists shown.
inline std::vector<int>& choices = popup_script::answers;
inline std::vector<std::string> choice_titles;

// Each time the program waits: a choice list is answered, else the Info
// windows are read and the next step runs.
inline int run_step()
{
    if (popup_script::answer_popup()) {
        choice_titles.push_back(popup_script::shown.back()[0]);
        return 1;
    }
    read_info_windows();
    if (next_step >= steps.size())
        return 0;
    steps[next_step++]();
    return 1;
}

// Clicks: the bar title, the item and (sub >= 0) its sub-item, each a step.
inline void choose_menu(int title, int item, int sub = -1, std::function<void()> before = nullptr)
{
    step([title, before] {
        if (before)
            before();
        POINT p{};
        ASSERT_TRUE(plat_test_menu_bar_item(app.bar_window->data->hwnd, title, &p));
        plat_test_click(p.x, p.y, 0);
    });
    step([item] {
        POINT p{};
        ASSERT_TRUE(plat_test_menu_popup_item(0, item, &p));
        plat_test_click(p.x, p.y, 0);
    });
    if (sub >= 0)
        step([sub] {
            POINT p{};
            ASSERT_TRUE(plat_test_menu_popup_item(1, sub, &p));
            plat_test_click(p.x, p.y, 0);
        });
}

inline int boxes_with(const std::string& text)
{
    int n = 0;
    for (const PlatMessageBoxRecord& r : plat_test_msgbox_transcript())
        if (r.text == text)
            n++;
    return n;
}

inline std::string transcript_text()
{
    std::string all;
    for (const PlatMessageBoxRecord& r : plat_test_msgbox_transcript())
        all += r.title + ": " + r.text + "\n";
    return all;
}

// The requester that is running.
inline TwinWindow* requester()
{
    for (ListNode* n = twin_open_windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w->data && w->data->requester)
            return w;
    }
    return nullptr;
}
// Replaces a requester field's text as the user would: erase, type, Enter.
inline void answer(const std::string& text) { plat_test_type((std::string(40, '\b') + text + "\r").c_str()); }

// A click on the middle of the bar's button with this label.
inline void click_bar_button(const char* label)
{
    TwinWindow* bar = app.bar_window;
    for (ListNode* n = bar->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->label && !strcmp(g->label, label)) {
            plat_test_click(bar->x + g->x + g->w / 2, bar->y + g->y + g->h / 2, 0);
            return;
        }
    }
    FAIL() << "no button " << label;
}

// A click on the middle of a panel's choice button.
inline void click_panel_button(TwinWindow* panel, int index)
{
    TwinGadget* g = tgad_find(treq_choice_gadget(panel, index));
    ASSERT_TRUE(g);
    plat_test_click(panel->x + g->x + g->w / 2, panel->y + g->y + g->h / 2, 0);
}

// The open window of this title, or null.
inline TwinWindow* window_titled(const char* title)
{
    for (ListNode* n = twin_open_windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (!strcmp(w->title, title))
            return w;
    }
    return nullptr;
}

// Clicks the first row of the layout list.
inline void pick_first_layout()
{
    TwinWindow* list = window_titled("Window-konfiguration");
    ASSERT_NE(list, nullptr);
    int cw = 0, ch = 0;
    tdraw_text_size(list, "W", &cw, &ch);
    int band = ch * 6 / 5;  // the list view's line height, below its title band
    plat_test_click(list->x + twin_border(list, 2) + 2 + cw + 5, list->y + twin_border(list, 0) + 2 + band + band / 2,
                    0);
}

class App : public ::testing::Test {
protected:
    std::string home;
    void SetUp() override
    {
        home = scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        plat_test_reset();
        plat_test_virtual_time(true);
        twin_program = ProgramDescriptor{};
        twin_program.instance = GetModuleHandleA(nullptr);
        strcpy(twin_program.class_name, "prog");
        make_home(home, config_template(home + "tmp/"));
        plat_test_set_program_dir(home.c_str());  // the programs live in the home, as installed
        setenv("QVL3", home.c_str(), 1);
        setenv("tmp", (home + "tmp").c_str(), 1);
        anim_running = 0;
        rlink_render_running = 0;
        cfg_reset_kept();
        // A program starts without a scene name: the last test's scene would
        // name the next test's new job.
        scn_current_name[0] = '\0';
        steps.clear();
        next_step = 0;
        info_texts.clear();
        keep_info_windows = false;
        last_info_id = 0;
        popup_script::reset();
        choice_titles.clear();
        plat_test_set_idle_hook(run_step);
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        plat_test_virtual_time(false);
        anim_running = 0;
        unsetenv("QVL3");
        unsetenv("tmp");
        std::filesystem::remove_all(home);
    }
    // Runs app_main; every step must have been used.
    int run()
    {
        char arg0[] = "main";
        char* argv[] = {arg0, nullptr};
        int r = app_main(1, argv);
        EXPECT_EQ(next_step, steps.size()) << transcript_text();
        return r;
    }
    // The last step: Projekt > Ende answered yes.
    void end_with_ende()
    {
        choose_menu(0, 4, -1, [] { plat_test_msgbox_answer(IDYES); });
    }
};

}  // namespace shell_test
