// The animation packer and its work file.
//
// Each call reads everything it needs from the two files and keeps nothing
// in memory, so packing goes on unchanged in another process. Every append
// starts at the animation file's size recorded in the work file: the file is
// cut back to it first, which drops a frame that a failed or interrupted call
// left half written (and anything else appended since), and the counts in
// the animation file's header are taken from the work file, not from the
// animation file, for the same reason.

#include "pictures/anim_packer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "pictures/anim_internal.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct BufferFree {
    void operator()(AnimFrameBuffer* b) const { anim_buffer_free(b); }
};
using BufferPtr = std::unique_ptr<AnimFrameBuffer, BufferFree>;

struct AnimFree {
    void operator()(Animation* a) const { anim_free(a, 0, nullptr); }
};

bool chunky_type(AnimType t) { return t == ANIM_TYPE_QVL3 || t == ANIM_TYPE_QVL3_5 || t == ANIM_TYPE_FLC; }
bool iff_type(AnimType t) { return t >= ANIM_TYPE_ANIM5 && t <= ANIM_TYPE_ANIM5_HAM8; }

// The work file in memory: the header and the frames it holds.
struct Work {
    AnimPackerInfo info{};
    BufferPtr last;   // types 1, 5 and 6: the last frame
    BufferPtr older;  // types 2 to 4: the frame two back (null while only one is stored)
    BufferPtr newer;  // types 2 to 4: the last frame
    int planes = 0;   // types 2 to 4
};

void put32(Bytes& b, uint32_t v)
{
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    b.insert(b.end(), bytes, bytes + 4);
}

struct Reader {
    const Bytes& data;
    size_t at = 0;
    bool take(void* out, size_t n)
    {
        if (data.size() - at < n)
            return false;
        std::memcpy(out, data.data() + at, n);
        at += n;
        return true;
    }
    bool be16(uint16_t* v)
    {
        uint8_t b[2];
        if (!take(b, 2))
            return false;
        *v = uint16_t(b[0] << 8 | b[1]);
        return true;
    }
    bool be32(int32_t* v)
    {
        uint8_t b[4];
        if (!take(b, 4))
            return false;
        *v = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
        return true;
    }
};

size_t plane_bytes(const AnimFrameBuffer* b) { return size_t(b->height) * size_t(b->words_per_row) * 2; }

// Writes the header and the frames; a file that cannot be written whole
// never takes the work file's name.
bool write_work(const char* work_name, const Work& w)
{
    const AnimPackerInfo& info = w.info;
    Bytes b;
    const char* tag = "ANIM_INFO";
    b.insert(b.end(), tag, tag + 9);
    const size_t name_length = std::strlen(info.name);
    b.push_back(uint8_t(name_length >> 8));
    b.push_back(uint8_t(name_length));
    b.insert(b.end(), info.name, info.name + name_length);
    put32(b, uint32_t(info.frame_count));
    put32(b, uint32_t(info.height));
    put32(b, uint32_t(info.width));
    put32(b, uint32_t(info.type));
    put32(b, uint32_t(info.colour_count));
    b.insert(b.end(), info.colours, info.colours + size_t(info.colour_count) * 3);
    put32(b, uint32_t(info.file_size));
    if (chunky_type(info.type)) {
        b.insert(b.end(), w.last->data, w.last->data + size_t(info.height) * size_t(info.width));
    } else {
        const AnimFrameBuffer* frames[2] = {w.older.get(), w.newer.get()};
        put32(b, uint32_t(w.planes));
        put32(b, uint32_t(w.newer->words_per_row * 2));
        put32(b, w.older ? 2 : 1);
        for (const AnimFrameBuffer* f : frames)
            for (int p = 0; f && p < f->plane_count; p++)
                b.insert(b.end(), f->planes[p], f->planes[p] + plane_bytes(f));
    }
    // Written beside its name: the work file of the frame before stays
    // until the new one is whole.
    FileSave save;
    FILE* f = file_save_create(&save, work_name);
    if (!f)
        return false;
    bool ok = file_write(b.data(), 1, b.size(), f) == b.size();
    if (file_close(f) != 0)
        ok = false;
    return file_save_finish(save, ok) != 0;
}

// Reads the work file; with frames the stored frames too. 1, or 0 with
// status 4 (no work file) or 5 (not a work file, or damaged).
int read_work(const char* name, Work* w, bool frames, int* status)
{
    char work_name[300];
    anim_packer_work_name(name, work_name, sizeof work_name);
    FILE* f = file_open_read(work_name);
    if (!f) {
        *status = ANIM_PACK_NO_WORK;
        return 0;
    }
    const long size = file_size(f);
    Bytes data(size > 0 ? size_t(size) : 0);
    const bool read = size > 0 && file_read(data.data(), 1, data.size(), f) == data.size();
    file_close(f);
    *status = ANIM_PACK_BAD_WORK;
    if (!read)
        return 0;
    Reader r{data};
    AnimPackerInfo& info = w->info;
    char tag[9];
    uint16_t name_length = 0;
    if (!r.take(tag, 9) || std::memcmp(tag, "ANIM_INFO", 9) != 0 || !r.be16(&name_length) ||
        name_length >= sizeof info.name || !r.take(info.name, name_length))
        return 0;
    info.name[name_length] = 0;
    if (!r.be32(&info.frame_count) || !r.be32(&info.height) || !r.be32(&info.width) || !r.be32(&info.type) ||
        !r.be32(&info.colour_count))
        return 0;
    if (info.frame_count < 0 || info.height < 1 || info.width < 1 || info.height > 0xFFFF || info.width > 0xFFFF ||
        info.type < 1 || info.type > 6 || info.colour_count < 0 || info.colour_count > 256)
        return 0;
    if (!r.take(info.colours, size_t(info.colour_count) * 3) || !r.be32(&info.file_size) || info.file_size < 0)
        return 0;
    if (!frames) {
        *status = ANIM_PACK_OK;
        return 1;
    }
    if (chunky_type(info.type)) {
        w->last.reset(anim_buffer_new(ANIM_BUFFER_CHUNKY, info.height, info.width, 0));
        if (!w->last) {
            *status = ANIM_PACK_FIRST_FRAME;
            return 0;
        }
        if (!r.take(w->last->data, size_t(info.height) * size_t(info.width)))
            return 0;
    } else {
        int32_t planes = 0, row_bytes = 0, stored = 0;
        if (!r.be32(&planes) || !r.be32(&row_bytes) || !r.be32(&stored) || planes < 1 || planes > 8 ||
            row_bytes != info.width / 16 * 2 || (stored != 1 && stored != 2))
            return 0;
        w->planes = planes;
        for (int k = 0; k < stored; k++) {
            BufferPtr b(anim_buffer_new(ANIM_BUFFER_PLANAR, info.height, info.width, planes));
            if (!b) {
                *status = ANIM_PACK_FIRST_FRAME;
                return 0;
            }
            for (int p = 0; p < planes; p++)
                if (!r.take(b->planes[p], plane_bytes(b.get())))
                    return 0;
            (k + 1 == stored ? w->newer : w->older) = std::move(b);
        }
    }
    *status = ANIM_PACK_OK;
    return 1;
}

// Cuts an open file back to size and puts the position there.
bool cut_file(FILE* f, long size)
{
    return std::fflush(f) == 0 && ftruncate(fileno(f), size) == 0 && file_seek(f, size) == 0;
}

// Appends a frame to the animation file of w at the recorded size and
// patches the header; gives the new file size.
bool append_to_file(const char* name, Work* w, const AnimFrameBuffer* frame, int32_t value, long* new_size)
{
    AnimPackerInfo& info = w->info;
    FILE* f = file_open_update(name);
    if (!f)
        return false;
    const long start = info.file_size;
    bool ok = file_size(f) >= start && cut_file(f, start);
    if (ok && (info.type == ANIM_TYPE_QVL3 || info.type == ANIM_TYPE_QVL3_5)) {
        int32_t count = 0;
        uint32_t* words = anim_long_delta_encode(w->last.get(), frame, &count);
        ok = words && file_write_be16(f, ANIM_REC_LONG_DELTA) && file_write_be32(f, uint32_t(info.frame_count + 1)) &&
             file_write_be32(f, uint32_t(value)) && file_write_be32(f, uint32_t(count));
        for (int32_t i = 0; ok && i < count; i++)
            ok = file_write_u32(f, words[i]);
        std::free(words);
        *new_size = file_tell(f);
        // A colour map, the full frame and one delta per frame after the first.
        ok = ok && file_seek(f, 12) == 0 && file_write_be16(f, uint16_t(info.frame_count + 3)) &&
             file_write_be16(f, uint16_t(info.frame_count + 2));
    } else if (ok && info.type == ANIM_TYPE_FLC) {
        int32_t count = 0;
        uint16_t* words = anim_flc_delta_encode(w->last.get(), frame, &count);
        ok = words && anim_flc_write_delta(f, nullptr, words, count);
        std::free(words);
        *new_size = file_tell(f);
        ok = ok && file_seek(f, 0) == 0 && file_write_u32(f, uint32_t(*new_size)) && file_seek(f, 6) == 0 &&
             file_write_u16(f, uint32_t(info.frame_count + 2));
        if (ok && info.frame_count == 0)
            ok = file_seek(f, 84) == 0 && file_write_u32(f, uint32_t(start));
    } else if (ok) {
        const AnimFrameBuffer* ref = w->older ? w->older.get() : w->newer.get();
        ok = anim_iff_write_delta(f, ref, frame, value / 20);
        *new_size = file_tell(f);
        ok = ok && file_seek(f, 4) == 0 && file_write_be32(f, uint32_t(*new_size - 8));
    }
    if (file_close(f) != 0)
        ok = false;
    return ok && *new_size > start;
}

int fail(int* status, int code)
{
    *status = code;
    return 0;
}

}  // namespace

void anim_packer_work_name(const char* name, char* out, size_t size)
{
    std::string s = name;
    const size_t folder = s.find_last_of("/\\");
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder))
        s.resize(dot);
    std::snprintf(out, size, "%s.%s", s.c_str(), "tmp");
}

int anim_packer_append(const char* name, int height, int width, AnimType type, int colour_count, int32_t value,
                       const uint8_t* colours, const uint8_t* pixels, int* status)
{
    if (type < 1 || type > 6)
        return fail(status, ANIM_PACK_NO_WORK);
    Work w;
    if (std::strlen(name) >= sizeof w.info.name || colour_count < 0 || colour_count > 256)
        return fail(status, ANIM_PACK_FIRST_FRAME);
    char work_name[300];
    anim_packer_work_name(name, work_name, sizeof work_name);
    // An animation file named like its work file would be overwritten by it.
    if (std::strcmp(work_name, name) == 0)
        return fail(status, ANIM_PACK_WORK_FILE);

    std::unique_ptr<Animation, AnimFree> anim(anim_new(height, width, type, colour_count));
    char message[ANIM_MESSAGE_SIZE];
    if (!anim || !anim_add_colour_map(anim.get(), colour_count, colours) ||
        !anim_add_frame(anim.get(), pixels, value, message))
        return fail(status, ANIM_PACK_FIRST_FRAME);
    long size = 0;
    if (!anim_write_file(anim.get(), name, message, &size))
        return fail(status, ANIM_PACK_ANIM_FILE);

    AnimPackerInfo& info = w.info;
    std::snprintf(info.name, sizeof info.name, "%s", name);
    info.height = height, info.width = width, info.type = type;
    info.colour_count = colour_count;
    std::memcpy(info.colours, colours, size_t(colour_count) * 3);
    info.file_size = int32_t(size);
    const AnimFrameBuffer* frame = anim->work_frame;
    w.planes = frame->kind == ANIM_BUFFER_PLANAR ? frame->plane_count : 0;
    BufferPtr copy(anim_buffer_new(frame->kind, height, width, w.planes));
    if (!copy)
        return fail(status, ANIM_PACK_WORK_FILE);
    anim_buffer_copy(copy.get(), frame);
    (chunky_type(type) ? w.last : w.newer) = std::move(copy);
    if (!write_work(work_name, w))
        return fail(status, ANIM_PACK_WORK_FILE);
    *status = 1;
    return 1;
}

int anim_packer_add_frame(const char* name, const uint8_t* pixels, int32_t value, int* status)
{
    Work w;
    if (!read_work(name, &w, true, status))
        return 0;
    AnimPackerInfo& info = w.info;
    BufferPtr frame(anim_buffer_new(chunky_type(info.type) ? ANIM_BUFFER_CHUNKY : ANIM_BUFFER_PLANAR, info.height,
                                    info.width, w.planes));
    if (!frame)
        return fail(status, ANIM_PACK_ANIM_FILE);
    if (chunky_type(info.type))
        std::memcpy(frame->data, pixels, size_t(info.height) * size_t(info.width));
    else
        anim_planar_from_chunky(frame.get(), pixels, info.width);
    long size = 0;
    if (!append_to_file(name, &w, frame.get(), value, &size))
        return fail(status, ANIM_PACK_ANIM_FILE);

    info.frame_count++;
    info.file_size = int32_t(size);
    if (chunky_type(info.type)) {
        w.last = std::move(frame);
    } else {
        w.older = std::move(w.newer);
        w.newer = std::move(frame);
    }
    char work_name[300];
    anim_packer_work_name(name, work_name, sizeof work_name);
    if (!write_work(work_name, w))
        return fail(status, ANIM_PACK_WORK_FILE);
    *status = ANIM_PACK_OK;
    return 1;
}

int anim_packer_finish(const char* name, int* status)
{
    Work w;
    if (!read_work(name, &w, false, status))
        return 0;
    const AnimPackerInfo info = w.info;
    if (iff_type(info.type) || info.type == ANIM_TYPE_FLC) {
        // Read the first frames back and append them again: an IFF ANIM ends
        // with its first two frames (a one-frame file with frame 0 twice), an
        // FLC with the ring frame back to its first.
        const int wanted = info.type == ANIM_TYPE_FLC ? 1 : 2;
        const size_t size = size_t(info.height) * size_t(info.width);
        std::vector<Bytes> frames;
        char message[ANIM_MESSAGE_SIZE];
        int height = 0, width = 0, colours = 0, type = 0;
        if (!anim_stream_open(name, &height, &width, &colours, &type, message))
            return fail(status, ANIM_PACK_ANIM_FILE);
        Bytes pixels(size_t(height) * size_t(width) + 1), palette(256 * 3);
        for (int i = 0; i < wanted && i <= info.frame_count; i++) {
            if (anim_stream_next(pixels.data(), palette.data(), message) != i) {
                anim_stream_close();
                return fail(status, ANIM_PACK_ANIM_FILE);
            }
            // IFF rows read back are cut to a multiple of 16 pixels.
            Bytes frame(size, 0);
            for (int y = 0; y < height && y < info.height; y++)
                std::memcpy(frame.data() + size_t(y) * size_t(info.width), pixels.data() + size_t(y) * size_t(width),
                            size_t(width < info.width ? width : info.width));
            frames.push_back(std::move(frame));
        }
        anim_stream_close();
        if (frames.empty())
            return fail(status, ANIM_PACK_ANIM_FILE);
        while (int(frames.size()) < wanted)
            frames.push_back(frames.front());
        for (const Bytes& frame : frames)
            if (!anim_packer_add_frame(name, frame.data(), 5, status))
                return 0;
        if (info.type == ANIM_TYPE_FLC) {
            FILE* f = file_open_update(name);
            bool ok = f && file_seek(f, 6) == 0 && file_write_u16(f, uint32_t(info.frame_count + 1)) &&
                      file_seek(f, 14) == 0 && file_write_u16(f, 3);
            if (f && file_close(f) != 0)
                ok = false;
            if (!ok)
                return fail(status, ANIM_PACK_ANIM_FILE);
        }
    }
    char work_name[300];
    anim_packer_work_name(name, work_name, sizeof work_name);
    file_remove(work_name);
    *status = ANIM_PACK_OK;
    return 1;
}

int anim_packer_read_info(const char* name, uint8_t* colours, int* count, int* status)
{
    Work w;
    if (!read_work(name, &w, false, status))
        return 0;
    std::memcpy(colours, w.info.colours, size_t(w.info.colour_count) * 3);
    *count = w.info.colour_count;
    *status = ANIM_PACK_OK;
    return 1;
}
