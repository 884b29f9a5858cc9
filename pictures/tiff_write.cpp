// TIFF writer: an Intel-order file of PackBits strips of about 10 KB each.
// Each line is packed as it comes and the strips go to the file a batch at
// a time; close adds the directory behind the strips and enters its offset
// in the header. Packing and writing the lines as they come keeps both off
// the end of a render, and the file never lies in memory whole.
#include "pictures/tiff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/bfile.h"
#include "pictures/picture.h"

namespace {

// Bytes gathered before they go to the file together: enough to keep the
// writes few, small enough that the batch's pages, fresh memory the first
// time they are touched, are few and are reused for every batch.
constexpr size_t kBatch = size_t{1} << 17;

// Little-endian output into the batch of bytes not yet in the file.
struct Out {
    std::vector<uint8_t>& bytes;
    void u16(uint32_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void entry(uint32_t tag, uint32_t type, uint32_t count, uint32_t value)
    {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(value);  // a single SHORT lies in the first two bytes
            u16(0);
        } else {
            u32(value);
        }
    }
};

enum { SHORT = 3, LONG = 4, ASCII = 2, RATIONAL = 5 };
constexpr uint32_t kEntries = 19;
const char kSoftware[] = "QUARVEL V 3.0";

// Lines in one strip of about 10 KB, at least one.
uint32_t rows_per_strip(int width)
{
    const uint32_t rows = uint32_t(10240 / (size_t(width) * 3));
    return rows < 1 ? 1 : rows;
}

// The room the directory and its values may take beyond the strips.
uint64_t directory_room(uint64_t strips) { return 1024 + 8 * strips; }

// The file offset of the next byte.
uint64_t file_end(const TiffWriter* wr) { return wr->flushed + wr->batch.size(); }

// Writes the batch to the file; false when it could not.
bool flush_batch(TiffWriter* wr)
{
    Out o{wr->batch};
    if (!wr->failed && !o.bytes.empty() && file_write(o.bytes.data(), 1, o.bytes.size(), wr->file) != o.bytes.size())
        wr->failed = true;
    wr->flushed += o.bytes.size();
    o.bytes.clear();
    return !wr->failed;
}

// Packs the row into the file: a strip begins at every rows-th line.
// False when a full batch could not be written.
bool pack_row(TiffWriter* wr, int line)
{
    if (uint32_t(line) % wr->rows == 0) {
        wr->strip_offsets.push_back(uint32_t(file_end(wr)));
        wr->strip_counts.push_back(0);
    }
    size_t n = img_packbits_pack(wr->row.data(), wr->row.size(), wr->packed.data());
    wr->batch.insert(wr->batch.end(), wr->packed.begin(), wr->packed.begin() + long(n));
    wr->strip_counts.back() = uint32_t(file_end(wr)) - wr->strip_offsets.back();
    return wr->batch.size() < kBatch || flush_batch(wr);
}

// The rest of the file: the lines not written are black; then the
// directory and the values behind it, and the directory's offset at 4.
// False when the file could not be written or grew beyond 32-bit offsets.
bool finish_file(TiffWriter* wr)
{
    Out o{wr->batch};
    if (wr->line < wr->height) {
        std::fill(wr->row.begin(), wr->row.end(), 0);
        for (int r = wr->line; r < wr->height; r++)
            if (!pack_row(wr, r))
                return false;
    }
    const uint32_t strips = uint32_t(wr->strip_offsets.size());
    const std::vector<uint32_t>& offsets = wr->strip_offsets;
    const std::vector<uint32_t>& counts = wr->strip_counts;
    const uint32_t rows = wr->rows;
    if (file_end(wr) & 1)
        o.bytes.push_back(0);
    // Every offset in the file is 32 bits: a larger file cannot be written.
    if (file_end(wr) + directory_room(strips) > 0xFFFFFFFFu)
        return false;

    // Directory; the values that do not fit an entry follow it in entry order.
    const uint32_t ifd = uint32_t(file_end(wr));
    uint32_t pos = ifd + 2 + kEntries * 12 + 4;
    const uint32_t bits_at = pos;
    pos += 6;
    uint32_t offsets_at = offsets.empty() ? 0 : offsets[0], counts_at = counts.empty() ? 0 : counts[0];
    if (strips > 1) {
        offsets_at = pos;
        pos += 4 * strips;
        counts_at = pos;
        pos += 4 * strips;
    }
    const uint32_t xres_at = pos;
    const uint32_t yres_at = pos + 8;
    const uint32_t software_at = pos + 16;
    const uint32_t date_at = software_at + sizeof kSoftware;
    char date[20], text[64];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", (local.tm_year + 1900) % 10000, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::memcpy(date, text, sizeof date - 1);
    date[sizeof date - 1] = 0;

    o.u16(kEntries);
    o.entry(254, LONG, 1, 0);
    o.entry(255, SHORT, 1, 1);
    o.entry(256, LONG, 1, uint32_t(wr->width));
    o.entry(257, LONG, 1, uint32_t(wr->height));
    o.entry(258, SHORT, 3, bits_at);
    o.entry(259, SHORT, 1, 32773);
    o.entry(262, SHORT, 1, 2);
    o.entry(266, SHORT, 1, 1);
    o.entry(273, LONG, strips, offsets_at);
    o.entry(274, SHORT, 1, 1);
    o.entry(277, SHORT, 1, 3);
    o.entry(278, SHORT, 1, rows);
    o.entry(279, LONG, strips, counts_at);
    o.entry(282, RATIONAL, 1, xres_at);
    o.entry(283, RATIONAL, 1, yres_at);
    o.entry(284, SHORT, 1, 1);
    o.entry(296, SHORT, 1, 3);
    o.entry(305, ASCII, sizeof kSoftware, software_at);
    o.entry(306, ASCII, sizeof date, date_at);
    o.u32(0);
    for (int k = 0; k < 3; k++)
        o.u16(8);
    if (strips > 1) {
        for (uint32_t v : offsets)
            o.u32(v);
        for (uint32_t v : counts)
            o.u32(v);
    }
    for (int k = 0; k < 2; k++) {
        o.u32(2953);
        o.u32(100);
    }
    o.bytes.insert(o.bytes.end(), kSoftware, kSoftware + sizeof kSoftware);
    o.bytes.insert(o.bytes.end(), date, date + sizeof date);
    if (!flush_batch(wr))
        return false;
    // The directory offset at 4, now that it is known.
    return file_seek(wr->file, 4) == 0 && file_write_u32(wr->file, ifd);
}

void release(TiffWriter* wr)
{
    if (wr->file)
        file_close(wr->file);
    *wr = TiffWriter{};
}

}  // namespace

namespace {

// Eight bytes from p, in memory order.
inline uint64_t load8(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Whether any of the eight bytes of v is 0.
inline bool has_zero_byte(uint64_t v) { return ((v - 0x0101010101010101u) & ~v & 0x8080808080808080u) != 0; }

// End of the replicate run of src[i] from i on: the first j (at most
// limit) with src[j] != src[i]. Eight bytes at a time while all match.
inline size_t run_end(const uint8_t* src, size_t i, size_t limit)
{
    const uint64_t pattern = src[i] * 0x0101010101010101u;
    size_t j = i;
    while (j + 8 <= limit && load8(src + j) == pattern)
        j += 8;
    while (j < limit && src[j] == src[i])
        j++;
    return j;
}

// End of the literal group from i on: the first j (at most limit) where two
// equal neighbours start. Eight pairs at a time while none is equal.
inline size_t literal_end(const uint8_t* src, size_t len, size_t i, size_t limit)
{
    size_t j = i;
    while (j + 9 <= len && j + 8 <= limit && !has_zero_byte(load8(src + j) ^ load8(src + j + 1)))
        j += 8;
    while (j < limit && !(j + 1 < len && src[j] == src[j + 1]))
        j++;
    return j;
}

}  // namespace

size_t img_packbits_pack(const uint8_t* src, size_t len, uint8_t* dst)
{
    size_t out = 0, i = 0;
    while (i < len) {
        const size_t limit = std::min(len, i + 128);
        if (i + 1 < len && src[i] == src[i + 1]) {
            // Replicate run: two equal neighbours already start one.
            size_t j = run_end(src, i, limit);
            dst[out++] = uint8_t(1 - int(j - i));
            dst[out++] = src[i];
            // A run goes on past its 128 bytes: one byte left of it is a run
            // of one, written as control 0 and the byte, not joined to the
            // literal bytes behind it.
            if (j - i == 128 && j < len && src[j] == src[i] && (j + 1 == len || src[j + 1] != src[j])) {
                dst[out++] = 0;
                dst[out++] = src[j++];
            }
            i = j;
        } else {
            // Literal group up to the next equal pair, at most 128 bytes.
            size_t j = literal_end(src, len, i, limit);
            dst[out++] = uint8_t(j - i - 1);
            memcpy(dst + out, src + i, j - i);
            out += j - i;
            i = j;
        }
    }
    return out;
}

int img_tiff_size_fits(int height, int width)
{
    if (height < 1 || width < 1 || size_t(width) > 0x7FFFFFFF / 3)
        return 0;
    // The header, every line packed at its worst, a pad byte, the directory.
    const uint64_t strips = (uint64_t(height) + rows_per_strip(width) - 1) / rows_per_strip(width);
    const uint64_t line = img_packbits_bound(size_t(width) * 3);
    if (directory_room(strips) + 9 > 0xFFFFFFFFu)
        return 0;
    const uint64_t room = 0xFFFFFFFFu - 8 - 1 - directory_room(strips);
    return line <= room / uint64_t(height) ? 1 : 0;
}

int img_tiff_open_write(TiffWriter* wr, const char* name, int height, int width, int cont)
{
    release(wr);
    if (!name || height < 1 || width < 1 || size_t(width) > 0x7FFFFFFF / 3) {
        img_set_error("Fehler beim Öffnen der Datei");
        return 0;
    }
    const size_t row_bytes = size_t(width) * 3;
    wr->rows = rows_per_strip(width);
    try {
        // Room for a batch and the row that ends it, packed at its worst.
        const size_t strips = (size_t(height) + wr->rows - 1) / wr->rows;
        wr->batch.reserve(kBatch + img_packbits_bound(row_bytes) + 1024);
        wr->batch.insert(wr->batch.end(), {'I', 'I'});
        Out{wr->batch}.u16(42);
        Out{wr->batch}.u32(0);
        wr->strip_offsets.reserve(strips);
        wr->strip_counts.reserve(wr->strip_offsets.capacity());
        wr->row.assign(row_bytes, 0);
        wr->packed.assign(img_packbits_bound(row_bytes), 0);
        wr->name = name;
    } catch (const std::bad_alloc&) {
        release(wr);
        img_set_error("Nicht genug Speicher!");
        img_note_no_memory();
        return 0;
    }
    // A continued picture is written over in place; a new one is made.
    wr->file = cont ? file_open_update(name) : nullptr;
    if (!wr->file) {
        wr->file = file_create(name);
        wr->created = true;
    }
    if (!wr->file) {
        release(wr);
        img_set_error("Fehler beim Öffnen der Datei");
        return 0;
    }
    wr->width = width;
    wr->height = height;
    wr->line = 0;
    wr->open = true;
    return 1;
}

int img_tiff_write_line(TiffWriter* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    if (!wr->open || wr->line >= wr->height)
        return 0;
    img_rows_to_rgb(red, green, blue, wr->width, wr->row.data());
    try {
        if (!pack_row(wr, wr->line)) {
            img_set_error("Fehler beim Schreiben der TIFF-Datei (FALSE)");
            return 0;
        }
    } catch (const std::bad_alloc&) {
        img_set_error("Nicht genug Speicher!");
        img_note_no_memory();
        return 0;
    }
    wr->line++;
    return 1;
}

int img_tiff_close_write(TiffWriter* wr)
{
    if (!wr->open)
        return 0;
    bool ok;
    try {
        ok = finish_file(wr);
    } catch (const std::bad_alloc&) {
        img_note_no_memory();
        ok = false;
    }
    if (file_close(wr->file) != 0)
        ok = false;
    wr->file = nullptr;
    if (!ok) {
        // A file cut short must not stay behind as if it were a picture.
        if (wr->created)
            img_remove_cut_file(wr->name.c_str());
        img_set_error("Fehler beim Schreiben der TIFF-Datei (FALSE)");
    }
    release(wr);
    return ok ? 1 : 0;
}
