// Slot words of the class descriptors: one table, from which the slot
// numbers, the typed slot signatures and the dispatch functions are made,
// so a word's number, name and signature cannot drift apart.
#pragma once
#include <cstdint>
#include <cstdio>

// Turns two row tables, one for base words and one for geometric words, into slot constants,
// function pointer types and prototypes by handing each table a different set of row macros. The
// three macro parameters D, C and N sort the rows, so an expansion can treat them alike, as the
// enum and the typedefs do, or drop some, as the prototypes do with the N rows. An N word
// therefore has a number and a pointer type here but no function to call by name. The missing
// value and argument columns go unused in these expansions; they serve the dispatch functions. A
// new word needs one new row, and the limits that close the enum must still lie above the last row
// of their table.
struct QVL_OBJEKT;
// Each geometric row takes a GEO_OBJEKT pointer as its first parameter, while base rows that take
// an object use QVL_OBJEKT. With both types only declared here, the compiler knows no relation
// between them, so a GEO_OBJEKT pointer does not convert to a QVL_OBJEKT pointer until a full
// definition supplies one, or the caller casts. Some rows mix the two: geo_assign_material works
// on a GEO_OBJEKT but takes its material as a QVL_OBJEKT.
struct GEO_OBJEKT;
// Result type of the list rows, such as geo_get_sons and geo_points_in_rect, and input of
// geo_select_point_list and geo_deselect_point_list. The list results have nullptr as their
// missing value, so a null list from a dispatch function can also mean that the class has no
// function in that word. The signatures say nothing about who frees a list.
struct ListNode;
// Used by one row, geo_get_point_set, whose missing value is nullptr, so callers must test the
// result before using it. The pointer is not const: the type lets a caller write into the set
// directly, without passing through geo_set_point or the other point words.
struct PointSet;
// Needed only for the window parameter of obj_build_requester. The declaration alone is enough
// because the row passes a pointer, which keeps the window's full definition out of each source
// that includes the slot table. The name must be known before the typedefs and prototypes are
// expanded, since the row writes it without the struct keyword.
struct TwinWindow;
// Passed by pointer throughout, with const marking the direction: geo_set_point and geo_move_by
// take const Vec3* and cannot write through it, whereas geo_get_point, geo_get_bounds and
// geo_get_link_pos take a plain Vec3* that they may fill. Keep this split in new rows, because the
// const goes into both the pointer type and the prototype.
struct Vec3;
// Appears only in words 50 and 51, geo_transform_point_by and geo_transform_selected_by. Both are
// N rows, so no prototype here mentions Mat4, but their SlotFn_ types do, and the declaration must
// stay for those.
struct Mat4;

// Base words, every class (k = word - 1 for obj_cls_set_slot).
//   D: dispatch function generated; C: dispatch function written by hand
//   (it does more than the call); N: no dispatch function.
// Columns: word, name, result, missing value, parameters, arguments.
#define QVL_BASE_SLOTS(D, C, N)                                                                                \
    N(1, obj_allocate, QVL_OBJEKT*, nullptr, (void), ())                                                       \
    C(2, obj_delete, int, 0, (QVL_OBJEKT * o), (o))                                                            \
    D(3, obj_init, int, 0, (QVL_OBJEKT * o), (o))                                                              \
    D(4, obj_release, int, 0, (QVL_OBJEKT * o), (o))                                                           \
    D(5, obj_get_record_size, int, 0, (QVL_OBJEKT * o), (o))                                                   \
    C(6, obj_copy_to, int, 0, (QVL_OBJEKT * o, QVL_OBJEKT * target), (o, target))                              \
    N(7, obj_read_raw, int, 0, (FILE * f, QVL_OBJEKT * o), (f, o))                                             \
    N(8, obj_write_raw, int, 0, (FILE * f, QVL_OBJEKT * o), (f, o))                                            \
    D(9, obj_set_name, int, 0, (QVL_OBJEKT * o, const char* name), (o, name))                                  \
    D(10, obj_get_name, int, 0, (QVL_OBJEKT * o, char* buf), (o, buf))                                         \
    D(11, obj_equals, int, 0, (QVL_OBJEKT * o, QVL_OBJEKT * other), (o, other))                                \
    N(12, obj_hash, uint32_t, 0, (QVL_OBJEKT * o), (o))                                                        \
    D(13, obj_info_text, char*, nullptr, (QVL_OBJEKT * o), (o))                                                \
    N(14, obj_end_program, int, 0, (QVL_OBJEKT * o, intptr_t word), (o, word))                                 \
    D(15, obj_link, int, 0, (QVL_OBJEKT * o, QVL_OBJEKT * partner), (o, partner))                              \
    D(16, obj_unlink, int, 0, (QVL_OBJEKT * o, QVL_OBJEKT * partner), (o, partner))                            \
    D(17, obj_unlink_all, int, 0, (QVL_OBJEKT * o), (o))                                                       \
    D(18, obj_is_linked, int, 0, (QVL_OBJEKT * o, QVL_OBJEKT * partner), (o, partner))                         \
    D(19, obj_build_requester, int, 0, (QVL_OBJEKT * o, TwinWindow * win, int* w, int* h), (o, win, w, h))     \
    D(20, obj_prop_count, int, 0, (QVL_OBJEKT * o), (o))                                                       \
    D(21, obj_prop_read, int, 0, (QVL_OBJEKT * o, int count, int first, const float* v), (o, count, first, v)) \
    D(22, obj_prop_write, int, 0, (QVL_OBJEKT * o, int count, int first, float* v), (o, count, first, v))      \
    D(23, obj_prop_name, const char*, nullptr, (QVL_OBJEKT * o, int i), (o, i))                                \
    D(24, obj_prop_begin, int, 0, (QVL_OBJEKT * o), (o))                                                       \
    D(25, obj_prop_end, int, 0, (QVL_OBJEKT * o), (o))                                                         \
    D(26, obj_get_dependents, ListNode*, nullptr, (QVL_OBJEKT * o), (o))

// Geometric words (GEO_OBJEKT and its descendants). Columns: word,
// registration message, name, result, missing value, parameters, arguments.
// Word 81 holds no function in any descriptor and is not listed.
#define QVL_GEO_SLOTS(D, C, N)                                                                                     \
    D(27, 0, geo_begin_edit, void, 0, (GEO_OBJEKT * o), (o))                                                       \
    D(28, 7, geo_end_edit, void, 0, (GEO_OBJEKT * o), (o))                                                         \
    D(29, 1, geo_draw, int, 0, (GEO_OBJEKT * o, int view), (o, view))                                              \
    D(30, 2, geo_draw_solid, int, 0, (GEO_OBJEKT * o, int view), (o, view))                                        \
    D(31, 3, geo_draw_points, int, 0, (GEO_OBJEKT * o, int view), (o, view))                                       \
    D(32, 4, geo_draw_point, int, 0, (GEO_OBJEKT * o, int i, int view), (o, i, view))                              \
    D(33, 5, geo_draw_selection, int, 0, (GEO_OBJEKT * o, int view), (o, view))                                    \
    D(34, 6, geo_update_view_projection, int, 0, (GEO_OBJEKT * o, int view), (o, view))                            \
    D(35, 8, geo_project_to_view, int, 0, (GEO_OBJEKT * o, int i, int view), (o, i, view))                         \
    D(36, 9, geo_refresh_in_view, int, 0, (GEO_OBJEKT * o, int view), (o, view))                                   \
    D(37, 10, geo_get_point_count, int, -1, (GEO_OBJEKT * o), (o))                                                 \
    N(38, 57, geo_derived_point_count, int, 0, (GEO_OBJEKT * o), (o))                                              \
    D(39, 11, geo_add_point, int, -1, (GEO_OBJEKT * o), (o))                                                       \
    D(40, 23, geo_insert_point, int, 0, (GEO_OBJEKT * o, int i), (o, i))                                           \
    D(41, 12, geo_set_point, int, 0, (GEO_OBJEKT * o, int i, const Vec3* p), (o, i, p))                            \
    D(42, 13, geo_get_point, int, 0, (GEO_OBJEKT * o, int i, Vec3* p), (o, i, p))                                  \
    D(43, 14, geo_set_point_count, int, 0, (GEO_OBJEKT * o, int n), (o, n))                                        \
    D(44, 15, geo_select_point, int, 0, (GEO_OBJEKT * o, int i), (o, i))                                           \
    D(45, 16, geo_deselect_point, int, 0, (GEO_OBJEKT * o, int i), (o, i))                                         \
    D(46, 17, geo_select_point_list, int, 0, (GEO_OBJEKT * o, ListNode * l), (o, l))                               \
    D(47, 18, geo_deselect_point_list, int, 0, (GEO_OBJEKT * o, ListNode * l), (o, l))                             \
    D(48, 19, geo_select_all_points, void, 0, (GEO_OBJEKT * o), (o))                                               \
    D(49, 20, geo_deselect_all_points, void, 0, (GEO_OBJEKT * o), (o))                                             \
    N(50, 32, geo_transform_point_by, int, 0, (GEO_OBJEKT * o, int i, const Mat4* m), (o, i, m))                   \
    N(51, 33, geo_transform_selected_by, int, 0, (GEO_OBJEKT * o, const Mat4* m), (o, m))                          \
    N(52, 21, geo_view_arrays, int, 0, (GEO_OBJEKT * o, int view, int32_t** x, int32_t** y), (o, view, x, y))      \
    D(53, 22, geo_delete_point, int, 0, (GEO_OBJEKT * o, int i), (o, i))                                           \
    D(54, 62, geo_delete_selected_points, int, 0, (GEO_OBJEKT * o), (o))                                           \
    D(55, 24, geo_get_bounds, int, 0, (GEO_OBJEKT * o, Vec3 * mn, Vec3 * mx), (o, mn, mx))                         \
    D(56, 39, geo_screen_rect, int, 0, (GEO_OBJEKT * o, int view, int32_t* mn, int32_t* mx), (o, view, mn, mx))    \
    D(57, 25, geo_assign_material, int, 0, (GEO_OBJEKT * o, QVL_OBJEKT * m), (o, m))                               \
    D(58, 56, geo_get_materials, ListNode*, nullptr, (GEO_OBJEKT * o), (o))                                        \
    D(59, 26, geo_release_material, int, 0, (GEO_OBJEKT * o, QVL_OBJEKT * m), (o, m))                              \
    D(60, 27, geo_add_son, int, 0, (GEO_OBJEKT * o, GEO_OBJEKT * son), (o, son))                                   \
    D(61, 28, geo_detach_from_father, int, 0, (GEO_OBJEKT * o), (o))                                               \
    D(62, 29, geo_get_father, GEO_OBJEKT*, nullptr, (GEO_OBJEKT * o), (o))                                         \
    D(63, 30, geo_count_sons, int, 0, (GEO_OBJEKT * o), (o))                                                       \
    D(64, 31, geo_get_sons, ListNode*, nullptr, (GEO_OBJEKT * o), (o))                                             \
    D(65, 63, geo_get_selected_points, ListNode*, nullptr, (GEO_OBJEKT * o), (o))                                  \
    N(66, 34, geo_hook_nothing, int, 0, (GEO_OBJEKT * o), (o))                                                     \
    D(67, 35, geo_get_point_set, PointSet*, nullptr, (GEO_OBJEKT * o), (o))                                        \
    D(68, 36, geo_add_view, int, 0, (GEO_OBJEKT * o, int view), (o, view))                                         \
    D(69, 37, geo_remove_view, int, 0, (GEO_OBJEKT * o, int view), (o, view))                                      \
    D(70, 40, geo_sync_points, int, 0, (GEO_OBJEKT * o), (o))                                                      \
    D(71, 38, geo_set_position, int, 0, (GEO_OBJEKT * o, const Vec3* v), (o, v))                                   \
    D(72, 54, geo_move_by, int, 0, (GEO_OBJEKT * o, const Vec3* v), (o, v))                                        \
    D(73, 41, geo_set_scale, int, 0, (GEO_OBJEKT * o, float s), (o, s))                                            \
    D(74, 42, geo_rotate_axes, int, 0, (GEO_OBJEKT * o, const Vec3* centre, float s, float c, int i, int j),       \
      (o, centre, s, c, i, j))                                                                                     \
    D(75, 64, geo_rotate_axes_rel, int, 0, (GEO_OBJEKT * o, const Vec3* centre, float s, float c, int i, int j),   \
      (o, centre, s, c, i, j))                                                                                     \
    D(76, 43, geo_transform_points, int, 0, (GEO_OBJEKT * o, const Vec3* v), (o, v))                               \
    D(77, 73, geo_transform_points_box, int, 0, (GEO_OBJEKT * o, const Vec3* f), (o, f))                           \
    D(78, 61, geo_transform_points_ex, int, 0, (GEO_OBJEKT * o, float angle, const Vec3* centre, int i, int j),    \
      (o, angle, centre, i, j))                                                                                    \
    D(79, 44, geo_pick_point, int, -1, (GEO_OBJEKT * o, int view, int x, int y, int* dist), (o, view, x, y, dist)) \
    D(80, 45, geo_points_in_rect, ListNode*, nullptr, (GEO_OBJEKT * o, int view, const int32_t* rect),             \
      (o, view, rect))                                                                                             \
    D(82, 48, geo_rotate_x, int, 0, (GEO_OBJEKT * o, float a), (o, a))                                             \
    D(83, 49, geo_rotate_z, int, 0, (GEO_OBJEKT * o, float a), (o, a))                                             \
    D(84, 50, geo_rotate_y, int, 0, (GEO_OBJEKT * o, float a), (o, a))                                             \
    D(85, 51, geo_move_axis1, int, 0, (GEO_OBJEKT * o, float d), (o, d))                                           \
    D(86, 52, geo_move_axis2, int, 0, (GEO_OBJEKT * o, float d), (o, d))                                           \
    N(87, 53, geo_move_axis3, int, 0, (GEO_OBJEKT * o, float d), (o, d))                                           \
    D(88, 55, geo_aim_at, int, 0, (GEO_OBJEKT * o, const Vec3* p), (o, p))                                         \
    D(89, 58, geo_points_checksum, int, -1, (GEO_OBJEKT * o, uint32_t * r), (o, r))                                \
    D(90, 59, geo_topology_checksum, int, -1, (GEO_OBJEKT * o, uint32_t * r), (o, r))                              \
    D(91, 60, geo_points_changed, int, 0, (GEO_OBJEKT * o), (o))                                                   \
    D(92, 65, geo_get_angles, int, 0, (GEO_OBJEKT * o, float* a), (o, a))                                          \
    D(93, 66, geo_set_angles, int, 0, (GEO_OBJEKT * o, const float* a), (o, a))                                    \
    C(94, 67, geo_bind_begin, int, 0, (GEO_OBJEKT * o, GEO_OBJEKT * deformer, char* msg), (o, deformer, msg))      \
    D(95, 69, geo_bind_apply, int, 0,                                                                              \
      (GEO_OBJEKT * o, GEO_OBJEKT * deformer, int read, int first, int count, float* x, float* y, float* z),       \
      (o, deformer, read, first, count, x, y, z))                                                                  \
    D(96, 68, geo_unbind, int, 0, (GEO_OBJEKT * o), (o))                                                           \
    D(97, 70, geo_destroy_hook, int, 0, (GEO_OBJEKT * o, GEO_OBJEKT * dying), (o, dying))                          \
    D(98, 71, geo_bind_object, int, 0, (GEO_OBJEKT * o, GEO_OBJEKT * partner, char* msg), (o, partner, msg))       \
    D(99, 72, geo_unbind_object, int, 0, (GEO_OBJEKT * o, GEO_OBJEKT * partner), (o, partner))                     \
    D(100, 74, geo_new_link, int, -1, (GEO_OBJEKT * o, const char* name), (o, name))                               \
    D(101, 75, geo_free_links, int, -1, (GEO_OBJEKT * o, int link), (o, link))                                     \
    D(102, 76, geo_set_link_pos, int, 0, (GEO_OBJEKT * o, int link, const Vec3* p), (o, link, p))                  \
    D(103, 81, geo_get_link_pos, int, 0, (GEO_OBJEKT * o, int link, Vec3* p), (o, link, p))                        \
    D(104, 77, geo_link_to, int, 0, (GEO_OBJEKT * o, GEO_OBJEKT * partner, intptr_t link), (o, partner, link))     \
    D(105, 78, geo_delink_from, int, 0, (GEO_OBJEKT * o, GEO_OBJEKT * partner), (o, partner))                      \
    N(106, 79, geo_link_op106, int, 0, (GEO_OBJEKT * o, intptr_t a, intptr_t b), (o, a, b))                        \
    D(107, 80, geo_find_link, int, -1, (GEO_OBJEKT * o, const char* name), (o, name))                              \
    N(108, 82, geo_link_op108, int, 0, (GEO_OBJEKT * o, intptr_t a, intptr_t b), (o, a, b))                        \
    N(109, 83, geo_link_op109, int, 0, (GEO_OBJEKT * o, intptr_t a, intptr_t b), (o, a, b))

// Slot numbers: SLOT_<name>.
#define QVL_SLOT_ENUM_B(word, name, R, miss, P, A) SLOT_##name = word,
// Geometric rows have seven columns against six in the base rows, the extra one being the
// registration message in second place. The parameter msg takes it up and drops it, so the
// constant comes from the word alone: the row for geo_end_edit has word 28 and message 7 and gives
// SLOT_geo_end_edit = 28. The two numberings run in different orders, so one cannot be worked out
// from the other. The trailing comma lets the rows follow one another inside the enum.
#define QVL_SLOT_ENUM_G(word, msg, name, R, miss, P, A) SLOT_##name = word,
// Each constant is the word itself, counted from 1, and not the k that obj_cls_set_slot expects.
// For obj_delete the constant is 2 and k is 1; passing the constant unchanged would address the
// neighbouring word, obj_init. Word 0 has no row and so no name here.
enum ObjSlotWord {
    // The same macro stands in for D, C and N, so words without a dispatch function get their
    // constant too. Values are written out in each row instead of being counted up, which is why
    // the gap at 81 shifts nothing: SLOT_geo_points_in_rect is 80 and SLOT_geo_rotate_x is 82.
    QVL_BASE_SLOTS(QVL_SLOT_ENUM_B, QVL_SLOT_ENUM_B, QVL_SLOT_ENUM_B)
        QVL_GEO_SLOTS(QVL_SLOT_ENUM_G, QVL_SLOT_ENUM_G, QVL_SLOT_ENUM_G) OBJ_BASE_WORDS = 27,
    // One past the last geometric word, 109, just as OBJ_BASE_WORDS is one past the last base
    // word, 26. An array with GEO_WORDS entries can thus be indexed directly by word, with entries
    // 0 and 81 left without a name. OBJ_BASE_WORDS shares the value 27 with SLOT_geo_begin_edit,
    // so the base table has no free number at its end: a base row with word 27 would compile, as
    // enumerators may repeat a value, and yet collide with that geometric word. A geometric row
    // 110 would require raising this limit to 111.
    GEO_WORDS = 110,
};

// Typed slot signatures: SlotFn_<name>.
#define QVL_SLOT_TYPE_B(word, name, R, miss, P, A) typedef R(*SlotFn_##name) P;
// The result type and the parenthesised parameter list are placed around the new name. The
// parentheses also keep the commas inside the list from splitting it into several macro arguments.
// The row for geo_set_scale becomes typedef int(*SlotFn_geo_set_scale)(GEO_OBJEKT * o, float s).
// Calling a function through a pointer type that differs from its own is undefined, so a changed
// row requires the same change in each function stored under that word.
#define QVL_SLOT_TYPE_G(word, msg, name, R, miss, P, A) typedef R(*SlotFn_##name) P;
// N rows are included here because the typedef is the only typed form they get: obj_hash has
// SlotFn_obj_hash but no prototype further down. Two base shapes break the pattern of object
// first: obj_allocate takes no parameters, and obj_read_raw and obj_write_raw take the FILE before
// the object.
QVL_BASE_SLOTS(QVL_SLOT_TYPE_B, QVL_SLOT_TYPE_B, QVL_SLOT_TYPE_B)
QVL_GEO_SLOTS(QVL_SLOT_TYPE_G, QVL_SLOT_TYPE_G, QVL_SLOT_TYPE_G)

// Dispatch functions (generated and hand-written ones).
#define QVL_SLOT_DECL_B(word, name, R, miss, P, A) R name P;
#define QVL_SLOT_DECL_G(word, msg, name, R, miss, P, A) R name P;
#define QVL_SLOT_SKIP_B(word, name, R, miss, P, A)
#define QVL_SLOT_SKIP_G(word, msg, name, R, miss, P, A)
QVL_BASE_SLOTS(QVL_SLOT_DECL_B, QVL_SLOT_DECL_B, QVL_SLOT_SKIP_B)
QVL_GEO_SLOTS(QVL_SLOT_DECL_G, QVL_SLOT_DECL_G, QVL_SLOT_SKIP_G)
