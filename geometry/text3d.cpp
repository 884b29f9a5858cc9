// 3D text. The font file is read lazily: the header once, each glyph when
// a line first needs it. Every number read from the file is checked
// against the file before it is used, and every coordinate must be finite;
// a glyph that fails counts as missing.
#include "geometry/text3d.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/util.h"
#include "objects/classes/drei_objekt.h"

namespace {

struct FontGlyph {
    // Counts above 32767 in the file turn negative here, and read_glyph refuses them.
    int16_t n = 0, m = 0;
    float advance = 0, height = 0;
    std::vector<float> x, y, z;   // n + 1 entries, entry 0 unused
    std::vector<uint16_t> faces;  // 4 per face record, m + 1 records
};

// Owns the open file and the glyphs read so far; the pointers that glyph() hands out stay valid as
// long as the Font lives. The destructor also closes the file when font_open gave up halfway.
struct Font {
    uint16_t word0 = 0;
    uint8_t present[256] = {};
    uint32_t offset[256] = {};
    FILE* file = nullptr;
    long size = 0;
    std::unique_ptr<FontGlyph> cache[256];
    // Tells a glyph that failed from one not yet asked for: both have a null cache entry, but only
    // the second is still read.
    bool tried[256] = {};
    ~Font()
    {
        if (file)
            file_close(file);
    }
};

constexpr long HEADER_SIZE = 3332;

bool read_be16(FILE* f, uint16_t* v) { return file_read_be16(f, v) != 0; }

// A coordinate or size of a glyph: a finite number of a size a font can
// have (one beyond would become infinite once scaled to the text's size).
constexpr float FONT_MAX_VALUE = 1e6f;

bool read_float(FILE* f, float* v)
{
    uint32_t u;
    float x;
    if (!file_read_be32(f, &u))
        return false;
    // The 32 bits are copied as they are, since a conversion would turn the integer's value into a
    // float. On failure the caller's variable stays untouched.
    std::memcpy(&x, &u, 4);
    if (!std::isfinite(x) || std::fabs(x) > FONT_MAX_VALUE)
        return false;
    *v = x;
    return true;
}

bool font_open(Font& font, const char* name)
{
    font.file = file_open_read(name);
    if (!font.file)
        return false;
    font.size = file_size(font.file);
    if (font.size < HEADER_SIZE)
        return false;
    uint16_t skip;
    if (!read_be16(font.file, &font.word0) || !read_be16(font.file, &skip))
        return false;
    if (file_read(font.present, 1, 256, font.file) != 256)
        return false;
    if (file_seek(font.file, 1284))
        return false;
    // The offsets are taken over unchecked; read_glyph tests each one when its glyph is first
    // needed.
    for (uint32_t& o : font.offset)
        if (!file_read_be32(font.file, &o))
            return false;
    return true;
}

// Reads one glyph, checking its offset, counts and face point numbers
// against the file; null when the glyph is missing or damaged.
std::unique_ptr<FontGlyph> read_glyph(Font& font, int code)
{
    uint32_t at = font.offset[code];
    // A glyph cannot start inside the header, and its fixed part of 24 bytes, four 16-bit words
    // and four floats, must fit into the file.
    if (at < HEADER_SIZE || long(at) + 24 > font.size || file_seek(font.file, long(at)))
        return nullptr;
    auto g = std::make_unique<FontGlyph>();
    uint16_t w[4];
    for (uint16_t& v : w)
        if (!read_be16(font.file, &v))
            return nullptr;
    g->n = int16_t(w[2]);
    g->m = int16_t(w[3]);
    if (g->n < 0 || g->m < 0)
        return nullptr;
    // The counts are held against the file size before anything is allocated for them. For n = 3
    // and m = 1 the glyph needs 24 + 48 + 16 = 88 bytes.
    const long need = 24 + 12L * (g->n + 1) + 8L * (g->m + 1);
    if (long(at) + need > font.size)
        return nullptr;
    float f[4];
    for (float& v : f)
        if (!read_float(font.file, &v))
            return nullptr;
    g->advance = f[2];
    g->height = f[3];
    try {
        // All x values come first, then all y, then all z. Entry 0 is unused but has to be read to
        // reach the next.
        for (auto* arr : {&g->x, &g->y, &g->z}) {
            arr->resize(size_t(g->n) + 1);
            for (float& v : *arr)
                if (!read_float(font.file, &v))
                    return nullptr;
        }
        g->faces.resize(4 * (size_t(g->m) + 1));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (uint16_t& v : g->faces)
        if (!read_be16(font.file, &v))
            return nullptr;
    for (int k = 1; k <= g->m; k++)
        for (int j = 1; j < 4; j++) {
            uint16_t p = g->faces[4 * size_t(k) + j];
            // Records of kind 8 and above pass unchecked because build_line makes no triangle of
            // them. If it ever draws such a kind, this bound must move with it.
            if (g->faces[4 * size_t(k)] < 8 && (p < 1 || p > g->n))
                return nullptr;
        }
    return g;
}

FontGlyph* glyph(Font& font, int code)
{
    if (code < 0 || code > 255 || !font.present[code])
        return nullptr;
    if (!font.tried[code]) {
        font.tried[code] = true;
        font.cache[code] = read_glyph(font, code);
    }
    return font.cache[code].get();
}

// The code points of a UTF-8 line; a broken sequence gives one code per
// byte (256 and above: no glyph).
std::vector<int> code_points(const std::string& s)
{
    std::vector<int> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length and the first bits. The bytes C3 A4 have length 2 and
        // give 3 * 64 + 36 = 228.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        int cp = len == 1 ? c : len == 2 ? (c & 31) : len == 3 ? (c & 15) : (c & 7);
        bool ok = len > 0 && i + size_t(len) <= s.size();
        for (int k = 1; ok && k < len; k++) {
            unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            ok = (d >> 6) == 2;
            cp = (cp << 6) | (d & 63);
        }
        if (!ok) {
            // Only this one byte is skipped, so the bytes after it are tried afresh. A lone E4
            // becomes 0x100E4, which glyph() turns away.
            out.push_back(c < 0x80 ? c : 0x10000 + c);
            i++;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

float cached_space_width(Font& font)
{
    // The lowest cached character code decides, whatever the order of loading.
    for (int k = 0; k < 256; k++)
        if (font.cache[k])
            return font.cache[k]->advance;
    return 0;
}

// Lays out one line at the pen; 1 on success with the line's largest
// glyph height.
int build_line(Font& font, GEO_OBJEKT* body, const std::string& text, Vec3 pen, float* line_height)
{
    const std::vector<int> codes = code_points(text);
    bool had_cache = false;
    // Must be found out before the glyph() calls below start to fill the cache.
    for (int k = 0; k < 256 && !had_cache; k++)
        had_cache = font.cache[k] != nullptr;
    float space = cached_space_width(font);
    long points = 0, faces = 0;
    for (int c : codes)
        if (FontGlyph* g = glyph(font, c)) {
            points += g->n;
            faces += g->m;
        }
    // A line whose glyphs bring neither points nor faces fails here, before the body is touched,
    // and so ends the text.
    if (points == 0 && faces == 0)
        return 0;
    // With nothing cached when the line began, the blank takes its width
    // from the glyphs just loaded.
    if (!had_cache)
        space = cached_space_width(font);
    const int first_triangle = drei_get_triangle_count(body);
    float height = 0;
    for (int c : codes) {
        FontGlyph* g = glyph(font, c);
        if (!g) {
            pen.x += space;
            continue;
        }
        const int base = geo_get_point_count(body);
        if (!geo_set_point_count(body, base + g->n))
            return 0;
        DREI_OBJEKT* d = drei_body(body);
        if (d->capacity < d->count + g->m + 5 && !drei_set_triangle_count(body, d->count + g->m + 5))
            return 0;
        for (int k = 1; k <= g->n; k++) {
            Vec3 p{g->x[size_t(k)] + pen.x, g->y[size_t(k)] + pen.y, g->z[size_t(k)] + pen.z};
            geo_set_point(body, base + k - 1, &p);
        }
        for (int k = 1; k <= g->m; k++) {
            const uint16_t* f = &g->faces[4 * size_t(k)];
            // The file numbers points from 1, the body from 0: with base = 40, the glyph's point 1
            // is body point 40.
            int a = base + f[1] - 1, b = base + f[2] - 1, c3 = base + f[3] - 1;
            // Stays 0 for kinds above 7, which add nothing and do not count as a failure.
            int r = 0;
            if (f[0] == 7)
                r = drei_add_triangle_flagged(body, a, b, c3);
            else if (f[0] < 7)
                r = drei_add_triangle(body, a, b, c3);
            if (r < 0)
                return 0;
        }
        pen.x += g->advance;
        if (g->height > height)
            height = g->height;
    }
    *line_height = height;
    const int last_triangle = drei_get_triangle_count(body) - 1;
    // The line's triangles form one unbroken run, which becomes a group named after the text, cut
    // to the name's length. A group that cannot be made does not fail the line; its ranges are
    // then freed here.
    if (last_triangle >= first_triangle) {
        BitSet* set = bits_create(0, last_triangle + 1);
        if (set) {
            for (int i = first_triangle; i <= last_triangle; i++)
                bits_set(set, i);
            RangeList* r = bits_to_ranges(set);
            bits_free(set);
            char name[DREI_GROUP_NAME_LEN];
            std::snprintf(name, sizeof name, "%s", text.c_str());
            if (r && !drei_add_point_group(body, name, last_triangle - first_triangle + 1, r))
                std::free(r);
        }
    }
    geo_points_changed(body);
    return 1;
}

}  // namespace

int text3d_build_lines(const char* font_file, const Text3dLines* lines, GEO_OBJEKT* body)
{
    if (!font_file || !drei_body(body))
        return 0;
    std::string name = font_file;
    size_t slash = name.find_last_of("/\\:");
    size_t dot = name.find_last_of('.');
    // A dot before the last separator belongs to a directory: "fonts.v2/plain" becomes
    // "fonts.v2/plain.alp", while "plain.ttf" becomes "plain.alp".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    name += ".alp";
    Font font;
    if (!font_open(font, name.c_str()))
        return 0;
    Vec3 line_start{0, 0, 0};
    float line_height = 0;
    int lines_built = 0, last_ok = 0;
    while (lines && lines->next) {
        const char* next = lines->next(lines->context);
        if (!next || !*next)
            break;
        const std::string line = next;
        // The name is set before the line is built, so the body keeps it even when that line
        // fails.
        if (lines_built == 0)
            obj_set_name(OBJ(body), line.substr(0, OBJ_NAME_LEN - 1).c_str());
        // The step down is twice the tallest glyph of the line above, and nothing for the first
        // line. Heights of 10 and 5 put three lines at 0, -20 and -30.
        line_start.z -= 2 * line_height;
        float height = 0;
        last_ok = build_line(font, body, line, line_start, &height);
        lines_built++;
        if (!last_ok)
            break;
        line_height = height;
    }
    return last_ok;
}

namespace {

// The lines of a given text, one per "\n".
struct GivenLines {
    // Must be complete before the first call of next_given, which hands out pointers into these
    // strings.
    std::vector<std::string> lines;
    size_t next = 0;
};

const char* next_given(void* context)
{
    auto* given = static_cast<GivenLines*>(context);
    return given->next < given->lines.size() ? given->lines[given->next++].c_str() : nullptr;
}

}  // namespace

int text3d_build(const char* font_file, const char* text, GEO_OBJEKT* body)
{
    if (!text)
        return 0;
    GivenLines given;
    std::string t = text;
    size_t start = 0;
    for (;;) {
        size_t nl = t.find('\n', start);
        // The rest after the last newline is a line too, even when empty. A text ending in a
        // newline thus closes with an empty line, and an empty text is one empty line, for which
        // nothing is built.
        given.lines.push_back(t.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    const Text3dLines lines{next_given, &given};
    return text3d_build_lines(font_file, &lines, body);
}
