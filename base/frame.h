// Local coordinate frame.
//
// The frame every geometric object, camera and light carries: an origin,
// three axis vectors, a uniform scale, three rotation angles kept for the
// user, and a 4x4 matrix derived from the rest. The matrix has the rows
// X·scale, Y·scale, Z·scale and the origin, so a point p of the frame's own
// space maps to its parent's space as p·matrix.
//
// Every operation that changes axes, origin or scale ends with
// frame_rebuild, which rewrites the matrix and counts the change counter up
// by exactly one; code that remembers the counter can tell a change. The
// axes are never re-normalised. A frame lives inside its owner's record.
#pragma once

#include <cstdint>

#include "base/vec.h"

struct Frame {
    Vec3 origin;       // position in the parent's coordinates
    Vec3 x_axis;       // X axis
    Vec3 y_axis;       // Y axis
    Vec3 z_axis;       // Z axis
    float scale;       // uniform scale, 1 for the identity
    float angles[3];   // user's rotation angles a1, a2, a3 (radians)
    Mat4 matrix;       // derived: never set directly
    float unused[16];  // neither set nor read by the frame operations
    int32_t changes;   // change counter; only grows
    int32_t flags;     // 0 after frame_init and frame_set; not used here
};

static_assert(sizeof(Frame) == 200, "Frame layout");

// The identity frame: counter 1, flag 0 (the matrix is written directly).
void frame_init(Frame* frame);
// Copies origin, axes and scale, counter 1, flag 0, then rebuilds (counter 2).
void frame_set(Frame* frame, const Vec3* origin, const Vec3* x, const Vec3* y, const Vec3* z, double scale);
// Rewrites the matrix from axes, scale and origin; counts the change counter up.
void frame_rebuild(Frame* frame);

// Moving and scaling.
void frame_translate(Frame* frame, const Vec3* vector);  // origin += vector
void frame_set_scale(Frame* frame, double scale);
int frame_move_along_x(Frame* frame, double distance);  // by X·distance; 1
int frame_move_along_y(Frame* frame, double distance);  // by Y·distance; 1
int frame_move_along_z(Frame* frame, double distance);  // by Z·distance; 1

// Turning about the frame's own axes (the stored angles stay); 1.
int frame_rotate_x(Frame* frame, double angle);  // turns Y and Z
int frame_rotate_y(Frame* frame, double angle);  // turns X and Z
int frame_rotate_z(Frame* frame, double angle);  // turns X and Y
// Turns the axes in the plane of world coordinates i and j (0 = x, 1 = y,
// 2 = z) by the given sine and cosine, and the origin about `centre` when
// one is given (null: the origin stays). 1; 0 without a change when i or j
// is not an axis index.
int frame_rotate_in_plane(Frame* frame, const Vec3* centre, double sine, double cosine, int i, int j);
// Carries the frame through a matrix: the origin as a point, the axes as
// directions; the scale stays.
void frame_transform(Frame* frame, const Mat4* m);

// User angles.
// Derives the three angles from the axes, choosing of the two solutions the
// one nearer the stored angles; stores them in the frame and gives them
// (any output may be null). No rebuild.
void frame_get_angles(Frame* frame, float* a1, float* a2, float* a3);
// Builds the axes from three angles; the angle fields receive −a1, a2, a3.
void frame_set_angles(Frame* frame, double a1, double a2, double a3);
// b − a wrapped into [−3.14159, 3.14159]; 0 when |b − a| is more than 10000.
double frame_angle_diff(double a, double b);
// The second solution of the same rotation.
void frame_alt_angles(double a1, double a2, double a3, double* b1, double* b2, double* b3);
// Sum of the magnitudes of the three wrapped angle differences.
double frame_angle_distance(double p1, double p2, double p3, double q1, double q2, double q3);
