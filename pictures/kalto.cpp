// Kalto picture: row codec and the line reader and writer.
#include "pictures/kalto.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/bfile.h"
#include "pictures/picture.h"

namespace {

const char* const write_error = "Fehler beim schreiben des KALTO-Bildes";

}  // namespace

// ---- Row coding -------------------------------------------------------------

// Replaces the z single-pixel pairs (0, x) from position s by the escape
// 255, z, x1 .. xz; gives the new code length.
static int kalto_rewrite_singles(uint8_t* code, int s, int z)
{
    uint8_t values[255];
    for (int j = 0; j < z; j++)
        values[j] = code[s + 2 * j + 1];
    code[s] = 255;
    code[s + 1] = static_cast<uint8_t>(z);
    std::copy(values, values + z, code + s + 2);
    return s + z + 2;
}

int img_kalto_code_row(const uint8_t* p, int w, uint8_t* code)
{
    int len = 0;
    code[len++] = p[0];
    if (w <= 1)
        return len;
    if (w == 2) {
        code[len++] = 0;
        code[len++] = p[1];
        return len;
    }
    int prev = p[0];
    int i = 1;  // the next pixel not yet coded
    int z = 0;  // single-pixel pairs in a row, starting at code position s
    int s = 0;
    for (;;) {
        // Grow a linear run from prev while the next pixel stays within
        // one step of every slope that fits the pixels taken so far.
        int cur = p[i++];
        int d = cur - prev;
        float lo = static_cast<float>(d - 1);
        float hi = static_cast<float>(d + 1);
        int n = 0;
        for (;;) {
            int k = n + 2;
            int lower = prev + static_cast<int>(static_cast<float>(k) * lo);
            int upper = prev + static_cast<int>(static_cast<float>(k) * hi);
            if (p[i] > upper || p[i] < lower || i == w - 1 || n == 254)
                break;
            n++;
            hi = std::min(hi, static_cast<float>(p[i] - prev + 1) / static_cast<float>(k));
            lo = std::max(lo, static_cast<float>(p[i] - prev - 1) / static_cast<float>(k));
            cur = p[i++];
        }
        // The row's last pixel always ends the code as a pair of its own.
        if (i == w - 1) {
            if (z >= 3)
                len = kalto_rewrite_singles(code, s, z);
            code[len++] = static_cast<uint8_t>(n);
            code[len++] = static_cast<uint8_t>(cur);
            code[len++] = 0;
            code[len++] = p[w - 1];
            return len;
        }
        if (n == 0) {
            if (z == 0)
                s = len;
            z++;
        } else {
            if (z >= 3)
                len = kalto_rewrite_singles(code, s, z);
            z = 0;
        }
        code[len++] = static_cast<uint8_t>(n);
        code[len++] = static_cast<uint8_t>(cur);
        prev = cur;
        // The escape's count is one byte: a longer run of single pixels
        // goes out as several escapes.
        if (z == 255) {
            len = kalto_rewrite_singles(code, s, z);
            z = 0;
        }
    }
}

int img_kalto_decode_row(int (*next)(void*, uint8_t*), void* ctx, uint8_t* out, int w)
{
    uint8_t b;
    if (w < 1 || !next(ctx, &b))
        return 0;
    out[0] = b;
    int prev = b;
    int pos = 1;
    bool check = b == 255;
    while (pos < w) {
        uint8_t code;
        if (!next(ctx, &code))
            return 0;
        if (code != 255) {
            // code + 1 pixels running from prev to v in 7-bit fixed point.
            check = false;
            uint8_t v;
            if (pos + code >= w || !next(ctx, &v))
                return 0;
            int16_t step = static_cast<int16_t>(((v - prev) * 128) / (code + 1));
            int16_t acc = static_cast<int16_t>(prev * 128);
            for (int k = 0; k <= code; k++) {
                acc = static_cast<int16_t>(acc + step);
                out[pos++] = static_cast<uint8_t>(acc >> 7);
            }
            prev = v;
        } else {
            // Escape: count pixels stored as they are.
            uint8_t count;
            if (!next(ctx, &count))
                return 0;
            if (check) {
                if (count == 0)
                    return 0;
                check = false;
            }
            if (pos + count > w)
                return 0;
            for (int k = 0; k < count; k++)
                if (!next(ctx, &out[pos++]))
                    return 0;
            prev = out[pos - 1];
        }
    }
    return 1;
}

// ---- Reader -----------------------------------------------------------------

// The stream's next byte: the low byte of each big-endian pair first.
static int kalto_next_byte(void* ctx, uint8_t* byte)
{
    auto* rd = static_cast<KaltoReader*>(ctx);
    if (rd->has_byte) {
        rd->has_byte = 0;
        *byte = rd->byte;
        return 1;
    }
    uint16_t pair;
    if (!file_read_be16(rd->file, &pair))
        return 0;
    *byte = static_cast<uint8_t>(pair & 0xFF);
    rd->byte = static_cast<uint8_t>(pair >> 8);
    rd->has_byte = 1;
    return 1;
}

int img_kalto_open_read(KaltoReader* rd, const char* name, int* height, int* width, int* type)
{
    img_kalto_close_read(rd);
    FILE* f = file_open_read(name);
    if (!f)
        return 0;
    uint16_t magic[3];
    for (uint16_t& m : magic) {
        if (!file_read_be16(f, &m)) {
            file_close(f);
            return 0;
        }
    }
    if (magic[0] != 0x53 || magic[1] != 0x48 || magic[2] != 0x57) {
        file_close(f);
        return 0;
    }
    int16_t h, w, t;
    if (!file_read_be16(f, &h) || !file_read_be16(f, &w) || !file_read_be16(f, &t) || h < 0 || w < 1 ||
        (t != 0 && t != 1)) {
        file_close(f);
        img_set_error("Datei nicht korrekt");
        return 2;
    }
    rd->file = f;
    rd->width = w;
    rd->has_byte = 0;
    *height = h;
    *width = w;
    *type = t;
    return 1;
}

int img_kalto_read_line(KaltoReader* rd, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    if (!rd->file)
        return 0;
    if (img_kalto_decode_row(kalto_next_byte, rd, red, rd->width) &&
        img_kalto_decode_row(kalto_next_byte, rd, green, rd->width) &&
        img_kalto_decode_row(kalto_next_byte, rd, blue, rd->width))
        return 1;
    img_set_error("Fehler in KALTO-Datei");
    return 0;
}

void img_kalto_close_read(KaltoReader* rd)
{
    if (rd->file)
        file_close(rd->file);
    *rd = KaltoReader{};
}

// ---- Writer -----------------------------------------------------------------

// Puts one byte into the paired stream; a pair is written once complete.
static int kalto_put_byte(KaltoWriter* wr, uint8_t byte)
{
    if (!wr->has_byte) {
        wr->byte = byte;
        wr->has_byte = 1;
        return 1;
    }
    wr->has_byte = 0;
    return file_write_be16(wr->file, static_cast<uint16_t>(wr->byte + 256 * byte));
}

int img_kalto_open_write(KaltoWriter* wr, const char* name, int height, int width, int type, int cont)
{
    img_kalto_close_write(wr);
    img_set_error("Fehler");
    if (height < 0 || height > 32767 || width < 1 || width > 32767 || (type != 0 && type != 1))
        return 0;
    FILE* f = cont ? file_open_update(name) : file_create(name);
    if (!f) {
        img_set_error("Bild %s nicht zu oeffnen", name ? name : "");
        return 0;
    }
    try {
        wr->code.assign(img_kalto_code_bound(width), 0);
    } catch (const std::bad_alloc&) {
        file_close(f);
        img_set_error("kein Speicher");
        img_note_no_memory();
        return 0;
    }
    if (!file_write_be16(f, 0x53) || !file_write_be16(f, 0x48) || !file_write_be16(f, 0x57) ||
        !file_write_be16(f, static_cast<uint16_t>(height)) || !file_write_be16(f, static_cast<uint16_t>(width)) ||
        !file_write_be16(f, static_cast<uint16_t>(type))) {
        file_close(f);
        img_set_error("%s", write_error);
        return 0;
    }
    wr->file = f;
    wr->width = width;
    wr->has_byte = 0;
    return 1;
}

static int kalto_write_row(KaltoWriter* wr, const uint8_t* row)
{
    int len = img_kalto_code_row(row, wr->width, wr->code.data());
    for (int k = 0; k < len; k++) {
        if (!kalto_put_byte(wr, wr->code[k])) {
            img_set_error("%s", write_error);
            return 0;
        }
    }
    return 1;
}

int img_kalto_write_line(KaltoWriter* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    if (!wr->file)
        return 0;
    return kalto_write_row(wr, red) && kalto_write_row(wr, green) && kalto_write_row(wr, blue);
}

int img_kalto_close_write(KaltoWriter* wr)
{
    if (!wr->file)
        return 0;
    int ok = 1;
    // The last byte of an odd-length stream goes out with a zero partner,
    // so the reader finds the last row complete.
    if (wr->has_byte && !file_write_be16(wr->file, wr->byte))
        ok = 0;
    if (file_close(wr->file) != 0)
        ok = 0;
    *wr = KaltoWriter{};
    if (!ok)
        img_set_error("%s", write_error);
    return ok;
}

long img_kalto_write_tell(const KaltoWriter* wr) { return wr->file ? file_tell(wr->file) : -1; }

namespace {

// Reads the stream of the output file from the first pair on, counting the
// bytes taken.
struct StreamScan {
    FILE* file = nullptr;
    long taken = 0;
    int has_byte = 0;
    uint8_t byte = 0, last = 0;
};

int kalto_scan_byte(void* ctx, uint8_t* byte)
{
    auto* scan = static_cast<StreamScan*>(ctx);
    if (scan->has_byte) {
        scan->has_byte = 0;
        *byte = scan->byte;
    } else {
        uint16_t pair;
        if (!file_read_be16(scan->file, &pair))
            return 0;
        *byte = static_cast<uint8_t>(pair & 0xFF);
        scan->byte = static_cast<uint8_t>(pair >> 8);
        scan->has_byte = 1;
    }
    scan->taken++;
    scan->last = *byte;
    return 1;
}

}  // namespace

// A position taken behind a line whose stream length is odd lies before the
// pair that holds the line's last byte (written with a zero partner at
// close). The lines up to the position are decoded to find out; the last
// byte is then taken up again, so the next line's first byte completes its
// pair as it would have without the interruption. Only the start of the
// stream or the end of a whole line is a place to go on from: anywhere else
// the next line would be decoded from the middle of another one.
int img_kalto_write_seek(KaltoWriter* wr, long position, int* lines)
{
    if (!wr->file)
        return 0;
    const long here = file_tell(wr->file);
    if (position < 12 || (position - 12) % 2 != 0 || file_seek(wr->file, 12) != 0) {
        file_seek(wr->file, here);
        return 0;
    }
    const long target = position - 12;  // stream bytes before the position
    std::vector<uint8_t> row(static_cast<size_t>(wr->width));
    StreamScan scan;
    scan.file = wr->file;
    int count = 0, has_byte = 0;
    uint8_t byte = 0;
    bool line_end = target == 0;
    while (!line_end && scan.taken < target) {
        if (!img_kalto_decode_row(kalto_scan_byte, &scan, row.data(), wr->width) ||
            !img_kalto_decode_row(kalto_scan_byte, &scan, row.data(), wr->width) ||
            !img_kalto_decode_row(kalto_scan_byte, &scan, row.data(), wr->width))
            break;
        count++;
        if (scan.taken == target) {
            line_end = true;
        } else if (scan.taken == target + 1) {
            line_end = true;
            has_byte = 1;
            byte = scan.last;
        }
    }
    if (!line_end || file_seek(wr->file, position) != 0) {
        file_seek(wr->file, here);
        return 0;
    }
    wr->has_byte = has_byte;
    wr->byte = byte;
    if (lines)
        *lines = count;
    return 1;
}
