// The view registry: rectangles of a window in which the scene is drawn in
// one of six parallel directions (types 0 to 5) or through a camera (type 6),
// their projection parameters, z-buffers and change counters, and the
// projection of points into them.
#pragma once
#include <cstdint>

#include "base/list.h"
#include "base/vec.h"
#include "objects/geo/pointset.h"
#include "objects/system/services.h"

struct GEO_OBJEKT;
struct TwinWindow;

// The shell's view record. It begins with the record the object model reads
// (id, window, type, size, origin, parallel scale, change counter).
struct ShellView {
    ViewRecord head;
    int32_t has_zbuffer;
    float* zbuffer;  // width x height depth values
    // Camera: planes (D, Nx, Ny, Nz) through the eye: depth, horizontal and
    // vertical screen parameter, and the frame they were built from.
    float depth_plane[4];
    float horizontal_plane[4];
    float vertical_plane[4];
    Vec3 eye, corner, screen_x, screen_z;
    // Camera: a point at screen parameters (u, w) lands at
    // (x0 + camera_x + u * camera_scale_x, y0 + camera_y + (1 - w) * camera_scale_y).
    float camera_scale_x, camera_scale_y;
    float camera_x, camera_y;
    // Camera: the picture's frame in the view (relative to its origin).
    int32_t frame_left, frame_top, frame_width, frame_height;
    // Parallel: the reference point and the world units the view spans.
    Vec3 reference;
    float zoom;
    float base_width;  // width / display ratio
    float scale_x, scale_y;
    float ratio;  // display ratio given with the rectangle
    int32_t x_offset;
    int32_t valid;
};

// Value a z-buffer is cleared to.
constexpr float VIEW_FAR = 100000000.0f;

extern ListNode* view_list;          // ShellView*, the newest first
extern GEO_OBJEKT* view_aligned_on;  // parallel views show this object's coordinates

void view_init(void);
void view_free_all(void);
int view_create(TwinWindow* window, int type);
void view_delete(int id);
ViewRecord* view_find(int id);
ShellView* view_find_shell(int id);
int view_get_type(int id);
int view_type_of(int id);
int view_set_type(int id, int type);
int view_set_rect(int id, float ratio, int x0, int y0, int x1, int y1);
// The picture the renderer makes of a camera view: its size in pixels and
// its field ratio (the display ratio the renderer is given: the width of its
// view plane over its height). Every camera view frames that picture: the
// largest rectangle of the picture's shape centred in the view, the view
// plane spanning it from edge to edge, whatever the picture's size.
void view_set_camera_picture(int width, int height, float field_ratio);
int view_get_rect(int id, int* x0, int* y0, int* x1, int* y1);
int view_clip_to_view(int id);
int view_set_parallel(int id, const Vec3* reference, float zoom);
int view_get_parallel(int id, float* ratio, Vec3* reference, float* zoom);
int view_get_camera_frame(int id, float* ratio, Vec3* eye, Vec3* corner, Vec3* screen_x, Vec3* screen_z);
int view_set_camera_view(int id, GEO_OBJEKT* camera);
// Sets a camera view from an eye point, the camera's X and Y axes and Z
// axis (world directions) and its screen distance f.
int view_set_camera_frame(int id, const Vec3* eye, const Vec3* x, const Vec3* y, const Vec3* z, float f);
int view_align_on_object(GEO_OBJEKT* o);
int view_alloc_zbuffer(int id);
int view_clear_zbuffer(int id);
void view_free_zbuffer(int id);
int view_has_zbuffer(int id);
float* view_get_zbuffer(int id);
int view_draw_object(int id, GEO_OBJEKT* o);
// Projects the points of a set (its world copy) into one view, or with id 0
// into every view it has a record for; with a list only the listed points.
// 0 when a camera projection was stopped by waiting input.
int view_project_points(PointSet* set, int id, const ListNode* list);
void view_refresh_object_cache(PointSet* set, int id);
void view_invalidate_object_view(PointSet* set, int id);
void view_invalidate_object_caches(PointSet* set);
int view_project_object(const Vec3* point, int id, int* sx, int* sy);
// The point of a camera view's screen rectangle (the plane at the camera's
// screen distance) that projects to a screen position: 1, or 0 for a view
// that is no camera view or has no camera yet.
int view_camera_screen_point(int id, int sx, int sy, Vec3* point);
