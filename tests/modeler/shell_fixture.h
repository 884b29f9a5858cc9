// Helpers of the shell tests: scratch folders, whole files, and a home
// folder as the modeler expects it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/list.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "platform/win_kernel.h"

namespace shell_test {

// A unique empty scratch folder, ending in "/".
inline std::string scratch_dir(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("qvl3_shell_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

inline std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// The configuration template of the source tree with its TEMP_DIR; the
// texture path and the font path are the folders texturen/ and fonts/
// beside that TEMP_DIR.
inline std::string config_template(const std::string& temp_dir)
{
    std::string t = read_file(std::string(QVL3_SOURCE_DIR) + "/modeler/qvl3.cfg.in");
    size_t at = t.find("@QVL3_HOME_TMP@");
    if (at != std::string::npos)
        t.replace(at, strlen("@QVL3_HOME_TMP@"), temp_dir);
    const std::string beside = temp_dir.substr(0, temp_dir.find_last_of('/', temp_dir.size() - 2) + 1);
    for (auto [name, folder] :
         {std::pair{"@QVL3_HOME_TEXTURES@", "texturen/"}, std::pair{"@QVL3_HOME_FONTS@", "fonts/"}}) {
        at = t.find(name);
        if (at != std::string::npos)
            t.replace(at, strlen(name), beside + folder);
    }
    return t;
}

// A home: a stand-in program kalto3, the help index and qvl3.cfg.
inline void make_home(const std::string& home, const std::string& config)
{
    write_file(home + "kalto3", "#!/bin/sh\n");
    plat_set_executable((home + "kalto3").c_str());
    std::filesystem::create_directories(home + "hilfe");
    std::filesystem::create_directories(home + "szenen");
    std::filesystem::create_directories(home + "tmp");
    write_file(home + "hilfe/help_ind.txt", "1\nINFOTEXT start.txt\n");
    write_file(home + "qvl3.cfg", config);
}

// A test whose modeler state starts fresh on a scratch home named after the
// test: the configuration's kept lines cleared, the temp folder a stand-in.
class ScratchHome : public ::testing::Test {
protected:
    std::string home;
    void SetUp() override
    {
        list_pool_init();
        home = scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        app = AppState{};
        strcpy(app.home, home.c_str());
        strcpy(app.temp_dir, "/env/tmp\\");
        cfg_reset_kept();
    }
    void TearDown() override
    {
        cfg_free();
        std::filesystem::remove_all(home);
    }
};

}  // namespace shell_test
