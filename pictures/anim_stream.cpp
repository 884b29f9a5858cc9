// The suite's own animation stream: header, colour maps, a full first frame
// and long-word deltas.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bfile.h"
#include "pictures/anim.h"
#include "pictures/anim_internal.h"
#include "pictures/picture.h"

namespace {

// Writes at most ANIM_MESSAGE_SIZE bytes, so a buffer that is passed in has to be that large;
// longer text is cut. A null message means the caller wants no text. With a name the result reads
// "text : name".
void set_message(char* message, const char* text, const char* name = nullptr)
{
    if (!message)
        return;
    if (name)
        std::snprintf(message, ANIM_MESSAGE_SIZE, "%s : %s", text, name);
    else
        std::snprintf(message, ANIM_MESSAGE_SIZE, "%s", text);
}

// A column is four pixels wide, and its word in a row packs those four bytes with the leftmost in
// the low bits, whatever the machine's byte order. In a frame 320 wide, column 3 of row 2 starts
// at byte 2 * 320 + 12 = 652. Column indices run to width / 4 - 1, so with a width that is no
// multiple of 4 the last pixels of a row belong to no column.
uint32_t column_word(const AnimFrameBuffer* f, int column, int row)
{
    const uint8_t* p = f->data + size_t(row) * size_t(f->width) + size_t(column) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_column_word(AnimFrameBuffer* f, int column, int row, uint32_t w)
{
    uint8_t* p = f->data + size_t(row) * size_t(f->width) + size_t(column) * 4;
    p[0] = uint8_t(w), p[1] = uint8_t(w >> 8), p[2] = uint8_t(w >> 16), p[3] = uint8_t(w >> 24);
}

// Codes one column; out may be null to count only.
void encode_column(const AnimFrameBuffer* o, const AnimFrameBuffer* n, int c, std::vector<uint32_t>* out)
{
    const int h = n->height;
    bool same = true;
    for (int y = 0; y < h && same; y++)
        same = column_word(o, c, y) == column_word(n, c, y);
    // An unchanged column costs one word. The low 24 bits could name further columns to skip, but
    // the encoder leaves them at 0 and writes one such word for each unchanged column.
    if (same) {
        out->push_back(0x04000000);
        return;
    }
    // Rows that fit neither a skip nor a run gather here. They must be flushed before any other op
    // is written, because the decoder gets the row position only from the order of the ops.
    std::vector<uint32_t> literal;
    auto flush = [&] {
        if (literal.empty())
            return;
        out->push_back(0x03000000 + uint32_t(literal.size()));
        out->insert(out->end(), literal.begin(), literal.end());
        literal.clear();
    };
    // Example with 8 rows: rows 0 and 1 are unchanged, rows 2 to 6 all change to 7, row 7 changes
    // to 9. The output is 0x01000002, 0x02000005, 7, 0x03000001, 9. Counts must fit in 16 bits,
    // since the decoder masks them with 0xFFFF.
    int y = 0;
    while (y < h) {
        int s = 0;
        while (y + s < h && column_word(o, c, y + s) == column_word(n, c, y + s))
            s++;
        // A single unchanged row is not worth a skip op: the op takes one word, as the literal
        // does, and would also break a literal run in two.
        if (s < 2) {
            const uint32_t w = column_word(n, c, y);
            int k = 0;
            while (y + k < h && column_word(n, c, y + k) == w)
                k++;
            // A run costs two words, so it pays from four equal rows on. k is at least 1 here, as
            // row y equals itself, so both branches move y forward.
            if (k >= 4) {
                flush();
                out->push_back(0x02000000 + uint32_t(k));
                out->push_back(w);
                y += k;
            } else {
                literal.push_back(w);
                y++;
            }
        } else {
            flush();
            out->push_back(0x01000000 + uint32_t(s));
            y += s;
        }
    }
    // Literals that reach the bottom row are still pending when the loop ends.
    flush();
}

// The stream state of the frame-by-frame reader.
struct Stream {
    // Stays null for an IFF animation, so an open stream is recognised by file or iff, not by file
    // alone.
    FILE* file = nullptr;
    int height = 0, width = 0, colours = 0;
    AnimFrameBuffer* work = nullptr;
    // Kept from frame to frame: a colour map holds until the next one replaces it, and each call
    // hands out the current state.
    uint8_t palette[256 * 3] = {};
    bool palette_present = false;
    // The number the next delivered frame will get, counted from 0. The IFF branch does not use
    // it.
    int frame = 0;
    bool iff = false;  // an IFF ANIM, read by its own branch
    bool flc = false;
    // The frame count from the FLC header, which ends the FLC branch. The suite's own format has
    // no such limit here; its stream ends when no further record can be read.
    int flc_frames = 0;
    // Pixels the frames still to come may deliver in all: as many as the
    // file's bytes can describe (IMG_PIXELS_PER_BYTE for each), but at least
    // STREAM_PIXELS, so that a small file of many empty frames of a huge
    // size costs little while a long film of small deltas plays to its end.
    uint64_t pixel_budget = 0, frame_pixels = 0;
} stream;

// What any stream may deliver: 1,024 frames of 1024 x 1024, or 16 of the
// largest frame.
constexpr uint64_t STREAM_PIXELS = uint64_t{1} << 30;

// Sets the budget of the stream just opened on the file of that size.
void start_budget(long file_bytes, int height, int width)
{
    // A file size of 0 or less counts as no bytes, which leaves the floor of 2^30 pixels. For
    // frames of 320 x 200 = 64,000 pixels that floor alone allows 16,777 frames.
    stream.pixel_budget = std::max(uint64_t(file_bytes > 0 ? file_bytes : 0) * IMG_PIXELS_PER_BYTE, STREAM_PIXELS);
    stream.frame_pixels = uint64_t(height) * uint64_t(width);
}

// Reads the header after "ANIM"; 0 for another type or a colour count above 256.
int read_header(FILE* f, uint16_t* w, uint16_t* h, uint16_t* c, uint16_t* records, uint16_t* frames)
{
    char magic[4];
    uint16_t t = 0;
    // Expects the file at position 0. The magic and six 16-bit fields make 16 bytes, after which
    // the file stands at the first record.
    if (file_read(magic, 1, 4, f) != 4 || std::memcmp(magic, "ANIM", 4) != 0)
        return 0;
    if (!file_read_be16(f, &t) || !file_read_be16(f, w) || !file_read_be16(f, h) || !file_read_be16(f, c) ||
        !file_read_be16(f, records) || !file_read_be16(f, frames))
        return 0;
    // Width comes before height in the file. The bound of 256 colours is what lets callers read a
    // colour map into a 768-byte table without a further check.
    return t == 1 && *c <= 256 && *w > 0 && *h > 0;
}

// Reads the body of a delta record: value, count and little-endian words.
uint32_t* read_delta(FILE* f, int32_t* value, int32_t* count, long limit_words)
{
    uint32_t v = 0, n = 0;
    // The count comes from the file, so it is held against the frame's limit and the bytes that
    // remain before memory is taken for it. For 320 x 200 the limit is (400 + 2) * (80 + 1) =
    // 32,562 words.
    if (!file_read_be32(f, &v) || !file_read_be32(f, &n) || long(n) > limit_words ||
        !anim_bytes_left(f, uint64_t(n) * 4))
        return nullptr;
    // The extra word keeps the size above zero, so that an empty delta does not get a null
    // pointer, which callers take as failure. The caller owns the block and releases it with
    // std::free.
    auto* words = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (size_t(n) + 1)));
    if (!words)
        return nullptr;
    for (uint32_t i = 0; i < n; i++)
        if (!file_read_u32(f, &words[i])) {
            std::free(words);
            return nullptr;
        }
    *value = int32_t(v);
    *count = int32_t(n);
    return words;
}

// The message for what anim_long_delta_apply gave, or null when the delta
// was applied; other gives the text for words that do not fit the frame.
const char* delta_failure(int applied, const char* other)
{
    return applied == 1 ? nullptr : applied == ANIM_BAD_OP_CODE ? "Falscher Op-Code" : other;
}

// A delta never needs more than two words per row and column plus one op per
// column; anything above is not a delta of this size.
long max_delta_words(int h, int w) { return (long(h) * 2 + 2) * (w / 4 + 1); }

}  // namespace

// Codes the change from o to n column by column, left to right. Both frames must have the same
// size, as only n's is looked at. The caller gets a block to release with std::free, or null
// without memory, in which case count is left alone.
uint32_t* anim_long_delta_encode(const AnimFrameBuffer* o, const AnimFrameBuffer* n, int32_t* count)
{
    std::vector<uint32_t> words;
    // One spare word is counted for each changed column. They all lie together behind the coded
    // words, not inside the columns. A coded column takes at most height + 1 words, so even with
    // its spare it stays within the 2 * height + 2 that the readers allow.
    int reserve = 0;
    for (int c = 0; c < n->width / 4; c++) {
        const size_t before = words.size();
        encode_column(o, n, c, &words);
        if (!(words.size() - before == 1 && words[before] == 0x04000000))
            reserve++;
    }
    const size_t total = words.size() + size_t(reserve);
    // calloc makes the spare words zero. The count given back includes them, so they are also
    // written to the file.
    auto* out = static_cast<uint32_t*>(std::calloc(total + 1, sizeof(uint32_t)));
    if (!out)
        return nullptr;
    std::memcpy(out, words.data(), words.size() * sizeof(uint32_t));
    *count = int32_t(total);
    return out;
}

// Changes the frame in place, so f must hold the frame the delta was coded against. Gives 1 when
// applied, 0 when the words do not fit the frame and ANIM_BAD_OP_CODE for an unknown op. After a
// failure the columns already decoded stay changed.
int anim_long_delta_apply(AnimFrameBuffer* f, const uint32_t* words, int32_t count)
{
    if (!f || f->kind != ANIM_BUFFER_CHUNKY)
        return 0;
    const int h = f->height;
    int32_t i = 0;
    // All words are fetched through here, so a delta that ends too early gives a failure instead
    // of a read behind the array.
    auto next = [&](uint32_t* w) {
        if (i >= count)
            return false;
        *w = words[i++];
        return true;
    };
    for (int c = 0; c < f->width / 4; c++) {
        int y = 0;
        bool first = true;
        while (y < h) {
            uint32_t w;
            if (!next(&w))
                return 0;
            // The op lies in the top byte and the count in the low 16 bits; bits 16 to 23 matter
            // only to op 4.
            const uint32_t op = w >> 24, n = w & 0xFFFF;
            // Op 4 is valid only as a column's first word; later in a column it falls through to
            // the unknown op. The loop's own c++ skips the current column and the low bits add
            // more: 0x04000002 at column 5 leaves columns 5, 6 and 7 as they are.
            if (op == 4 && first) {
                c += int(w & 0xFFFFFF);
                break;
            }
            first = false;
            const int start = y;
            uint32_t v;
            switch (op) {
            case 1: y += int(n); break;
            // Op 2 stores the same word in n rows, op 5 adds it to what each row holds. The sum is
            // over 32 bits, so a carry from one pixel runs into its right neighbour.
            case 2:
            case 5:
                if (!next(&v))
                    return 0;
                for (uint32_t k = 0; k < n && y < h; k++, y++)
                    put_column_word(f, c, y, op == 2 ? v : column_word(f, c, y) + v);
                break;
            case 3:
                // Rows below the frame are not stored, but their words are still fetched;
                // otherwise the next op would be read from the middle of the literals.
                for (uint32_t k = 0; k < n; k++, y++) {
                    if (!next(&v))
                        return 0;
                    if (y < h)
                        put_column_word(f, c, y, v);
                }
                break;
            case 6:
            // Both ops split the count: the high byte is a number of literal rows, the low byte a
            // number of rows after them. 0x06000203 takes two literals and then one word for three
            // rows; 0x07000203 takes two literals and leaves three rows unchanged.
            case 7: {
                for (uint32_t k = 0; k < (n >> 8); k++, y++) {
                    if (!next(&v))
                        return 0;
                    if (y < h)
                        put_column_word(f, c, y, v);
                }
                // The fill word is fetched even when its row count is 0, so it must be present in
                // the words.
                if (op == 6) {
                    if (!next(&v))
                        return 0;
                    for (uint32_t k = 0; k < (n & 0xFF) && y < h; k++, y++)
                        put_column_word(f, c, y, v);
                } else {
                    y += int(n & 0xFF);
                }
                break;
            }
            default: return ANIM_BAD_OP_CODE;
            }
            if (y == start)
                return 0;  // a word that covers no row would never end the column
        }
    }
    // Words left over after the last column are ignored, which is how the encoder's spare words
    // pass.
    return 1;
}

// Writes the header and then the record list in order. The field order and byte orders must match
// read_header and read_delta, or the file cannot be read back. size is set only on success and may
// be null.
int anim_write_stream(const char* name, Animation* anim, char* message, long* size)
{
    // The animation is written beside its name and takes it only whole.
    FileSave save;
    FILE* f = file_save_create(&save, name);
    if (!f) {
        set_message(message, "Animationsdatei nicht zu schreiben", name);
        return 0;
    }
    bool ok = file_write("ANIM", 1, 4, f) == 4 && file_write_be16(f, uint16_t(anim->type)) &&
              file_write_be16(f, uint16_t(anim->width)) && file_write_be16(f, uint16_t(anim->height)) &&
              file_write_be16(f, uint16_t(anim->colour_count)) && file_write_be16(f, uint16_t(anim->record_count)) &&
              file_write_be16(f, uint16_t(anim->frame_count));
    const size_t pixels = size_t(anim->width) * size_t(anim->height);
    for (ListNode* n = anim->records; ok && n; n = n->next) {
        auto* r = reinterpret_cast<AnimFrameRecord*>(n->data);
        ok = file_write_be16(f, uint16_t(r->kind)) && file_write_be32(f, uint32_t(r->frame));
        if (!ok)
            break;
        switch (r->kind) {
        case ANIM_REC_COLOUR_MAP:
            ok = file_write(r->colours, 3, size_t(anim->colour_count), f) == size_t(anim->colour_count);
            break;
        case ANIM_REC_FULL_FRAME:
            ok = file_write_be32(f, uint32_t(r->value)) && file_write(r->buffer->data, 1, pixels, f) == pixels;
            break;
        // Value and count are big-endian, the words themselves little-endian.
        case ANIM_REC_LONG_DELTA:
            ok = file_write_be32(f, uint32_t(r->value)) && file_write_be32(f, uint32_t(r->word_count));
            for (int32_t i = 0; ok && i < r->word_count; i++)
                ok = file_write_u32(f, r->words[i]);
            break;
        // A record of another kind makes the whole save fail, as a reader could not tell its
        // length.
        default: ok = false;
        }
    }
    // The length has to be taken while the file is open. Closing can still fail when buffered data
    // is written out, so its result counts before the save is finished.
    const long length = ok ? file_tell(f) : -1;
    if (file_close(f) != 0)
        ok = false;
    if (!file_save_finish(save, ok)) {
        set_message(message, "Animationsdatei nicht zu schreiben", name);
        return 0;
    }
    if (size)
        *size = length;
    return 1;
}

// Loads a whole animation into memory and decodes each delta on the way, so a broken one is found
// at once. The first four bytes choose the reader: "ANIM" is read here, "FORM" is refused by
// read_header, and other files go to the FLC reader. progress and message may be null.
Animation* anim_read_file(const char* name, void (*progress)(long position), char* message)
{
    FILE* f = file_open_read(name);
    if (!f) {
        set_message(message, "Animationsdatei nicht zu oeffnen", name);
        return nullptr;
    }
    char magic[4] = {};
    if (file_read(magic, 1, 4, f) == 4 && std::memcmp(magic, "ANIM", 4) != 0 && std::memcmp(magic, "FORM", 4) != 0) {
        file_seek(f, 0);
        return anim_read_flc(f, name, progress, message);
    }
    file_seek(f, 0);
    uint16_t w = 0, h = 0, c = 0, records = 0, frames = 0;
    if (!read_header(f, &w, &h, &c, &records, &frames) || !anim_size_fits(f, h, w)) {
        file_close(f);
        set_message(message, "Falsches Dateiformat", name);
        return nullptr;
    }
    if (progress)
        progress(16);
    Animation* anim = anim_new(h, w, ANIM_TYPE_QVL3, c);
    if (!anim) {
        file_close(f);
        set_message(message, "Kein Speicher", name);
        return nullptr;
    }
    std::snprintf(anim->name, sizeof anim->name, "%s", name);
    const size_t pixels = size_t(w) * size_t(h);
    const char* failure = nullptr;
    // The record count from the header drives the loop. The header's frame count and the frame
    // number in each record are read but not used; frames are numbered as they arrive.
    for (int i = 0; i < records && !failure; i++) {
        int16_t kind = 0;
        int32_t frame = 0;
        if (!file_read_be16(f, &kind) || !file_read_be32(f, &frame)) {
            failure = "Falsches Dateiformat";
            break;
        }
        // A colour map is no frame: it skips the bookkeeping at the end of the loop and does not
        // raise frame_count.
        if (kind == ANIM_REC_COLOUR_MAP) {
            uint8_t rgb[256 * 3] = {};
            if (file_read(rgb, 3, c, f) != c)
                failure = "Falsches Dateiformat";
            else if (!anim_add_colour_map(anim, c, rgb))
                failure = "Kein Speicher";
            continue;
        }
        if (kind != ANIM_REC_FULL_FRAME && kind != ANIM_REC_LONG_DELTA) {
            failure = "Falsches Dateiformat";
            break;
        }
        // The record belongs to this function until anim_append_record succeeds, so each failure
        // before that has to free it.
        AnimFrameRecord* r = anim_record_new(kind, anim->frame_count);
        if (!r) {
            failure = "Kein Speicher";
            break;
        }
        if (kind == ANIM_REC_FULL_FRAME) {
            uint32_t value = 0;
            r->buffer = anim_buffer_new(ANIM_BUFFER_CHUNKY, h, w, 0);
            if (!r->buffer)
                failure = "Kein Speicher";
            else if (!file_read_be32(f, &value) || file_read(r->buffer->data, 1, pixels, f) != pixels)
                failure = "Falsches Dateiformat";
            r->value = int32_t(value);
            // The work frame first appears with a full frame and from then on holds the latest
            // picture. A delta that comes before any full frame has nothing to build on and is
            // refused below.
            if (!failure && !anim->work_frame) {
                anim->work_frame = anim_buffer_new(ANIM_BUFFER_CHUNKY, h, w, 0);
                if (!anim->work_frame)
                    failure = "Kein Speicher";
            }
            if (!failure)
                anim_buffer_copy(anim->work_frame, r->buffer);
        } else {
            r->words = read_delta(f, &r->value, &r->word_count, max_delta_words(h, w));
            if (!r->words || !anim->work_frame)
                failure = "Falsches Dateiformat";
            else
                failure = delta_failure(anim_long_delta_apply(anim->work_frame, r->words, r->word_count),
                                        "Falsches Dateiformat");
        }
        if (failure || !anim_append_record(anim, r)) {
            anim_record_free(r);
            if (!failure)
                failure = "Kein Speicher";
            break;
        }
        // The record is in the list by now, so a failure here must not free it; anim_free takes
        // the whole animation down after the loop.
        if (!anim_set_frame_map(anim, anim->frame_count, anim->current_colour_map)) {
            failure = "Kein Speicher";
            break;
        }
        // Counts picture bytes for a full frame and four bytes per word for a delta.
        anim->data_size += kind == ANIM_REC_FULL_FRAME ? int32_t(pixels) : r->word_count * 4;
        anim->current_frame = anim->frame_count;
        anim->current_value = r->value;
        anim->frame_count++;
        if (progress)
            progress(file_tell(f));
    }
    file_close(f);
    if (failure) {
        set_message(message, failure, name);
        anim_free(anim, 0, nullptr);
        return nullptr;
    }
    anim->cursor = nullptr;
    return anim;
}

// There is one stream for the whole program, so opening closes the one before, even if the new
// file then fails. On success the size, colour count and type are given back, and frames are
// fetched in order with anim_stream_next.
int anim_stream_open(const char* name, int* height, int* width, int* colours, int* type, char* message)
{
    anim_stream_close();
    FILE* f = file_open_read(name);
    if (!f) {
        set_message(message, "Animationsdatei nicht zu oeffnen", name);
        return 0;
    }
    char magic[4] = {};
    const long file_bytes = file_size(f);
    if (file_read(magic, 1, 4, f) == 4 && std::memcmp(magic, "FORM", 4) == 0) {
        file_seek(f, 0);
        if (!anim_iff_stream_open(f, name, height, width, colours, type, message))
            return 0;
        // Set only after the IFF reader has opened, so that a failed open leaves the stream
        // closed.
        stream.iff = true;
        start_budget(file_bytes, *height, *width);
        return 1;
    }
    // magic starts as zeros, so a file shorter than four bytes still compares defined bytes; it
    // lands in the FLC branch and is left to the header check.
    if (std::memcmp(magic, "ANIM", 4) != 0) {
        // FLC: frames are decoded in turn into the work frame.
        FlcHeader flc;
        file_seek(f, 0);
        if (!anim_flc_read_header(f, &flc, message) || !anim_size_fits(f, flc.height, flc.width) ||
            !anim_flc_seek_first_frame(f, &flc)) {
            file_close(f);
            set_message(message, "Falsches Dateiformat", name);
            return 0;
        }
        stream.work = anim_buffer_new(ANIM_BUFFER_CHUNKY, flc.height, flc.width, 0);
        if (!stream.work) {
            file_close(f);
            set_message(message, "Kein Speicher", name);
            return 0;
        }
        // The stream takes over the file only after every check and the allocation have passed;
        // before that each error path closes it itself.
        stream.file = f;
        stream.height = flc.height, stream.width = flc.width, stream.colours = 256;
        stream.flc = true;
        stream.flc_frames = flc.frames;
        *height = flc.height, *width = flc.width, *colours = 256, *type = 6;
        start_budget(file_bytes, flc.height, flc.width);
        return 1;
    }
    file_seek(f, 0);
    uint16_t w = 0, h = 0, c = 0, records = 0, frames = 0;
    if (!read_header(f, &w, &h, &c, &records, &frames) || !anim_size_fits(f, h, w)) {
        file_close(f);
        set_message(message, "Falsches Dateiformat", name);
        return 0;
    }
    stream.work = anim_buffer_new(ANIM_BUFFER_CHUNKY, h, w, 0);
    if (!stream.work) {
        file_close(f);
        set_message(message, "Kein Speicher", name);
        return 0;
    }
    // Only the header has been read, so the file stands at the first record, where
    // anim_stream_next goes on.
    stream.file = f;
    stream.height = h, stream.width = w, stream.colours = c;
    stream.palette_present = false;
    stream.frame = 0;
    *height = h, *width = w, *colours = c, *type = 1;
    start_budget(file_bytes, h, w);
    return 1;
}

// Gives the number of the frame delivered, from 0, or -1 with a message. The end of the animation
// is also reported as -1. pixels must hold width * height bytes and palette three bytes per
// colour, which is 768 for an FLC.
int anim_stream_next(uint8_t* pixels, uint8_t* palette, char* message)
{
    if ((!stream.file && !stream.iff) || stream.pixel_budget < stream.frame_pixels) {
        set_message(message, "Fehler im Anim-File");
        return -1;
    }
    // Each call is charged a full frame before decoding, however small its delta is, because a
    // whole frame is copied out each time.
    stream.pixel_budget -= stream.frame_pixels;
    if (stream.iff)
        return anim_iff_stream_next(pixels, palette, message);
    const size_t size = size_t(stream.width) * size_t(stream.height);
    if (stream.flc) {
        if (stream.frame >= stream.flc_frames) {
            set_message(message, "Fehler im Anim-File");
            return -1;
        }
        // The frame reader's message says what is wrong with the frame.
        if (!anim_flc_read_frame(nullptr, stream.file, stream.palette, stream.width, stream.height, stream.work,
                                 message))
            return -1;
        std::memcpy(palette, stream.palette, 768);
        std::memcpy(pixels, stream.work->data, size);
        return stream.frame++;
    }
    // Colour maps are taken in until a frame record turns up, so one call may read several records
    // but delivers one frame.
    for (;;) {
        int16_t kind = 0;
        int32_t frame = 0;
        if (!file_read_be16(stream.file, &kind) || !file_read_be32(stream.file, &frame)) {
            set_message(message, "Fehler im Anim-File");
            return -1;
        }
        if (kind == ANIM_REC_COLOUR_MAP) {
            if (file_read(stream.palette, 3, size_t(stream.colours), stream.file) != size_t(stream.colours)) {
                set_message(message, "Fehler im Anim-File");
                return -1;
            }
            stream.palette_present = true;
            continue;
        }
        if (kind != ANIM_REC_FULL_FRAME && kind != ANIM_REC_LONG_DELTA) {
            // Without the record's length nothing after it can be found.
            set_message(message, "Fehler in Animationsfile");
            return -1;
        }
        if (!stream.palette_present) {
            set_message(message, "Am Anfang muss ein Colormap-chunk liegen");
            return -1;
        }
        if (kind == ANIM_REC_FULL_FRAME) {
            uint32_t value = 0;
            if (!file_read_be32(stream.file, &value) || file_read(stream.work->data, 1, size, stream.file) != size) {
                set_message(message, "Fehler im Anim-File");
                return -1;
            }
        } else {
            // The delta is applied to the work frame left by the previous call, so frames cannot
            // be skipped or read out of order.
            int32_t value = 0, count = 0;
            uint32_t* words = read_delta(stream.file, &value, &count, max_delta_words(stream.height, stream.width));
            const char* failure =
                words ? delta_failure(anim_long_delta_apply(stream.work, words, count), "Fehler im Anim-File")
                      : "Fehler im Anim-File";
            // The words can go before failure is tested, since failure points only to string
            // literals. words may be null here, which std::free accepts.
            std::free(words);
            if (failure) {
                set_message(message, failure);
                return -1;
            }
        }
        std::memcpy(palette, stream.palette, size_t(stream.colours) * 3);
        std::memcpy(pixels, stream.work->data, size);
        return stream.frame++;
    }
}

// May be called with nothing open, as each open does. The reset comes last because it drops the
// file and work frame pointers; it also clears the flags and the budget, so a call of
// anim_stream_next afterwards gives -1.
void anim_stream_close()
{
    anim_iff_stream_close();
    if (stream.file)
        file_close(stream.file);
    anim_buffer_free(stream.work);
    stream = Stream{};
}
