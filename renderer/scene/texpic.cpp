// Texture picture cache, loaders and pixel accessors.
#include "renderer/scene/texpic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bfile.h"
#include "renderer/config.h"
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"
#include "renderer/scene/bytes.h"
#include "renderer/settings.h"

// Loads texture pictures from disk, keeps them in a fixed-size cache and turns pixel positions
// into colours from 0 to just below 1. rnd_tex_get searches the cache by name and otherwise lets
// rnd_tex_load try the colour-mapped, true-colour and planar loaders in turn. It then attaches the
// index and colour functions that fit the picture's kind, which pixel reads call through the
// record or bypass with a switch on the kind. Loaders leave half-filled records to rnd_tex_load to
// free and explain failures in a message buffer. The cache owns its pictures until
// rnd_texpic_free_all.
static RndTexPicture* rnd_texpic_cache[RND_TEXPIC_MAX];
// Slots 0 to rnd_texpic_loaded - 1 hold pictures; slots above that are not read.
static int rnd_texpic_loaded = 0;

// Larger pictures are refused before any memory is taken.
static constexpr int RND_TEXPIC_MAX_SIDE = 16384;

int rnd_texpic_count() { return rnd_texpic_loaded; }

// Works on a partly loaded record too, since unset planes are null and free ignores null. The
// cache is not told, so freeing a cached picture here would leave a dangling slot.
void rnd_tex_free(RndTexPicture* picture)
{
    if (!picture)
        return;
    free(picture->bytes);
    free(picture->green);
    free(picture->blue);
    for (uint8_t* plane : picture->planes)
        free(plane);
    free(picture);
}

// Every pointer handed out by rnd_tex_get is invalid after this, so records that hold pictures
// must drop them or go as well.
void rnd_texpic_free_all()
{
    for (int i = 0; i < rnd_texpic_loaded; i++)
        rnd_tex_free(rnd_texpic_cache[i]);
    rnd_texpic_loaded = 0;
}

// ---- HAM colours ------------------------------------------------------------
// Walks left from pixel x until every component is known; left of the row
// the code 0 (base colour 0) is used. code_at(pos) gives the code of pixel pos.
template <typename CodeAt>
static void ham_walk(CodeAt code_at, int x, const int base[3][256], int* r, int* g, int* b, int bits)
{
    const int limit = 1 << bits;  // 16 or 64: smaller codes are base colours
    const int mask = limit - 1;
    const int shift = 8 - bits;  // value scale: x 16 or x 4
    // 256 marks a component as still unknown; real values end at 255.
    int rgb[3] = {256, 256, 256};
    for (int pos = x;; pos--) {
        // Code 0 is a base colour and fills whatever is still unknown, so the walk ends at
        // position -1 at the latest.
        int code = pos >= 0 ? code_at(pos) : 0;
        if (code >= limit) {
            static const int component[4] = {-1, 2, 0, 1};  // 1 blue, 2 red, 3 green
            // The bits above the value choose the component. With 4 value bits, code 42 gives 42 /
            // 16 = 2, which is red, and (42 & 15) << 4 = 160.
            int c = component[(code / limit) & 3];
            if (c >= 0 && rgb[c] == 256)
                rgb[c] = (code & mask) << shift;
        } else {
            // A base colour sets just the components still unknown, because codes nearer to x have
            // already overridden the others.
            for (int c = 0; c < 3; c++)
                if (rgb[c] == 256)
                    rgb[c] = base[c][code];
        }
        if (rgb[0] != 256 && rgb[1] != 256 && rgb[2] != 256)
            break;
    }
    *r = rgb[0];
    *g = rgb[1];
    *b = rgb[2];
}

static void ham_colour(const uint8_t* row, int x, const int base[3][256], int* r, int* g, int* b, int bits)
{
    ham_walk([row](int pos) { return static_cast<int>(row[pos]); }, x, base, r, g, b, bits);
}

void rnd_ham6_colour(const uint8_t* row, int x, const int base[3][256], int* r, int* g, int* b)
{
    ham_colour(row, x, base, r, g, b, 4);
}

void rnd_ham8_colour(const uint8_t* row, int x, const int base[3][256], int* r, int* g, int* b)
{
    ham_colour(row, x, base, r, g, b, 6);
}

// ---- Accessors by kind --------------------------------------------------------
static int index_planar(const RndTexPicture* p, int x, int y)
{
    int value = 0;
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 with mask 0x80 >> 2 =
    // 0x20. Plane k supplies bit k of the index.
    size_t at = static_cast<size_t>(y) * p->row_bytes + static_cast<size_t>(x >> 3);
    int bit = 0x80 >> (x & 7);
    for (int k = 0; k < p->plane_count; k++)
        if (p->planes[k][at] & bit)
            value |= 1 << k;
    return value;
}

static int index_zero(const RndTexPicture*, int, int) { return 0; }

static int index_byte(const RndTexPicture* p, int x, int y) { return p->bytes[static_cast<size_t>(y) * p->width + x]; }

static int index_ham6(const RndTexPicture* p, int x, int y)
{
    int v = index_byte(p, x, y);
    // Codes above 15 modify a component and name no base colour, so they are reported as 15. The
    // colour itself comes from colour_ham, which ignores this index and reads the row again.
    return v > 15 ? 15 : v;
}

static int index_ham8(const RndTexPicture* p, int x, int y)
{
    int v = index_byte(p, x, y);
    return v > 63 ? 63 : v;
}

static void colour_palette(const RndTexPicture* p, int index, int, int, float rgb[3])
{
    index &= 255;
    for (int c = 0; c < 3; c++)
        rgb[c] = p->palette[c][index];
}

static void colour_black(const RndTexPicture*, int, int, int, float rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 0.0f; }

static void colour_true(const RndTexPicture* p, int, int x, int y, float rgb[3])
{
    size_t at = static_cast<size_t>(y) * p->width + x;
    // The factor is about 1/256, the scale the palettes use too, so 255 becomes roughly 0.996 and
    // not 1.
    rgb[0] = p->bytes[at] * 0.0039063f;
    rgb[1] = p->green[at] * 0.0039063f;
    rgb[2] = p->blue[at] * 0.0039063f;
}

static void colour_ham(const RndTexPicture* p, int, int x, int y, float rgb[3])
{
    // The whole row is passed, since a pixel's colour can depend on pixels to its left.
    const uint8_t* row = p->bytes + static_cast<size_t>(y) * p->width;
    int r, g, b;
    if (p->kind == RND_TEXPIC_HAM6)
        rnd_ham6_colour(row, x, p->ham_base, &r, &g, &b);
    else
        rnd_ham8_colour(row, x, p->ham_base, &r, &g, &b);
    rgb[0] = r * 0.0039063f;
    rgb[1] = g * 0.0039063f;
    rgb[2] = b * 0.0039063f;
}

// Has to run after the loader has set the kind and before anything calls p->index or p->colour.
// rnd_tex_load leaves this to its caller.
void rnd_tex_attach_accessors(RndTexPicture* p)
{
    switch (p->kind) {
    case RND_TEXPIC_PLANAR:
        p->index = index_planar;
        p->colour = colour_palette;
        break;
    case RND_TEXPIC_TRUECOLOUR:
        p->index = index_byte;
        p->colour = colour_true;
        break;
    case RND_TEXPIC_CHUNKY:
        p->index = index_byte;
        p->colour = colour_palette;
        break;
    case RND_TEXPIC_HAM6:
        p->index = index_ham6;
        p->colour = colour_ham;
        break;
    case RND_TEXPIC_HAM8:
        p->index = index_ham8;
        p->colour = colour_ham;
        break;
    default:  // planar HAM and the kind no loader makes
        p->index = index_zero;
        p->colour = colour_black;
        break;
    }
}

// ---- Readers shared by the kinds ------------------------------------------------
int rnd_texpic_index_any(const RndTexPicture* p, int x, int y)
{
    // Unlike the attached accessors this checks that the pixel memory exists and gives 0 without
    // it. HAM codes come back whole, not cut to 15 or 63, which rnd_texpic_ham_planar relies on.
    // The position is not checked.
    if (p->kind == RND_TEXPIC_PLANAR || p->kind == RND_TEXPIC_PLANAR_HAM) {
        for (int k = 0; k < p->plane_count; k++)
            if (!p->planes[k])
                return 0;
        return index_planar(p, x, y);
    }
    return p->bytes ? index_byte(p, x, y) : 0;
}

void rnd_texpic_ham_planar(const RndTexPicture* p, int x, int y, float rgb[3])
{
    int r = 0, g = 0, b = 0;
    // Two of the planes select the component, so eight planes leave 6 value bits and six planes
    // leave 4.
    ham_walk([p, y](int pos) { return rnd_texpic_index_any(p, pos, y); }, x, p->ham_base, &r, &g, &b,
             p->plane_count >= 8 ? 6 : 4);
    rgb[0] = r * 0.0039063f;
    rgb[1] = g * 0.0039063f;
    rgb[2] = b * 0.0039063f;
}

void rnd_texpic_byte_colour(const RndTexPicture* p, int x, int y, float rgb[3])
{
    // Three byte planes give a colour, a single one gives grey, and none gives black.
    if (p->kind == RND_TEXPIC_TRUECOLOUR && p->bytes && p->green && p->blue) {
        colour_true(p, 0, x, y, rgb);
    } else if (p->bytes) {
        rgb[0] = rgb[1] = rgb[2] = index_byte(p, x, y) * 0.0039063f;
    } else {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
    }
}

void rnd_texpic_colour_by_kind(const RndTexPicture* p, int x, int y, float rgb[3])
{
    switch (p->kind) {
    case RND_TEXPIC_PLANAR:
    case RND_TEXPIC_CHUNKY: colour_palette(p, rnd_texpic_index_any(p, x, y), x, y, rgb); break;
    case RND_TEXPIC_PLANAR_HAM: rnd_texpic_ham_planar(p, x, y, rgb); break;
    case RND_TEXPIC_TRUECOLOUR:
    case RND_TEXPIC_NONE: rnd_texpic_byte_colour(p, x, y, rgb); break;
    default:  // the chunky HAM kinds through their own accessor
        // Goes through the attached functions, so rnd_tex_attach_accessors must have run for these
        // kinds.
        p->colour(p, p->index(p, x, y), x, y, rgb);
        break;
    }
}

// Fills rgb in the order (x, y), right, below, below right. The caller keeps x and y themselves on
// the picture.
void rnd_texpic_quad(const RndTexPicture* p, int x, int y, float rgb[4][3])
{
    // The right and lower neighbours stay on the picture at its last column and row.
    int x1 = x + 1 < p->width ? x + 1 : x;
    int y1 = y + 1 < p->height ? y + 1 : y;
    rnd_texpic_colour_by_kind(p, x, y, rgb[0]);
    rnd_texpic_colour_by_kind(p, x1, y, rgb[1]);
    rnd_texpic_colour_by_kind(p, x, y1, rgb[2]);
    rnd_texpic_colour_by_kind(p, x1, y1, rgb[3]);
}

void rnd_texpic_pixel(const RndTexPicture* p, int x, int y, float rgb[3])
{
    if (p->width <= 0 || p->height <= 0) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    // Positions off the picture take the nearest edge pixel: with width 64, x = -3 reads column 0
    // and x = 64 reads column 63.
    x = x < 0 ? 0 : (x >= p->width ? p->width - 1 : x);
    y = y < 0 ? 0 : (y >= p->height ? p->height - 1 : y);
    p->colour(p, p->index(p, x, y), x, y, rgb);
}

// ---- Finding and loading --------------------------------------------------------
int rnd_tex_find_file(const char* name, char* full_name, const std::vector<std::string>& paths)
{
    // A host path or a name with a drive is taken as it stands.
    if (name[0] == '/' || strchr(name, ':')) {
        if (!rnd_file_exists(name))
            return 0;
        // full_name must have room for 256 bytes.
        rnd_copy_text(full_name, 256, name);
        return 1;
    }
    // Directories are tried in list order and the first one holding the file wins.
    for (const std::string& dir : paths) {
        char candidate[600];
        bool sep = !dir.empty() && dir.back() != '/' && dir.back() != '\\';
        snprintf(candidate, sizeof candidate, "%s%s%s", dir.c_str(), sep ? "/" : "", name);
        // A path that would not fit the 256-byte result is passed over instead of being cut to a
        // different name.
        if (strlen(candidate) < 256 && rnd_file_exists(candidate)) {
            rnd_copy_text(full_name, 256, candidate);
            return 1;
        }
    }
    return 0;
}

static bool size_ok(int width, int height)
{
    // The limit also keeps width * height at or below 16384 * 16384 = 268435456, which fits an
    // int.
    return width > 0 && height > 0 && width <= RND_TEXPIC_MAX_SIDE && height <= RND_TEXPIC_MAX_SIDE;
}

// Colour-mapped pictures through the picture library: 1 loaded, 0 failed,
// -1 not colour-mapped, -2 an IFF picture of at most 32 colours (read here
// as planes).
static int load_cmap(RndTexPicture* p, const char* path, char* message)
{
    int height, width, colours, type;
    // Nothing in the record has been touched at this point, so the next loader starts from a clean
    // one.
    if (!img_cmap_open_read(path, &height, &width, &colours, &type))
        return -1;
    if (type == CMAP_TYPE_IFF && colours <= 32) {
        img_cmap_close_read();
        return -2;
    }
    if (!size_ok(width, height) || colours < 0 || colours > 256) {
        img_cmap_close_read();
        snprintf(message, 200, "Datei nicht korrekt");
        return 0;
    }
    p->kind = type == CMAP_TYPE_IFF_HAM ? RND_TEXPIC_HAM6
                                        : (type == CMAP_TYPE_IFF_HAM8 ? RND_TEXPIC_HAM8 : RND_TEXPIC_CHUNKY);
    p->width = width;
    p->height = height;
    p->colour_count = colours;
    uint32_t pal[3][256] = {};
    // The buffer goes straight into the record, so the failure returns below need no free of their
    // own; rnd_tex_load releases it.
    p->bytes = static_cast<uint8_t*>(malloc(static_cast<size_t>(width) * height));
    if (!p->bytes) {
        img_cmap_close_read();
        snprintf(message, 200, "kein Speicher");
        return 0;
    }
    bool ok = img_cmap_read_palette(pal[0], pal[1], pal[2]) != 0;
    for (int y = 0; y < height && ok; y++)
        ok = img_cmap_read_line(p->bytes + static_cast<size_t>(y) * width) != 0;
    img_cmap_close_read();
    if (!ok) {
        snprintf(message, 200, "%s", img_cmap_error_text());
        return 0;
    }
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i < 256; i++) {
            // The low byte is kept twice: 128 becomes 0.5 in the palette and stays 128 in
            // ham_base, where ham_walk mixes it with whole-number component values.
            int v = static_cast<int>(pal[c][i] & 0xFF);
            p->palette[c][i] = v / 256.0f;
            p->ham_base[c][i] = v;
        }
    }
    return 1;
}

static int load_true_colour(RndTexPicture* p, const char* path, char* message)
{
    int height, width, type;
    if (!img_open_read(path, &height, &width, &type))
        return -1;
    if (!size_ok(width, height)) {
        img_close_read();
        snprintf(message, 200, "Datei nicht korrekt");
        return 0;
    }
    p->kind = RND_TEXPIC_TRUECOLOUR;
    p->width = width;
    p->height = height;
    size_t n = static_cast<size_t>(width) * height;
    p->bytes = static_cast<uint8_t*>(malloc(n));
    p->green = static_cast<uint8_t*>(malloc(n));
    p->blue = static_cast<uint8_t*>(malloc(n));
    // One test covers all three buffers; those that were obtained are freed with the record.
    if (!p->bytes || !p->green || !p->blue) {
        img_close_read();
        snprintf(message, 200, "kein Speicher");
        return 0;
    }
    for (int y = 0; y < height; y++) {
        size_t at = static_cast<size_t>(y) * width;
        if (!img_read_line(p->bytes + at, p->green + at, p->blue + at)) {
            img_close_read();
            snprintf(message, 200, "%s", img_error_text());
            return 0;
        }
    }
    img_close_read();
    return 1;
}

// ByteRun1: n from 0 to 127 copies n + 1 bytes, -1 to -127 repeats the next
// byte -n + 1 times, -128 does nothing. A run that leaves the row or the
// body marks the picture as damaged.
static bool unpack_row(RndBytes& body, uint8_t* row, int length)
{
    int filled = 0;
    while (filled < length) {
        uint8_t control;
        if (!body.u8(&control))
            return false;
        // The control byte is read as signed: 0xFE is -2 and repeats the next byte three times.
        int n = static_cast<int8_t>(control);
        if (n >= 0) {
            if (filled + n + 1 > length)
                return false;
            const uint8_t* src = body.take(static_cast<uint64_t>(n) + 1);
            if (!src)
                return false;
            memcpy(row + filled, src, static_cast<size_t>(n) + 1);
            filled += n + 1;
        } else if (n != -128) {
            uint8_t value;
            // n is negative here, so filled - n + 1 is the fill level after the run. With 8 of 10
            // bytes filled, n = -3 would reach 12 and is refused.
            if (filled - n + 1 > length || !body.u8(&value))
                return false;
            memset(row + filled, value, static_cast<size_t>(-n + 1));
            filled += -n + 1;
        }
    }
    return true;
}

// A planar IFF ILBM picture read chunk by chunk.
static int load_ilbm(RndTexPicture* p, const char* path, char* message)
{
    std::vector<uint8_t> bytes;
    const int loaded = rnd_load_file(path, &bytes, size_t{1} << 28);
    if (loaded != 1) {
        if (loaded == RND_LOAD_NO_MEMORY)
            snprintf(message, 200, "kein Speicher");
        else
            snprintf(message, 200, "%s %s", p->name, "nicht zu oeffnen");
        return 0;
    }
    auto broken = [&]() {
        snprintf(message, 200, "Datei nicht korrekt");
        return 0;
    };
    RndBytes file{bytes.data(), bytes.size(), 0, false};
    const uint8_t* head = file.take(12);
    // The four bytes between the two marks are the form's length, which is not looked at.
    if (!head || memcmp(head, "FORM", 4) != 0 || memcmp(head + 8, "ILBM", 4) != 0)
        return broken();
    bool have_header = false;
    int compression = 0, masking = 0;
    // A chunk header takes 8 bytes, a four-letter id and a length; a shorter rest ends the search.
    while (file.left() >= 8) {
        const uint8_t* id = file.take(4);
        uint32_t length;
        if (!file.be32(&length) || length > file.left())
            return broken();
        // Each chunk is read through its own slice, so bytes left unread in it do not shift the
        // next header.
        RndBytes chunk = file.sub(length);
        if (length & 1)
            file.skip(1);  // chunks are padded to even length
        if (!memcmp(id, "BMHD", 4)) {
            uint16_t w, h;
            uint8_t planes, mask, comp;
            // The four skipped bytes are the picture's x and y position, which a texture has no
            // use for.
            if (!chunk.be16(&w) || !chunk.be16(&h) || !chunk.skip(4) || !chunk.u8(&planes) || !chunk.u8(&mask) ||
                !chunk.u8(&comp))
                return broken();
            if (!size_ok(w, h) || planes < 1 || planes > 8 || comp > 1)
                return broken();
            p->width = w;
            p->height = h;
            p->plane_count = planes;
            p->colour_count = 1 << planes;
            // Rows are padded to whole 16-bit words: a width of 16 takes 2 bytes, a width of 17
            // takes 4.
            p->row_bytes = ((w + 15) / 16) * 2;
            masking = mask;
            compression = comp;
            have_header = true;
        } else if (!memcmp(id, "CMAP", 4)) {
            uint32_t entries = length / 3;
            // Entries beyond the 256 the palette can hold are ignored, as is an incomplete last
            // triple.
            for (uint32_t i = 0; i < entries && i < 256; i++) {
                const uint8_t* rgb = chunk.take(3);
                if (!rgb)
                    return broken();
                for (int c = 0; c < 3; c++)
                    p->palette[c][i] = rgb[c] / 256.0f;
            }
        } else if (!memcmp(id, "BODY", 4)) {
            // The plane sizes come from the header, so the pixel data cannot be unpacked before
            // it.
            if (!have_header)
                return broken();
            size_t plane_size = static_cast<size_t>(p->row_bytes) * p->height;
            for (int k = 0; k < p->plane_count; k++) {
                p->planes[k] = static_cast<uint8_t*>(calloc(plane_size, 1));
                if (!p->planes[k]) {
                    snprintf(message, 200, "kein Speicher");
                    return 0;
                }
            }
            std::vector<uint8_t> mask_row(static_cast<size_t>(p->row_bytes));
            for (int y = 0; y < p->height; y++) {
                // With masking 1 each line carries a mask row after its colour planes, so 5 planes
                // mean 6 rows. It is unpacked into mask_row and dropped, to keep the following
                // line in step.
                int rows = p->plane_count + (masking == 1 ? 1 : 0);
                for (int k = 0; k < rows; k++) {
                    uint8_t* row =
                        k < p->plane_count ? p->planes[k] + static_cast<size_t>(y) * p->row_bytes : mask_row.data();
                    // The uncompressed branch copies only when a full row is left; the comma
                    // expression then yields true.
                    bool ok = compression ? unpack_row(chunk, row, p->row_bytes)
                                          : (chunk.left() >= static_cast<size_t>(p->row_bytes) &&
                                             (memcpy(row, chunk.take(p->row_bytes), p->row_bytes), true));
                    if (!ok)
                        return broken();
                }
            }
            p->kind = RND_TEXPIC_PLANAR;
            // Reading stops at the first BODY, so the palette is whatever CMAP chunks came before
            // it.
            return 1;
        }
    }
    return broken();
}

// Gives a record the caller owns, or null with the reason in message, which needs 200 bytes. The
// record is neither cached nor fitted with accessors.
RndTexPicture* rnd_tex_load(const char* name, char* message, const std::vector<std::string>& paths)
{
    char path[256];
    if (!rnd_tex_find_file(name, path, paths)) {
        snprintf(message, 200, "%s %s", name, "nicht zu oeffnen");
        return nullptr;
    }
    auto* p = static_cast<RndTexPicture*>(calloc(1, sizeof(RndTexPicture)));
    if (!p) {
        snprintf(message, 200, "kein Speicher");
        return nullptr;
    }
    rnd_copy_text(p->name, sizeof p->name, name);
    p->kind = RND_TEXPIC_PLANAR;
    p->min_height = p->max_height = -1.0f;
    int result = load_cmap(p, path, message);
    // -1 moves on to the true-colour loader, and a negative result from either loader leads to the
    // planar one. 0 means the format was recognised but loading failed, so it stops there and
    // keeps that loader's message.
    if (result == -1)
        result = load_true_colour(p, path, message);
    if (result < 0)
        result = load_ilbm(p, path, message);
    if (result != 1) {
        rnd_tex_free(p);
        return nullptr;
    }
    return p;
}

// The picture returned stays the property of the cache. Names must match exactly, and a failed
// load is not remembered, so the next call tries the file again.
RndTexPicture* rnd_tex_get(const char* name)
{
    if (!name)
        name = "";
    for (int i = 0; i < rnd_texpic_loaded; i++)
        if (strcmp(rnd_texpic_cache[i]->name, name) == 0)
            return rnd_texpic_cache[i];
    // Tested after the search, so pictures already loaded are still found when the cache is full.
    if (rnd_texpic_loaded >= RND_TEXPIC_MAX) {
        rnd_set_error("%s %s", "zu viele", "Textur-Dateien");
        return nullptr;
    }
    char message[200] = "";
    RndTexPicture* p = rnd_tex_load(name, message, rnd_settings.texture_paths);
    if (!p) {
        // A picture that is there but cannot be read says why.
        char path[256];
        if (rnd_tex_find_file(name, path, rnd_settings.texture_paths))
            rnd_set_error("%s  : %s", name, message);
        else
            rnd_set_error("%s %s", name, " : Datei nicht da");
        return nullptr;
    }
    // Attached before the picture enters the cache, so a cache hit can be used at once.
    rnd_tex_attach_accessors(p);
    rnd_texpic_cache[rnd_texpic_loaded++] = p;
    return p;
}
