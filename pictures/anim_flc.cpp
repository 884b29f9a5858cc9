// FLC files: header, frames of COLOR_256, COLOR_64, DELTA_FLC, byte-wise
// line delta, BLACK, BRUN and COPY chunks, the DELTA_FLC coder, the writer
// and the readers. All numbers little-endian.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bfile.h"
#include "pictures/anim.h"
#include "pictures/anim_internal.h"

namespace {

using Words = std::vector<uint16_t>;

void set_message(char* message, const char* text, const char* name = nullptr)
{
    if (!message)
        return;
    if (name)
        std::snprintf(message, ANIM_MESSAGE_SIZE, "%s : %s", text, name);
    else
        std::snprintf(message, ANIM_MESSAGE_SIZE, "%s", text);
}

uint16_t word_at(const AnimFrameBuffer* f, int y, int i)
{
    const uint8_t* p = f->data + size_t(y) * size_t(f->width) + size_t(i) * 2;
    return uint16_t(p[0] | p[1] << 8);
}

void encode_line(const AnimFrameBuffer* o, const AnimFrameBuffer* n, int y, Words* out)
{
    const int w = n->width / 2;
    const size_t count_at = out->size();
    out->push_back(0);
    int packets = 0, pos = 0;
    for (;;) {
        int s = 0;
        while (s < 127 && pos + s < w && word_at(o, y, pos + s) == word_at(n, y, pos + s))
            s++;
        if (pos + s >= w)
            break;
        pos += s;
        const int m = std::min(127, w - pos);
        const uint16_t first = word_at(n, y, pos);
        int r = 0;
        while (r < m && word_at(n, y, pos + r) == first)
            r++;
        if (r >= 3) {
            out->push_back(uint16_t((2 * s) | (uint8_t(int8_t(-r)) << 8)));
            out->push_back(first);
            pos += r;
        } else {
            int k = 0;
            while (k < m && word_at(o, y, pos + k) != word_at(n, y, pos + k)) {
                if (k + 2 < m && word_at(n, y, pos + k) == word_at(n, y, pos + k + 1) &&
                    word_at(n, y, pos + k) == word_at(n, y, pos + k + 2))
                    break;
                k++;
            }
            out->push_back(uint16_t((2 * s) | (k << 8)));
            for (int i = 0; i < k; i++)
                out->push_back(word_at(n, y, pos + i));
            pos += k;
        }
        packets++;
    }
    (*out)[count_at] = uint16_t(packets);
}

// A word's two pixels at x of a row; what lies right of the row is dropped
// (the last pixel of a row of odd width comes with the first of a pair).
void put_pair(uint8_t* row, int x, int width, const uint8_t* pair)
{
    if (x < width)
        row[x] = pair[0];
    if (x + 1 < width)
        row[x + 1] = pair[1];
}

bool line_equal(const AnimFrameBuffer* o, const AnimFrameBuffer* n, int y)
{
    return std::memcmp(o->data + size_t(y) * n->width, n->data + size_t(y) * n->width, size_t(n->width)) == 0;
}

}  // namespace

uint16_t* anim_flc_delta_encode(const AnimFrameBuffer* o, const AnimFrameBuffer* n, int32_t* count)
{
    Words out;
    out.reserve(10000);
    out.push_back(0);
    int changed = 0, y = 0;
    while (y < n->height) {
        int u = 0;
        while (y + u < n->height && line_equal(o, n, y + u))
            u++;
        if (u > 0) {
            out.push_back(uint16_t(-u));
            y += u;
            continue;
        }
        encode_line(o, n, y, &out);
        changed++;
        y++;
    }
    out[0] = uint16_t(changed);
    auto* words = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * (out.size() + 1)));
    if (!words)
        return nullptr;
    std::memcpy(words, out.data(), out.size() * sizeof(uint16_t));
    *count = int32_t(out.size());
    return words;
}

int anim_flc_delta_apply(AnimFrameBuffer* f, const uint8_t* data, long size)
{
    long at = 0;
    auto word = [&](int* v) {
        if (at + 2 > size)
            return false;
        *v = data[at] | data[at + 1] << 8;
        at += 2;
        return true;
    };
    int lines = 0;
    if (!word(&lines))
        return 0;
    int y = 0;
    for (int done = 0; done < lines && y < f->height;) {
        int w = 0;
        if (!word(&w))
            return 0;
        if ((w & 0xC000) == 0xC000) {
            y += -int16_t(w);
            continue;
        }
        if ((w & 0xC000) == 0x8000) {
            // The line's last pixel (of a row of odd width); the line's
            // packet count follows.
            f->data[size_t(y) * size_t(f->width) + size_t(f->width) - 1] = uint8_t(w);
            continue;
        }
        if (w & 0xC000)
            continue;  // reserved words are passed over
        uint8_t* row = f->data + size_t(y) * size_t(f->width);
        int x = 0;
        for (int p = 0; p < w; p++) {
            if (at + 2 > size)
                return 0;
            x += data[at];
            const int c = int8_t(data[at + 1]);
            at += 2;
            if (c > 0) {
                if (at + 2L * c > size)
                    return 0;
                for (int i = 0; i < c; i++, x += 2, at += 2)
                    put_pair(row, x, f->width, data + at);
            } else if (c < 0) {
                if (at + 2 > size)
                    return 0;
                for (int i = 0; i < -c; i++, x += 2)
                    put_pair(row, x, f->width, data + at);
                at += 2;
            }
        }
        y++;
        done++;
    }
    return 1;
}

int anim_flc_brun_decode(AnimFrameBuffer* f, const uint8_t* data, long size)
{
    long at = 0;
    for (int y = 0; y < f->height; y++) {
        uint8_t* row = f->data + size_t(y) * size_t(f->width);
        if (at >= size)
            return 0;
        at++;  // packet count
        int x = 0;
        while (x < f->width) {
            if (at >= size)
                return 0;
            const int c = int8_t(data[at++]);
            if (c < 0) {
                if (at - c > size)
                    return 0;
                for (int i = 0; i < -c; i++, at++, x++)
                    if (x < f->width)
                        row[x] = data[at];
            } else {
                if (at >= size)
                    return 0;
                const int n = c == 0 ? 256 : c;
                for (int i = 0; i < n && x < f->width; i++, x++)
                    row[x] = data[at];
                at++;
            }
        }
    }
    return 1;
}

int anim_flc_lines_apply(AnimFrameBuffer* f, const uint8_t* data, long size)
{
    if (size < 4)
        return 0;
    const int first = data[0] | data[1] << 8, lines = data[2] | data[3] << 8;
    long at = 4;
    for (int i = 0, y = first; i < lines && y < f->height; i++, y++) {
        uint8_t* row = f->data + size_t(y) * size_t(f->width);
        if (at >= size)
            return 0;
        const int packets = data[at++];
        int x = 0;
        for (int p = 0; p < packets; p++) {
            if (at + 2 > size)
                return 0;
            x += data[at];
            const int c = int8_t(data[at + 1]);
            at += 2;
            const int n = c < 0 ? -c : c;
            if (at + (c < 0 ? 1 : n) > size)
                return 0;
            for (int k = 0; k < n; k++, x++)
                if (x < f->width)
                    row[x] = data[c < 0 ? at : at + k];
            at += c < 0 ? 1 : n;
        }
    }
    return 1;
}

void anim_flc_black(AnimFrameBuffer* f) { std::memset(f->data, 0, size_t(f->height) * size_t(f->width)); }

namespace {

bool write_colour_chunk(FILE* f, const uint8_t* colours)
{
    return file_write_u32(f, 778) && file_write_u16(f, 4) && file_write_u16(f, 1) && std::fputc(0, f) != EOF &&
           std::fputc(0, f) != EOF && file_write(colours, 1, 768, f) == 768;
}

bool write_frame_head(FILE* f, uint32_t size, int chunks)
{
    const uint8_t zero[8] = {};
    return file_write_u32(f, size) && file_write_u16(f, 0xF1FA) && file_write_u16(f, uint32_t(chunks)) &&
           file_write(zero, 1, 8, f) == 8;
}

}  // namespace

int anim_flc_write_header(FILE* f, int frames, int width, int height, int flags)
{
    uint8_t h[128] = {};
    auto put16 = [&](int at, uint32_t v) { h[at] = uint8_t(v), h[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](int at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    put16(4, 0xAF12);
    put16(6, uint32_t(frames));
    put16(8, uint32_t(width));
    put16(10, uint32_t(height));
    put16(12, 8);
    put16(14, uint32_t(flags));
    put32(16, 40);
    std::memcpy(h + 26, "QVL3", 4);
    std::memcpy(h + 34, "QVL3", 4);
    put16(38, 10);
    put16(40, 10);
    put32(80, 128);
    return file_write(h, 1, 128, f) == 128;
}

int anim_flc_write_first(FILE* f, const uint8_t* colours, const AnimFrameBuffer* frame)
{
    const size_t pixels = size_t(frame->width) * size_t(frame->height);
    return write_frame_head(f, uint32_t(pixels + 800), 2) && write_colour_chunk(f, colours) &&
           file_write_u32(f, uint32_t(pixels + 6)) && file_write_u16(f, 16) &&
           file_write(frame->data, 1, pixels, f) == pixels;
}

int anim_flc_write_delta(FILE* f, const uint8_t* colours, const uint16_t* words, int32_t count)
{
    bool ok = write_frame_head(f, uint32_t(2 * count + (colours ? 800 : 22)), colours ? 2 : 1);
    if (ok && colours)
        ok = write_colour_chunk(f, colours);
    ok = ok && file_write_u32(f, uint32_t(2 * count + 6)) && file_write_u16(f, 7);
    for (int32_t i = 0; ok && i < count; i++)
        ok = file_write_u16(f, words[i]);
    return ok;
}

int anim_write_flc(const char* name, Animation* anim, char* message, long* size)
{
    // The animation is written beside its name and takes it only whole.
    FileSave save;
    FILE* f = file_save_create(&save, name);
    if (!f) {
        set_message(message, "Animationsdatei nicht zu schreiben", name);
        return 0;
    }
    bool ok = anim_flc_write_header(f, anim->frame_count, anim->width, anim->height, 0);
    const char* failure = ok ? nullptr : "Fehler beim schreiben";
    for (ListNode* n = anim->records; !failure && n; n = n->next) {
        auto* r = reinterpret_cast<AnimFrameRecord*>(n->data);
        const uint8_t* colours = nullptr;
        if (r->kind == ANIM_REC_COLOUR_MAP) {
            colours = r->colours;
            n = n->next;
            r = n ? reinterpret_cast<AnimFrameRecord*>(n->data) : nullptr;
            if (!r || (r->kind != ANIM_REC_FULL_FRAME && r->kind != ANIM_REC_FLC_DELTA)) {
                failure = "Fehler in Animation";
                break;
            }
        }
        if (r->kind == ANIM_REC_FULL_FRAME && colours)
            ok = anim_flc_write_first(f, colours, r->buffer);
        else if (r->kind == ANIM_REC_FLC_DELTA)
            ok = anim_flc_write_delta(f, colours, reinterpret_cast<const uint16_t*>(r->words), r->word_count);
        else {
            failure = "Fehler in Animation";
            break;
        }
        if (!ok)
            failure = "Fehler beim schreiben";
    }
    const long length = file_tell(f);
    if (!failure && !(file_seek(f, 0) == 0 && file_write_u32(f, uint32_t(length))))
        failure = "Fehler beim schreiben";
    if (file_close(f) != 0 && !failure)
        failure = "Fehler beim schreiben";
    if (!file_save_finish(save, !failure) && !failure)
        failure = "Fehler beim schreiben";
    if (failure) {
        set_message(message, failure, name);
        return 0;
    }
    if (size)
        *size = length;
    return 1;
}

int anim_flc_read_header(FILE* f, FlcHeader* h, char* message)
{
    uint8_t b[128];
    if (file_read(b, 1, 128, f) != 128 || (b[4] | b[5] << 8) != 0xAF12) {
        set_message(message, "Kein FLC-File");
        return 0;
    }
    h->size = uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    h->frames = b[6] | b[7] << 8;
    h->width = b[8] | b[9] << 8;
    h->height = b[10] | b[11] << 8;
    h->flags = b[14] | b[15] << 8;
    h->frame1 = uint32_t(b[80] | b[81] << 8 | b[82] << 16 | uint32_t(b[83]) << 24);
    return 1;
}

namespace {

constexpr uint16_t FRAME_TYPE = 0xF1FA;
// A chunk of settings some writers put before the first frame.
constexpr uint16_t PREFIX_TYPE = 0xF100;
constexpr int FRAME_HEAD_SIZE = 16, CHUNK_HEAD_SIZE = 6;
constexpr int CHUNK_COLOR_256 = 4, CHUNK_DELTA_FLC = 7, CHUNK_COLOR_64 = 11, CHUNK_LINES = 12, CHUNK_BLACK = 13,
              CHUNK_BRUN = 15, CHUNK_COPY = 16;
// Chunks of pictures deeper than eight bits (run-length, uncompressed and
// line delta): they change the frame's pixels and are not decoded, so a
// frame holding one is refused rather than shown without it.
constexpr int REFUSED_CHUNKS[] = {25, 26, 27};

struct FrameHead {
    long start;
    uint32_t size;
    uint16_t chunks;
};

// What a frame's chunks are decoded into; with an animation the colour maps
// and a record of every picture chunk are added to it.
struct FrameTarget {
    Animation* anim;
    uint8_t* palette;
    AnimFrameBuffer* work;
    int width, height;
};

// A COLOR_256 or COLOR_64 chunk's packets into the palette: the packets
// take their colours from the chunk's body alone, false when one reaches
// past it. COLOR_64 entries (0..63; the top bits of a larger value are
// dropped, as by a 6-bit colour register) are spread to 0..255.
bool read_colour_chunk(FILE* f, long body, bool six_bits, uint8_t* palette)
{
    std::vector<uint8_t> data;
    try {
        data.resize(size_t(body));
    } catch (...) {
        return false;
    }
    if (body < 2 || file_read(data.data(), 1, data.size(), f) != data.size())
        return false;
    const int packets = data[0] | data[1] << 8;
    long at = 2;
    int index = 0;
    for (int p = 0; p < packets; p++) {
        if (at + 2 > body)
            return false;
        index += data[size_t(at)];
        const int n = data[size_t(at) + 1] ? data[size_t(at) + 1] : 256;
        at += 2;
        if (at + 3L * n > body)
            return false;
        for (int i = 0; i < n; i++, index++, at += 3)
            for (int c = 0; c < 3 && index < 256; c++) {
                const uint8_t v = data[size_t(at) + size_t(c)];
                palette[index * 3 + c] = six_bits ? uint8_t((v & 63) << 2 | (v & 63) >> 4) : v;
            }
    }
    return true;
}

// A record holding the whole picture of the work buffer; null when memory
// runs out.
AnimFrameRecord* full_frame_record(const AnimFrameBuffer* work, int width, int height)
{
    AnimFrameRecord* r = anim_record_new(ANIM_REC_FULL_FRAME, 0);
    if (r)
        r->buffer = anim_buffer_new(ANIM_BUFFER_CHUNKY, height, width, 0);
    if (!r || !r->buffer) {
        anim_record_free(r);
        return nullptr;
    }
    anim_buffer_copy(r->buffer, work);
    return r;
}

// A BRUN or DELTA_FLC record holding the chunk's bytes; null when memory
// runs out.
AnimFrameRecord* data_record(int kind, const uint8_t* data, long bytes)
{
    AnimFrameRecord* r = anim_record_new(kind, 0);
    if (r) {
        r->words = static_cast<uint32_t*>(std::malloc(size_t(bytes) + 4));
        r->word_count = int32_t(bytes / 2);
        r->total_bytes = int32_t(bytes);
    }
    if (!r || !r->words) {
        anim_record_free(r);
        return nullptr;
    }
    std::memcpy(r->words, data, size_t(bytes));
    return r;
}

// Appends a record of the frame being read. A frame of several picture
// chunks gets one record for each, applied in turn when the frame is sought,
// so that the records never hold more than the file's bytes describe.
bool append_frame_record(Animation* anim, AnimFrameRecord* r, long data_bytes)
{
    if (!r)
        return false;
    r->frame = anim->frame_count;
    if (!anim_append_record(anim, r)) {
        anim_record_free(r);
        return false;
    }
    anim->data_size += int32_t(data_bytes);
    return true;
}

// Reads the frame header at the current position; prefix chunks before it
// are passed over. False for anything else than a frame.
bool read_frame_head(FILE* f, long file_end, FrameHead* h)
{
    for (;;) {
        h->start = file_tell(f);
        uint16_t type = 0;
        uint8_t reserved[8];
        if (h->start < 0 || !file_read_u32(f, &h->size) || !file_read_u16(f, &type) || !file_read_u16(f, &h->chunks) ||
            file_read(reserved, 1, 8, f) != 8)
            return false;
        if (type == FRAME_TYPE)
            return h->size >= FRAME_HEAD_SIZE;
        if (type != PREFIX_TYPE || h->size < CHUNK_HEAD_SIZE || uint64_t(h->start) + h->size > uint64_t(file_end) ||
            file_seek(f, h->start + long(h->size)) != 0)
            return false;
    }
}

// Decodes one picture chunk's bytes into the work frame (DELTA_FLC, BRUN or
// the byte-wise line delta); the message of a failure, or null.
const char* read_picture_chunk(FILE* f, int kind, long body, const FrameTarget& t)
{
    std::vector<uint8_t> data;
    try {
        data.resize(size_t(body) + 2);
    } catch (...) {
        return "Kein Speicher";
    }
    if (file_read(data.data(), 1, size_t(body), f) != size_t(body))
        return kind == CHUNK_BRUN ? "Fehler im FLI-BRUN-chunk" : "Fehler in Anim-Datei";
    int ok = 0, record = 0;
    switch (kind) {
    case CHUNK_DELTA_FLC:
        ok = anim_flc_delta_apply(t.work, data.data(), body);
        record = ANIM_REC_FLC_DELTA;
        break;
    case CHUNK_BRUN:
        ok = anim_flc_brun_decode(t.work, data.data(), body);
        record = ANIM_REC_FLC_BRUN;
        break;
    default:
        ok = anim_flc_lines_apply(t.work, data.data(), body);
        record = ANIM_REC_FLC_LINES;
        break;
    }
    if (!ok)
        return "Fehler in Anim-Datei";
    if (t.anim && !append_frame_record(t.anim, data_record(record, data.data(), body), body))
        return "Kein Speicher";
    return nullptr;
}

// A COPY chunk's rows into the work frame: rows of width bytes, or, when
// the chunk's size says so, rows padded to a multiple of four bytes (as
// some writers store frames of a width that is not).
bool read_copy_chunk(FILE* f, long body, AnimFrameBuffer* work)
{
    const size_t width = size_t(work->width), height = size_t(work->height);
    const size_t padded = (width + 3) / 4 * 4;
    if (size_t(body) == padded * height && padded != width) {
        uint8_t pad[3];
        for (size_t y = 0; y < height; y++)
            if (file_read(work->data + y * width, 1, width, f) != width ||
                file_read(pad, 1, padded - width, f) != padded - width)
                return false;
        return true;
    }
    return size_t(body) >= width * height && file_read(work->data, 1, width * height, f) == width * height;
}

// The text refusing a chunk of that kind.
const char* refused(int kind)
{
    static char text[64];
    std::snprintf(text, sizeof text, "FLC-chunk %d nicht unterstuetzt", kind);
    return text;
}

// Reads one chunk's body (the file stands after its header); chunks that
// change no pixels, of other types, are left for the caller to pass over.
// The message of a failure, or null.
const char* read_chunk(FILE* f, int kind, long body, const FrameTarget& t)
{
    switch (kind) {
    case CHUNK_COLOR_256:
    case CHUNK_COLOR_64:
        if (!read_colour_chunk(f, body, kind == CHUNK_COLOR_64, t.palette))
            return kind == CHUNK_COLOR_64 ? "Fehler in COLOR_64-chunk" : "Fehler in COLOR_256-chunk";
        if (t.anim && !anim_add_colour_map(t.anim, 256, t.palette))
            return "Kein Speicher";
        return nullptr;
    case CHUNK_DELTA_FLC:
    case CHUNK_LINES:
    case CHUNK_BRUN: return read_picture_chunk(f, kind, body, t);
    case CHUNK_BLACK:
        anim_flc_black(t.work);
        if (t.anim && !append_frame_record(t.anim, anim_record_new(ANIM_REC_FLC_BLACK, 0), 0))
            return "Kein Speicher";
        return nullptr;
    case CHUNK_COPY: {
        if (!read_copy_chunk(f, body, t.work))
            return "Fehler im FLI-COPY-chunk";
        const long pixels = long(t.width) * long(t.height);
        if (t.anim && !append_frame_record(t.anim, full_frame_record(t.work, t.width, t.height), pixels))
            return "Kein Speicher";
        return nullptr;
    }
    default:
        for (int r : REFUSED_CHUNKS)
            if (kind == r)
                return refused(kind);
        return nullptr;
    }
}

}  // namespace

int anim_flc_seek_first_frame(FILE* f, const FlcHeader* h)
{
    const long size = file_size(f);
    const uint32_t start = h->frame1 >= 128 && size >= 0 && h->frame1 < uint64_t(size) ? h->frame1 : 128;
    return file_seek(f, long(start)) == 0 ? 1 : 0;
}

int anim_flc_read_frame(Animation* anim, FILE* f, uint8_t* palette, int width, int height, AnimFrameBuffer* work,
                        char* message)
{
    const long file_end = file_size(f);
    FrameHead head;
    if (file_end < 0 || !read_frame_head(f, file_end, &head)) {
        set_message(message, "Fehler in Anim-Datei");
        return 0;
    }
    const FrameTarget target{anim, palette, work, width, height};
    for (int c = 0; c < head.chunks; c++) {
        // Each chunk is held against its frame and against the file: a frame
        // whose chunks are all there is read even when the size in its header
        // runs past the end of the file.
        const long chunk_start = file_tell(f);
        uint32_t size = 0;
        uint16_t kind = 0;
        if (!file_read_u32(f, &size) || !file_read_u16(f, &kind) || size < CHUNK_HEAD_SIZE ||
            uint64_t(chunk_start - head.start) + size > head.size ||
            uint64_t(chunk_start) + size > uint64_t(file_end)) {
            set_message(message, "Fehler in Anim-Datei");
            return 0;
        }
        if (const char* failure = read_chunk(f, kind, long(size) - CHUNK_HEAD_SIZE, target)) {
            set_message(message, failure);
            return 0;
        }
        if (file_seek(f, chunk_start + long(size)) != 0) {
            set_message(message, "Fehler in Anim-Datei");
            return 0;
        }
    }
    // The next frame follows where this one says it ends, at the latest at
    // the end of the file.
    const uint64_t end = std::min(uint64_t(head.start) + head.size, uint64_t(file_end));
    if (file_seek(f, long(end)) != 0) {
        set_message(message, "Fehler in Anim-Datei");
        return 0;
    }
    return 1;
}

// Reads the header's frames into the animation; false with the message in
// text.
static bool read_flc_frames(Animation* anim, FILE* f, const FlcHeader& h, AnimFrameBuffer* work, void (*progress)(long),
                            char* text)
{
    uint8_t palette[768] = {};
    if (!anim_flc_seek_first_frame(f, &h)) {
        std::snprintf(text, ANIM_MESSAGE_SIZE, "Fehler in Anim-Datei");
        return false;
    }
    for (int i = 0; i < h.frames; i++) {
        if (!anim_flc_read_frame(anim, f, palette, h.width, h.height, work, text))
            return false;
        if (!anim_set_frame_map(anim, anim->frame_count, anim->current_colour_map)) {
            std::snprintf(text, ANIM_MESSAGE_SIZE, "Kein Speicher");
            return false;
        }
        anim->current_frame = anim->frame_count;
        anim->frame_count++;
        if (progress)
            progress(file_tell(f));
    }
    return true;
}

Animation* anim_read_flc(FILE* f, const char* name, void (*progress)(long), char* message)
{
    FlcHeader h;
    if (!anim_flc_read_header(f, &h, message) || !anim_size_fits(f, h.height, h.width)) {
        file_close(f);
        set_message(message, "Falsches Dateiformat", name);
        return nullptr;
    }
    // Frames of any width are read: they are decoded, not coded again.
    Animation* anim = anim_new_decoded(h.height, h.width, ANIM_TYPE_FLC, 256);
    AnimFrameBuffer* work = anim ? anim_buffer_new(ANIM_BUFFER_CHUNKY, h.height, h.width, 0) : nullptr;
    if (!anim || !work) {
        file_close(f);
        if (anim)
            anim_free(anim, 0, nullptr);
        set_message(message, "Kein Speicher", name);
        return nullptr;
    }
    std::snprintf(anim->name, sizeof anim->name, "%s", name);
    char text[ANIM_MESSAGE_SIZE] = {};
    const bool ok = read_flc_frames(anim, f, h, work, progress, text);
    file_close(f);
    if (!ok) {
        anim_buffer_free(work);
        anim_free(anim, 0, nullptr);
        set_message(message, text, name);
        return nullptr;
    }
    anim_buffer_free(anim->work_frame);
    anim->work_frame = work;
    anim->cursor = nullptr;
    return anim;
}
