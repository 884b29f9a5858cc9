// Point sets: the points of a geometric object in object space, a
// transformed copy, a selection bit set and one screen projection record
// per view that shows them.
#pragma once
#include <cstdint>
#include "base/list.h"
#include "base/util.h"
#include "base/vec.h"

struct ViewRecord;

// Screen x of a point that is not projected (behind the eye or clipped).
constexpr int32_t PTS_NOT_PROJECTED = INT32_MIN;
// Squared screen distance beyond which nothing is picked.
constexpr int PTS_PICK_LIMIT = 1000000;

struct ViewProjection {
    int32_t count;  // always the point set's count
    int32_t capacity;
    int32_t* sx;  // screen x, PTS_NOT_PROJECTED for a point not shown
    int32_t* sy;
    ViewRecord* view;         // the shell's view record; its first word is the id
    uint32_t cached_counter;  // view change counter the arrays were made for
};

struct PointSet {
    int32_t count;
    int32_t capacity;
    float *x, *y, *z;     // object space
    float *tx, *ty, *tz;  // transformed copy
    BitSet* selection;    // bit i set: point i selected
    int32_t selected_count;
    Mat4* matrix;     // carries the points into world space (set by the owner)
    ListNode* views;  // ViewProjection*
};

// Life cycle.
int pts_init(PointSet* set);
void pts_clear(PointSet* set);
void pts_destroy(PointSet* set, int free_record);
int pts_copy(const PointSet* src, PointSet* dst);

// Size.
int pts_get_count(const PointSet* set);
int pts_set_count(PointSet* set, int n);
int pts_append_point(PointSet* set);
int pts_insert_point(PointSet* set, int index);
int pts_delete_point(PointSet* set, int index);
int pts_delete_listed(PointSet* set, const ListNode* list);

// Coordinates.
int pts_set_point(PointSet* set, int i, const Vec3* p);
int pts_get_point(const PointSet* set, int i, Vec3* p);
void pts_translate(PointSet* set, const Vec3* v);
void pts_translate_listed(PointSet* set, const ListNode* list, const Vec3* v);
int pts_transform_point(PointSet* set, int i, const Mat4* m);
void pts_transform_selected(PointSet* set, const Mat4* m);
void pts_transform_by_matrix(PointSet* set, const Mat4* m);
void pts_transform_indexed(PointSet* set, int n, const int32_t* index, const Mat4* m);
void pts_transform_listed(PointSet* set, const ListNode* list, const Mat4* m);
void pts_rotate_listed_in_plane(PointSet* set, const ListNode* list, double angle, const Vec3* centre, int i, int j);
void pts_transform_helper(PointSet* set, double angle, const Vec3* centre, int i, int j);
void pts_get_bounds_all(const PointSet* set, Vec3* mn, Vec3* mx);
void pts_get_bounds(const PointSet* set, const ListNode* list, Vec3* mn, Vec3* mx);
uint32_t pts_checksum(const PointSet* set);
uint32_t pts_point_hash(const PointSet* set, int i, uint32_t size);

// Selection.
int pts_select_point(PointSet* set, int i);
int pts_deselect_point(PointSet* set, int i);
int pts_select_listed(PointSet* set, const ListNode* list);
int pts_deselect_listed(PointSet* set, const ListNode* list);
void pts_select_all(PointSet* set);
void pts_deselect_all(PointSet* set);
int pts_get_selected_count(const PointSet* set);
ListNode* pts_get_selected_list(const PointSet* set);

// Views.
int pts_add_view_proj(PointSet* set, int view);
int pts_remove_view_proj(PointSet* set, int view);
ViewProjection* pts_find_view_proj(const PointSet* set, int view);
int pts_get_view_arrays(const PointSet* set, int view, int32_t** sx, int32_t** sy);
int pts_get_screen_bounds(const PointSet* set, int view, int32_t* mn, int32_t* mx);
int pts_pick_nearest(const PointSet* set, int view, int x, int y, int* dist);
int pts_pick_nearest_indexed(const PointSet* set, int view, int x, int y, int* dist, int n, const int32_t* index);
ListNode* pts_points_in_rect(const PointSet* set, int view, const int32_t* rect);
ListNode* pts_points_in_rect_indexed(const PointSet* set, int view, const int32_t* rect, int n, const int32_t* index);
int pts_draw_in_view(const PointSet* set, int view);
int pts_mark_listed_in_view(const PointSet* set, const ListNode* list, int view);
int pts_mark_point_in_view(const PointSet* set, int i, int view);

// Duplicates: map[i] is i or an earlier point equal to it.
int pts_find_duplicates(const PointSet* set, int from, int to, float tolerance, int32_t* map, int selected_only);
