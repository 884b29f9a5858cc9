// Include direction between the source folders: every #include "..." of
// every source file must name a header of its own layer or of a layer below
// it, so that the libraries link one way only (the object model without the
// window library, the tracer without the program, base on the kernel part of
// the platform alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef QVL3_SOURCE_DIR
#error "QVL3_SOURCE_DIR must name the source root"
#endif
#ifndef QVL3_PLATFORM_KERNEL_HEADERS
#error "QVL3_PLATFORM_KERNEL_HEADERS must list the platform's kernel headers"
#endif

namespace {

namespace fs = std::filesystem;

// Layer of a path: the longest prefix in this table wins, so pictures/show/
// is not pictures/ and renderer/prog/ is not renderer/. platform/ splits by
// file name (see layer_of): the kernel headers are platform-kernel.
struct LayerPrefix {
    const char* prefix;
    const char* layer;
};
const LayerPrefix kLayerPrefixes[] = {
    {"platform/", "platform-display"},       // windows, GDI, controls, menus, presenters, entry
    {"base/", "base"},                       // lists, trees, files, vectors, parser, command tables
    {"pictures/", "pictures"},               // picture and animation file formats
    {"pictures/show/", "pictures-show"},     // picture display window and animation playback
    {"tovak/", "tovak"},                     // the window library
    {"objects/", "objects"},                 // object model core, no windows
    {"object_editors/", "object-editors"},   // requesters, panels and drawing of the classes
    {"renderer/", "renderer"},               // the tracer
    {"renderer/prog/", "renderer-program"},  // kalto3's windows, scripts and main
    {"geometry/", "geometry"},               // geometry algorithms on the object model
    {"modeler/", "modeler"},                 // the modeler program: start-up, menus, views, tools, windows
    {"animation/", "animation"},             // sequences, tracks, animator
    {"setup/", "setup"},                     // the installer
    {"examples/", "examples"},               // sample scene writer
    {"bench/", "bench"},                     // renderer and view benchmarks
};

// What each layer may include besides itself.
struct LayerEdges {
    const char* layer;
    std::vector<const char*> may_include;
};
const LayerEdges kAllowedEdges[] = {
    // Files, paths, environment, clock, processes: depends on nothing of ours.
    {"platform-kernel", {}},
    // The display part of the platform stands on its kernel part.
    {"platform-display", {"platform-kernel"}},
    // base runs without a display.
    {"base", {"platform-kernel"}},
    // Picture files are read and written without windows.
    {"pictures", {"base", "platform-kernel"}},
    {"tovak", {"base", "platform-kernel", "platform-display"}},
    // Pictures and animations shown in windows.
    {"pictures-show", {"pictures", "tovak", "base", "platform-kernel"}},
    // The object model core: no window library, no pictures.
    {"objects", {"base"}},
    {"object-editors", {"objects", "tovak", "pictures", "base"}},
    // The tracer renders without windows.
    {"renderer", {"base", "pictures"}},
    {"renderer-program", {"renderer", "tovak", "pictures", "base", "platform-kernel", "platform-display"}},
    // Geometry algorithms work on the object model alone.
    {"geometry", {"objects", "base"}},
    // The animation model: sequences, tracks, paths and the job file.
    {"animation", {"objects", "pictures", "base"}},
    // The modeler program over everything it uses.
    {"modeler",
     {"platform-kernel", "platform-display", "base", "pictures", "tovak", "pictures-show", "objects", "object-editors",
      "geometry", "animation"}},
    // The installer copies files and asks in dialogs, nothing more.
    {"setup", {"base", "tovak", "platform-kernel"}},
    // The sample scene is written through the object model and the geometry, without windows.
    {"examples", {"objects", "geometry", "base"}},
    // The benchmarks time the tracer, and the modeler's views on a headless
    // window.
    {"bench",
     {"renderer", "pictures", "base", "modeler", "objects", "object-editors", "geometry", "tovak", "platform-display"}},
};

struct Violation {
    std::string file;
    int line;
    std::string from;
    std::string to;  // empty: the header lies in no known layer or is not there
    std::string header;
    bool missing;  // in a known folder, but no such file
};

std::set<std::string> kernel_headers()
{
    // A list of file names (or paths; only the name counts), separated by
    // spaces or semicolons.
    std::set<std::string> names;
    std::string list = QVL3_PLATFORM_KERNEL_HEADERS;
    std::replace(list.begin(), list.end(), ';', ' ');
    std::istringstream in(list);
    for (std::string word; in >> word;)
        names.insert(fs::path(word).filename().string());
    return names;
}

// Layer of a path relative to the source root, or "" when it lies in none.
std::string layer_of(const std::string& path, const std::set<std::string>& kernel)
{
    const LayerPrefix* best = nullptr;
    for (const LayerPrefix& p : kLayerPrefixes) {
        std::string prefix = p.prefix;
        if (path.compare(0, prefix.size(), prefix) == 0 && (!best || prefix.size() > std::string(best->prefix).size()))
            best = &p;
    }
    if (!best)
        return "";
    std::string layer = best->layer;
    if (layer == "platform-display" && kernel.count(fs::path(path).filename().string()))
        return "platform-kernel";
    return layer;
}

bool allowed(const std::string& from, const std::string& to)
{
    if (from == to)
        return true;
    for (const LayerEdges& e : kAllowedEdges)
        if (from == e.layer)
            return std::any_of(e.may_include.begin(), e.may_include.end(), [&](const char* l) { return to == l; });
    return false;
}

// Every source file of every layer, relative to the source root, sorted.
std::vector<std::string> source_files()
{
    std::set<std::string> tops;
    for (const LayerPrefix& p : kLayerPrefixes) {
        std::string top = p.prefix;
        tops.insert(top.substr(0, top.find('/')));
    }
    std::vector<std::string> files;
    const fs::path root = QVL3_SOURCE_DIR;
    for (const std::string& top : tops) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file())
                continue;
            std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".c" && ext != ".hpp")
                continue;
            files.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The header of a line `#include "header"` (spaces allowed around the '#'),
// or "" for any other line, system includes among them.
std::string quoted_include(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos || text[i] != '#')
        return "";
    i = text.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || text.compare(i, 7, "include") != 0)
        return "";
    i = text.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || text[i] != '"')
        return "";
    size_t end = text.find('"', i + 1);
    return end == std::string::npos ? "" : text.substr(i + 1, end - i - 1);
}

// Every quoted include of the tree, with the layers on both sides; `to` is
// empty for a header in no known layer or one that is not there.
std::vector<Violation> read_includes()
{
    const std::set<std::string> kernel = kernel_headers();
    std::vector<Violation> found;
    for (const std::string& file : source_files()) {
        const std::string from = layer_of(file, kernel);
        std::ifstream in(fs::path(QVL3_SOURCE_DIR) / file);
        std::string text;
        for (int line = 1; std::getline(in, text); line++) {
            const std::string header = quoted_include(text);
            if (header.empty())
                continue;
            std::string to = layer_of(header, kernel);
            // A header that is not there is a typo: the layer test cannot place it.
            const bool missing = !to.empty() && !fs::exists(fs::path(QVL3_SOURCE_DIR) / header);
            if (missing)
                to.clear();
            found.push_back({file, line, from, to, header, missing});
        }
    }
    return found;
}

std::vector<Violation> scan_tree()
{
    std::vector<Violation> found;
    for (const Violation& include : read_includes())
        if (include.to.empty() || !allowed(include.from, include.to))
            found.push_back(include);
    return found;
}

// The allowed edges that no include of `includes` runs along, as "from -> to".
std::vector<std::string> unused_edges(const std::vector<Violation>& includes)
{
    std::set<std::pair<std::string, std::string>> used;
    for (const Violation& include : includes)
        used.insert({include.from, include.to});
    std::vector<std::string> unused;
    for (const LayerEdges& e : kAllowedEdges)
        for (const char* to : e.may_include)
            if (!used.count({e.layer, to}))
                unused.push_back(std::string(e.layer) + " -> " + to);
    return unused;
}

std::string describe(const Violation& v)
{
    return v.file + ":" + std::to_string(v.line) + ": " + v.from + " may not include " +
           (v.missing      ? std::string("a missing header")
            : v.to.empty() ? std::string("an unknown layer")
                           : v.to) +
           " (" + v.header + ")";
}

TEST(Layers, TableIsConsistent)
{
    // Every layer named in the prefixes has a row of edges, and every edge
    // names a layer.
    std::set<std::string> layers = {"platform-kernel"};
    for (const LayerPrefix& p : kLayerPrefixes)
        layers.insert(p.layer);
    std::set<std::string> rows;
    for (const LayerEdges& e : kAllowedEdges) {
        EXPECT_TRUE(layers.count(e.layer)) << e.layer;
        EXPECT_TRUE(rows.insert(e.layer).second) << "two rows for " << e.layer;
        for (const char* to : e.may_include)
            EXPECT_TRUE(layers.count(to)) << e.layer << " -> " << to;
    }
    EXPECT_EQ(rows, layers);
    EXPECT_FALSE(kernel_headers().empty());
}

TEST(Layers, ClassifiesPaths)
{
    const std::set<std::string> kernel = {"win_kernel.h", "path_map.h"};
    struct Case {
        const char* path;
        const char* layer;
    } cases[] = {
        {"platform/win_kernel.h", "platform-kernel"},
        {"platform/win_gdi.h", "platform-display"},
        {"platform/entry/main.cpp", "platform-display"},
        {"objects/system/qvl_objekt.h", "objects"},
        {"object_editors/bezier_window.cpp", "object-editors"},
        {"renderer/walk/grid.h", "renderer"},
        {"renderer/prog/kalto3.cpp", "renderer-program"},
        {"tovak/tdraw.h", "tovak"},
        {"objectsx/a.h", ""},
        {"list.h", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer_of(c.path, kernel), c.layer) << c.path;
    EXPECT_TRUE(allowed("base", "platform-kernel"));
    EXPECT_FALSE(allowed("base", "platform-display"));
    EXPECT_FALSE(allowed("objects", "tovak"));
    EXPECT_TRUE(allowed("object-editors", "tovak"));
    EXPECT_FALSE(allowed("geometry", "modeler"));
    EXPECT_FALSE(allowed("animation", "modeler"));
    EXPECT_TRUE(allowed("modeler", "geometry"));
    EXPECT_FALSE(allowed("renderer", "renderer-program"));
}

TEST(Layers, ReadsQuotedIncludesOnly)
{
    struct Case {
        const char* line;
        const char* header;
    } cases[] = {
        {"#include \"base/list.h\"", "base/list.h"},
        {"  #  include \"tovak/tdraw.h\"  // why", "tovak/tdraw.h"},
        {"#include <vector>", ""},
        {"// #include \"tovak/tdraw.h\"", ""},
        {"#define INCLUDE \"x.h\"", ""},
        {"#include \"unterminated.h", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quoted_include(c.line), c.header) << c.line;
}

TEST(Layers, IncludesRunDownwardOnly)
{
    std::vector<Violation> all = scan_tree();
    ASSERT_FALSE(source_files().empty()) << "no sources under " << QVL3_SOURCE_DIR;
    std::string report;
    int count = 0;
    for (const Violation& v : all) {
        report += describe(v) + "\n";
        count++;
    }
    EXPECT_EQ(count, 0) << report;
}

}  // namespace

namespace {

TEST(Layers, FindsAllowedEdgesNoIncludeUses)
{
    // Two allowed edges in use; an include within a layer, one into no known
    // layer and a missing header use none. Every other allowed edge is named.
    const std::vector<Violation> includes = {
        {"geometry/a.cpp", 1, "geometry", "objects", "objects/system/qvl_objekt.h", false},
        {"geometry/a.cpp", 2, "geometry", "base", "base/list.h", false},
        {"geometry/b.cpp", 1, "geometry", "geometry", "geometry/b.h", false},
        {"geometry/b.cpp", 2, "geometry", "", "list.h", false},
        {"objects/c.cpp", 1, "objects", "", "base/no_such.h", true},
    };
    size_t allowed_count = 0;
    for (const LayerEdges& e : kAllowedEdges)
        allowed_count += e.may_include.size();
    const std::vector<std::string> unused = unused_edges(includes);
    auto has = [&](const char* edge) { return std::find(unused.begin(), unused.end(), edge) != unused.end(); };
    EXPECT_FALSE(has("geometry -> objects"));
    EXPECT_FALSE(has("geometry -> base"));
    EXPECT_TRUE(has("objects -> base"));
    EXPECT_EQ(unused.size(), allowed_count - 2);
}

TEST(Layers, EveryAllowedEdgeIsUsed)
{
    // The table allows only what the tree needs: an edge that no include runs
    // along any more is a door left open for the next upward include.
    const std::vector<std::string> unused = unused_edges(read_includes());
    std::string report;
    for (const std::string& edge : unused)
        report += "  " + edge + "\n";
    EXPECT_TRUE(unused.empty()) << "allowed in kAllowedEdges (tests/layers/test_layers.cpp) but used by no #include; "
                                   "delete these edges from the table:\n"
                                << report;
}

}  // namespace

namespace {

// The rooms of the tracer from the top down. A file of a room includes
// headers of its own room, of the rooms after it and of the ground (the
// files directly in renderer/); the ground includes no room. renderer/prog/,
// the program above them all, is ordered by the layers.
const char* const kRendererRooms[] = {"output", "shading", "walk", "scene"};
constexpr int kGround = -1;
constexpr int kNoRoom = -2;

// Index in kRendererRooms of a path's room, kGround for a file directly in
// renderer/, kNoRoom for renderer/prog/, an unknown folder of renderer/ and
// every path outside it.
int renderer_room(const std::string& path)
{
    const std::string top = "renderer/";
    if (path.compare(0, top.size(), top) != 0)
        return kNoRoom;
    const std::string rest = path.substr(top.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return kGround;
    const std::string folder = rest.substr(0, slash);
    for (int i = 0; i < static_cast<int>(std::size(kRendererRooms)); i++)
        if (folder == kRendererRooms[i])
            return i;
    return kNoRoom;
}

bool room_may_include(int from, int to)
{
    if (from == kNoRoom || to == kNoRoom)
        return true;  // not a question of the rooms
    if (from == kGround)
        return to == kGround;
    return to == kGround || to >= from;
}

std::string room_name(int room) { return room == kGround ? "the ground" : kRendererRooms[room]; }

TEST(RendererRooms, ClassifiesPathsAndOrdersRooms)
{
    struct PathCase {
        const char* path;
        int room;
    } paths[] = {
        {"renderer/settings.h", kGround},
        {"renderer/frame_state.cpp", kGround},
        {"renderer/output/frame_driver.h", 0},
        {"renderer/shading/shade.h", 1},
        {"renderer/walk/grid.h", 2},
        {"renderer/scene/store.h", 3},
        {"renderer/prog/kalto.h", kNoRoom},
        {"renderer/scenery/a.h", kNoRoom},
        {"base/vec.h", kNoRoom},
        {"rendererx/a.h", kNoRoom},
    };
    for (const PathCase& c : paths)
        EXPECT_EQ(renderer_room(c.path), c.room) << c.path;

    struct EdgeCase {
        int from, to;
        bool allowed;
    } edges[] = {
        {0, 1, true},        {0, 3, true},        {1, 2, true},       {2, 3, true},
        {3, 3, true},        {1, 0, false},       {3, 2, false},      {3, 0, false},
        {2, 1, false},       {0, kGround, true},  {3, kGround, true}, {kGround, kGround, true},
        {kGround, 3, false}, {kGround, 0, false},
    };
    for (const EdgeCase& e : edges)
        EXPECT_EQ(room_may_include(e.from, e.to), e.allowed) << e.from << " -> " << e.to;
}

TEST(RendererRooms, EveryFolderOfTheTracerIsARoom)
{
    // A new folder would stand outside the order and go unchecked.
    const fs::path root = fs::path(QVL3_SOURCE_DIR) / "renderer";
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory())
            continue;
        const std::string folder = entry.path().filename().string();
        if (folder == "prog")
            continue;
        EXPECT_NE(renderer_room("renderer/" + folder + "/a.h"), kNoRoom) << "renderer/" << folder << "/ is in no room";
    }
}

TEST(RendererRooms, IncludesRunDownTheRoomsOnly)
{
    std::string report;
    int count = 0;
    for (const Violation& include : read_includes()) {
        const int from = renderer_room(include.file), to = renderer_room(include.header);
        if (room_may_include(from, to))
            continue;
        report += include.file + ":" + std::to_string(include.line) + ": " + room_name(from) + " may not include " +
                  room_name(to) + " (" + include.header + ")\n";
        count++;
    }
    EXPECT_EQ(count, 0) << report;
}

// The modeler's parts are the folders under modeler/. app/ is the top: it
// starts the program, builds the menus and the bar and wires the other
// parts, and none of them includes it; only the program's entry, prog/,
// above it, does. state/ is the ground: the program's state and the small
// services every part reads, and it includes no other part.
constexpr const char* kModelerTop = "app";
constexpr const char* kModelerGround = "state";
constexpr const char* kModelerEntry = "prog";

// The part of a path under modeler/, or "" for a path elsewhere or a file
// of modeler/ itself.
std::string modeler_part(const std::string& path)
{
    const std::string prefix = "modeler/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return "";
    const size_t slash = path.find('/', prefix.size());
    return slash == std::string::npos ? "" : path.substr(prefix.size(), slash - prefix.size());
}

bool modeler_part_may_include(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty() || from == to)
        return true;
    if (to == kModelerTop)
        return from == kModelerEntry;
    return from != kModelerGround;
}

// The includes among the modeler's parts that run against their order.
std::vector<Violation> modeler_part_violations(const std::vector<Violation>& includes)
{
    std::vector<Violation> found;
    for (const Violation& include : includes)
        if (!modeler_part_may_include(modeler_part(include.file), modeler_part(include.header)))
            found.push_back(include);
    return found;
}

TEST(ModelerParts, PlacesPathsAndOrdersParts)
{
    struct Place {
        const char* path;
        const char* part;
    } places[] = {
        {"modeler/app/app.h", "app"},   {"modeler/state/app_state.h", "state"}, {"modeler/views/dm_tools.cpp", "views"},
        {"modeler/CMakeLists.txt", ""}, {"objects/system/services.h", ""},      {"tests/modeler/app_fixture.h", ""},
    };
    for (const Place& p : places)
        EXPECT_EQ(modeler_part(p.path), p.part) << p.path;

    struct Edge {
        const char* file;
        const char* header;
        bool allowed;
    } edges[] = {
        {"modeler/views/dm_tools.cpp", "modeler/app/app.h", false},          // up to the top
        {"modeler/state/app_util.cpp", "modeler/app/app.h", false},          // the ground up to the top
        {"modeler/state/app_scene.cpp", "modeler/views/dm.h", false},        // the ground up to a middle part
        {"modeler/prog/modeler.cpp", "modeler/app/shell_services.h", true},  // the entry starts the top
        {"modeler/app/app_main.cpp", "modeler/views/dm.h", true},            // the top down
        {"modeler/app/app_main.cpp", "modeler/state/app_state.h", true},     // the top down to the ground
        {"modeler/views/dm_tools.cpp", "modeler/state/app_state.h", true},   // a middle part down to the ground
        {"modeler/state/app_util.cpp", "modeler/state/busy.h", true},        // within the ground
        {"modeler/app/app_bar.cpp", "modeler/app/app.h", true},              // within the top
        {"modeler/views/dm.cpp", "objects/system/services.h", true},         // out of the modeler
        {"bench/bench_views.cpp", "modeler/app/app.h", true},                // from outside the modeler
    };
    for (const Edge& e : edges) {
        const std::vector<Violation> one = {{e.file, 1, "modeler", "modeler", e.header, false}};
        EXPECT_EQ(modeler_part_violations(one).empty(), e.allowed) << e.file << " -> " << e.header;
    }
}

TEST(ModelerParts, NoPartIncludesTheTopAndTheGroundIncludesNoOtherPart)
{
    const std::vector<Violation> includes = read_includes();
    // The rule holds over a tree that has its top and ground in use: other
    // parts read the ground and the top includes the parts below.
    int into_ground = 0, from_top = 0;
    for (const Violation& include : includes) {
        const std::string from = modeler_part(include.file), to = modeler_part(include.header);
        into_ground += to == kModelerGround && from != kModelerGround && !from.empty();
        from_top += from == kModelerTop && to != kModelerTop && !to.empty();
    }
    EXPECT_GT(into_ground, 0) << "no part of the modeler includes modeler/" << kModelerGround << "/";
    EXPECT_GT(from_top, 0) << "modeler/" << kModelerTop << "/ includes no other part";
    std::string report;
    for (const Violation& v : modeler_part_violations(includes))
        report +=
            v.file + ":" + std::to_string(v.line) + ": " + modeler_part(v.file) + " may not include " + v.header + "\n";
    EXPECT_TRUE(report.empty()) << "modeler/" << kModelerTop << "/ is included by no part below it (but "
                                << kModelerEntry << "/), modeler/" << kModelerGround << "/ includes no other part:\n"
                                << report;
}

}  // namespace
