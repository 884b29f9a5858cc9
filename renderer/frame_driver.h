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

#include "base/vec.h"

// Render settings kept by the shell and the render script.
extern int rnd_antialias_level;   // 0-3
extern int rnd_supersample;       // k: 2, or 3 for level 4
extern int rnd_half_frame;
extern int rnd_write_grid;        // KALTO_SCHREIBE_GITTER
extern int rnd_output_type;       // picture type; -1: the configured RGB_FILE type
extern int rnd_remote_mode;       // run under remote control: never wait for a click
extern volatile int rnd_stop_request;  // a stop was asked for (discards the picture)
extern int rnd_new_scene;         // a scene was loaded since the last frame

// Window-system message pump (the shell installs it); called between lines,
// every 65536 rays and while the grid storage grows.
using RndPumpHook = void (*)();
extern RndPumpHook rnd_event_hook;
void rnd_event_pump();

// Shows the main error text: a notice box through the hook when one is
// installed and the renderer is not remote-controlled, else standard error.
using RndNoticeHook = void (*)(const char* text);
extern RndNoticeHook rnd_notice_hook;
void rnd_report_error();
void rnd_report_done();

// Line buffers of a frame (rows of width + 10 entries).
struct LineBuffers {
    int width;
    uint8_t* cur[3];
    uint8_t* prev[3];
    uint8_t* out[3];
    int32_t* cur_objects;   // object first hit per pixel (32-bit: any count)
    int32_t* prev_objects;
    int32_t* materials;
    float* cur_depth;
    float* prev_depth;
    Vec3* directions;
    float* dof_row;         // depth-map row (with depth of field)
};
extern LineBuffers rnd_lines;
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
int rnd_flare_setup();
int rnd_antialias_alloc(int width);
void rnd_antialias_free();
int rnd_grid_file_write(const char* scene_name);
