// The animation-job record with its render parameters, and the job file:
// "JOB2" and the record's fields one by one in their order, big-endian, the
// seven names as strings of a 16-bit length and the bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum { AJOB_NAME_LEN = 256 };

struct RenderParams {
    char name[AJOB_NAME_LEN];
    char save_name[AJOB_NAME_LEN];
    int32_t shadows;
    int32_t ray_depth;
    int32_t height;
    int32_t width;
    int32_t antialias;
    int32_t picture_type;
    uint32_t flags;  // 8 save under the save name, 16 single-picture render
};

struct AnimJob {
    char job_name[AJOB_NAME_LEN];
    char scene_name[AJOB_NAME_LEN];
    RenderParams render;
    float start_time;
    float end_time;
    int32_t frame_count;
    int32_t current_frame;
    int32_t colour_count;
    int32_t dither;
    int32_t anim_type;
    char anim_name[AJOB_NAME_LEN];
    int32_t cmap_type;
    int32_t keep_cmap;
    char cmap_pattern[AJOB_NAME_LEN];
    int32_t keep_rgb;
    char rgb_pattern[AJOB_NAME_LEN];
    int32_t state[5];      // animator state, progress marks, half-frame switch, a further word
    int32_t settings[10];  // reserved, in-progress mark, first and last frame, unlocked, options, 4 reserved
    float display_ratio;
};

// Gives the first configured render resolution (the shell adds 160 x 128 to
// an empty list first); without it a new job gets 160 x 128.
extern int (*ajob_first_resolution)(int* width, int* height);

// A job with the defaults of a new one (the first configured resolution);
// the names start from the current scene file name. None without memory.
AnimJob* ajob_create(void);
void ajob_free(AnimJob* job);

// The job file (the caller opens and closes it). Codes of the scene file:
// 3 read/write error, short file or a time or ratio that is not finite, 4
// not a job file, 10 no memory.
AnimJob* scn_read_job(FILE* f, uint32_t* code);
int scn_write_job(FILE* f, const AnimJob* job, uint32_t* code);

// The checks before a start or a save: 1, or 0 with the reason in error
// (at least 256 bytes). The strict form also wants a scene file and a width
// divisible by 8 when option 64 is set.
int ajob_check(const AnimJob* job, char* error, int strict);

// The name of frame `frame` from a pattern: "?" becomes the number with at
// least three digits, "*" the plain number; without a wildcard the number
// is appended.
void animator_frame_name(const char* pattern, int frame, char* out, size_t size);
