// Reading qvl3.cfg: word counting, prefix matching of keys, the values.
#include "renderer/config.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/bfile.h"
#include "renderer/settings.h"

RndFlareFormulaHook rnd_flare_formula_hook = nullptr;

const char* const rnd_flare_keys[RND_FLARE_KEYS] = {
    "LF_SK_RAD",    "LF_SK_ALPHA", "LF_VK_RAD", "LF_VK_ALPHA", "LF_VR_RAD1", "LF_VR_RAD2", "LF_VR_ALPHA1",
    "LF_VR_ALPHA2", "FL_NK",       "FL_RAD",    "FL_ALPHA1",   "FL_ALPHA2",  "FL_ROT",     "FL_GRUEN",
    "FL_BLAU",      "SF_NSTRAHL",  "SF_RAD1",   "SF_RAD2",     "SF_ALPHA1",  "SF_ALPHA2",
};

void rnd_dof_defaults()
{
    rnd_copy_text(rnd_settings.dof_formula[RND_DOF_MAXRAD], 256, "0.01+(BRENNWEITE/45)*0.02");
    rnd_copy_text(rnd_settings.dof_formula[RND_DOF_RAD], 256, "(ABS(TIEFE-FOCUS)/MAXTIEFE)^2");
    rnd_copy_text(rnd_settings.dof_formula[RND_DOF_MAXABST], 256, "FOCUS*(1+ (BRENNWEITE/15))");
}

void rnd_cfg_reset()
{
    rnd_settings.resolutions.clear();
    rnd_settings.texture_paths.clear();
    rnd_settings.picture_type = 0;
    rnd_settings.antialias_threshold = 35;
    rnd_settings.obj_cache = 500;
    rnd_settings.obj_cache2 = 3500;
    rnd_settings.max_list = 6;
    rnd_settings.scene_dir[0] = 0;
    rnd_settings.display_ratio = 1.0f;
    rnd_settings.vertical_scale = 1.0f;
    rnd_dof_defaults();
}

static const char* skip_blanks(const char* s)
{
    while (*s == ' ' || *s == '\t')
        s++;
    return s;
}

int rnd_parse_int(const char* text, int* value)
{
    const char* s = skip_blanks(text);
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = (*s++ == '-');
    long long v = 0;
    auto [end, ec] = std::from_chars(s, s + strlen(s), v);
    if (ec != std::errc() || end == s)
        return 0;
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return 0;
    *value = static_cast<int>(v);
    return 1;
}

int rnd_parse_float(const char* text, float* value)
{
    const char* s = skip_blanks(text);
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = (*s++ == '-');
    double v = 0;
    auto [end, ec] = std::from_chars(s, s + strlen(s), v, std::chars_format::general);
    if (ec != std::errc() || end == s || !std::isfinite(v))
        return 0;
    *value = static_cast<float>(negative ? -v : v);
    return 1;
}

int rnd_display_ratio_ok(float r) { return std::isfinite(r) && std::fabs(r) >= 1e-6f && std::fabs(r) <= 1e6f ? 1 : 0; }

// The key matches the keyword when it is a prefix of it.
static bool key_matches(const std::string& key, const char* keyword)
{
    return !key.empty() && key.size() <= strlen(keyword) && strncmp(key.c_str(), keyword, key.size()) == 0;
}

static std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Words split at white space.
static std::vector<std::string> split_words(const char* line)
{
    std::vector<std::string> words;
    const char* s = line;
    while (*s) {
        while (*s && isspace(static_cast<unsigned char>(*s)))
            s++;
        const char* start = s;
        while (*s && !isspace(static_cast<unsigned char>(*s)))
            s++;
        if (s > start)
            words.emplace_back(start, s);
    }
    return words;
}

static void take_two_words(const std::string& key, const std::string& value)
{
    if (key_matches(key, "RATIO")) {
        // A ratio that cannot be one is not taken; the one before stays.
        float ratio = 0.0f;
        if (rnd_parse_float(value.c_str(), &ratio) && rnd_display_ratio_ok(ratio)) {
            rnd_settings.display_ratio = ratio;
            rnd_settings.vertical_scale = 1.0f;
        }
    }
    if (key_matches(key, "MAX_ANTIAL"))
        rnd_parse_int(value.c_str(), &rnd_settings.antialias_threshold);

    if (key_matches(key, "RGB_FILE")) {
        // Each test on its own: a later match wins.
        std::string v = upper(value);
        if (key_matches(v, "KALTO"))
            rnd_settings.picture_type = 0;
        if (key_matches(v, "IFF"))
            rnd_settings.picture_type = 2;
        if (key_matches(v, "RGB3"))
            rnd_settings.picture_type = 3;
    } else if (key_matches(key, "OBJ_CACHE")) {
        // A size whose sevenfold does not fit an int is refused like a
        // value that is no number.
        int cache = 0;
        if (rnd_parse_int(value.c_str(), &cache) && cache <= INT32_MAX / 7 && cache >= INT32_MIN / 7) {
            rnd_settings.obj_cache = cache;
            rnd_settings.obj_cache2 = cache * 7;
        }
    } else if (key_matches(key, "TEXTUR_PFAD")) {
        rnd_settings.texture_paths.push_back(value);
    } else if (key_matches(key, "MAX_LIST")) {
        // A negative limit would have every nested cell, even one whose grid
        // could not be built, tried again on every ray: it is not taken.
        int n;
        if (rnd_parse_int(value.c_str(), &n) && n >= 0)
            rnd_settings.max_list = n;
    } else if (key_matches(key, "SZENEN_PFAD")) {
        rnd_copy_text(rnd_settings.scene_dir, sizeof rnd_settings.scene_dir, value.c_str());
    } else if (key_matches(key, "TIEFSCHAERFE_MAXRAD")) {
        rnd_copy_text(rnd_settings.dof_formula[RND_DOF_MAXRAD], 256, value.c_str());
    } else if (key_matches(key, "TIEFSCHAERFE_RAD")) {
        rnd_copy_text(rnd_settings.dof_formula[RND_DOF_RAD], 256, value.c_str());
    } else if (key_matches(key, "TIEFSCHAERFE_MAXABST")) {
        rnd_copy_text(rnd_settings.dof_formula[RND_DOF_MAXABST], 256, value.c_str());
    } else {
        for (int i = 0; i < RND_FLARE_KEYS; i++) {
            if (key_matches(key, rnd_flare_keys[i])) {
                if (rnd_flare_formula_hook)
                    rnd_flare_formula_hook(i, value.c_str());
                break;
            }
        }
    }
}

void rnd_cfg_line(const char* line)
{
    if (!line || line[0] == ';')
        return;
    // Words are one more than the blanks, a blank in the first column not
    // counted: two blanks in a row or a trailing blank make extra words.
    int words = 1;
    for (const char* s = line + (line[0] ? 1 : 0); *s; s++)
        if (*s == ' ')
            words++;
    std::vector<std::string> parts = split_words(line);
    // The split takes the first two or three words, whatever follows them
    // (tabs are white space to the split but not blanks to the count).
    if (words == 3) {
        if (parts.size() < 3)
            return;
        if (key_matches(upper(parts[0]), "AUFLOESUNG")) {
            RndResolution r{0, 0};
            if (rnd_parse_int(parts[1].c_str(), &r.width) && rnd_parse_int(parts[2].c_str(), &r.height))
                rnd_settings.resolutions.push_back(r);
        }
    } else if (words == 2) {
        if (parts.size() < 2)
            return;
        take_two_words(upper(parts[0]), parts[1]);
    }
}

int rnd_cfg_read(const char* home)
{
    rnd_settings.picture_type = 0;
    rnd_settings.antialias_threshold = 35;

    // The file lies in the home directory; a separator is added when the
    // home directory does not end with one.
    char name[300];
    size_t n = strlen(home ? home : "");
    const char* sep = (n > 0 && home[n - 1] != '/' && home[n - 1] != '\\') ? "/" : "";
    snprintf(name, sizeof name, "%s%s%s", home ? home : "", sep, "qvl3.cfg");

    // A pipe in the file's place would hold the start: only a plain file is read.
    FILE* file = file_open_read_plain(name);
    if (!file) {
        if (!file_exists(name))
            rnd_set_error("Konfig-Datei %s nicht da", name);
        else
            rnd_set_error("%s nicht zu oeffnen", name);
        return 0;
    }
    rnd_status("Config-Datei Lesen..");

    // Lines of at most 199 characters; the rest of a longer line is dropped.
    std::string line;
    int c;
    auto finish = [&line]() {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        rnd_cfg_line(line.c_str());
        line.clear();
    };
    while ((c = fgetc(file)) != EOF) {
        if (c == '\n') {
            finish();
        } else if (c != 0 && line.size() < 199) {
            line.push_back(static_cast<char>(c));
        }
    }
    // A read error ends the reading as the end of the file does; the
    // settings read so far must not pass as the whole configuration.
    if (ferror(file)) {
        file_close(file);
        rnd_set_error("%s nicht zu oeffnen", name);
        return 0;
    }
    if (!line.empty())
        finish();
    file_close(file);
    return 1;
}
