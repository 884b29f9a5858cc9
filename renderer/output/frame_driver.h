// The frame driver: renders one picture of the loaded scene line by line.
//
// It prepares the tracer for the scene, applies the half-frame shift, sets
// up the pre-pass, then for every line computes the primary ray directions,
// lets the line tracer colour the line and writes it through the picture
// front end (and, with depth of field, into the depth map). A picture can be
// continued from a resume file lying beside it. Stop requests are looked at
// between lines; a stop deletes the picture being written.
#pragma once

#include <cstdint>
#include <string>

#include "base/vec.h"
#include "renderer/settings.h"
#include "renderer/walk/traverse.h"

// Runs the program's message pump (rnd_hooks.event_hook) when it has one,
// on the main thread only: on a line worker it does nothing.
void rnd_event_pump();

// Shows the main error text: a notice box through the hook when one is
// installed and the renderer is not remote-controlled, else standard error.
void rnd_report_error();
void rnd_report_done();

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
int rnd_line_buffers(int width);
void rnd_line_buffers_free();

void rnd_half_frame_shift(const Vec3* vspan, int height);
int rnd_grid_prepare(int force);
// Per-scene tracer set-up (tables, triangle planes, point normals, grid
// module) when the scene is new or its tables changed; the camera-relative
// plane constants every time. 1, or 0 with "kein Speicher".
int rnd_frame_scene_prepare();
// Renders a frame. 1 on success or a stop, 0 with the error text set.
int rnd_render_frame(const char* scene_name, int width, int height, const char* picture_name);
int rnd_frame_lines(int width, int height, const char* picture_name);
// Frees what the tracer holds for the scene (grid, pre-pass, tables).
void rnd_frame_scene_free();

// Steps that come with later parts of the renderer; they do nothing yet.
int rnd_grid_file_write(const char* scene_name);
