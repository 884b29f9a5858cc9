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
#include "renderer/frame_state.h"
#include "renderer/settings.h"
#include "renderer/walk/traverse.h"

// Shows the main error text: a notice box through the hook when one is
// installed and the renderer is not remote-controlled, else standard error.
void rnd_report_error();
void rnd_report_done();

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
