// Camera and view-plane set-up, scene bounds and the default light.
#pragma once

#include <cstdint>

#include "base/vec.h"

// A scene's camera as the reader hands it over: its placed frame, the half
// opening angle in degrees, the flag word (bit 0 depth of field) and the
// first two depth-of-field values.
struct RndSceneCamera {
    Vec3 origin;
    Vec3 x_axis;
    Vec3 y_axis;
    Vec3 z_axis;
    float angle;
    int32_t flags;
    float dof[2];
};

// View direction, right and up vectors from the eye towards the target.
void rnd_cam_view_vectors(const Vec3* eye, Vec3* direction, Vec3* right, Vec3* up, const Vec3* target);
// Lower corner of the view plane for a half opening angle in degrees.
void rnd_cam_view_plane(const Vec3* eye, const Vec3* direction, Vec3* corner, const Vec3* right, const Vec3* up,
                        double angle);
// Camera and view plane from a scene's camera.
void rnd_cam_from_scene(const RndSceneCamera* camera);
// Default camera (when setup_camera is set) and default light (when the
// scene has none). 1, or 0 when the light cannot be made.
int rnd_cam_setup(int setup_camera);
// Reads an older camera file (with its lights). 1, or 0 with the main
// error text set.
int rnd_cam_read_file(const char* name);
