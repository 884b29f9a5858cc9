// Animations in memory: a list of records (colour maps, a full first frame,
// then one delta per frame) and a work frame holding the picture decoded
// last. Recorded frame by frame, written to and read from animation files,
// and played by applying the records in order.
#pragma once

#include <cstdint>

#include "base/list.h"

// Animation types.
using AnimType = int32_t;
enum : AnimType {
    ANIM_TYPE_QVL3 = 1,        // the suite's own stream
    ANIM_TYPE_ANIM5 = 2,       // IFF ANIM
    ANIM_TYPE_ANIM5_HAM = 3,   // IFF ANIM, HAM6
    ANIM_TYPE_ANIM5_HAM8 = 4,  // IFF ANIM, HAM8
    ANIM_TYPE_QVL3_5 = 5,      // own stream with the type word 5 (not offered, not read)
    ANIM_TYPE_FLC = 6,
};

// Record kinds.
enum : int {
    ANIM_REC_LONG_DELTA = 1,
    ANIM_REC_COLOUR_MAP = 2,
    ANIM_REC_FULL_FRAME = 3,
    ANIM_REC_PLANE_DELTA = 4,
    ANIM_REC_ILBM_FRAME = 5,
    ANIM_REC_FLC_BRUN = 6,
    ANIM_REC_FLC_DELTA = 7,
    ANIM_REC_FLC_LINES = 8,  // FLC byte-wise line delta
    ANIM_REC_FLC_BLACK = 9,  // FLC frame of colour index 0
};

constexpr int ANIM_BUFFER_PLANAR = 2;
constexpr int ANIM_BUFFER_CHUNKY = 3;

struct AnimFrameBuffer {
    int kind;  // ANIM_BUFFER_CHUNKY or ANIM_BUFFER_PLANAR
    int height, width;
    uint8_t* data;  // chunky: height rows of width bytes
    // planar: width rounded down to 16, words per plane row, planes
    int padded_width, words_per_row, plane_count;
    uint8_t* planes[8];
};

struct AnimFrameRecord {
    int kind;
    int frame;      // the frame the record belongs to (0 for the first)
    int32_t value;  // the caller's number stored with the frame
    // Kind 1: long-word delta words. Kind 7: word count and 16-bit words.
    int32_t word_count;
    uint32_t* words;
    // Kind 2: 256 entries of red, green, blue.
    uint8_t* colours;
    // Kinds 3 and 5: the frame.
    AnimFrameBuffer* buffer;
    // Kind 4: total bytes, bytes of each plane and their data. Kinds 6 and
    // 8: total bytes and data (in words).
    int32_t total_bytes;
    int32_t plane_bytes[8];
    uint8_t* plane_data[8];
};

struct Animation {
    char tag[4];  // "ANIM"
    AnimType type;
    int32_t flags;  // bit 0: two-colour wire-frame animation
    char name[200];
    int32_t record_count;
    int32_t frame_count;
    int32_t colour_map_count;
    int32_t height, width;
    int32_t display_height, display_width;
    int32_t colour_count;
    int32_t data_size;
    int32_t current_frame;
    AnimFrameBuffer* work_frame;
    AnimFrameBuffer* second_buffer;
    AnimFrameRecord* current_colour_map;
    int32_t frame_map_capacity;
    AnimFrameRecord** frame_map;  // null for wire-frame animations
    ListNode* records;
    ListNode* cursor;
    void* display_window;
    int32_t display_x, display_y;
    void* dib_output;
    int32_t palette_loaded;
    int32_t current_value;
    AnimFrameBuffer* wire_buffer;
    int32_t wire_background;
};

constexpr int ANIM_FLAG_WIRE = 1;
constexpr int ANIM_MESSAGE_SIZE = 200;

// Detaches an animation from its display window; set by the playback helpers
// when they attach one, so that anim_free closes the display output too.
extern int (*anim_detach_display)(Animation* anim);

Animation* anim_new(int height, int width, AnimType type, int colour_count);
Animation* anim_new_wire(int height, int width, int background);
int anim_free(Animation* anim, int keep_records, char* message);
int anim_add_colour_map(Animation* anim, int n, const uint8_t* rgb);
int anim_get_colour_table(const Animation* anim);
int anim_add_frame(Animation* anim, const uint8_t* pixels, int32_t value, char* message);
int anim_probe_file(const char* name, int* width, int* height, int* colours, int* frames, int* type, char* message);
Animation* anim_read_file(const char* name, void (*progress)(long position), char* message);
int anim_write_file(Animation* anim, const char* name, char* message, long* size);
// Brings the work frame to the frame: 1, or 0 with the error 3 (not an
// animation), 2 (no such frame) or 4 (a record up to the frame cannot be
// applied; the next seek starts again from the first record).
int anim_seek_frame(Animation* anim, int frame, int* error);
int anim_list_types(AnimType* types, int n);
const char* anim_type_name(AnimType type);

// The suite's own stream (type 1).
int anim_write_stream(const char* name, Animation* anim, char* message, long* size);
int anim_stream_open(const char* name, int* height, int* width, int* colours, int* type, char* message);
int anim_stream_next(uint8_t* pixels, uint8_t* palette, char* message);
void anim_stream_close();

// Helpers shared by the animation modules.
AnimFrameBuffer* anim_buffer_new(int kind, int height, int width, int planes);
void anim_buffer_free(AnimFrameBuffer* buffer);
void anim_buffer_copy(AnimFrameBuffer* to, const AnimFrameBuffer* from);
AnimFrameRecord* anim_record_new(int kind, int frame);
int anim_record_free(AnimFrameRecord* record);
int anim_is_animation(const Animation* anim);
// Appends a record and counts it.
int anim_append_record(Animation* anim, AnimFrameRecord* record);
// Sets the colour map in force for a frame, growing the map as needed
// (nothing for wire-frame animations).
int anim_set_frame_map(Animation* anim, int frame, AnimFrameRecord* colour_map);

// Long-word deltas of 8-bit chunky frames (width / 4 columns of 32-bit words).
// Encodes old -> new into a new array of *count words (malloc).
uint32_t* anim_long_delta_encode(const AnimFrameBuffer* old_frame, const AnimFrameBuffer* new_frame, int32_t* count);
// Applies a delta: 1; 0 when the words run out or one covers no row;
// ANIM_BAD_OP_CODE for an op-code the delta does not know ("Falscher
// Op-Code").
constexpr int ANIM_BAD_OP_CODE = -1;
int anim_long_delta_apply(AnimFrameBuffer* frame, const uint32_t* words, int32_t count);
