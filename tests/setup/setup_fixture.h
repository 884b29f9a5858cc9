// A run of the installer on the headless desktop: a disk folder to run in, a
// drive c: in a scratch folder, scripted keys for the folder requester and
// scripted answers for the message boxes.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "setup/inst.h"
#include "tovak/tgad.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_window.h"

namespace setup_test {

namespace fs = std::filesystem;

using Step = std::function<void()>;
inline std::vector<Step> g_steps;
inline size_t g_next = 0;

inline int run_step()
{
    if (g_next >= g_steps.size())
        return 0;  // nothing more to type: the wait is a fault
    g_steps[g_next++]();
    return 1;
}

// Enter accepts what the requester proposes.
inline Step enter()
{
    return [] { plat_test_key(VK_RETURN, 13); };
}
// Replaces the proposal by the text and confirms it.
inline Step answer(const std::string& text)
{
    return [text] { plat_test_type((std::string(40, '\b') + text + "\r").c_str()); };
}

// Presses the requester's "Abbruch" button.
inline Step cancel()
{
    return [] {
        for (ListNode* n = twin_open_windows; n; n = n->next) {
            auto* w = reinterpret_cast<TwinWindow*>(n->data);
            if (!w->data || !w->data->requester)
                continue;
            for (ListNode* g = w->data->gadgets; g; g = g->next) {
                auto* gad = reinterpret_cast<TwinGadget*>(g->data);
                if (gad->type == TGAD_BUTTON && gad->label && std::string(gad->label) == "Abbruch") {
                    plat_test_click(w->x + gad->x + gad->w / 2, w->y + gad->y + gad->h / 2, 0);
                    return;
                }
            }
        }
        ADD_FAILURE() << "no requester with Abbruch";
    };
}

inline std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void put(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// While it lives, no file of this process grows past the given size: a write
// beyond it fails as on a full disk (root included).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// The names in a folder tree that start with a point: temporary files left behind.
inline std::vector<std::string> hidden_files(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().filename().string()[0] == '.')
            names.push_back(e.path().string());
    return names;
}

class SetupRun : public ::testing::Test {
protected:
    fs::path base, disk, drive_c, home;  // home: c:\qvl3
    fs::path old_cwd;

    void SetUp() override
    {
        base = fs::temp_directory_path() / ("qvl3_setup_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        disk = base / "disk";
        drive_c = base / "c";
        home = drive_c / "qvl3";
        fs::create_directories(disk);
        fs::create_directories(drive_c);
        setenv("QVL3_DRIVE_C", drive_c.c_str(), 1);
        old_cwd = fs::current_path();
        fs::current_path(disk);
        plat_test_reset();
        twin_program = ProgramDescriptor{};
        twin_program.instance = GetModuleHandleA(nullptr);
        strcpy(twin_program.class_name, "prog");
        plat_test_set_idle_hook(run_step);
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        fs::current_path(old_cwd);
        unsetenv("QVL3_DRIVE_C");
        fs::remove_all(base);
    }

    void plan(const std::string& text) { put(disk / "inst.txt", text); }

    // Runs setup with the steps for the folder requester (Enter by default)
    // and the answers for the message boxes in order (unscripted boxes: OK,
    // and No to a question). The result of inst_main.
    int run_setup(std::vector<Step> steps = {enter()}, std::vector<int> answers = {}, const char* plan_arg = nullptr)
    {
        g_steps = std::move(steps);
        g_next = 0;
        plat_test_set_idle_hook(run_step);
        for (int a : answers)
            plat_test_msgbox_answer(a);
        char arg0[] = "main";
        std::string arg1 = plan_arg ? plan_arg : "";
        char* argv[] = {arg0, arg1.data(), nullptr};
        int result = inst_main(plan_arg ? 2 : 1, argv);
        EXPECT_EQ(g_next, g_steps.size()) << "not every scripted step was used";
        return result;
    }
    std::vector<std::string> boxes()
    {
        std::vector<std::string> texts;
        for (const auto& r : plat_test_msgbox_transcript())
            texts.push_back(r.text);
        return texts;
    }
    bool box_shown(const std::string& text)
    {
        for (const auto& t : boxes())
            if (t == text)
                return true;
        return false;
    }
    bool logged(const std::string& line)
    {
        for (const auto& l : inst_output)
            if (l == line)
                return true;
        return false;
    }
    // The suite's name of a file on drive c:.
    static std::string c_path(const std::string& rest) { return "c:\\" + rest; }
    std::string source(const std::string& name) { return disk.string() + "/" + name; }
};

}  // namespace setup_test
