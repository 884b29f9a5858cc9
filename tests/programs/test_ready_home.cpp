// The ready home the build makes beside the programs: the folders its
// qvl3.cfg names are the home's own, so the requesters and the renderer
// look there and nowhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The first value of each key of a configuration file.
std::map<std::string, std::string> config_values(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';')
            continue;
        std::istringstream words(line);
        std::string key, value;
        words >> key >> value;
        values.emplace(key, value);
    }
    return values;
}

TEST(ReadyHome, ConfigurationNamesTheHomesFolders)
{
    const std::string home = QVL3_HOME_DIR;
    const auto values = config_values(home + "qvl3.cfg");
    const struct {
        const char* key;
        const char* folder;
        const char* holds;  // a file the build puts there, or null
    } folders[] = {
        {"TEMP_DIR", "tmp/", nullptr},
        {"TEXTUR_PFAD", "texturen/", "schach.tif"},
        {"FONT_PFAD", "fonts/", nullptr},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.key);
        ASSERT_TRUE(values.count(f.key));
        const std::string value = values.at(f.key);
        EXPECT_EQ(fs::weakly_canonical(value), fs::weakly_canonical(home + f.folder));
        EXPECT_EQ(value.back(), '/');
        EXPECT_TRUE(fs::is_directory(value));
        if (f.holds) {
            EXPECT_TRUE(fs::exists(value + f.holds));
        }
    }
}

}  // namespace
