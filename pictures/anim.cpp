// The animation object: records, work frame, frame map, seeking.

#include "pictures/anim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bfile.h"
#include "pictures/anim_internal.h"
#include "pictures/iff_chunks.h"
#include "pictures/picture.h"

namespace {

// Builds, seeks and writes animations kept as a list of records: colour maps, a full first
// picture, then deltas. anim_add_frame encodes a new picture against work_frame, the picture
// decoded last, and anim_seek_frame rebuilds a frame by applying records to that same buffer.
// current_frame and cursor tell how far the records have been applied. Except in wire animations,
// a colour map must be added before the first frame. Writing picks the file format by type,
// probing by the first four bytes.
constexpr AnimType OFFERED[] = {1, 2, 3, 4, 6};

// The caller may pass no buffer; one that is passed must hold ANIM_MESSAGE_SIZE bytes.
void set_message(char* message, const char* text)
{
    if (message)
        std::snprintf(message, ANIM_MESSAGE_SIZE, "%s", text);
}

bool chunky_type(AnimType type) { return type == ANIM_TYPE_QVL3 || type == ANIM_TYPE_QVL3_5; }
bool flc_or_chunky(AnimType type) { return type == ANIM_TYPE_FLC || chunky_type(type); }
// A range test: the IFF types must stay neighbours in the enumeration.
bool iff_type(AnimType type) { return type >= ANIM_TYPE_ANIM5 && type <= ANIM_TYPE_ANIM5_HAM8; }

}  // namespace

// Called by anim_free for an animation that still has a display window; while it is null, that
// step is skipped.
int (*anim_detach_display)(Animation* anim) = nullptr;

int anim_is_animation(const Animation* anim) { return anim && std::memcmp(anim->tag, "ANIM", 4) == 0; }

int anim_size_fits(FILE* f, int height, int width)
{
    // Widened to 64 bits before multiplying, so large sizes cannot overflow past the pixel limit.
    if (height <= 0 || width <= 0 || uint64_t(height) * uint64_t(width) > ANIM_MAX_PIXELS)
        return 0;
    const long size = file_size(f);
    return size >= 0 && img_size_fits_bytes(uint64_t(size), height, width) ? 1 : 0;
}

// Tells whether n more bytes follow the current position: at 100 in a file of 150 bytes, 50 fits
// and 51 does not. Testing size >= here first keeps the subtraction from going negative.
int anim_bytes_left(FILE* f, uint64_t n)
{
    const long here = file_tell(f), size = file_size(f);
    return here >= 0 && size >= here && n <= uint64_t(size - here) ? 1 : 0;
}

// A chunky buffer is one block with a byte per pixel; a planar one has 1 to 8 separate bit planes
// whose rows are whole 16-bit words. The caller owns the result and frees it with
// anim_buffer_free.
AnimFrameBuffer* anim_buffer_new(int kind, int height, int width, int planes)
{
    if (height < 0 || width < 0)
        return nullptr;
    auto* b = static_cast<AnimFrameBuffer*>(std::calloc(1, sizeof(AnimFrameBuffer)));
    if (!b)
        return nullptr;
    b->kind = kind, b->height = height, b->width = width;
    if (kind == ANIM_BUFFER_CHUNKY) {
        // The extra byte keeps the request above zero when height or width is 0, so a null result
        // means that memory ran out.
        b->data = static_cast<uint8_t*>(std::calloc(size_t(height) * size_t(width) + 1, 1));
        if (!b->data) {
            std::free(b);
            return nullptr;
        }
        return b;
    }
    if (planes < 1 || planes > 8) {
        std::free(b);
        return nullptr;
    }
    // Integer division drops a rest below 16 pixels: width 330 gives padded_width 320 and 20
    // words, which is 40 bytes a row.
    b->padded_width = width / 16 * 16;
    b->words_per_row = width / 16;
    b->plane_count = planes;
    for (int p = 0; p < planes; p++) {
        b->planes[p] = static_cast<uint8_t*>(std::calloc(size_t(height) * size_t(b->words_per_row) * 2 + 1, 1));
        if (!b->planes[p]) {
            // Works on a half-built buffer too, because calloc left the planes not yet reached
            // null.
            anim_buffer_free(b);
            return nullptr;
        }
    }
    return b;
}

void anim_buffer_free(AnimFrameBuffer* b)
{
    if (!b)
        return;
    std::free(b->data);
    for (auto* p : b->planes)
        std::free(p);
    std::free(b);
}

// Copies pixels between buffers of the same kind and size and silently does nothing for a null or
// a mismatch. The target keeps its own memory, so both buffers stay independent.
void anim_buffer_copy(AnimFrameBuffer* to, const AnimFrameBuffer* from)
{
    if (!to || !from || to->kind != from->kind || to->height != from->height || to->width != from->width)
        return;
    if (from->kind == ANIM_BUFFER_CHUNKY) {
        std::memcpy(to->data, from->data, size_t(from->height) * size_t(from->width));
        return;
    }
    const size_t bytes = size_t(from->height) * size_t(from->words_per_row) * 2;
    // With differing plane counts, just the planes that both buffers have are copied.
    for (int p = 0; p < from->plane_count && p < to->plane_count; p++)
        std::memcpy(to->planes[p], from->planes[p], bytes);
}

// Makes a zeroed record, not yet in any list. Contents not used by its kind stay null, which
// anim_record_free relies on.
AnimFrameRecord* anim_record_new(int kind, int frame)
{
    auto* r = static_cast<AnimFrameRecord*>(std::calloc(1, sizeof(AnimFrameRecord)));
    if (!r)
        return nullptr;
    r->kind = kind;
    r->frame = frame;
    if (kind == ANIM_REC_COLOUR_MAP) {
        // Room for all 256 colours whatever the map's length; entries beyond it stay black.
        r->colours = static_cast<uint8_t*>(std::calloc(256 * 3, 1));
        if (!r->colours) {
            std::free(r);
            return nullptr;
        }
    }
    return r;
}

// Frees the record with all it owns: words, colours, buffer and plane data. A null or a kind
// outside the known range gives 0 and frees nothing. The list node pointing to the record is not
// touched.
int anim_record_free(AnimFrameRecord* r)
{
    if (!r || r->kind < ANIM_REC_LONG_DELTA || r->kind > ANIM_REC_FLC_BLACK)
        return 0;
    std::free(r->words);
    std::free(r->colours);
    anim_buffer_free(r->buffer);
    for (auto* p : r->plane_data)
        std::free(p);
    std::free(r);
    return 1;
}

// On success the animation's list holds the record; on 0 it still belongs to the caller, who must
// free it.
int anim_append_record(Animation* anim, AnimFrameRecord* record)
{
    if (!list_append(&anim->records, intptr_t(record)))
        return 0;
    anim->record_count++;
    return 1;
}

// Notes which colour map is in force at a frame, growing the table as needed. The table does not
// own the maps; they belong to the record list.
int anim_set_frame_map(Animation* anim, int frame, AnimFrameRecord* colour_map)
{
    // Wire animations have no frame map, so there is nothing to note and that counts as success.
    if (anim->flags & ANIM_FLAG_WIRE)
        return 1;
    if (frame < 0)
        return 0;
    if (frame >= anim->frame_map_capacity) {
        // Grows by at least 100 entries. From capacity 100, frame 100 asks for 1 and gets 100,
        // making 200; frame 250 asks for 151 and gets 201, making 301.
        const int asked = frame + 1 - anim->frame_map_capacity;
        const int grow = asked > 100 ? asked + 50 : 100;
        auto* map = static_cast<AnimFrameRecord**>(
            std::realloc(anim->frame_map, sizeof(AnimFrameRecord*) * size_t(anim->frame_map_capacity + grow)));
        // A failed realloc leaves the old table valid, and the animation still points to it.
        if (!map)
            return 0;
        // realloc does not clear the added part; frames without an entry must read as null.
        for (int i = anim->frame_map_capacity; i < anim->frame_map_capacity + grow; i++)
            map[i] = nullptr;
        anim->frame_map = map;
        anim->frame_map_capacity += grow;
    }
    anim->frame_map[frame] = colour_map;
    return 1;
}

// Adds the width rule to anim_new_decoded: 322 passes for FLC but not for the QVL3 types, since
// 322 % 4 is 2.
Animation* anim_new(int height, int width, AnimType type, int colour_count)
{
    // The long-word and FLC deltas work on groups of four and two pixels.
    if ((type == ANIM_TYPE_FLC && width % 2) || ((type == ANIM_TYPE_QVL3 || type == ANIM_TYPE_QVL3_5) && width % 4))
        return nullptr;
    return anim_new_decoded(height, width, type, colour_count);
}

// Creates an empty animation without the width rule of anim_new. The work frame is not made here,
// and seeking is refused until there is one.
Animation* anim_new_decoded(int height, int width, AnimType type, int colour_count)
{
    if (height < 1 || width < 1 || colour_count < 0 || colour_count > 256)
        return nullptr;
    auto* a = static_cast<Animation*>(std::calloc(1, sizeof(Animation)));
    if (!a)
        return nullptr;
    std::memcpy(a->tag, "ANIM", 4);
    a->type = type;
    a->height = a->display_height = height;
    a->width = a->display_width = width;
    a->colour_count = colour_count;
    // No frame is decoded yet. With 0 here, a first seek to frame 0 would return early without
    // applying any record.
    a->current_frame = -1;
    a->frame_map_capacity = 100;
    a->frame_map = static_cast<AnimFrameRecord**>(std::calloc(100, sizeof(AnimFrameRecord*)));
    if (!a->frame_map) {
        std::free(a);
        return nullptr;
    }
    return a;
}

// A wire animation is a two-colour Anim5 animation with the wire flag set. It takes frames without
// a colour map, stores them in one plane and needs no frame map.
Animation* anim_new_wire(int height, int width, int background)
{
    Animation* a = anim_new(height, width, ANIM_TYPE_ANIM5, 2);
    if (!a)
        return nullptr;
    a->flags |= ANIM_FLAG_WIRE;
    std::free(a->frame_map);
    a->frame_map = nullptr;
    a->frame_map_capacity = 0;
    a->wire_background = background;
    return a;
}

int anim_free(Animation* anim, int keep_records, char* message)
{
    if (!anim_is_animation(anim)) {
        set_message(message, "Dies ist keine Animation");
        return 0;
    }
    if (anim->display_window && anim_detach_display)
        anim_detach_display(anim);
    anim->display_window = nullptr;
    // With keep_records just the list nodes go, and the records must be freed by whoever holds
    // them. Freeing a record leaves its node intact, so n->next can still be read.
    if (!keep_records)
        for (ListNode* n = anim->records; n; n = n->next)
            anim_record_free(reinterpret_cast<AnimFrameRecord*>(n->data));
    list_free(anim->records);
    anim_buffer_free(anim->work_frame);
    anim_buffer_free(anim->second_buffer);
    anim_buffer_free(anim->wire_buffer);
    std::free(anim->frame_map);
    std::memset(anim->tag, 0, 4);
    std::free(anim);
    return 1;
}

// Appends a colour map that takes effect with the next frame added. More than 256 colours are cut
// to 256; rgb must hold three bytes per colour.
int anim_add_colour_map(Animation* anim, int n, const uint8_t* rgb)
{
    if (!anim_is_animation(anim) || n < 0)
        return 0;
    if (n > 256)
        n = 256;
    AnimFrameRecord* r = anim_record_new(ANIM_REC_COLOUR_MAP, anim->frame_count);
    if (!r)
        return 0;
    std::memcpy(r->colours, rgb, size_t(n) * 3);
    if (!anim_append_record(anim, r)) {
        anim_record_free(r);
        return 0;
    }
    // The first map alone fixes the animation's colour count, from which anim_add_frame derives
    // the number of planes for IFF types.
    if (anim->colour_map_count == 0)
        anim->colour_count = n;
    anim->colour_map_count++;
    anim->current_colour_map = r;
    // Marks the new current map as not loaded yet.
    anim->palette_loaded = 0;
    return 1;
}

// Returns the running data size in bytes, not a table; 0 for anything that is not an animation.
int anim_get_colour_table(const Animation* anim) { return anim_is_animation(anim) ? anim->data_size : 0; }

// Appends one picture, given as a byte per pixel in the animation's own size. Frame 0 is stored
// whole, later ones as a delta to work_frame. Afterwards work_frame shows the new picture and the
// new frame is the current one.
int anim_add_frame(Animation* anim, const uint8_t* pixels, int32_t value, char* message)
{
    if (!anim_is_animation(anim)) {
        set_message(message, "Dies ist keine Animation");
        return 0;
    }
    if (!anim->current_colour_map && !(anim->flags & ANIM_FLAG_WIRE)) {
        set_message(message, "Zuerst Farbtabelle angeben");
        return 0;
    }
    const bool wire = anim->flags & ANIM_FLAG_WIRE;
    if (!flc_or_chunky(anim->type) && !iff_type(anim->type)) {
        set_message(message, "Unbekannter Typ");
        return 0;
    }
    // If a later step fails, frame_count has not moved, so the next attempt overwrites this entry.
    if (!anim_set_frame_map(anim, anim->frame_count, anim->current_colour_map)) {
        set_message(message, "kein Speicher");
        return 0;
    }
    const bool chunky = flc_or_chunky(anim->type);
    // Chunky buffers ignore the plane count; wire frames need a single plane.
    const int planes = wire ? 1 : chunky ? 0 : anim_iff_planes(anim->type, anim->colour_count);
    AnimFrameBuffer* buffer =
        anim_buffer_new(chunky ? ANIM_BUFFER_CHUNKY : ANIM_BUFFER_PLANAR, anim->height, anim->width, planes);
    if (!buffer) {
        set_message(message, "kein Speicher");
        return 0;
    }
    // The pixels are first brought into the layout of the type, so that the delta encoders compare
    // two buffers of the same kind.
    if (chunky)
        std::memcpy(buffer->data, pixels, size_t(anim->height) * size_t(anim->width));
    else if (wire)
        anim_wire_from_chunky(buffer, pixels, anim->width, anim->wire_background);
    else
        anim_planar_from_chunky(buffer, pixels, anim->width);

    const int frame = anim->frame_count;
    AnimFrameRecord* r = nullptr;
    if (frame == 0) {
        AnimFrameBuffer* work = anim_buffer_new(buffer->kind, anim->height, anim->width, planes);
        r = anim_record_new(chunky ? ANIM_REC_FULL_FRAME : ANIM_REC_ILBM_FRAME, 0);
        if (!work || !r || !anim_append_record(anim, r)) {
            anim_buffer_free(work);
            anim_buffer_free(buffer);
            // A plain free is enough here: the record owns no contents yet, and the buffer was
            // freed on its own.
            std::free(r);
            set_message(message, "kein Speicher");
            return 0;
        }
        r->value = value;
        // The record takes over the buffer. work_frame is a separate copy, so later deltas change
        // that and leave the stored first picture alone.
        r->buffer = buffer;
        anim_buffer_copy(work, buffer);
        anim_buffer_free(anim->work_frame);
        anim->work_frame = work;
        // For 320 x 200 pixels this gives 64000 bytes chunky, or 8000 per plane and so 40000 with
        // 5 planes.
        anim->data_size = chunky ? anim->width * anim->height : (anim->width * anim->height + 7) / 8 * planes;
    } else {
        int32_t count = 0;
        bool ok;
        if (anim->type == ANIM_TYPE_FLC) {
            uint16_t* words = anim_flc_delta_encode(anim->work_frame, buffer, &count);
            r = words ? anim_record_new(ANIM_REC_FLC_DELTA, frame) : nullptr;
            // FLC deltas are 16-bit words kept behind a 32-bit pointer: word_count counts the
            // 16-bit words, total_bytes is twice that.
            if (r)
                r->words = reinterpret_cast<uint32_t*>(words), r->word_count = count, r->total_bytes = count * 2;
            else
                std::free(words);
            ok = r != nullptr;
        } else if (chunky) {
            uint32_t* words = anim_long_delta_encode(anim->work_frame, buffer, &count);
            r = words ? anim_record_new(ANIM_REC_LONG_DELTA, frame) : nullptr;
            if (r)
                r->words = words, r->word_count = count;
            else
                std::free(words);
            // On failure the words were freed above; they never reached a record, so the shared
            // clean-up below cannot free them twice.
            ok = r != nullptr;
        } else {
            r = anim_record_new(ANIM_REC_PLANE_DELTA, frame);
            ok = r && anim_plane_delta_make(r, anim->work_frame, buffer);
        }
        // One exit for a failed encoder and a failed append; anim_record_free accepts a null
        // record.
        if (!ok || !anim_append_record(anim, r)) {
            anim_record_free(r);
            anim_buffer_free(buffer);
            set_message(message, "kein Speicher");
            return 0;
        }
        r->value = value;
        // Ten words add 20 bytes for FLC and 40 for the long-word deltas; plane deltas bring their
        // own byte total.
        anim->data_size += anim->type == ANIM_TYPE_FLC ? count * 2 : chunky ? count * 4 : r->total_bytes;
        anim_buffer_copy(anim->work_frame, buffer);
        anim_buffer_free(buffer);
    }
    // The frame counts as added from here on; the failure exits above leave frame_count as it was.
    anim->current_frame = frame;
    anim->current_value = value;
    // The old cursor was set before this record existed, so the next forward seek must search its
    // starting point anew.
    anim->cursor = nullptr;
    anim->frame_count++;
    return 1;
}

namespace {

// Applies one picture record to the work frame; 1, or 0 when its data does
// not fit the frame.
int apply_record(AnimFrameBuffer* work, const AnimFrameRecord* r)
{
    // The FLC decoders read the same memory as a byte stream.
    const auto* bytes = reinterpret_cast<const uint8_t*>(r->words);
    switch (r->kind) {
    case ANIM_REC_LONG_DELTA: return anim_long_delta_apply(work, r->words, r->word_count) == 1;
    case ANIM_REC_FLC_DELTA: return anim_flc_delta_apply(work, bytes, r->word_count * 2L);
    case ANIM_REC_FLC_BRUN: return anim_flc_brun_decode(work, bytes, r->total_bytes);
    case ANIM_REC_FLC_LINES: return anim_flc_lines_apply(work, bytes, r->total_bytes);
    case ANIM_REC_FLC_BLACK: anim_flc_black(work); return 1;
    case ANIM_REC_PLANE_DELTA:
        // A bad plane stops the loop with the earlier planes already changed, so after a 0 the
        // work frame no longer shows a valid frame.
        for (int p = 0; p < work->plane_count; p++)
            if (!anim_plane_delta_apply(work, p, r->plane_data[p], r->plane_bytes[p]))
                return 0;
        return 1;
    case ANIM_REC_FULL_FRAME:
    case ANIM_REC_ILBM_FRAME: anim_buffer_copy(work, r->buffer); return 1;
    // Other kinds leave the picture as it is and do not end a seek.
    default: return 1;
    }
}

// Clears the work frame before the records are applied from the first: a
// file's first frame may change only some of its pixels.
void clear_work_frame(AnimFrameBuffer* work)
{
    if (work->kind == ANIM_BUFFER_CHUNKY) {
        std::memset(work->data, 0, size_t(work->height) * size_t(work->width));
        return;
    }
    for (int p = 0; p < work->plane_count; p++)
        std::memset(work->planes[p], 0, size_t(work->height) * size_t(work->words_per_row) * 2);
}

}  // namespace

// Brings work_frame to the wanted frame. Going forward it applies just the records after the
// current frame, going back it starts again at the first: from 7 to 9 it applies 8 and 9, from 7
// to 3 it replays 0 to 3. error must not be null; it gets 3 for no animation, 2 for a frame out of
// range or a missing work frame, and 4 for a record that cannot be applied.
int anim_seek_frame(Animation* anim, int frame, int* error)
{
    *error = 0;
    if (!anim_is_animation(anim)) {
        *error = 3;
        return 0;
    }
    if (frame < 0 || frame >= anim->frame_count || !anim->work_frame) {
        *error = 2;
        return 0;
    }
    // The work frame already shows this frame; cursor and colour map stay as they are.
    if (frame == anim->current_frame)
        return 1;
    // The start for a step back, and for a first seek with current_frame at -1.
    ListNode* n = anim->records;
    if (frame > anim->current_frame && anim->cursor)
        n = anim->cursor;
    else if (frame > anim->current_frame) {
        // The cursor is reset after a frame is added: go on behind the
        // records of the current frame.
        for (ListNode* m = anim->records; m; m = m->next) {
            auto* r = reinterpret_cast<AnimFrameRecord*>(m->data);
            if (r->frame > anim->current_frame)
                break;
            // Colour maps are passed over here, because a map added after frame 4 already carries
            // frame number 5. Starting right behind the last picture record of frame 4, the seek
            // meets that map before the picture of frame 5.
            if (r->kind != ANIM_REC_COLOUR_MAP && r->frame == anim->current_frame)
                n = m->next;
        }
    }
    if (n == anim->records)
        clear_work_frame(anim->work_frame);
    // The colour map in force is the last one met up to the target. A frame
    // read from a file may have several records (one per picture chunk):
    // all of the target's are applied. A record that cannot be applied ends
    // the seek: no frame is built on a broken one.
    AnimFrameRecord* colour_map = nullptr;
    for (; n; n = n->next) {
        auto* r = reinterpret_cast<AnimFrameRecord*>(n->data);
        // Relies on the records standing in ascending frame order.
        if (r->frame > frame)
            break;
        if (r->kind == ANIM_REC_COLOUR_MAP) {
            colour_map = r;
            continue;
        }
        if (!apply_record(anim->work_frame, r)) {
            // The work frame may be half changed. With -1 and no cursor, the next seek clears it
            // and starts from the first record.
            anim->current_frame = -1;
            anim->cursor = nullptr;
            *error = 4;
            return 0;
        }
        anim->current_value = r->value;
    }
    // On a forward seek that meets no map colour_map is null, and the current map stays in force.
    if (colour_map && colour_map != anim->current_colour_map) {
        anim->current_colour_map = colour_map;
        anim->palette_loaded = 0;
    }
    anim->current_frame = frame;
    // The first record behind the target, or null at the end of the list; the next forward seek
    // goes on from there.
    anim->cursor = n;
    return 1;
}

// Writes at most n types and returns how many; types must have room for n entries.
int anim_list_types(AnimType* types, int n)
{
    int count = 0;
    for (AnimType t : OFFERED)
        if (count < n && count < 5)
            types[count++] = t;
    return count;
}

// Type 5 shares its name with type 1 but is not among the offered types.
const char* anim_type_name(AnimType type)
{
    switch (type) {
    case 1:
    case 5: return "Qvl3-PC";
    case 2: return "Anim5";
    case 3: return "Anim5-Ham";
    case 4: return "Anim5-Ham8";
    case 6: return "FLC";
    default: return "Dummy";
    }
}

int anim_write_file(Animation* anim, const char* name, char* message, long* size)
{
    if (!anim_is_animation(anim)) {
        set_message(message, "Dies ist keine Animation");
        return 0;
    }
    // The animation keeps this name, cut to its field, even if writing then fails.
    std::snprintf(anim->name, sizeof anim->name, "%s", name);
    if (chunky_type(anim->type))
        return anim_write_stream(name, anim, message, size);
    if (iff_type(anim->type))
        return anim_write_iff(name, anim, message, size);
    if (anim->type == ANIM_TYPE_FLC)
        return anim_write_flc(name, anim, message, size);
    set_message(message, "Unbekannter Typ");
    return 0;
}

// Reads just enough of a file to describe it. "FORM" is taken as an IFF animation, "ANIM" as the
// program's own stream, and anything else is tried as FLC. The output values are set on success
// alone.
int anim_probe_file(const char* name, int* width, int* height, int* colours, int* frames, int* type, char* message)
{
    char text[ANIM_MESSAGE_SIZE];
    FILE* f = file_open_read(name);
    if (!f) {
        std::snprintf(text, sizeof text, "Animationsdatei nicht zu oeffnen : %s", name);
        set_message(message, text);
        return 0;
    }
    // Zeroed so that a file shorter than four bytes matches neither word and goes to the FLC
    // reader.
    char magic[4] = {};
    if (file_read(magic, 1, 4, f) == 4 && std::memcmp(magic, "FORM", 4) == 0) {
        // FORM ANIM, FORM ILBM, then chunks up to the BMHD.
        char id[4];
        uint32_t size = 0;
        IffBitmapHeader bmhd;
        bool ok = file_read_be32(f, &size) && file_read(id, 1, 4, f) == 4 && std::memcmp(id, "ANIM", 4) == 0 &&
                  file_read(id, 1, 4, f) == 4 && std::memcmp(id, "FORM", 4) == 0 && file_read_be32(f, &size) &&
                  file_read(id, 1, 4, f) == 4 && std::memcmp(id, "ILBM", 4) == 0;
        bool found = false;
        // Other chunks are skipped until the bitmap header has been read or the chunks end.
        while (ok && !found && iff_read_chunk(f, id, &size)) {
            if (std::memcmp(id, "BMHD", 4) == 0)
                found = iff_read_bmhd(f, size, &bmhd);
            else
                ok = iff_skip_chunk(f, size);
        }
        file_close(f);
        // found is tested first because bmhd is not filled without it. The plane count is then
        // limited to 1 to 8 for the shift below: 5 planes give 32 colours. The frame count is
        // reported as -1, as reading stops at the bitmap header.
        if (!found || bmhd.nplanes < 1 || bmhd.nplanes > 8) {
            std::snprintf(text, sizeof text, "Falsches Dateiformat : %s", name);
            set_message(message, text);
            return 0;
        }
        *width = bmhd.w, *height = bmhd.h, *colours = 1 << bmhd.nplanes, *frames = -1, *type = 2;
        return 1;
    }
    if (std::memcmp(magic, "ANIM", 4) != 0) {
        FlcHeader flc;
        // Back to the start, since the header reader needs the four bytes already consumed.
        file_seek(f, 0);
        const int ok = anim_flc_read_header(f, &flc, message);
        file_close(f);
        if (!ok)
            return 0;
        *width = flc.width, *height = flc.height, *colours = 256, *frames = flc.frames, *type = 6;
        return 1;
    }
    file_seek(f, 0);
    // Six 16-bit big-endian values follow the tag; records is read just to reach the frame count
    // behind it.
    uint16_t t = 0, w = 0, h = 0, c = 0, records = 0, count = 0;
    const bool ok = file_read(magic, 1, 4, f) == 4 && std::memcmp(magic, "ANIM", 4) == 0 && file_read_be16(f, &t) &&
                    file_read_be16(f, &w) && file_read_be16(f, &h) && file_read_be16(f, &c) &&
                    file_read_be16(f, &records) && file_read_be16(f, &count);
    file_close(f);
    if (!ok || t != 1 || c > 256) {
        std::snprintf(text, sizeof text, "Falsches Dateiformat : %s", name);
        set_message(message, text);
        return 0;
    }
    *width = w, *height = h, *colours = c, *frames = count, *type = 1;
    return 1;
}
