// The state of the frame being rendered, shared by the frame driver, the
// line loop, the shading and the scene store: the line buffers, the media
// around the eye, the picture's size and names, the stop request; and the
// message pump every part runs while it works.
#pragma once

#include <cstdint>
#include <string>

#include "base/vec.h"

// Runs the program's message pump (rnd_hooks.event_hook) when it has one,
// on the main thread only: on a line worker it does nothing.
void rnd_event_pump();

// The media bodies that hold a ray segment (material numbers).
constexpr int RND_INSIDE_MAX = 20;
struct InsideList {
    int32_t count;
    int32_t body[RND_INSIDE_MAX];
};

// Line buffers of a frame (rows of width + 10 entries).
struct LineBuffers {
    int width;
    uint8_t* cur[3];
    uint8_t* prev[3];
    uint8_t* out[3];
    int32_t* cur_objects;  // object first hit per pixel (32-bit: any count)
    int32_t* prev_objects;
    int32_t* materials;
    float* cur_depth;
    float* prev_depth;
    Vec3* directions;
    float* dof_row;  // depth-map row (with depth of field)
};

// What a render computes and the tracer shares while it runs.
struct RndFrameState {
    volatile int stop_request = 0;  // a stop was asked for (discards the picture)
    LineBuffers lines = {};
    int depth_map_on = 0;                // distances are wanted for the depth map
    InsideList camera_inside = {0, {}};  // media bodies around the eye
    double scene_diagonal = 0.0;         // of the scene box holding the eye
    int pic_width = 0;                   // size of the picture being rendered
    int pic_height = 0;
    // The picture the last frame wrote, for the post pass: its name (empty
    // when none was written), the work file the frame wrote in its place
    // when the post pass makes the picture (empty when the frame wrote the
    // picture itself), the type written, the type the finished picture must
    // have (frames with flares or depth of field are written as Kalto
    // pictures first) and the depth map's name.
    std::string picture;
    std::string work_picture;
    int picture_type = 0;
    int final_type = 0;
    std::string depth_name;
};
extern RndFrameState rnd_frame;

// What the tracer built for the loaded scene (grid, pre-pass, tables, line
// buffers) goes with the scene: the frame driver names here how it is freed,
// and the scene store calls it when the scene is deleted. Null: nothing to free.
extern void (*rnd_frame_scene_free_hook)();
