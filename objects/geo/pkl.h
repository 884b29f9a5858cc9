// Plot-body lists ("Plotkoerper-Liste"): identified lists of geometric
// objects together with the views that show them. Adding an object makes it
// known to every view of the list; plotting draws the list into a view.
#pragma once
#include <cstdint>

struct ListNode;
struct GEO_OBJEKT;
struct Vec3;

struct PKL {
    int32_t id;
    int32_t changed;  // 1 while the objects are in an interactive edit
    int32_t view_count;
    ListNode* views;  // view ids, newest first
    int32_t object_count;
    ListNode* objects;  // GEO_OBJEKT*, in plotting order
};

typedef void (*PklListener)(GEO_OBJEKT* o);
typedef int (*PklObjectFn)(GEO_OBJEKT* o);
typedef int (*PklBeforeFn)(void);

// Program-wide state.
extern int pkl_current_id;  // the list the user works in
extern int pkl_main_id;     // the main list, kept by the shell

// Lists.
int pkl_new(void);
void pkl_free(int id);
void pkl_free_all(void);
PKL* pkl_find(int id);
int pkl_contains(int id, GEO_OBJEKT* o);
ListNode* pkl_get_objects(int id);
int pkl_for_each_object(int id, PklObjectFn fn);
GEO_OBJEKT* pkl_count_matching(int id, PklObjectFn fn);
// Takes the object out of every list that holds it (a geometric object
// being released).
void pkl_remove_from_all(GEO_OBJEKT* o);

// Objects.
int pkl_add_object(int id, GEO_OBJEKT* o);
void pkl_remove_object(int id, GEO_OBJEKT* o);
void pkl_clear_objects(int id);
int pkl_move_to_front(int id, GEO_OBJEKT* o);
int pkl_move_to_back(int id, GEO_OBJEKT* o);
void pkl_enable_manager_refresh(void);
void pkl_disable_manager_refresh(void);
int pkl_add_listener(PklListener fn);
int pkl_add_remove_listener(PklListener fn);
int pkl_mark_dirty(int id);
int pkl_clear_dirty(int id);

// Views.
int pkl_add_view(int id, int view);
int pkl_remove_view(int id, int view);
int pkl_view_to_front(int id, int view);

// Showing and plotting.
int pkl_show_objects_in_view(int id, int view);
int pkl_show_object_in_views(int id, GEO_OBJEKT* o);
int pkl_show_in_all_views(int id);
int pkl_project_object_in_views(int id, GEO_OBJEKT* o, const ListNode* points);
int pkl_draw_object_in_views(int id, GEO_OBJEKT* o);
int pkl_plot_in_view(int id, int view, PklObjectFn fn, PklBeforeFn before, int limit);
int pkl_plot_all_views(int id, PklObjectFn fn, PklBeforeFn before);
int pkl_get_bounds(int id, Vec3* mn, Vec3* mx, PklObjectFn filter);
int pkl_get_bounds_inverse(int id, Vec3* mn, Vec3* mx, PklObjectFn filter);
extern GEO_OBJEKT* pkl_bounds_reference;  // reference object of pkl_get_bounds_inverse
int pkl_refresh_main_views(intptr_t any, GEO_OBJEKT* o);
int pkl_project_point_in_main_views(intptr_t any, GEO_OBJEKT* o, int i);
int pkl_project_points_in_main_views(intptr_t any, GEO_OBJEKT* o, const int32_t* index, int first, int count);
int pkl_camera_view_scale(int view, int* offset);
int pkl_draw_camera_view_frame(int view);
void pkl_set_plot_limit(int n);
void pkl_reset_plot_limit(void);
// Back to the start of a run: no lists, ids from 1, plot limit 100000.
void pkl_reset(void);
