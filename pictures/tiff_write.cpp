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

std::string write_name;
int write_width = 0;
int write_height = 0;
int write_line_no = 0;
bool write_open = false;
uint32_t write_rows = 1;  // rows per strip
FILE* write_f = nullptr;
bool write_created = false;  // the file was made here (not one updated)
bool write_failed = false;   // a batch could not be written
uint64_t write_flushed = 0;  // bytes in the file before the batch

// Bytes gathered before they go to the file together.
constexpr size_t kBatch = size_t{1} << 20;

// Little-endian output into the batch of bytes not yet in the file.
struct Out {
    std::vector<uint8_t> bytes;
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

// The file so far: the batch of bytes not yet written, each strip's offset
// and byte count, and the rows of one line.
Out write_file;
std::vector<uint32_t> strip_offsets, strip_counts;
std::vector<uint8_t> row, packed;

// The file offset of the next byte.
uint64_t file_end() { return write_flushed + write_file.bytes.size(); }

// Writes the batch to the file; false when it could not.
bool flush_batch()
{
    Out& o = write_file;
    if (!write_failed && !o.bytes.empty() && file_write(o.bytes.data(), 1, o.bytes.size(), write_f) != o.bytes.size())
        write_failed = true;
    write_flushed += o.bytes.size();
    o.bytes.clear();
    return !write_failed;
}

// Packs the row into the file: a strip begins at every write_rows-th line.
// False when a full batch could not be written.
bool pack_row(int line)
{
    if (uint32_t(line) % write_rows == 0) {
        strip_offsets.push_back(uint32_t(file_end()));
        strip_counts.push_back(0);
    }
    size_t n = img_packbits_pack(row.data(), row.size(), packed.data());
    write_file.bytes.insert(write_file.bytes.end(), packed.begin(), packed.begin() + long(n));
    strip_counts.back() = uint32_t(file_end()) - strip_offsets.back();
    return write_file.bytes.size() < kBatch || flush_batch();
}

// The rest of the file: the lines not written are black; then the
// directory and the values behind it, and the directory's offset at 4.
// False when the file could not be written or grew beyond 32-bit offsets.
bool finish_file()
{
    Out& o = write_file;
    if (write_line_no < write_height) {
        std::fill(row.begin(), row.end(), 0);
        for (int r = write_line_no; r < write_height; r++)
            if (!pack_row(r))
                return false;
    }
    const uint32_t strips = uint32_t(strip_offsets.size());
    const std::vector<uint32_t>& offsets = strip_offsets;
    const std::vector<uint32_t>& counts = strip_counts;
    const uint32_t rows = write_rows;
    if (file_end() & 1)
        o.bytes.push_back(0);
    // Every offset in the file is 32 bits: a larger file cannot be written.
    if (file_end() + 1024 + 8 * uint64_t(strips) > 0xFFFFFFFFu)
        return false;

    // Directory; the values that do not fit an entry follow it in entry order.
    const uint32_t ifd = uint32_t(file_end());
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
    o.entry(256, LONG, 1, uint32_t(write_width));
    o.entry(257, LONG, 1, uint32_t(write_height));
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
    if (!flush_batch())
        return false;
    // The directory offset at 4, now that it is known.
    return file_seek(write_f, 4) == 0 && file_write_u32(write_f, ifd);
}

void release()
{
    if (write_f)
        file_close(write_f);
    write_f = nullptr;
    write_created = write_failed = false;
    write_flushed = 0;
    std::vector<uint8_t>().swap(write_file.bytes);
    std::vector<uint32_t>().swap(strip_offsets);
    std::vector<uint32_t>().swap(strip_counts);
    std::vector<uint8_t>().swap(row);
    std::vector<uint8_t>().swap(packed);
    write_name.clear();
    write_open = false;
}

}  // namespace

size_t img_packbits_pack(const uint8_t* src, size_t len, uint8_t* dst)
{
    size_t out = 0, i = 0;
    while (i < len) {
        if (i + 1 < len && src[i] == src[i + 1]) {
            // Replicate run: two equal neighbours already start one.
            size_t j = i;
            while (j < len && j - i < 128 && src[j] == src[i])
                j++;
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
            size_t j = i;
            while (j < len && j - i < 128 && !(j + 1 < len && src[j] == src[j + 1]))
                j++;
            dst[out++] = uint8_t(j - i - 1);
            for (size_t k = i; k < j; k++)
                dst[out++] = src[k];
            i = j;
        }
    }
    return out;
}

int img_tiff_open_write(const char* name, int height, int width, int cont)
{
    release();
    if (!name || height < 1 || width < 1 || size_t(width) > 0x7FFFFFFF / 3) {
        img_set_error("Fehler beim Öffnen der Datei");
        return 0;
    }
    const size_t row_bytes = size_t(width) * 3;
    write_rows = uint32_t(10240 / row_bytes);
    if (write_rows < 1)
        write_rows = 1;
    try {
        // Room for a batch and the row that ends it, packed at its worst.
        const size_t strips = (size_t(height) + write_rows - 1) / write_rows;
        write_file.bytes.reserve(kBatch + img_packbits_bound(row_bytes) + 1024);
        write_file.bytes.insert(write_file.bytes.end(), {'I', 'I'});
        write_file.u16(42);
        write_file.u32(0);
        strip_offsets.reserve(strips);
        strip_counts.reserve(strip_offsets.capacity());
        row.assign(row_bytes, 0);
        packed.assign(img_packbits_bound(row_bytes), 0);
        write_name = name;
    } catch (const std::bad_alloc&) {
        release();
        img_set_error("Nicht genug Speicher!");
        img_note_no_memory();
        return 0;
    }
    // A continued picture is written over in place; a new one is made.
    write_f = cont ? file_open_update(name) : nullptr;
    if (!write_f) {
        write_f = file_create(name);
        write_created = true;
    }
    if (!write_f) {
        release();
        img_set_error("Fehler beim Öffnen der Datei");
        return 0;
    }
    write_width = width;
    write_height = height;
    write_line_no = 0;
    write_open = true;
    return 1;
}

int img_tiff_write_line(const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    if (!write_open || write_line_no >= write_height)
        return 0;
    uint8_t* p = row.data();
    for (int x = 0; x < write_width; x++, p += 3) {
        p[0] = red[x];
        p[1] = green[x];
        p[2] = blue[x];
    }
    try {
        if (!pack_row(write_line_no)) {
            img_set_error("Fehler beim Schreiben der TIFF-Datei (FALSE)");
            return 0;
        }
    } catch (const std::bad_alloc&) {
        img_set_error("Nicht genug Speicher!");
        img_note_no_memory();
        return 0;
    }
    write_line_no++;
    return 1;
}

int img_tiff_close_write()
{
    if (!write_open)
        return 0;
    bool ok;
    try {
        ok = finish_file();
    } catch (const std::bad_alloc&) {
        img_note_no_memory();
        ok = false;
    }
    if (file_close(write_f) != 0)
        ok = false;
    write_f = nullptr;
    if (!ok) {
        // A file cut short must not stay behind as if it were a picture.
        if (write_created)
            img_remove_cut_file(write_name.c_str());
        img_set_error("Fehler beim Schreiben der TIFF-Datei (FALSE)");
    }
    release();
    return ok ? 1 : 0;
}
