// Link direction between the static libraries: every symbol a library leaves
// undefined must be defined in the library itself, in a library it may link
// (the table below, the same edges as the link lists in the CMakeLists.txt
// files), or in none of ours (C and C++ runtime, FreeType, SDL2, libjpeg).
// An include test cannot see a call through a declaration of a lower layer's
// header whose definition lives higher up; the archives' symbols show it.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef QVL3_LINK_INPUTS
#error "QVL3_LINK_INPUTS must name the file of archive paths and link lists"
#endif
#ifndef QVL3_NM
#error "QVL3_NM must name nm"
#endif

namespace {

// What each library may link, besides itself: its PUBLIC and PRIVATE link
// lists. A library reaches a higher one only through a table of function
// pointers that the higher one fills, never by a symbol.
struct LinkEdges {
    const char* library;
    std::vector<const char*> may_link;
};
const LinkEdges kAllowedLinks[] = {
    // Files, environment, clocks, processes, the program entry's slot.
    {"qvl_platform_kernel", {}},
    // Windows, GDI, controls, menus, dialogs, presenters.
    {"qvl_platform", {"qvl_platform_kernel"}},
    // main: calls the registered program entry.
    {"qvl_platform_main", {"qvl_platform", "qvl_platform_kernel"}},
    {"qvl_base", {"qvl_platform_kernel"}},
    {"qvl_pictures", {"qvl_base", "qvl_platform_kernel"}},
    {"qvl_tovak", {"qvl_platform", "qvl_base", "qvl_platform_kernel"}},
    {"qvl_picture_show", {"qvl_pictures", "qvl_tovak", "qvl_base", "qvl_platform_kernel"}},
    {"qvl_objects", {"qvl_base"}},
    {"qvl_object_editors", {"qvl_objects", "qvl_tovak", "qvl_pictures", "qvl_base"}},
    {"qvl_renderer", {"qvl_base", "qvl_pictures"}},
    {"qvl_kalto", {"qvl_renderer", "qvl_tovak", "qvl_pictures", "qvl_platform", "qvl_base", "qvl_platform_kernel"}},
    {"qvl_geometry", {"qvl_objects", "qvl_base"}},
    {"qvl_animation", {"qvl_objects", "qvl_pictures", "qvl_base"}},
    {"qvl_modeler",
     {"qvl_objects", "qvl_object_editors", "qvl_geometry", "qvl_animation", "qvl_picture_show", "qvl_pictures",
      "qvl_tovak", "qvl_platform", "qvl_base", "qvl_platform_kernel"}},
    {"qvl_setup", {"qvl_tovak", "qvl_base", "qvl_platform_kernel"}},
};

const LinkEdges* row_of(const std::string& library)
{
    for (const LinkEdges& e : kAllowedLinks)
        if (library == e.library)
            return &e;
    return nullptr;
}

bool may_link(const std::string& from, const std::string& to)
{
    if (from == to)
        return true;
    const LinkEdges* row = row_of(from);
    return row && std::any_of(row->may_link.begin(), row->may_link.end(), [&](const char* l) { return to == l; });
}

std::string demangle(const std::string& symbol)
{
    int status = 0;
    std::unique_ptr<char, decltype(&free)> text(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), &free);
    return status == 0 && text ? std::string(text.get()) : symbol;
}

// The file the build writes (tests/layers/CMakeLists.txt), one line each:
//   archive LIBRARY PATH
//   links LIBRARY ITEM...      (the library's LINK_LIBRARIES, ours and others)
struct LinkInputs {
    std::map<std::string, std::string> archives;
    std::map<std::string, std::set<std::string>> links;
};

LinkInputs read_inputs()
{
    LinkInputs inputs;
    std::ifstream in(QVL3_LINK_INPUTS);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, library;
        words >> kind >> library;
        if (kind == "archive") {
            std::string path;
            std::getline(words >> std::ws, path);
            inputs.archives[library] = path;
        } else if (kind == "links") {
            std::set<std::string>& items = inputs.links[library];
            for (std::string item; words >> item;)
                if (item.compare(0, 4, "qvl_") == 0)
                    items.insert(item);
        }
    }
    return inputs;
}

// The global symbols of one archive, from nm's portable format
// ("name type [value size]"; member headers "archive[member]:" skipped).
struct ArchiveSymbols {
    std::set<std::string> undefined;
    std::set<std::string> strong;  // defined, not weak
    std::set<std::string> weak;    // defined weak: inline functions, templates
};

// Reads one line of `nm -P -g`: 1 and the name and type, or 0 for a member
// header or anything else.
int parse_nm_line(const std::string& line, std::string& name, char& type)
{
    std::istringstream words(line);
    std::string type_word;
    if (!(words >> name >> type_word) || type_word.size() != 1 || name.back() == ':')
        return 0;
    type = type_word[0];
    return 1;
}

void add_symbol(ArchiveSymbols& symbols, const std::string& name, char type)
{
    switch (type) {
    case 'U': symbols.undefined.insert(name); break;
    case 'W':
    case 'V':
    case 'u': symbols.weak.insert(name); break;
    case 'w':
    case 'v': break;  // an undefined weak reference needs no definition
    default: symbols.strong.insert(name); break;
    }
}

int read_archive(const std::string& path, ArchiveSymbols& symbols, std::string& error)
{
    const std::string command = std::string(QVL3_NM) + " -P -g '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        error = "cannot run " + command;
        return 0;
    }
    std::string line, output;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        line.pop_back();
        std::string name;
        char type = 0;
        if (parse_nm_line(line, name, type))
            add_symbol(symbols, name, type);
        else if (output.size() < 2000)
            output += line + "\n";
        line.clear();
    }
    if (pclose(pipe) != 0) {
        error = command + " failed:\n" + output;
        return 0;
    }
    return 1;
}

// One symbol a library takes from a library it may not link.
struct BadLink {
    std::string library;
    std::string symbol;  // demangled
    std::string defined_in;
    auto operator<=>(const BadLink&) const = default;
};

std::string describe(const BadLink& b) { return b.library + " uses " + b.symbol + " of " + b.defined_in; }
void PrintTo(const BadLink& b, std::ostream* out) { *out << describe(b); }

// Every undefined symbol of every library that a library it may not link
// defines. A symbol defined strongly somewhere resolves there; one defined
// only weakly (an instantiation the library did not emit itself) is fine when
// any of its definers may be linked.
std::set<BadLink> find_bad_links(const std::map<std::string, ArchiveSymbols>& libraries)
{
    std::map<std::string, std::set<std::string>> strong_in, weak_in;
    for (const auto& [library, symbols] : libraries) {
        for (const std::string& s : symbols.strong)
            strong_in[s].insert(library);
        for (const std::string& s : symbols.weak)
            weak_in[s].insert(library);
    }
    std::set<BadLink> bad;
    for (const auto& [library, symbols] : libraries) {
        for (const std::string& s : symbols.undefined) {
            if (symbols.strong.count(s) || symbols.weak.count(s))
                continue;  // defined in another member of the same archive
            auto strong = strong_in.find(s);
            const std::set<std::string>* definers = strong != strong_in.end() ? &strong->second
                                                    : weak_in.count(s)        ? &weak_in[s]
                                                                              : nullptr;
            if (!definers)
                continue;  // none of ours: runtime or system library
            if (std::any_of(definers->begin(), definers->end(),
                            [&](const std::string& d) { return may_link(library, d); }))
                continue;
            for (const std::string& d : *definers)
                bad.insert({library, demangle(s), d});
        }
    }
    return bad;
}

class LinkLayers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        inputs_ = new LinkInputs(read_inputs());
        libraries_ = new std::map<std::string, ArchiveSymbols>();
        for (const auto& [library, path] : inputs_->archives) {
            std::string error;
            if (!read_archive(path, (*libraries_)[library], error))
                errors_ += library + ": " + error + "\n";
        }
    }
    static void TearDownTestSuite()
    {
        delete inputs_;
        delete libraries_;
        inputs_ = nullptr;
        libraries_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(errors_.empty()) << errors_;
        ASSERT_FALSE(inputs_->archives.empty()) << "no archives in " << QVL3_LINK_INPUTS;
    }
    static LinkInputs* inputs_;
    static std::map<std::string, ArchiveSymbols>* libraries_;
    static std::string errors_;
};
LinkInputs* LinkLayers::inputs_ = nullptr;
std::map<std::string, ArchiveSymbols>* LinkLayers::libraries_ = nullptr;
std::string LinkLayers::errors_;

TEST(LinkLayersTable, NamesKnownLibrariesOnce)
{
    std::set<std::string> rows;
    for (const LinkEdges& e : kAllowedLinks)
        EXPECT_TRUE(rows.insert(e.library).second) << "two rows for " << e.library;
    for (const LinkEdges& e : kAllowedLinks)
        for (const char* to : e.may_link)
            EXPECT_TRUE(rows.count(to)) << e.library << " -> " << to;
}

TEST(LinkLayersTable, ReadsNmLines)
{
    struct Case {
        const char* line;
        int ok;
        const char* name;
        char type;
    } cases[] = {
        {"_Z8bas_initv T 0000000000000000 0000000000000012", 1, "_Z8bas_initv", 'T'},
        {"WinMain U", 1, "WinMain", 'U'},
        {"libqvl_platform_main.a[main.cpp.o]:", 0, "", 0},
        {"", 0, "", 0},
    };
    for (const Case& c : cases) {
        std::string name;
        char type = 0;
        EXPECT_EQ(parse_nm_line(c.line, name, type), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(type, c.type);
        }
    }
}

TEST(LinkLayersTable, FindsSymbolsFromLibrariesNotLinked)
{
    // The platform's entry calling WinMain of the window library; beside it a
    // symbol of a library it may link, a weak instantiation found in one it
    // may link, and one of the runtime that none of ours defines.
    std::map<std::string, ArchiveSymbols> libraries;
    libraries["qvl_platform_main"].undefined = {"WinMain", "_Z16plat_screen_closev", "malloc", "_ZN4pair4swapEv"};
    libraries["qvl_platform"].strong = {"_Z16plat_screen_closev"};
    libraries["qvl_platform"].weak = {"_ZN4pair4swapEv"};
    libraries["qvl_tovak"].strong = {"WinMain"};
    libraries["qvl_tovak"].weak = {"_ZN4pair4swapEv"};
    // base: one symbol of its own other member, one of the window library,
    // one instantiation that only the window library holds.
    libraries["qvl_base"].undefined = {"_Z9twin_initv", "_Z11bas_helpersv", "_ZN4list4sizeEv"};
    libraries["qvl_base"].strong = {"_Z11bas_helpersv"};
    libraries["qvl_tovak"].strong.insert("_Z9twin_initv");
    libraries["qvl_tovak"].weak.insert("_ZN4list4sizeEv");
    const std::set<BadLink> expected = {
        {"qvl_platform_main", "WinMain", "qvl_tovak"},
        {"qvl_base", "twin_init()", "qvl_tovak"},
        {"qvl_base", "list::size()", "qvl_tovak"},
    };
    EXPECT_EQ(find_bad_links(libraries), expected);
}

TEST_F(LinkLayers, EveryLibraryIsRead)
{
    for (const LinkEdges& e : kAllowedLinks) {
        EXPECT_TRUE(inputs_->archives.count(e.library)) << e.library << " not among the archives of the build";
        EXPECT_FALSE((*libraries_)[e.library].strong.empty()) << e.library << ": nm found no symbols";
    }
}

TEST_F(LinkLayers, TableMatchesTheLinkLists)
{
    // The CMake link lists declare every edge of the table, and no other of
    // our libraries.
    for (const LinkEdges& e : kAllowedLinks) {
        const std::set<std::string> table(e.may_link.begin(), e.may_link.end());
        EXPECT_EQ(inputs_->links[e.library], table)
            << e.library << ": its CMakeLists.txt links differ from kAllowedLinks in tests/layers/test_link_layers.cpp";
    }
}

TEST_F(LinkLayers, SymbolsComeFromLinkedLibrariesOnly)
{
    std::string report;
    for (const BadLink& b : find_bad_links(*libraries_))
        report += "  " + describe(b) + "\n";
    EXPECT_TRUE(report.empty()) << "libraries take symbols from libraries they may not link (kAllowedLinks in "
                                   "tests/layers/test_link_layers.cpp):\n"
                                << report;
}

}  // namespace
