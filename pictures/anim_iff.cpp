// IFF ANIM: planar frames, the byte-vertical delta (operation 5), the writer
// and the frame-by-frame reader.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bfile.h"
#include "pictures/anim.h"
#include "pictures/anim_internal.h"
#include "pictures/iff.h"
#include "pictures/iff_chunks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Planes are stored in whole 16-bit words, so 21 words give 42. The result serves both as the
// stride between rows and as the number of byte columns a delta codes.
int row_bytes(const AnimFrameBuffer* b) { return b->words_per_row * 2; }

// A non-null message must have room for ANIM_MESSAGE_SIZE bytes; longer text is cut there.
void set_message(char* message, const char* text, const char* name = nullptr)
{
    if (!message)
        return;
    if (name)
        std::snprintf(message, ANIM_MESSAGE_SIZE, "%s : %s", text, name);
    else
        std::snprintf(message, ANIM_MESSAGE_SIZE, "%s", text);
}

// Codes one byte column (old and new bytes of each row) as an op count and
// its ops.
void encode_column(const uint8_t* o, const uint8_t* n, int h, Bytes* out)
{
    // An unchanged column costs a single byte, an op count of 0, on which the decoder goes
    // straight to the next column.
    bool same = true;
    for (int y = 0; y < h && same; y++)
        same = o[y] == n[y];
    if (same) {
        out->push_back(0);
        return;
    }
    // The ops are gathered apart from the output because their count goes in front of them and is
    // known only at the end.
    Bytes ops;
    int count = 0;
    Bytes pending;
    auto flush = [&] {
        if (pending.empty())
            return;
        // The high bit marks a uniq op and the low seven bits give its length, so three waiting
        // bytes become 131 and the bytes themselves. That is why pending is flushed at 127.
        ops.push_back(uint8_t(128 + pending.size()));
        ops.insert(ops.end(), pending.begin(), pending.end());
        pending.clear();
        count++;
    };
    // With six rows, all 1 before and 1 1 9 9 9 9 now, the loop finds two equal rows and writes
    // the skip 2, then finds four equal new bytes and writes the run 0 4 9. The column becomes 2,
    // 2, 0, 4, 9, the first 2 being the op count.
    int y = 0;
    while (y < h) {
        // No op covers more than 127 rows: a skip of 128 or more would have the high bit set and
        // be read as a uniq.
        const int window = std::min(h - y, 127);
        int s = 0;
        while (s < window && o[y + s] == n[y + s])
            s++;
        // A single unchanged byte is not skipped but goes along with its neighbours, since a skip
        // would break up a uniq. The run test looks at the new bytes alone, so a run may also
        // cover rows that did not change.
        if (s < 2) {
            int k = 0;
            while (k < window && n[y + k] == n[y])
                k++;
            if (k >= 4) {
                // Waiting uniq bytes belong to rows above this run and must be written first, as
                // the ops carry no row numbers and work by their order alone.
                flush();
                ops.push_back(0);
                ops.push_back(uint8_t(k));
                ops.push_back(n[y]);
                count++;
                y += k;
            } else {
                pending.push_back(n[y]);
                y++;
                if (pending.size() == 127)
                    flush();
            }
        } else {
            flush();
            y += s;
            // A skip down to the bottom of the column is left out, because the decoder begins the
            // next column at row 0 anyway.
            if (y < h) {
                ops.push_back(uint8_t(s));
                count++;
            }
        }
    }
    flush();
    if (count > 255) {
        // The op count is one byte: such a column is coded with uniqs only.
        ops.clear();
        count = 0;
        // The uniqs rewrite each row, changed or not. A height of 400 gives pieces of 127, 127,
        // 127 and 19 rows, which is four ops in 404 bytes.
        for (y = 0; y < h; y += 127) {
            const int len = std::min(h - y, 127);
            ops.push_back(uint8_t(128 + len));
            ops.insert(ops.end(), n + y, n + y + len);
            count++;
        }
    }
    out->push_back(uint8_t(std::min(count, 255)));
    out->insert(out->end(), ops.begin(), ops.end());
}

// Both planes must have h rows of rb bytes. The columns follow one another from left to right
// without any separator, so a decoder has to walk through each one to find the next.
Bytes encode_plane(const uint8_t* o, const uint8_t* n, int h, int rb)
{
    Bytes out, oc(size_t(h) + 1), nc(size_t(h) + 1);
    for (int c = 0; c < rb; c++) {
        for (int y = 0; y < h; y++) {
            oc[size_t(y)] = o[size_t(y) * rb + c];
            nc[size_t(y)] = n[size_t(y) * rb + c];
        }
        encode_column(oc.data(), nc.data(), h, &out);
    }
    return out;
}

}  // namespace

// The pixels come in rows of width bytes. Where width goes beyond the whole words of the buffer,
// the pixels to the right are dropped: 321 pixels into 20 words keep 320.
void anim_planar_from_chunky(AnimFrameBuffer* b, const uint8_t* pixels, int width)
{
    const int rb = row_bytes(b);
    for (int y = 0; y < b->height; y++) {
        uint8_t* rows[8] = {};
        for (int p = 0; p < b->plane_count; p++)
            rows[p] = b->planes[p] + size_t(y) * rb;
        img_planes_from_chunky(rows, b->plane_count, std::min(width, rb * 8), pixels + size_t(y) * width, rb);
    }
}

// Each row is unpacked into a scratch row first, because the padded planes can be wider than the
// picture: 21 words unpack to 336 pixels, of which a picture 321 wide takes the first 321. If the
// planes are narrower, the rest of the row is left 0.
void anim_chunky_from_planar(const AnimFrameBuffer* b, uint8_t* pixels, int width)
{
    const int rb = row_bytes(b);
    std::vector<uint8_t> row(size_t(rb) * 8 + 8);
    for (int y = 0; y < b->height; y++) {
        const uint8_t* rows[8] = {};
        for (int p = 0; p < b->plane_count; p++)
            rows[p] = b->planes[p] + size_t(y) * rb;
        img_chunky_from_planes(rows, row.data(), b->plane_count, rb * 8, 1);
        std::memset(pixels + size_t(y) * width, 0, size_t(width));
        std::memcpy(pixels + size_t(y) * width, row.data(), size_t(std::min(width, rb * 8)));
    }
}

// Reduces a picture to one plane in which a set bit means "not the background colour"; which
// colour the pixel had is lost. Only plane 0 is written, and each row is cleared first because
// bits are only ever set afterwards.
void anim_wire_from_chunky(AnimFrameBuffer* b, const uint8_t* pixels, int width, int background)
{
    const int rb = row_bytes(b);
    for (int y = 0; y < b->height; y++) {
        uint8_t* row = b->planes[0] + size_t(y) * rb;
        std::memset(row, 0, size_t(rb));
        for (int x = 0; x < std::min(width, rb * 8); x++)
            if (pixels[size_t(y) * width + x] != background)
                row[x / 8] |= uint8_t(1 << (x % 8));
    }
}

// Both frames must have the same height, row length and plane count. On 0 the planes coded so far
// stay in the record, and the caller has to free them.
int anim_plane_delta_make(AnimFrameRecord* r, const AnimFrameBuffer* o, const AnimFrameBuffer* n)
{
    r->total_bytes = 0;
    for (int p = 0; p < n->plane_count; p++) {
        const Bytes d = encode_plane(o->planes[p], n->planes[p], n->height, row_bytes(n));
        r->plane_data[p] = static_cast<uint8_t*>(std::malloc(d.size() + 100));
        if (!r->plane_data[p])
            return 0;
        std::memcpy(r->plane_data[p], d.data(), d.size());
        r->plane_bytes[p] = int32_t(d.size());
        r->total_bytes += int32_t(d.size());
    }
    return 1;
}

// Walks the columns as encode_column lays them out and changes the plane in place, so the plane
// must already hold the frame the delta was made against. On 0 the columns done before the data
// ran out stay changed.
int anim_plane_delta_apply(AnimFrameBuffer* b, int plane, const uint8_t* data, long size)
{
    if (plane < 0 || plane >= b->plane_count)
        return 0;
    const int rb = row_bytes(b), h = b->height;
    uint8_t* pl = b->planes[plane];
    long at = 0;
    auto next = [&](int* v) {
        if (at >= size)
            return false;
        *v = data[at++];
        return true;
    };
    for (int c = 0; c < rb; c++) {
        int ops = 0, y = 0;
        if (!next(&ops))
            return 0;
        for (int i = 0; i < ops; i++) {
            int op = 0;
            if (!next(&op))
                return 0;
            if (op == 0) {
                int n = 0, v = 0;
                if (!next(&n) || !next(&v))
                    return 0;
                for (int k = 0; k < n && k < 128 && y < h; k++, y++)
                    pl[size_t(y) * rb + c] = uint8_t(v);
            } else if (op < 128) {
                // A skip may lead past the bottom row; the writing ops test the row against the
                // height themselves.
                y += op;
            } else {
                // The bytes of a uniq are consumed even below the bottom row, as otherwise the
                // next op would be read from the middle of this one's data.
                for (int k = 0; k < (op & 127); k++, y++) {
                    int v = 0;
                    if (!next(&v))
                        return 0;
                    if (y < h)
                        pl[size_t(y) * rb + c] = uint8_t(v);
                }
            }
        }
    }
    return 1;
}

// HAM types have a fixed number of planes whatever the colour count. Otherwise it is the smallest
// number, from 1 to 8, whose powers of two cover the colours: 16 colours take 4 planes, 17 take 5.
int anim_iff_planes(AnimType type, int colours)
{
    if (type == ANIM_TYPE_ANIM5_HAM)
        return 6;
    if (type == ANIM_TYPE_ANIM5_HAM8)
        return 8;
    int p = 1;
    while ((1 << p) < colours && p < 8)
        p++;
    return p;
}

namespace {

int write_chunk_head(FILE* f, const char* id, uint32_t length)
{
    return file_write(id, 1, 4, f) == 4 && file_write_be32(f, length);
}

// Fills in a length written as 0 before the contents were known. The length counts what follows
// its own four bytes, hence end - at - 4, and the file is put back to its end so that writing can
// go on.
int patch_length(FILE* f, long at)
{
    const long end = file_tell(f);
    return end >= 0 && file_seek(f, at) == 0 && file_write_be32(f, uint32_t(end - at - 4)) && file_seek(f, end) == 0;
}

}  // namespace

// Writes the ILBM FORM of the first frame at the current position. The lengths of the FORM and the
// BODY are patched afterwards, since the packed size is not known beforehand. The width written is
// that of the padded planes, not of the picture.
int anim_iff_write_first(FILE* f, const AnimFrameBuffer* b, int camg, const uint8_t* rgb, int colours)
{
    const long form = file_tell(f) + 4;
    const int rb = row_bytes(b);
    const uint16_t w = uint16_t(b->words_per_row * 16);
    bool ok = write_chunk_head(f, "FORM", 0) && file_write("ILBM", 1, 4, f) == 4 && write_chunk_head(f, "BMHD", 20) &&
              file_write_be16(f, w) && file_write_be16(f, uint16_t(b->height)) && file_write_be16(f, 0) &&
              file_write_be16(f, 0);
    // Plane count, no masking, compression 1 (ByteRun1) and a pad byte; the BODY loop below must
    // keep to the same choice.
    const uint8_t bytes[4] = {uint8_t(b->plane_count), 0, 1, 0};
    const uint8_t aspect[2] = {10, 11};
    ok = ok && file_write(bytes, 1, 4, f) == 4 && file_write_be16(f, 0) && file_write(aspect, 1, 2, f) == 2 &&
         file_write_be16(f, w) && file_write_be16(f, uint16_t(b->height));
    const uint32_t cmap = uint32_t(colours) * 3;
    ok = ok && write_chunk_head(f, "CMAP", cmap) && file_write(rgb, 1, cmap, f) == cmap;
    if (ok && (cmap & 1))
        ok = std::fputc(0, f) != EOF;
    // 0x800 is the HAM bit of the Amiga view mode.
    if (ok && camg)
        ok = write_chunk_head(f, "CAMG", 4) && file_write_be32(f, 0x800);
    const long body = file_tell(f) + 4;
    ok = ok && write_chunk_head(f, "BODY", 0);
    std::vector<uint8_t> packed(size_t(img_byterun1_bound(rb)) + 2);
    // ILBM interleaves the planes row by row, and each plane row is packed on its own so that no
    // packet runs across a row end.
    for (int y = 0; ok && y < b->height; y++)
        for (int p = 0; ok && p < b->plane_count; p++) {
            int len = 0;
            img_byterun1_pack(b->planes[p] + size_t(y) * rb, packed.data(), rb, &len);
            ok = file_write(packed.data(), 1, size_t(len), f) == size_t(len);
        }
    // The BODY length is patched before the pad byte is written, because a chunk's length leaves
    // its pad out, while the length of the enclosing FORM, patched last, includes it.
    ok = ok && patch_length(f, body);
    if (ok && (file_tell(f) & 1))
        ok = std::fputc(0, f) != EOF;
    return ok && patch_length(f, form);
}

// Writes one delta frame as a FORM with ANHD, an optional CMAP and DLTA. ref must be the picture
// the reader's target buffer holds at that moment, which is the frame two back. A null rgb means
// the colours stay as they are.
int anim_iff_write_delta(FILE* f, const AnimFrameBuffer* ref, const AnimFrameBuffer* frame, int32_t reltime,
                         const uint8_t* rgb, int colours)
{
    AnimFrameRecord r{};
    bool ok = anim_plane_delta_make(&r, ref, frame);
    // The DLTA data begins with 16 offsets of four bytes each, which make up the 64.
    const uint32_t dlta = 64 + uint32_t(r.total_bytes);
    const long form = file_tell(f) + 4;
    ok = ok && write_chunk_head(f, "FORM", 0) && file_write("ILBM", 1, 4, f) == 4 && write_chunk_head(f, "ANHD", 40);
    uint8_t anhd[40] = {};
    // Byte 0 is the operation, 5 for the byte-vertical delta; bytes 14 to 17 hold the time since
    // the previous frame, high byte first. The rest stays 0.
    anhd[0] = 5;
    anhd[14] = uint8_t(uint32_t(reltime) >> 24), anhd[15] = uint8_t(uint32_t(reltime) >> 16);
    anhd[16] = uint8_t(uint32_t(reltime) >> 8), anhd[17] = uint8_t(reltime);
    ok = ok && file_write(anhd, 1, 40, f) == 40;
    // A frame whose colours changed carries its colour map.
    const uint32_t cmap = rgb ? uint32_t(colours) * 3 : 0;
    if (ok && rgb) {
        ok = write_chunk_head(f, "CMAP", cmap) && file_write(rgb, 1, cmap, f) == cmap;
        if (ok && (cmap & 1))
            ok = std::fputc(0, f) != EOF;
    }
    ok = ok && write_chunk_head(f, "DLTA", dlta);
    // Offsets count from the start of the DLTA data, so the first plane is at 64. If it takes 10
    // bytes, the second is at 74. Entries beyond the frame's planes are 0.
    uint32_t offset = 64;
    for (int i = 0; ok && i < 16; i++) {
        ok = file_write_be32(f, i < frame->plane_count ? offset : 0);
        if (i < frame->plane_count)
            offset += uint32_t(r.plane_bytes[i]);
    }
    for (int p = 0; ok && p < frame->plane_count; p++)
        ok = file_write(r.plane_data[p], 1, size_t(r.plane_bytes[p]), f) == size_t(r.plane_bytes[p]);
    if (ok && (dlta & 1))
        ok = std::fputc(0, f) != EOF;
    // This runs on failure too. The record was zeroed when declared, so planes never reached are
    // null, which free accepts.
    for (auto* p : r.plane_data)
        std::free(p);
    return ok && patch_length(f, form);
}

// Writes the first frame whole, then replays the plane deltas from the records to rebuild each
// later picture and codes it anew. An animation without an ILBM frame record is refused before the
// file is created.
int anim_write_iff(const char* name, Animation* anim, char* message, long* size)
{
    AnimFrameRecord* first = nullptr;
    AnimFrameRecord* colour_map = nullptr;
    for (ListNode* n = anim->records; n; n = n->next) {
        auto* r = reinterpret_cast<AnimFrameRecord*>(n->data);
        if (!first && r->kind == ANIM_REC_ILBM_FRAME)
            first = r;
        if (!colour_map && r->kind == ANIM_REC_COLOUR_MAP)
            colour_map = r;
    }
    if (!first || !first->buffer) {
        set_message(message, "Fehler in animation");
        return 0;
    }
    // The animation is written beside its name and takes it only whole.
    FileSave save;
    FILE* f = file_save_create(&save, name);
    if (!f) {
        set_message(message, "Animationsdatei nicht zu schreiben", name);
        return 0;
    }
    // Without a colour map record the file gets two colours: black for clear bits and white for
    // set ones.
    uint8_t wire_colours[6] = {0, 0, 0, 255, 255, 255};
    const uint8_t* rgb = colour_map ? colour_map->colours : wire_colours;
    const int colours = colour_map ? anim->colour_count : 2;
    bool ok = file_write("FORM", 1, 4, f) == 4 && file_write_be32(f, 0) && file_write("ANIM", 1, 4, f) == 4 &&
              anim_iff_write_first(f, first->buffer, anim->type == 3 || anim->type == 4, rgb, colours);
    // The records hold deltas against the previous frame; the file codes
    // frame n against frame n - 2 (frame 0 standing in for frame -1), the
    // way readers decode it with two alternating frames.
    const AnimFrameBuffer* b = first->buffer;
    // Passing words times 16 as the width gives these buffers exactly the row length of the first
    // frame, which the copies and deltas rely on.
    AnimFrameBuffer* older = anim_buffer_new(ANIM_BUFFER_PLANAR, b->height, b->words_per_row * 16, b->plane_count);
    AnimFrameBuffer* newer = anim_buffer_new(ANIM_BUFFER_PLANAR, b->height, b->words_per_row * 16, b->plane_count);
    AnimFrameBuffer* next = anim_buffer_new(ANIM_BUFFER_PLANAR, b->height, b->words_per_row * 16, b->plane_count);
    ok = ok && older && newer && next;
    if (ok) {
        anim_buffer_copy(older, b);
        anim_buffer_copy(newer, b);
    }
    bool after_first = false;
    const uint8_t* changed_colours = nullptr;  // a colour map met since the last frame
    for (ListNode* n = anim->records; ok && n; n = n->next) {
        auto* r = reinterpret_cast<AnimFrameRecord*>(n->data);
        if (r == first)
            after_first = true;
        if (after_first && r->kind == ANIM_REC_COLOUR_MAP && colour_map)
            changed_colours = r->colours;
        if (!after_first || r->kind != ANIM_REC_PLANE_DELTA)
            continue;
        // The record's delta applies to the previous frame, so the next picture starts as a copy
        // of it.
        anim_buffer_copy(next, newer);
        for (int p = 0; p < next->plane_count; p++)
            anim_plane_delta_apply(next, p, r->plane_data[p], r->plane_bytes[p]);
        ok = anim_iff_write_delta(f, older, next, r->value, changed_colours, colours);
        changed_colours = nullptr;
        // The three buffers rotate: the picture just written becomes newer, the previous one
        // older, and the oldest is free to be overwritten. Frame 1 is thus coded against frame 0,
        // frame 2 against frame 0 and frame 3 against frame 1.
        std::swap(older, newer);
        std::swap(newer, next);
    }
    anim_buffer_free(older);
    anim_buffer_free(newer);
    anim_buffer_free(next);
    // The length of the outer FORM is at offset 4 and can be filled in only when all frames are
    // written.
    ok = ok && patch_length(f, 4);
    const long length = ok ? file_tell(f) : -1;
    // Closing can still fail when buffered data is written out, so its result counts towards
    // success.
    if (file_close(f) != 0)
        ok = false;
    if (!file_save_finish(save, ok)) {
        char text[ANIM_MESSAGE_SIZE];
        std::snprintf(text, sizeof text, "Fehler bei schreiben von %s", name);
        set_message(message, text);
        return 0;
    }
    if (size)
        *size = length;
    return 1;
}

// ---- Reading frame by frame ----------------------------------------------

namespace {

// The state of the one stream that can be open at a time; the functions below all share it. a and
// b are the two alternating frames the deltas are applied to, and frame is the number of the next
// frame to be returned.
struct IffStream {
    FILE* file = nullptr;
    int height = 0, width = 0, planes = 0, masking = 0, compression = 0, colours = 0;
    uint8_t palette[256 * 3] = {};
    AnimFrameBuffer* a = nullptr;
    AnimFrameBuffer* b = nullptr;
    long body = 0;  // where the BODY's data begins
    uint32_t body_size = 0;
    int frame = 0;
} iff;

bool read_tag(FILE* f, const char* tag)
{
    char id[4];
    return file_read(id, 1, 4, f) == 4 && std::memcmp(id, tag, 4) == 0;
}

// The palette of a CMAP chunk of size bytes, colours entries of it; the
// rest of the chunk and its pad byte are skipped.
bool read_cmap(FILE* f, uint32_t size, int colours)
{
    // colours must not be more than size / 3, or the unsigned difference wraps round. A chunk of
    // 49 bytes with 16 colours reads 48, then skips the one left over and the pad byte.
    return file_read(iff.palette, 3, size_t(colours), f) == size_t(colours) &&
           iff_skip_bytes(f, uint64_t(size) - uint64_t(colours) * 3 + (size & 1));
}

// The chunks of a delta frame up to its DLTA, whose length is given: the
// ANHD and others are skipped, a CMAP changes the palette from this frame on.
bool read_to_delta(uint32_t* dlta)
{
    char id[4];
    uint32_t size = 0;
    while (iff_read_chunk(iff.file, id, &size)) {
        if (std::memcmp(id, "DLTA", 4) == 0) {
            *dlta = size;
            return true;
        }
        if (std::memcmp(id, "CMAP", 4) != 0) {
            if (!iff_skip_chunk(iff.file, size))
                return false;
            continue;
        }
        // The palette has room for 256 entries, and whatever a longer map holds beyond them is
        // skipped.
        const int colours = int(std::min<uint32_t>(size / 3, 256));
        if (!read_cmap(iff.file, size, colours))
            return false;
        // The count never shrinks: a shorter map replaces only the first entries, and the later
        // ones keep their earlier colours.
        iff.colours = std::max(iff.colours, colours);
    }
    return false;
}

}  // namespace

// Takes over the file: it is closed here on failure, otherwise by anim_iff_stream_close. Reads up
// to the start of the first BODY and leaves the pixels to the first anim_iff_stream_next.
int anim_iff_stream_open(FILE* f, const char* name, int* height, int* width, int* colours, int* type, char* message)
{
    // Ends a stream still open, and also clears the palette and counts an earlier attempt may have
    // left behind.
    anim_iff_stream_close();
    uint32_t length = 0;
    if (!read_tag(f, "FORM") || !file_read_be32(f, &length) || !read_tag(f, "ANIM") || !read_tag(f, "FORM") ||
        !file_read_be32(f, &length) || !read_tag(f, "ILBM")) {
        file_close(f);
        set_message(message, "Falsches Dateiformat", name);
        return 0;
    }
    bool bmhd = false, cmap = false;
    IffBitmapHeader header;
    char id[4];
    uint32_t size = 0;
    for (;;) {
        if (!iff_read_chunk(f, id, &size)) {
            file_close(f);
            set_message(message, "Falsches Dateiformat", name);
            return 0;
        }
        if (std::memcmp(id, "BODY", 4) == 0)
            break;
        bool ok;
        if (std::memcmp(id, "BMHD", 4) == 0) {
            ok = iff_read_bmhd(f, size, &header);
            bmhd = true;
        } else if (std::memcmp(id, "CMAP", 4) == 0) {
            iff.colours = int(std::min<uint32_t>(size / 3, 256));
            ok = read_cmap(f, size, iff.colours);
            cmap = true;
        } else {
            // CAMG is passed over like other chunks. The HAM types are told from plane count and
            // palette size instead: 6 planes with at most 16 colours, or 8 planes with at most 64.
            ok = iff_skip_chunk(f, size);
        }
        if (!ok) {
            file_close(f);
            set_message(message, "Falsches Dateiformat", name);
            return 0;
        }
    }
    if (!cmap || !bmhd) {
        file_close(f);
        set_message(message, !cmap ? "CMAP-Chunk fehlt" : "BMHD-Chunk fehlt", name);
        return 0;
    }
    iff.height = header.h, iff.width = header.w, iff.planes = header.nplanes;
    iff.masking = header.masking, iff.compression = header.compression;
    // The buffers have eight plane pointers, so the plane count is checked before anything is
    // allocated.
    if (iff.planes < 1 || iff.planes > 8 || !anim_size_fits(f, iff.height, iff.width)) {
        file_close(f);
        set_message(message, "Falsches Dateiformat", name);
        return 0;
    }
    // Rows of a width that is not a multiple of 16 hold (width + 15) / 16 words.
    const int padded = (iff.width + 15) / 16 * 16;
    // Planar buffers round their width down to whole words, so it is rounded up beforehand: 321
    // becomes 336, or 21 words, and no column is lost.
    iff.a = anim_buffer_new(ANIM_BUFFER_PLANAR, iff.height, padded, iff.planes);
    iff.b = anim_buffer_new(ANIM_BUFFER_PLANAR, iff.height, padded, iff.planes);
    if (!iff.a || !iff.b) {
        file_close(f);
        anim_iff_stream_close();
        set_message(message, "kein Speicher", name);
        return 0;
    }
    // The stream takes the file only after all checks have passed; until then iff.file is null, so
    // the close call above does not close it a second time.
    iff.file = f;
    iff.body = file_tell(f);
    iff.body_size = size;
    iff.frame = 0;
    *height = iff.height, *width = iff.width, *colours = iff.colours;
    *type = iff.planes == 6 && iff.colours <= 16 ? 3 : iff.planes == 8 && iff.colours <= 64 ? 4 : 2;
    return 1;
}

// Returns the number of the decoded frame, counting from 0, or -1 on an error and likewise when no
// further frame follows. pixels must hold height rows of width bytes, and palette up to 256
// colours of three bytes.
int anim_iff_stream_next(uint8_t* pixels, uint8_t* palette, char* message)
{
    if (!iff.file) {
        set_message(message, "Fehler im Anim-File");
        return -1;
    }
    const int rb = row_bytes(iff.a);
    AnimFrameBuffer* target = iff.a;
    if (iff.frame == 0) {
        // With masking 1 each row carries a mask plane after the colour planes; it has to be read
        // to reach the next row and ends up in this scratch row.
        std::vector<uint8_t> drop(static_cast<size_t>(rb));
        bool ok = true;
        for (int y = 0; ok && y < iff.height; y++)
            for (int p = 0; ok && p <= iff.planes - (iff.masking == 1 ? 0 : 1); p++) {
                uint8_t* row = p < iff.planes ? iff.a->planes[p] + size_t(y) * rb : drop.data();
                ok = iff.compression == 0 ? file_read(row, 1, size_t(rb), iff.file) == size_t(rb)
                                          : img_byterun1_unpack(iff.file, row, rb) == 1;
            }
        if (!ok) {
            set_message(message, "Fehler im Anim-File");
            return -1;
        }
        // The next frame follows the BODY and its pad byte; a BODY whose
        // size counts the pad byte (or bytes the rows leave) is passed whole.
        const long end = iff.body + long(iff.body_size) + long(iff.body_size & 1), here = file_tell(iff.file);
        if (here >= 0 && end > here)
            file_seek(iff.file, end);
        // Frame 0 also stands in for the frame before it, so both buffers start out the same and
        // frames 1 and 2 are both decoded on top of it.
        anim_buffer_copy(iff.b, iff.a);
    } else {
        uint32_t length = 0, dlta = 0;
        // At least 64 bytes are required so that the plane offsets read below lie within the data.
        bool ok = read_tag(iff.file, "FORM") && file_read_be32(iff.file, &length) && read_tag(iff.file, "ILBM") &&
                  read_to_delta(&dlta) && dlta >= 64 && dlta < (1u << 30) &&
                  anim_bytes_left(iff.file, dlta + (dlta & 1));
        if (!ok) {
            set_message(message, "Fehler im Anim-File");
            return -1;
        }
        std::vector<uint8_t> data;
        try {
            // The pad byte is read along with the data, which leaves the file at the next chunk.
            data.resize(size_t(dlta) + (dlta & 1));
        } catch (...) {
            set_message(message, "kein Speicher");
            return -1;
        }
        if (file_read(data.data(), 1, data.size(), iff.file) != data.size()) {
            set_message(message, "Fehler im Anim-File");
            return -1;
        }
        // Odd frames go into a and even ones into b, so the target always holds the picture two
        // frames back: frame 3 is applied to a, which still shows frame 1.
        target = iff.frame % 2 ? iff.a : iff.b;
        for (int p = 0; p < iff.planes; p++) {
            const uint32_t at = uint32_t(data[size_t(p) * 4]) << 24 | uint32_t(data[size_t(p) * 4 + 1]) << 16 |
                                uint32_t(data[size_t(p) * 4 + 2]) << 8 | data[size_t(p) * 4 + 3];
            // An offset of 0 means the plane has no delta and stays as it was two frames ago.
            if (at == 0)
                continue;
            if (at >= dlta || !anim_plane_delta_apply(target, p, data.data() + at, long(dlta - at))) {
                set_message(message, "Fehler im Anim-File");
                return -1;
            }
        }
    }
    anim_chunky_from_planar(target, pixels, iff.width);
    std::memcpy(palette, iff.palette, size_t(iff.colours) * 3);
    return iff.frame++;
}

// Resetting the state leaves the file null, so a later anim_iff_stream_next returns -1 and a
// second close has no file to close.
void anim_iff_stream_close()
{
    if (iff.file)
        file_close(iff.file);
    anim_buffer_free(iff.a);
    anim_buffer_free(iff.b);
    iff = IffStream{};
}
