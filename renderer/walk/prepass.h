// Primary-ray pre-pass: which primitives can a camera ray of a line meet?
//
// Before a frame every point is projected onto the picture; triangles are
// clipped to a view pyramid twice as wide and high as the picture, each
// visible primitive gets its screen bounds (in sub-sample units, 1 / k of a
// pixel) and its farthest distance from the eye, and the candidates are
// sorted by their first row. For every line the pre-pass then gives the
// span entries of the primitives whose bounds cover it: the interval of
// columns the primitive covers on that line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/vec.h"
#include "renderer/pool.h"

// A primitive as the camera sees it: a whole primitive or a clip piece.
struct RndCandidate {
    int32_t prim;       // primitive number (a clip piece names the triangle it was cut from)
    int32_t tri;        // index of its projected triangle (a clip piece), or RND_TRI_VIEWED or -1 (a sphere)
    int32_t first_row;  // screen bounds in sub-sample units
    int32_t last_row;
    int32_t first_col;
    int32_t last_col;
    float far;           // farthest distance from the eye
    int32_t whole_line;  // a sphere around the eye's plane: every column of a cut line
    int32_t corner[3];   // a whole triangle's points (RND_TRI_VIEWED), else 0
};

// The tri of a whole triangle inside the viewing pyramid: its corners are
// the projected points named in the candidate, kept for the frame, and
// need no table of their own.
constexpr int32_t RND_TRI_VIEWED = -2;

// Projected corners of a clip piece, in sub-sample units.
struct RndProjTri {
    double col[3];
    double row[3];
};

// The order in which the line tracer takes the spans of a line: farthest
// first, and of two equally far the lower candidate index first.
inline bool rnd_span_before(float far_a, int32_t cand_a, float far_b, int32_t cand_b)
{
    if (far_a != far_b)
        return far_a > far_b;
    return cand_a < cand_b;
}

// One primitive on one line: its column interval (sub-sample units).
struct RndSpan {
    int32_t cand;   // candidate index
    int32_t prim;   // primitive number
    float far;      // farthest distance (sort key of the line tracer)
    double xs, xe;  // covers columns c with xs < c <= xe
};

struct RndPrepass {
    int width, height, k;            // picture size and supersampling factor
    Vec3 eye, origin, hspan, vspan;  // view set-up of the frame
    double depth_plane[4], col_plane[4], row_plane[4];
    // Tables of the size of the scene, in large pages when large: a large
    // scene's first frame would otherwise fault in thousands of small pages.
    std::vector<RndCandidate, RndBigAlloc<RndCandidate>> cand;  // sorted by first row
    std::vector<RndProjTri, RndBigAlloc<RndProjTri>> tris;      // the clip pieces' corners
    // Candidates whose rows cover the current line, in the order of
    // rnd_span_before.
    std::vector<int32_t> active;
    size_t cursor;  // next candidate to activate
};

extern RndPrepass rnd_prepass;

// Projection of a point: column and row as fractions of the picture
// (0 at the left and top); 1 when the point lies in front of the eye.
int rnd_prepass_project_point(const Vec3* p, double* col, double* row);

// Sets up the frame: planes, projection, clipping, bounds, candidates.
// 1, or 0 without memory.
int rnd_prepass_frame(int height, int width, int k, const Vec3* eye, const Vec3* origin, const Vec3* hspan,
                      const Vec3* vspan);
// A line's spans come in two steps, so that lines handed out in order can
// be traced on several threads: advance moves the active candidates on to
// sub-row r (line y has r = y x k; rows in order, one caller at a time);
// spans makes the spans of a copy of them (or of rnd_prepass.active) on
// sub-row r into spans, on any thread, the line's plane (unit normal,
// constant) deciding the sphere spans. Both 1, or 0 without memory.
int rnd_prepass_advance(int r);
int rnd_prepass_spans(int r, const double plane[4], const std::vector<int32_t>& active, std::vector<RndSpan>* spans);
// Span of a sphere on a line plane: 1 with the left and right columns
// (fractions of the picture width), 0 when the plane misses it.
int rnd_prepass_sphere_row(const Vec3* centre, double radius, const double plane[4], double* left, double* right);
// The span of candidate c on sub-row r: 1, or 0 when it misses the row.
int rnd_prepass_span(int32_t c, int r, const double plane[4], RndSpan* s);
// Copies the current line's active candidates into a list of the line's
// own (the antialiasing reads a line's and its predecessor's after the
// pre-pass has moved on): 1, or 0 without memory.
int rnd_prepass_copy_list(std::vector<int32_t>* list);
// Gives back a line's lists (its spans and its active candidates) when the
// line's slot is done with them.
void rnd_prepass_free_list(std::vector<RndSpan>* spans, std::vector<int32_t>* active);
// Forgets the frame's candidates and clip pieces, which primitives the
// camera sees: the next frame's pre-pass works them out anew.
void rnd_prepass_clear_marks();
// The same, and gives back the tables' room when they are large.
void rnd_prepass_free();
