// The animation packer: an animation file built frame by frame while frames
// are rendered. Beside the animation file a work file ("ANIM_INFO" header,
// then the last frame or the last two frames) holds what the next delta
// needs, so that packing may stop and go on later in another process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/anim.h"

struct AnimPackerInfo {
    char name[256];  // the animation file
    int32_t height, width;
    int32_t frame_count;  // frames appended after the first
    AnimType type;
    int32_t colour_count;
    uint8_t colours[256 * 3];  // red, green, blue per entry
    int32_t file_size;         // the animation file's size after the last whole frame
};

// Status codes of the packer calls.
enum : int {
    ANIM_PACK_OK = 0,
    ANIM_PACK_FIRST_FRAME = 1,  // building the first frame failed (append); no memory (finish)
    ANIM_PACK_ANIM_FILE = 2,    // writing the animation file failed
    ANIM_PACK_WORK_FILE = 3,    // writing the work file failed
    ANIM_PACK_NO_WORK = 4,      // a type outside 1 to 6 (append); no work file
    ANIM_PACK_BAD_WORK = 5,     // the work file cannot be read
};

// The work file's name: the animation file's name cut at the last "." of its
// last component, followed by ".tmp".
void anim_packer_work_name(const char* name, char* out, size_t size);

// Creates the animation file with its first frame and the work file. 1 with
// status 1, or 0 with status 1 to 4.
int anim_packer_append(const char* name, int height, int width, AnimType type, int colour_count, int32_t value,
                       const uint8_t* colours, const uint8_t* pixels, int* status);
// Appends one frame (height rows of width bytes). 1 with status 0, or 0 with
// status 2 to 5.
int anim_packer_add_frame(const char* name, const uint8_t* pixels, int32_t value, int* status);
// Adds the loop frames (IFF ANIM: the first two again; FLC: the ring frame back
// to the first) and deletes the work file. 1 with status 0, or 0 with a status.
int anim_packer_finish(const char* name, int* status);
// The colour table (colour count * 3 bytes) of an animation being packed.
int anim_packer_read_info(const char* name, uint8_t* colours, int* count, int* status);
