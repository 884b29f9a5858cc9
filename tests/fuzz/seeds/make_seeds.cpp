// make_seeds OUT: writes the seed files of the fuzz targets into
// OUT/<target>/ with the suite's own writers: a scene of every written
// object kind with a sequence, a job, pictures of every type, animations of
// every type, qvl3.cfg, a layout file, the renderer's answers, a
// picture's render script and the older Qvl2 object, polygon, camera and
// material files for both of their readers. make_seeds.sh adds the seeds that are copies of
// the suite's own files (plan, help index, fonts, older scene chunks).
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animation/anim_job.h"
#include "animation/sequence.h"
#include "animation/track.h"
#include "base/kalto_link.h"
#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/bezier.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/register.h"
#include "objects/scene/scene_file.h"
#include "objects/materials/textur_mat.h"
#include "geometry/body_functions.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/layout/layout.h"
#include "modeler/render/rlink.h"
#include "pictures/anim.h"
#include "pictures/cmap_formats.h"
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"
#include "tests/common/qvl2_bytes.h"

namespace {

std::string out_dir;
int failures = 0;

std::string seed(const char* target, const char* name)
{
    std::string dir = out_dir + "/" + target;
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

void check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "make_seeds: %s nicht geschrieben\n", what.c_str());
        failures++;
    }
}

void write_text(const char* target, const char* name, const std::string& text)
{
    std::string path = seed(target, name);
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fclose(f) == 0, path);
}

// Puts the bytes in front of the file.
bool prefix_file(const std::string& path, std::vector<uint8_t> bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes.push_back(uint8_t(c));
    std::fclose(f);
    f = std::fopen(path.c_str(), "wb");
    return f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0;
}

// Puts a fixed date in place of the local time a TIFF writer stores
// (DateTime, "YYYY:MM:DD hh:mm:ss"), so that the seeds are the same bytes
// whenever they are written.
bool fix_tiff_date(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> bytes;
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes.push_back(uint8_t(c));
    std::fclose(f);
    const char* shape = "dddd:dd:dd dd:dd:dd";
    const size_t n = std::strlen(shape);
    bool found = false;
    for (size_t at = 0; !found && at + n <= bytes.size(); at++) {
        found = true;
        for (size_t i = 0; found && i < n; i++)
            found = shape[i] == 'd' ? bytes[at + i] >= '0' && bytes[at + i] <= '9' : bytes[at + i] == uint8_t(shape[i]);
        if (found)
            std::memcpy(bytes.data() + at, "1995:06:30 14:05:09", n);
    }
    f = std::fopen(path.c_str(), "wb");
    return found && f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0;
}

void write_bytes(const char* target, const char* name, const std::vector<uint8_t>& bytes)
{
    std::string path = seed(target, name);
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0, path);
}

// A small picture: colour bands and a diagonal, so that runs and deltas vary.
uint8_t pixel(int x, int y, int frame, int channel)
{
    return uint8_t((x * 16 + y * 5 + frame * 7) * (channel + 1) + (x == y) * 90);
}

void write_pictures()
{
    struct Kind {
        const char* target;
        const char* name;
        int type;
    };
    const Kind kinds[] = {{"fuzz_kalto", "klein.klt", IMG_TYPE_KALTO}, {"fuzz_kalto", "ohne_name.klt", IMG_TYPE_KALTO1},
                          {"fuzz_iff", "klein.iff", IMG_TYPE_IFF24},   {"fuzz_trgb", "klein.rgb", IMG_TYPE_RGB},
                          {"fuzz_jpeg", "klein.jpg", IMG_TYPE_JPEG},   {"fuzz_tiff", "klein.tif", IMG_TYPE_TIFF24},
                          {"fuzz_resume", "kalto", IMG_TYPE_KALTO},    {"fuzz_resume", "iff24", IMG_TYPE_IFF24}};
    // fuzz_resume's inputs start with the type (even Kalto, odd IFF24), the
    // width - 1 and the position to go on from (big-endian), then the file.
    const int h = 6, w = 9;
    for (const Kind& k : kinds) {
        std::string path = seed(k.target, k.name);
        bool ok = img_open_write(path.c_str(), h, w, k.type, 0) == 1;
        for (int y = 0; ok && y < h; y++) {
            uint8_t r[w], g[w], b[w];
            for (int x = 0; x < w; x++)
                r[x] = pixel(x, y, 0, 0), g[x] = pixel(x, y, 0, 1), b[x] = pixel(x, y, 0, 2);
            ok = img_write_line(r, g, b) == 1;
        }
        check(img_close_write() == 1 && ok, path);
        if (k.type == IMG_TYPE_TIFF24)
            check(fix_tiff_date(path), path);
        if (std::strcmp(k.target, "fuzz_resume") == 0)
            check(prefix_file(path, {uint8_t(k.type == IMG_TYPE_IFF24), uint8_t(w - 1), 0, 60}), path);
    }
    // The colour-mapped writers: BMP, the own map and the IFF kinds.
    const Kind mapped[] = {{"fuzz_bmp", "klein.bmp", CMAP_TYPE_BMP},
                           {"fuzz_tcmp", "klein.cmp", CMAP_TYPE_UCMAP},
                           {"fuzz_iff", "cmap.iff", CMAP_TYPE_IFF},
                           {"fuzz_iff", "ham.iff", CMAP_TYPE_IFF_HAM},
                           {"fuzz_iff", "ham8.iff", CMAP_TYPE_IFF_HAM8}};
    for (const Kind& k : mapped) {
        std::string path = seed(k.target, k.name);
        const int colours = k.type == CMAP_TYPE_BMP ? 256 : k.type == CMAP_TYPE_IFF_HAM8 ? 64 : 16;
        uint32_t pr[256] = {}, pg[256] = {}, pb[256] = {};
        for (int i = 0; i < colours; i++)
            pr[i] = uint32_t(i * 15), pg[i] = uint32_t(255 - i * 3), pb[i] = uint32_t(i * 40 % 256);
        bool ok =
            img_cmap_open_write(path.c_str(), h, w, colours, k.type) == 1 && img_cmap_write_palette(pr, pg, pb) == 1;
        for (int y = 0; ok && y < h; y++) {
            uint8_t idx[w];
            for (int x = 0; x < w; x++)
                idx[x] = uint8_t(pixel(x, y, 0, 0) % colours);
            ok = img_cmap_write_line(idx) == 1;
        }
        check(img_cmap_close_write() == 1 && ok, path);
    }
}

// Animations of every type: three frames, the last with a colour map of its
// own, and a wire-frame one.
void write_animation(const char* target, const char* name, AnimType type, int colours, int w, bool wire)
{
    std::string path = seed(target, name);
    const int h = 6;
    Animation* a = wire ? anim_new_wire(h, w, 0) : anim_new(h, w, type, colours);
    char message[ANIM_MESSAGE_SIZE] = {};
    bool ok = a != nullptr;
    std::vector<uint8_t> rgb(3 * 256), pixels(size_t(w) * h);
    for (int frame = 0; ok && frame < 3; frame++) {
        if (!wire && frame != 1) {
            for (size_t i = 0; i < rgb.size(); i++)
                rgb[i] = uint8_t(i * (frame + 3));
            ok = anim_add_colour_map(a, colours, rgb.data()) != 0;
        }
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                pixels[size_t(y) * w + x] =
                    wire ? uint8_t((x + y + frame) % 3 == 0) : uint8_t(pixel(x, y, frame, 0) % colours);
        ok = ok && anim_add_frame(a, pixels.data(), frame * 10, message) != 0;
    }
    long size = 0;
    check(ok && anim_write_file(a, path.c_str(), message, &size) != 0, path + " " + message);
    if (a)
        anim_free(a, 0, message);
}

// An FLC as other writers make them, put together byte by byte (the suite
// writes neither BRUN chunks nor odd widths): a prefix chunk that the
// header's offset of frame 1 leads past, a first frame of a colour map and a
// BRUN chunk at width 9, a delta frame with a line skip, a last-pixel word
// and run and literal packets, a COPY frame with rows padded to four bytes
// and a postage-stamp chunk to pass over, and a last frame whose header
// counts a byte more than the file holds.
std::vector<uint8_t> foreign_flc()
{
    using Bytes = std::vector<uint8_t>;
    auto put16 = [](Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](Bytes& b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); };
    auto chunk = [&](int kind, const Bytes& body) {
        Bytes c;
        put32(c, uint32_t(6 + body.size()));
        put16(c, uint32_t(kind));
        c.insert(c.end(), body.begin(), body.end());
        return c;
    };
    auto frame = [&](const std::vector<Bytes>& chunks, int extra) {
        Bytes body;
        for (const Bytes& c : chunks)
            body.insert(body.end(), c.begin(), c.end());
        Bytes f;
        put32(f, uint32_t(16 + body.size() + size_t(extra)));
        put16(f, 0xF1FA);
        put16(f, uint32_t(chunks.size()));
        f.resize(16);
        f.insert(f.end(), body.begin(), body.end());
        return f;
    };
    const int w = 9, h = 6;
    Bytes colours;
    put16(colours, 2);
    colours.insert(colours.end(), {0, 4});
    for (int i = 0; i < 12; i++)
        colours.push_back(uint8_t(i * 21));
    colours.insert(colours.end(), {250, 1, 9, 8, 7});
    Bytes brun;
    for (int y = 0; y < h; y++)
        brun.insert(brun.end(), {2, 4, uint8_t(y % 4), uint8_t(-5), 1, 2, 3, uint8_t(y), 0});
    Bytes delta;
    put16(delta, 2);
    put16(delta, uint16_t(-2));
    put16(delta, 0x8003);  // the line's last pixel
    put16(delta, 2);
    delta.insert(delta.end(), {0, 2, 5, 6, 7, 8, 1, uint8_t(-2), 9, 9});
    put16(delta, 1);
    delta.insert(delta.end(), {4, 1, 2, 3});
    Bytes copy;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++)
            copy.push_back(uint8_t((x + y) % 4));
        copy.insert(copy.end(), 3, 0);
    }
    Bytes prefix;
    put16(prefix, 0);
    prefix.insert(prefix.end(), 10, 0);
    Bytes d(128);
    d[4] = 0x12, d[5] = 0xAF, d[6] = 4, d[8] = w, d[10] = h, d[12] = 8, d[16] = 70;
    const Bytes pre = chunk(0xF100, prefix);
    d[80] = uint8_t(128 + pre.size());
    d.insert(d.end(), pre.begin(), pre.end());
    for (const Bytes& f : {frame({chunk(4, colours), chunk(15, brun)}, 0), frame({chunk(7, delta)}, 0),
                           frame({chunk(18, Bytes(8, 1)), chunk(16, copy)}, 0), frame({chunk(7, delta)}, 1)})
        d.insert(d.end(), f.begin(), f.end());
    d[0] = uint8_t(d.size()), d[1] = uint8_t(d.size() >> 8);
    return d;
}

// An FLC of the chunks older paint programs write: six-bit colour maps, the
// byte-wise line delta (as the first frame too, on black) and a black
// frame. The deltas hold skips, run and literal packets, a line without
// packets and a packet that runs past its row.
std::vector<uint8_t> foreign_flc_lines()
{
    using Bytes = std::vector<uint8_t>;
    auto put16 = [](Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](Bytes& b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); };
    auto chunk = [&](int kind, const Bytes& body) {
        Bytes c;
        put32(c, uint32_t(6 + body.size()));
        put16(c, uint32_t(kind));
        c.insert(c.end(), body.begin(), body.end());
        return c;
    };
    auto frame = [&](const std::vector<Bytes>& chunks) {
        Bytes body;
        for (const Bytes& c : chunks)
            body.insert(body.end(), c.begin(), c.end());
        Bytes f;
        put32(f, uint32_t(16 + body.size()));
        put16(f, 0xF1FA);
        put16(f, uint32_t(chunks.size()));
        f.resize(16);
        f.insert(f.end(), body.begin(), body.end());
        return f;
    };
    const int w = 9, h = 6;
    Bytes six;
    put16(six, 2);
    six.insert(six.end(), {0, 3, 0, 0, 0, 63, 63, 63, 31, 32, 33, 10, 2, 1, 40, 50});
    Bytes lines;
    put16(lines, 1);
    put16(lines, 3);
    lines.insert(lines.end(), {2, 1, 3, 4, 5, 6, 2, uint8_t(-3), 2});  // literal of 3, run of 3
    lines.push_back(0);                                                // a line without packets
    lines.insert(lines.end(), {1, 7, uint8_t(-4), 1});                 // a run past the row
    Bytes colours;
    put16(colours, 1);
    colours.insert(colours.end(), {4, 2, 200, 100, 50, 25, 12, 6});
    Bytes later;
    put16(later, 4);
    put16(later, 4);
    later.insert(later.end(), {1, 0, 2, 7, 7, 1, 8, uint8_t(-2), 3, 0, 1, 4, 1, 0, 9});  // the last line lies below
    Bytes d(128);
    d[4] = 0x12, d[5] = 0xAF, d[6] = 4, d[8] = w, d[10] = h, d[12] = 8, d[16] = 70, d[80] = 128;
    for (const Bytes& f : {frame({chunk(11, six), chunk(12, lines)}), frame({chunk(18, Bytes(6, 2)), chunk(13, {})}),
                           frame({chunk(4, colours), chunk(12, lines)}), frame({chunk(12, later)})})
        d.insert(d.end(), f.begin(), f.end());
    d[0] = uint8_t(d.size()), d[1] = uint8_t(d.size() >> 8);
    return d;
}

void write_animations()
{
    write_bytes("fuzz_anim_flc", "fremd.flc", foreign_flc());
    write_bytes("fuzz_anim_stream", "fremd.flc", foreign_flc());
    write_bytes("fuzz_anim_flc", "zeilen.flc", foreign_flc_lines());
    write_bytes("fuzz_anim_stream", "zeilen.flc", foreign_flc_lines());
    write_animation("fuzz_anim_flc", "klein.flc", ANIM_TYPE_FLC, 256, 8, false);
    write_animation("fuzz_anim_iff", "klein.anim", ANIM_TYPE_ANIM5, 32, 16, false);
    write_animation("fuzz_anim_iff", "ham.anim", ANIM_TYPE_ANIM5_HAM, 16, 16, false);
    write_animation("fuzz_anim_iff", "ham8.anim", ANIM_TYPE_ANIM5_HAM8, 64, 16, false);
    write_animation("fuzz_anim_iff", "draht.anim", ANIM_TYPE_ANIM5, 2, 16, true);
    write_animation("fuzz_anim_stream", "klein.qan", ANIM_TYPE_QVL3, 256, 8, false);
    write_animation("fuzz_anim_stream", "klein.flc", ANIM_TYPE_FLC, 256, 8, false);
    write_animation("fuzz_anim_stream", "klein.anim", ANIM_TYPE_ANIM5, 32, 16, false);
}

// ---- Older Qvl2 files ---------------------------------------------------------------
// The suite only reads these: their bytes are put together with the tests'
// builder (big-endian words, reals as FFP words, texts of 16-bit units).
void vec(Qvl2Bytes& q, double x, double y, double z) { q.f(x).f(y).f(z); }
void append(Qvl2Bytes& q, const Qvl2Bytes& more) { q.b.insert(q.b.end(), more.b.begin(), more.b.end()); }

// The modeler's importer: an object file with triangles (plain, flagged),
// a sphere, point groups and texture records of each projection, and its
// material file with surface and texture definitions (one with a bump part
// and a material table) and materials, one name twice with the same values
// and once more with others.
Qvl2Bytes import_object()
{
    Qvl2Bytes o;
    o.tag("CON");
    o.w32(0), o.w32(0);
    const int tris[][5] = {{0, 1, 1, 2, 3},  {1, 2, 2, 3, 4},  {3, -1, 1, 3, 5}, {0, 3, 1, 4, 5},
                           {0, -2, 2, 4, 5}, {0, -3, 3, 4, 5}, {0, 4, 1, 2, 5}};
    const int n = int(sizeof tris / sizeof tris[0]);
    o.w16(uint16_t(n + 1)), o.w16(5), o.w16(2), o.w16(3);
    for (const auto& t : tris)
        for (int v : t)
            o.w16(uint16_t(v));
    const uint32_t radius = qvl2_ffp(0.75);
    o.w16(8), o.w16(1), o.w16(1), o.w16(uint16_t(radius >> 16)), o.w16(uint16_t(radius));
    for (int i = 0; i < 5; i++)
        vec(o, i, i % 2 ? 1.5 : -0.5, i * 0.25);
    // Groups: a counted name, an unused word, ranges of record numbers up to a from of 0.
    o.w16(4);
    for (char c : std::string("Oben"))
        o.w16(uint8_t(c));
    o.w16(0), o.w16(1), o.w16(2), o.w16(4), o.w16(uint16_t(n + 1)), o.w16(0), o.w16(0);
    o.w16(0), o.w16(0), o.w16(3), o.w16(3), o.w16(6), o.w16(2), o.w16(0), o.w16(0);
    const int types[] = {0, 3, 2};
    for (int i = 0; i < 3; i++) {
        o.w16(uint16_t(types[i])), o.w16(uint16_t(1 + i % 2)), o.w16(0);
        const double a[3] = {0, 0, 2}, bb[3] = {1, 0, 0}, k[3] = {0.5, 0.5, 0};
        for (int axis = 0; axis < 3; axis++)
            o.f(a[(axis + i) % 3]), o.f(bb[axis]), o.f(k[axis]);
        o.f(1.0), o.f(2.0), o.f(0.25), o.f(-0.5);
    }
    return o;
}

Qvl2Bytes import_materials()
{
    Qvl2Bytes m;
    m.tag("MAT");
    m.w16(2), m.w16(2), m.w16(5);
    for (int s = 0; s < 2; s++) {
        const double params[5] = {0.7, 0.1 * s, 0.2 * s, 0, 1.33};
        for (double p : params)
            m.f(p);
        for (int c = 0; c < 13; c++)
            m.f(c / 13.0);
        m.name(s ? "Glas" : "Matt");
    }
    // Flags 1 (a table), 0x10 (a texture), 0x20 (a bump part follows), 0x40.
    m.w16(uint16_t(0x1 | 0x10 | 0x20 | 0x40));
    for (int i = 0; i < 32; i++)
        m.w16(uint16_t(i < 2 ? i + 1 : i == 5 ? 9 : 0));
    m.name("Kachel"), m.name("kachel.tif"), m.name("beule.tif"), m.f(30.0);
    m.w16(uint16_t(0x2 | 0x10 | 0x40));
    for (int i = 0; i < 32; i++)
        m.w16(uint16_t(i == 0 ? 3 : 0));
    m.name(""), m.name("");
    struct Material {
        double rgb[3];
        int s, t;
        const char* name;
    };
    const Material mats[] = {{{1, 0, 0}, 1, 0, "Rot"},
                             {{0.5, 0.3, 0.1}, 2, 1, "Holz"},
                             {{1, 0, 0}, 1, 0, "Rot"},
                             {{0, 0, 1}, 1, 0, "Rot"},
                             {{0.2, 0.9, 0.2}, 7, 2, ""}};
    for (const Material& x : mats) {
        vec(m, x.rgb[0], x.rgb[1], x.rgb[2]);
        m.w16(uint16_t(x.s)), m.w16(uint16_t(x.t));
        m.name(x.name);
    }
    return m;
}

// Polygon names: a little-endian length, then units whose first byte is the character.
Qvl2Bytes import_polygons()
{
    Qvl2Bytes p;
    p.tag("POL");
    p.w16(3);
    const char* names[] = {"Umriss", "", "EinNameMitZuVielenZeichen"};
    for (int k = 0; k < 3; k++) {
        const size_t len = std::strlen(names[k]);
        p.b.push_back(uint8_t(len)), p.b.push_back(0);
        for (size_t i = 0; i < len; i++)
            p.b.push_back(uint8_t(names[k][i])), p.b.push_back(0);
        p.w32(k == 0 ? 1 : 0);
        p.w16(uint16_t(k + 2));
        for (int i = 0; i < k + 2; i++)
            p.f(i * 1.5), p.f(k - i);
    }
    return p;
}

// A camera with lights: "KA1" with the spot data, "KAM" without.
Qvl2Bytes import_camera(bool ka1)
{
    Qvl2Bytes c;
    c.tag(ka1 ? "KA1" : "KAM");
    vec(c, 0, -10, 2), vec(c, -1, -8, 1.25), vec(c, 2, 0, 0), vec(c, 0, 0, 1.5);
    c.w16(uint16_t(ka1 ? 3 : 1));
    for (int i = 0; i < (ka1 ? 3 : 1); i++) {
        vec(c, i, 5, 10), vec(c, 1, 0.9, 0.8 - 0.2 * i);
        c.w32(uint32_t(i));
        if (ka1)
            vec(c, 0, 0, -1), c.f(0.4);
    }
    c.w16(40), c.w16(50), c.w16(60);
    return c;
}

// fuzz_qvl2 takes the length of the imported file in two bytes, the file,
// then its material file.
void write_import_seed(const char* name, const Qvl2Bytes& file, const Qvl2Bytes& materials)
{
    Qvl2Bytes s;
    s.w16(int(file.b.size()));
    append(s, file);
    append(s, materials);
    write_bytes("fuzz_qvl2", name, s.b);
}

// The renderer's reader: an object file of triangles, a sphere, groups
// (skipped), texture records of every projection kind and the trailer with
// background and global medium, and its material file with a plain and a fog
// description, texture entries with and without a bump part and materials.
Qvl2Bytes render_object()
{
    Qvl2Bytes o;
    o.w32(1), o.w32(2);
    o.w16(5), o.w16(4), o.w16(2), o.w16(5);
    const int objs[][5] = {{0, 1, 1, 2, 3}, {1, 2, 2, 3, 4}, {3, 0, 1, 3, 4}, {0, -1, 1, 2, 4}};
    for (const auto& t : objs)
        for (int v : t)
            o.w16(uint16_t(v));
    const uint32_t radius = qvl2_ffp(0.5);
    o.w16(8), o.w16(3), o.w16(2), o.w16(uint16_t(radius >> 16)), o.w16(uint16_t(radius));
    for (int i = 0; i < 4; i++)
        vec(o, i % 2, i / 2, 0.5 * i);
    // Groups: a count of name words, the name, two words, pairs up to a first word 0.
    for (int g = 0; g < 2; g++) {
        o.w16(uint16_t(2 + g)), o.w16(uint16_t('G')), o.w16(uint16_t('r'));
        if (g)
            o.w16(uint16_t('1'));
        o.w16(0), o.w16(0), o.w16(1), o.w16(3), o.w16(0), o.w16(0);
    }
    for (int kind = 0; kind <= 4; kind++) {
        o.w16(uint16_t(kind)), o.w16(uint16_t(1 + kind % 2)), o.w16(uint16_t(kind == 1 ? -1 : 2));
        const double a[3] = {0, 0, 1.5}, b[3] = {1, 0, 0}, c[3] = {0.25, 0.5, 0};
        for (int axis = 0; axis < 3; axis++)
            o.f(a[(axis + kind) % 3]), o.f(b[axis]), o.f(c[axis]);
        o.f(kind == 4 ? 0 : 2), o.f(1), o.f(kind * 0.75), o.f(-0.5);
    }
    o.w16(2), o.w16(91), o.w16(1981), o.w16(23), o.w16(3);
    return o;
}

Qvl2Bytes render_materials()
{
    Qvl2Bytes m;
    m.w16(2), m.w16(2), m.w16(3);
    for (int d = 0; d < 2; d++) {
        const double factors[5] = {d ? -1.0 : 0.6, 0.2, 0.1, 0.05, 1.5};
        for (double f : factors)
            m.f(f);
        for (int c = 0; c < 13; c++)
            m.f(c / 12.0);
        m.w16(7), m.w16(0);
    }
    for (int e = 0; e < 2; e++) {
        m.w16(uint16_t(e ? 1 | 2 | 4 | 8 : 32));
        for (int i = 0; i < 32; i++)
            m.w16(uint16_t(i % 4));
        m.w16(5), m.w16(0);
        m.name("");
        if (!e)
            m.name(""), m.f(15.0);
    }
    for (int k = 0; k < 3; k++) {
        vec(m, 0.9, 0.3 * k, 0.1), m.w16(uint16_t(1 + k % 2)), m.w16(uint16_t(k == 1));
        m.w16(0);
    }
    return m;
}

// A camera file of the "1" form with a spot, a point light and ambient light.
Qvl2Bytes render_camera()
{
    Qvl2Bytes c;
    vec(c, 0, -8, 1), vec(c, -1, -6, 0), vec(c, 2, 0, 0), vec(c, 0, 0, 1.5);
    c.w16(2);
    for (int i = 0; i < 2; i++) {
        vec(c, i, 4, 6), vec(c, 1, 1, 0.5 * i);
        c.w32(uint32_t(i + 1)), vec(c, 0, -1, -1), c.f(0.8);
    }
    c.w16(30), c.w16(30), c.w16(40);
    return c;
}

// fuzz_rnd_object: a byte n, the object file after its tag in 4 n bytes, then
// the material file after its tag; the same object bytes are read as a camera.
void write_render_seed(const char* name, Qvl2Bytes object, const Qvl2Bytes& materials)
{
    object.b.resize((object.b.size() + 3) / 4 * 4);
    Qvl2Bytes s;
    s.b.push_back(uint8_t(object.b.size() / 4));
    append(s, object);
    append(s, materials);
    write_bytes("fuzz_rnd_object", name, s.b);
}

void write_qvl2()
{
    const Qvl2Bytes none;
    write_import_seed("objekt.con", import_object(), import_materials());
    write_import_seed("polygone.pol", import_polygons(), none);
    write_import_seed("kamera.ka1", import_camera(true), none);
    write_import_seed("kamera.kam", import_camera(false), none);
    write_render_seed("objekt.con", render_object(), render_materials());
    write_render_seed("kamera.ka1", render_camera(), render_materials());
}

QVL_OBJEKT* named(int cls, const char* name)
{
    QVL_OBJEKT* o = obj_create(cls);
    if (o)
        obj_set_name(o, name);
    return o;
}

QVL_OBJEKT* surface(const char* name, float r, float diffuse)
{
    QVL_OBJEKT* m = named(CLS_OBERFL_MAT, name);
    float rgb[3] = {r, 0.5f, 0.25f};
    mat_set_colour(m, rgb);
    float params[5] = {diffuse, 1 - diffuse, 0, 0, 1.5f};
    surf_set_params(m, params);
    float curve[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    surf_set_curve(m, 4, curve);
    return m;
}

int bind(GEO_OBJEKT* b, QVL_OBJEKT* m, int first, int last)
{
    PointGroup g{};
    RangeList r[3] = {first, last, -1};
    g.ranges = r;
    g.count = last - first + 1;
    return body_bind_material(b, &g, m, nullptr, 1);
}

// One object of every written kind: a body with a point group, bindings and
// a closed line under it, a plain body, a flat polygon, surfaces, a texture material, fog,
// a camera with a background, a light with effects, a patch, and a sequence
// with two keys on the line.
ListNode* build_scene()
{
    QVL_OBJEKT* ambient = named(CLS_GRUND_MAT, "Ambientes Licht");
    mat_ambient_light = ambient;
    QVL_OBJEKT* stahl = surface("Stahl", 0.8f, 0.6f);
    QVL_OBJEKT* holz = surface("Holz", 0.3f, 0.9f);
    QVL_OBJEKT* tex = named(CLS_TEXTUR_MAT, "Kachel");
    txm_set_flags(tex, TXM_FLAG_MAT);
    txm_set_bump_angle(tex, 12.5f);
    txm_set_slot(tex, 3, holz);
    QVL_OBJEKT* fog = named(CLS_NEBEL, "Dunst");
    nebel_set_mode(fog, 3);
    float fv[5] = {0.2f, 0.7f, 4.0f, 1.0f, 2.0f};
    nebel_set_values(fog, fv);

    GEO_OBJEKT* body = GEO(named(CLS_DREI_OBJEKT, "Band"));
    geo_set_point_count(body, 6);
    for (int i = 0; i < 6; i++) {
        Vec3 p = {float(i), float(i % 2), 0.5f};
        geo_set_point(body, i, &p);
    }
    for (int i = 0; i < 4; i++)
        drei_add_triangle(body, i, i + 1, i + 2);
    drei_set_triangle_flag(body, 2, 1);
    auto* gr = static_cast<RangeList*>(std::malloc(3 * sizeof(RangeList)));
    gr[0] = 1, gr[1] = 3, gr[2] = -1;
    drei_add_point_group(body, "Mitte", 3, gr);
    bind(body, tex, 4, 5);
    bind(body, stahl, 0, 1);

    // A body without groups and bindings, which seed_extras.py turns into
    // the earlier DRE1 form.
    GEO_OBJEKT* wedge = GEO(named(CLS_DREI_OBJEKT, "Keil"));
    geo_set_point_count(wedge, 3);
    for (int i = 0; i < 3; i++) {
        Vec3 p = {float(i == 1), float(i == 2), 0.0f};
        geo_set_point(wedge, i, &p);
    }
    drei_add_triangle(wedge, 0, 1, 2);

    GEO_OBJEKT* line = GEO(named(CLS_POL_OBJEKT, "Bahn"));
    for (int i = 0; i < 3; i++) {
        int k = geo_add_point(line);
        Vec3 p = {float(i), 2.0f * i, -1.0f};
        geo_set_point(line, k, &p);
    }
    pol_close(line);
    geo_add_son(body, line);

    GEO_OBJEKT* poly = GEO(named(CLS_POL2D_OBJEKT, "Umriss"));
    for (int i = 0; i < 4; i++) {
        int k = geo_add_point(poly);
        Vec3 p = {float(i % 2), float(i / 2), 0};
        geo_set_point(poly, k, &p);
    }

    GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
    kam_set_opening_angle(cam, 42.0f);
    kam_set_focus(cam, 1);
    float focus[KAM_FOCUS_WORDS] = {5.0f, 0.25f};
    kam_set_focus_params(cam, focus);
    QVL_OBJEKT* sky = named(CLS_TEXTUR_MAT, "Himmel");
    mat_assign_to(sky, cam);

    GEO_OBJEKT* light = GEO(named(CLS_LICHT, "Sonne"));
    licht_set_kind(light, 1);
    float lc[3] = {1.0f, 0.9f, 0.5f};
    licht_set_colour(light, lc);
    licht_set_angle(light, 25.0f);
    licht_set_effects(light, LICHT_FX_HALO | LICHT_FX_FLARES);

    GEO_OBJEKT* bez = GEO(named(CLS_BEZIER, "Flaeche"));
    char msg[200];
    bez_build_flat(bez, 2.0f, 1.0f, 2, 2, msg);

    SequenceRecord* seq = seq_create_for_object(&line->obj, msg);
    if (seq) {
        std::vector<float> v0(size_t(seq->track_count), 0.0f), v1(size_t(seq->track_count), 1.0f);
        trkset_insert_keys(seq->tracks, 0.0f, v0.data());
        trkset_insert_keys(seq->tracks, 2.0f, v1.data());
        int st;
        trk_set_segment_kind(trkset_get_track(seq->tracks, 0), 0, SEG_SMOOTH, &st);
    }
    ListNode* objects = nullptr;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (reinterpret_cast<QVL_OBJEKT*>(n->data) != ambient)
            list_push_front(&objects, n->data);
    return objects;
}

void write_scenes()
{
    obj_register_classes();
    body_tools_install();
    anim_install_scene_hooks();
    pkl_main_id = pkl_new();
    ListNode* objects = build_scene();
    uint32_t code = 0;
    for (const char* target : {"fuzz_scene", "fuzz_rnd_scene"}) {
        std::string path = seed(target, "alle.q3");
        check(scn_write_scene_file(path.c_str(), &code, objects, seq_list()) != 0, path);
    }
    list_free(objects);

    AnimJob* job = ajob_create();
    std::snprintf(job->job_name, sizeof job->job_name, "Flug");
    std::snprintf(job->scene_name, sizeof job->scene_name, "alle.q3");
    std::snprintf(job->anim_name, sizeof job->anim_name, "flug.flc");
    job->end_time = 2.0f, job->frame_count = 5, job->anim_type = ANIM_TYPE_FLC, job->colour_count = 256;
    std::string path = seed("fuzz_job", "flug.job");
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f && scn_write_job(f, job, &code) != 0 && std::fclose(f) == 0, path);
    ajob_free(job);
}

// qvl3.cfg as the modeler writes it, the layout file, the render script of a
// picture and the renderer's three answers.
void write_modeler_files()
{
    std::string dir = seed("fuzz_mod_config", "");
    std::snprintf(app.home, sizeof app.home, "%s", dir.c_str());
    // The defaults, not what an earlier run wrote.
    std::remove((dir + "qvl3.cfg").c_str());
    cfg_read();
    cfg.ratio = 1.25f;
    std::snprintf(cfg.font, sizeof cfg.font, "sans");
    cfg.sizefont = 12;
    std::snprintf(cfg.temp_dir, sizeof cfg.temp_dir, "t:\\");
    std::snprintf(cfg.szenen_pfad, sizeof cfg.szenen_pfad, "szenen\\");
    std::snprintf(cfg.win_konfig_datei, sizeof cfg.win_konfig_datei, "fenster.lay");
    cfg_add_resolution(320, 200);
    cfg_add_resolution(640, 480);
    cfg_add_texture_path("texturen\\");
    char message[APP_MSG] = {};
    check(cfg_write(message) != 0, dir + "qvl3.cfg " + message);
    cfg_free();
    std::string copy = "cp '" + dir + "qvl3.cfg' '" + seed("fuzz_rnd_config", "qvl3.cfg") + "'";
    check(std::system(copy.c_str()) == 0, copy);

    for (int l = 0; l < 2; l++) {
        auto* layout = static_cast<Layout*>(std::calloc(1, sizeof(Layout)));
        std::snprintf(layout->name, sizeof layout->name, l ? "Klein" : "Standard");
        for (int e = 0; e < 2 + l; e++) {
            auto* entry = static_cast<LayoutEntry*>(std::calloc(1, sizeof(LayoutEntry)));
            std::snprintf(entry->title, sizeof entry->title, e ? "Koordinaten" : "TOOL-Manager");
            entry->x = 10 * e, entry->y = 20 + l, entry->w = 200, entry->h = 120, entry->open = e % 2;
            list_append(&layout->entries, reinterpret_cast<intptr_t>(entry));
            layout->count++;
        }
        list_append(&layout_list, reinterpret_cast<intptr_t>(layout));
    }
    std::string path = seed("fuzz_layout", "fenster.lay");
    check(layout_write_file(path.c_str()) != 0, path);
    layout_free_all();

    char script[1024];
    size_t n = rlink_picture_script(script, sizeof script, 1.25f, 1.0f, "tmp.q3", "bild.klt", 32, 24, 1, 2, 1, "Kalto");
    write_text("fuzz_rnd_script", "bild.txt", std::string(script, n));
    write_text("fuzz_answer", "ok.txt", std::string(KALTO_ANSWER_OK) + "\n");
    write_text("fuzz_answer", "error.txt", std::string(KALTO_ANSWER_ERROR) + "\nSzene nicht gefunden\n");
    write_text("fuzz_answer", "abbruch.txt", std::string(KALTO_ANSWER_ABORT) + "\nAbbruch durch Benutzer\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: %s <Ordner>\n", argv[0]);
        return 2;
    }
    out_dir = argv[1];
    mkdir(out_dir.c_str(), 0755);
    list_pool_init();
    tree_pool_init();
    write_pictures();
    write_animations();
    write_qvl2();
    write_scenes();
    write_modeler_files();
    return failures ? 1 : 0;
}
