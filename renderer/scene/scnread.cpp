// Scene reading: path rule, file-type test, FFP numbers, the common end of
// every read.
#include "renderer/scene/scnread.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/scene_ids.h"
#include "renderer/scene/bytes.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"

void rnd_scn_full_path(const char* name, const char* base, char* out, size_t size)
{
    if (!name)
        name = "";
    if (strchr(name, ':') || name[0] == '/' || name[0] == '\\')
        snprintf(out, size, "%s", name);
    else
        snprintf(out, size, "%s%s", base ? base : "", name);
}

// The folder continues in the home's own form: "c:\qvl3\" gives
// "c:\qvl3\szenen\", a host path (or no home) "/home/q/szenen/".
void rnd_scn_default_base(char* out, size_t size)
{
    const char* home = rnd_settings.home_dir;
    size_t n = strlen(home);
    char sep = strchr(home, '\\') ? '\\' : '/';
    std::string base = home;
    if (n > 0 && home[n - 1] != '/' && home[n - 1] != '\\')
        base += sep;
    base += "szenen";
    base += sep;
    snprintf(out, size, "%s", base.c_str());
}

int rnd_scn_is_old_object_file(const char* name)
{
    FILE* file = file_open_read(name);
    if (!file)
        return 0;
    uint8_t head[6];
    size_t got = fread(head, 1, sizeof head, file);
    file_close(file);
    if (got != sizeof head || head[0] || head[2] || head[4])
        return 0;
    const char tag[3] = {static_cast<char>(head[1]), static_cast<char>(head[3]), static_cast<char>(head[5])};
    return memcmp(tag, "CON", 3) == 0 || memcmp(tag, "POL", 3) == 0 || memcmp(tag, "MAT", 3) == 0;
}

// "FORM" ... "QRVL" at the start of the file.
static int is_scene_file(const char* name)
{
    FILE* file = file_open_read(name);
    if (!file)
        return 0;
    uint8_t head[12];
    size_t got = fread(head, 1, sizeof head, file);
    file_close(file);
    return got == sizeof head && memcmp(head, SCN_CHUNK_FORM, 4) == 0 && memcmp(head + 8, SCN_FORM_TYPE, 4) == 0;
}

void rnd_scn_finish_read()
{
    rnd_materials_set_defaults();
    // Background colour from the background material or texture.
    const float* colour = nullptr;
    int m = rnd_scene.background_material;
    if (m >= 0) {
        if (m < rnd_scene.material_count && rnd_scene.materials)
            colour = rnd_scene.materials[m].colour;
    } else if (-m <= rnd_scene.texture_count) {
        RndTexture* tex = &rnd_scene.textures[-m];
        if (tex->kind != 2) {
            tex->kind = 4;
            tex->flags &= ~(2 | 8);
            rnd_tex_set_projection(tex, 4);
        }
        int base = tex->base_material;
        if (base >= 0 && base < rnd_scene.material_count)
            colour = rnd_scene.materials[base].colour;
    }
    for (int i = 0; i < 3; i++) {
        rnd_scene.background[i] = colour ? colour[i] : 0.0f;
        // Colours far outside 0 to 1 still give an integer.
        double v = rnd_scene.background[i] * 256.0;
        rnd_scene.background_int[i] = static_cast<int>(v < -1e9 ? -1e9 : (v > 1e9 ? 1e9 : v));
    }
    rnd_scn_bounds();
}

// Reads the extension list "<name>.ext": a count, then one file name a line.
static int read_ext_list(const char* path)
{
    std::string ext = std::string(path) + ".ext";
    std::vector<uint8_t> bytes;
    const int loaded = rnd_load_file(ext.c_str(), &bytes, 1 << 20);
    if (loaded == RND_LOAD_NO_MEMORY) {
        rnd_set_error("kein Speicher");
        return 0;
    }
    if (loaded != 1)
        return 1;  // no list: nothing more to read
    std::string text(bytes.begin(), bytes.end());
    size_t pos = 0;
    auto next_line = [&](std::string* line) {
        if (pos >= text.size())
            return false;
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        *line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line->empty() && (line->back() == '\r' || line->back() == ' ' || line->back() == '\t'))
            line->pop_back();
        return true;
    };
    std::string line;
    int count = 0;
    if (!next_line(&line) || sscanf(line.c_str(), "%d", &count) != 1)
        return 1;
    char base[300];
    rnd_scn_default_base(base, sizeof base);
    for (int i = 0; i < count && next_line(&line); i++) {
        if (line.empty())
            continue;
        char full[600];
        rnd_scn_full_path(line.c_str(), base, full, sizeof full);
        if (!rnd_scn_read_object_file(full, 0))
            return 0;
    }
    return 1;
}

static int read_scene(const char* name)
{
    char base[300];
    char path[600];
    rnd_scn_default_base(base, sizeof base);
    rnd_scn_full_path(name, base, path, sizeof path);
    rnd_scene.scene_flags[0] = rnd_scene.scene_flags[1] = 0;

    // Only a plain file is read: opening a pipe would wait for a writer.
    if (!file_absent(path) && !file_may_open(path, false)) {
        rnd_set_error("%s %s", name ? name : "", "nicht zu oeffnen");
        return 0;
    }
    if (!rnd_file_exists(path)) {
        rnd_set_error("%s %s", name ? name : "", " : Datei nicht da");
        return 0;
    }
    int ok;
    if (rnd_scn_is_old_object_file(path)) {
        ok = rnd_scn_read_object_file(path, 1) && read_ext_list(path);
    } else if (is_scene_file(path)) {
        ok = rnd_scn_read_iff(path);
    } else {
        rnd_set_error("%s %s", name ? name : "", " : Unbekannter Datei-Typ");
        return 0;
    }
    if (!ok)
        return 0;
    rnd_scn_finish_read();
    return 1;
}

// Memory that runs out while the scene or its textures are read (a small
// copy of a name or a path) is answered "kein Speicher" like a table that
// cannot be had; the scene read so far is dropped. No exception leaves the
// renderer.
int rnd_scn_read(const char* name)
{
    try {
        return read_scene(name);
    } catch (const std::bad_alloc&) {
        rnd_scn_delete();
        rnd_set_error("kein Speicher");
        return 0;
    }
}
