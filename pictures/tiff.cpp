// TIFF reader: the whole file in memory, the first directory's tags, strips
// of interleaved 8-bit RGB, uncompressed or PackBits, Predictor 1 or 2.
// Every offset and count from the file is checked before it is used.
#include "pictures/tiff.h"

#include <cstring>
#include <new>
#include <vector>

#include "base/bfile.h"
#include "pictures/picture.h"

namespace {

// The picture, top line first, 3 bytes per pixel (red, green, blue).

const char* const file_error = "Fehler in TIFF-Datei";
const char* const decode_error = "Fehler beim Dekodieren der TIFF-Datei!";

// The file in memory and its byte order.
struct TiffFile {
    const uint8_t* data;
    size_t size;
    bool intel;

    bool u16(size_t pos, uint32_t* v) const
    {
        if (pos > size || size - pos < 2)
            return false;
        *v = intel ? data[pos] | data[pos + 1] << 8 : data[pos] << 8 | data[pos + 1];
        return true;
    }
    bool u32(size_t pos, uint32_t* v) const
    {
        if (pos > size || size - pos < 4)
            return false;
        const uint8_t* p = data + pos;
        *v = intel ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                   : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        return true;
    }
};

// One directory entry: where it lies, its type and count.
struct TiffEntry {
    size_t pos = 0;
    uint32_t type = 0;
    uint32_t count = 0;
    bool present = false;
};

// Size of one value of a field type; 0 for types this reader has no use for.
size_t type_size(uint32_t type)
{
    switch (type) {
    case 1:
    case 6:
    case 7: return 1;  // BYTE, SBYTE, UNDEFINED
    case 3:
    case 8: return 2;  // SHORT, SSHORT
    case 4:
    case 9: return 4;  // LONG, SLONG
    default: return 0;
    }
}

// Value i of an integer entry: inside the entry when all values fit in four
// bytes, else at the offset the entry holds. false when it is not there.
bool entry_value(const TiffFile& t, const TiffEntry& e, uint32_t i, uint32_t* v)
{
    size_t sz = type_size(e.type);
    if (!e.present || sz == 0 || i >= e.count)
        return false;
    size_t base = e.pos + 8;
    if (uint64_t(e.count) * sz > 4) {
        uint32_t off;
        if (!t.u32(e.pos + 8, &off))
            return false;
        base = off;
    }
    uint64_t pos = uint64_t(base) + uint64_t(i) * sz;
    if (pos + sz > t.size)
        return false;
    if (sz == 1) {
        *v = t.data[pos];
        return true;
    }
    return sz == 2 ? t.u16(pos, v) : t.u32(pos, v);
}

// A scalar tag: its first value, or the default when the tag is missing.
bool tag_scalar(const TiffFile& t, const TiffEntry& e, uint32_t dflt, uint32_t* v)
{
    if (!e.present) {
        *v = dflt;
        return true;
    }
    return entry_value(t, e, 0, v);
}

enum Tag {
    T_WIDTH,
    T_HEIGHT,
    T_BITS,
    T_COMPRESSION,
    T_PHOTOMETRIC,
    T_FILLORDER,
    T_OFFSETS,
    T_SAMPLES,
    T_ROWS,
    T_COUNTS,
    T_PLANAR,
    T_PREDICTOR,
    T_TILEW,
    T_TILEL,
    T_EXTRA,
    T_NUM
};

int tag_index(uint32_t tag)
{
    switch (tag) {
    case 256: return T_WIDTH;
    case 257: return T_HEIGHT;
    case 258: return T_BITS;
    case 259: return T_COMPRESSION;
    case 262: return T_PHOTOMETRIC;
    case 266: return T_FILLORDER;
    case 273: return T_OFFSETS;
    case 277: return T_SAMPLES;
    case 278: return T_ROWS;
    case 279: return T_COUNTS;
    case 284: return T_PLANAR;
    case 317: return T_PREDICTOR;
    case 322: return T_TILEW;
    case 323: return T_TILEL;
    case 338: return T_EXTRA;
    default: return -1;
    }
}

// Refuses the file with a message; gives the reader's "refused" result.
int refuse(TiffReader* rd, const char* text)
{
    img_set_error("%s", text);
    std::vector<uint8_t>().swap(rd->pixels);
    rd->open = false;
    return 2;
}

// Decodes the strips of a checked RGB picture into the reader's pixels.
bool read_strips(TiffReader* rd, const TiffFile& t, const TiffEntry* e, uint32_t compression, uint32_t predictor,
                 uint32_t rows)
{
    const size_t row_bytes = size_t(rd->width) * 3;
    const uint32_t height = uint32_t(rd->height);
    const uint32_t strips = (height + rows - 1) / rows;
    if (e[T_OFFSETS].count < strips || e[T_COUNTS].count < strips)
        return false;
    std::vector<uint8_t> scratch;
    for (uint32_t s = 0; s < strips; s++) {
        uint32_t offset, count;
        if (!entry_value(t, e[T_OFFSETS], s, &offset) || !entry_value(t, e[T_COUNTS], s, &count) || offset > t.size ||
            count > t.size - offset)
            return false;
        uint32_t first = s * rows;
        uint32_t n = height - first < rows ? height - first : rows;
        size_t need = row_bytes * n;
        const uint8_t* src = t.data + offset;
        if (compression == 1) {
            if (count < need)
                return false;
        } else if (compression == 32773) {
            scratch.resize(need);
            if (img_packbits_unpack(src, count, scratch.data(), need) != need)
                return false;
            src = scratch.data();
        } else {
            return false;
        }
        uint8_t* dst = rd->pixels.data() + size_t(first) * row_bytes;
        std::memcpy(dst, src, need);
        if (predictor == 2) {
            for (uint32_t r = 0; r < n; r++) {
                uint8_t* row = dst + r * row_bytes;
                for (size_t k = 3; k < row_bytes; k++)
                    row[k] = uint8_t(row[k] + row[k - 3]);
            }
        }
    }
    return true;
}

}  // namespace

size_t img_packbits_unpack(const uint8_t* src, size_t src_len, uint8_t* dst, size_t dst_len)
{
    size_t in = 0, out = 0;
    while (in < src_len && out < dst_len) {
        int n = int8_t(src[in++]);
        if (n >= 0) {
            // n + 1 literal bytes, as many as the source and the row hold.
            size_t len = size_t(n) + 1;
            if (len > src_len - in)
                len = src_len - in;
            if (len > dst_len - out)
                len = dst_len - out;
            std::memcpy(dst + out, src + in, len);
            in += len;
            out += len;
        } else if (n != -128) {
            if (in >= src_len)
                break;
            size_t len = size_t(1 - n);
            if (len > dst_len - out)
                len = dst_len - out;
            std::memset(dst + out, src[in++], len);
            out += len;
        }
    }
    return out;
}

int img_tiff_open_read(TiffReader* rd, const char* name, int* height, int* width)
{
    img_tiff_close_read(rd);
    FILE* f = file_open_read(name);
    if (!f) {
        img_set_error("Datei konnte nicht geöffnet werden");
        return 0;
    }
    uint8_t head[4];
    size_t got = file_read(head, 1, 4, f);
    bool intel = got >= 2 && head[0] == 'I' && head[1] == 'I';
    bool motorola = got >= 2 && head[0] == 'M' && head[1] == 'M';
    if (!intel && !motorola) {
        file_close(f);
        return 0;
    }
    uint32_t version = got == 4 ? (intel ? head[2] | head[3] << 8 : head[2] << 8 | head[3]) : 0;
    if (version != 42) {
        file_close(f);
        return refuse(rd, file_error);
    }
    long size = file_size(f);
    if (size < 8) {
        file_close(f);
        img_set_error("%s", file_error);
        return size < 0 ? 0 : 2;
    }
    std::vector<uint8_t> data;
    try {
        data.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        file_close(f);
        return refuse(rd, "Nicht genug Speicher!");
    }
    bool read_ok = file_seek(f, 0) == 0 && file_read(data.data(), 1, data.size(), f) == data.size();
    file_close(f);
    if (!read_ok)
        return refuse(rd, "Lesefehler !");

    // The first directory and the tags this reader knows.
    TiffFile t{data.data(), data.size(), intel};
    uint32_t ifd, entries;
    if (!t.u32(4, &ifd) || !t.u16(ifd, &entries))
        return refuse(rd, file_error);
    if (entries == 0)
        return refuse(rd, "Keine TIF IFD-Einträge !");
    if (uint64_t(ifd) + 2 + uint64_t(entries) * 12 > t.size)
        return refuse(rd, file_error);
    TiffEntry e[T_NUM];
    for (uint32_t k = 0; k < entries; k++) {
        size_t pos = size_t(ifd) + 2 + size_t(k) * 12;
        uint32_t tag = 0;
        t.u16(pos, &tag);
        int idx = tag_index(tag);
        if (idx < 0)
            continue;
        t.u16(pos + 2, &e[idx].type);
        t.u32(pos + 4, &e[idx].count);
        e[idx].pos = pos;
        e[idx].present = true;
    }
    if (!e[T_OFFSETS].present || !e[T_COUNTS].present)
        return refuse(rd, "TIFF-Datenbereich ist nicht vorhanden!");

    uint32_t w, h, compression, photometric, fill, samples, planar, predictor, tilew, tilel, extra;
    if (!tag_scalar(t, e[T_WIDTH], 0, &w) || !tag_scalar(t, e[T_HEIGHT], 0, &h) ||
        !tag_scalar(t, e[T_COMPRESSION], 1, &compression) || !tag_scalar(t, e[T_PHOTOMETRIC], 0, &photometric) ||
        !tag_scalar(t, e[T_FILLORDER], 1, &fill) || !tag_scalar(t, e[T_SAMPLES], 1, &samples) ||
        !tag_scalar(t, e[T_PLANAR], 1, &planar) || !tag_scalar(t, e[T_PREDICTOR], 1, &predictor) ||
        !tag_scalar(t, e[T_TILEW], 0, &tilew) || !tag_scalar(t, e[T_TILEL], 0, &tilel) ||
        !tag_scalar(t, e[T_EXTRA], 0, &extra))
        return refuse(rd, file_error);
    // BitsPerSample: one value, or 8 when the three values of the colour
    // samples are all 8; an entry without three values is damaged.
    uint32_t bits = 1;
    if (e[T_BITS].present) {
        if (e[T_BITS].count == 1) {
            if (!entry_value(t, e[T_BITS], 0, &bits))
                return refuse(rd, file_error);
        } else {
            bits = 8;
            for (uint32_t k = 0; k < 3 && bits == 8; k++) {
                uint32_t b;
                if (!entry_value(t, e[T_BITS], k, &b))
                    return refuse(rd, file_error);
                if (b != 8)
                    bits = 0;
            }
        }
    }
    uint32_t rows = h;
    if (e[T_ROWS].present && !entry_value(t, e[T_ROWS], 0, &rows))
        return refuse(rd, file_error);

    // What this reader cannot take; the last message set stays.
    const char* refused = nullptr;
    if (compression == 3)
        refused = "Gruppe 3 Fax-Format wird nicht unterstützt!";
    if (compression == 4)
        refused = "Gruppe 4 Fax-Format wird nicht unterstützt!";
    if (compression == 6)
        refused = "JPEG-Format wird nicht unterstützt!";
    if (fill != 1)
        refused = "Dieser Datenaufbau (Fillorder != 1) wird nicht unterstützt!";
    if (planar != 1)
        refused = "Die Aufteilung in Farbebenen wird nicht unterstützt!";
    if (extra != 0)
        refused = "ExtraSamples werden nicht unterstützt!";
    if ((predictor != 1 && bits != 8) || (predictor != 1 && predictor != 2))
        refused = "Predictor wird für dieses Farbformat nicht unterstützt!";
    if (tilew != 0 || tilel != 0 || e[T_OFFSETS].count == 0)
        refused = "Dieser Bildaufbau (Tiled Image) wird nicht unterstützt!";
    if (refused)
        return refuse(rd, refused);
    switch (photometric) {
    case 4: return refuse(rd, "Transparenzmasken-Farbformat wird nicht unterstützt!");
    case 5: return refuse(rd, "CMYK-Farbformat wird nicht unterstützt!");
    case 6: return refuse(rd, "YCbCr-Farbformat wird nicht unterstützt!");
    case 8: return refuse(rd, "CIE L*a*b*-Farbformat wird nicht unterstützt!");
    default: break;
    }
    if (photometric != 2 || samples != 3 || bits != 8 || w == 0 || h == 0 || w > 0x7FFFFFFF / 3 || h > 0x7FFFFFFF)
        return refuse(rd, file_error);
    if (rows == 0)
        return refuse(rd, file_error);
    if (rows > h)
        rows = h;
    // No strip can unpack to more than 64 times its size: a picture larger
    // than that cannot be in the file, so no memory is taken for it.
    uint64_t bytes = uint64_t(w) * 3 * h;
    if (bytes > uint64_t(t.size) * 64)
        return refuse(rd, decode_error);
    try {
        rd->pixels.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return refuse(rd, "Nicht genug Speicher!");
    }
    rd->width = int(w);
    rd->height = int(h);
    if (!read_strips(rd, t, e, compression, predictor, rows))
        return refuse(rd, decode_error);
    rd->line = 0;
    rd->open = true;
    *height = rd->height;
    *width = rd->width;
    return 1;
}

int img_tiff_read_line(TiffReader* rd, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    if (!rd->open || rd->line >= rd->height)
        return 0;
    img_rgb_to_rows(rd->pixels.data() + size_t(rd->line) * size_t(rd->width) * 3, rd->width, red, green, blue);
    rd->line++;
    return 1;
}

void img_tiff_close_read(TiffReader* rd)
{
    std::vector<uint8_t>().swap(rd->pixels);
    rd->open = false;
    rd->line = 0;
}
