// Utility unit: bit sets and range lists, the edge hash, view axes, Bezier
// and arc points, tabulating a formula, and small matrix inversion.
#pragma once

#include <cstdint>

#include "base/vec.h"

struct ListNode;

// ---- Bit sets ---------------------------------------------------------------
// Bit i lives in byte i / 8 under the mask 1 << (i mod 8); the index is
// absolute, min and max only bound the valid range. The storage starts at
// index 0, so with a negative min the valid range is 0..max. Operations on
// indices outside the valid range do nothing and report 0.
struct BitSet {
    int32_t min;         // lowest valid index
    int32_t max;         // highest valid index
    uint8_t* bytes;      // the bit bytes
    int32_t byte_count;  // (max + 16) / 8
};

// A new set, all clear; null when max + 16 is negative or memory runs out.
BitSet* bits_create(int32_t min, int32_t max);
BitSet* bits_copy(const BitSet* set);  // a new equal set, or null
void bits_free(BitSet* set);           // null is allowed

int bits_set(BitSet* set, int32_t i);         // 1, or 0 outside the range
int bits_clear(BitSet* set, int32_t i);       // 1, or 0 outside the range
int bits_test(const BitSet* set, int32_t i);  // non-zero when set; 0 when clear or outside
int bits_clear_all(BitSet* set);              // 1
int bits_set_all(BitSet* set);                // every byte 0xFF (bits beyond max too); 1
int bits_invert(BitSet* set);                 // every byte complemented; 1

// Set bits in [a, b] within the valid range; 0 when b < a.
int bits_count_range(const BitSet* set, int32_t a, int32_t b);
// First set index in [a, b] within the valid range; -1 when none or b < a.
int32_t bits_find_first(const BitSet* set, int32_t a, int32_t b);
// Raises max to new_max keeping the bits: 1 (at once when max >= new_max);
// 0 when new_max is negative or memory runs out. Bits that lay above the
// old max (after bits_set_all or bits_invert) come back cleared.
int bits_grow(BitSet* set, int32_t new_max);

// A new list of the set indices in [from, to] in ascending order, with their
// count (count may be null). When a node cannot be had the list is freed,
// the count so far given, and the result is null. An empty result is null
// with count 0.
ListNode* bits_to_list(const BitSet* set, int32_t from, int32_t to, int* count);
// Sets the indices that stand as data of the list's nodes, as far as the
// set's bytes reach (bits beyond max included); indices outside the bytes
// are skipped.
void bits_set_listed(BitSet* set, const ListNode* list);
// The same, skipping indices outside the valid range.
void bits_set_listed_in_range(BitSet* set, const ListNode* list);

// Byte-wise operations over the bytes covering indices 0 up to the smaller
// of the two maxima.
int bits_overlap(const BitSet* a, const BitSet* b);  // 1 when a common bit is set
void bits_and_not(BitSet* a, const BitSet* b);       // a &= ~b
void bits_or(BitSet* a, const BitSet* b);            // a |= b

// ---- Range lists ------------------------------------------------------------
// A heap array (malloc; the caller frees it with free()) of 32-bit entries:
// pairs {first, last} of runs of set indices in ascending order, ended by -1.
using RangeList = int32_t;

// The runs of set bits within [from, to]; null when the whole set has no
// bit set or memory runs out.
RangeList* bits_to_ranges_in(const BitSet* set, int32_t from, int32_t to);
RangeList* bits_to_ranges(const BitSet* set);  // over min..max
// Sets every index of every pair up to the -1 (within the valid range).
void bits_from_ranges(BitSet* set, const RangeList* ranges);
// Number of entries before the -1; *covered (may be null) receives the
// number of indices the pairs cover.
int bits_ranges_count(const RangeList* ranges, int* covered);

// The program-wide work set for building a range list in steps.
int bits_global_begin(int32_t max);                // creates it for 0..max: 1, or 0
void bits_global_add_range(int32_t a, int32_t b);  // sets a..b (nothing without a work set)
RangeList* bits_global_end();                      // encodes and frees it; null without one

// ---- Edge hash --------------------------------------------------------------
// An open-addressing set of unordered index pairs (lo, hi) over two
// caller-owned arrays of one size; an empty slot holds -1. One edge hash is
// in use at a time. Pairs with a negative index or with lo·hi beyond the
// 32-bit range are refused, as is a new pair when the table is full.
void edge_hash_init(int32_t* first, int32_t* second, int32_t size);
// Slot holding the pair or the first empty slot on its probe path; -1 when
// the pair is refused or the table is full without it.
int32_t edge_hash_slot(int32_t a, int32_t b);
int32_t edge_hash_insert(int32_t a, int32_t b);  // its slot, or -1 when refused
int edge_hash_contains(int32_t a, int32_t b);    // 1 when stored

// ---- Axes and small helpers -------------------------------------------------
// Screen axes of the six orthogonal views (codes 0 to 5): both flags are set
// to 0 first; other codes leave the axes unwritten and answer 0; else 1.
int axis_of_view(int code, int* horizontal, int* vertical, int* flag1, int* flag2);
int axis_third(int a, int b);                      // lowest of 0, 1, 2 that is neither
void axis_others(int a, int* first, int* second);  // the other two, ascending
int num_sign(double f);                            // -1, 0 or 1 (0 for -0.0)
// direction non-zero: vector -> entry i of the arrays; 0: entry i -> vector.
void xyz_copy_point(float* xs, float* ys, float* zs, int i, Vec3* vector, int direction);

// ---- Curves -----------------------------------------------------------------
enum { CURVE_MAX_CONTROL = 300 };  // control points of curve_bezier_point

// Point fetch hook of curve_bezier_point: gives point `index` of `object`
// and answers non-zero, or 0 when it cannot. The object model sets it at
// start-up to its geo_get_point; base itself knows no objects.
using CurvePointFetch = int (*)(void* object, int index, Vec3* out);
extern CurvePointFetch curve_point_fetch;

// Point at t of the Bezier curve whose n + 1 control points are the object's
// points named by index[0..n] (de Casteljau); with n < 1 the first control
// point. 1; 0 when the hook is unset or fails, or for more than
// CURVE_MAX_CONTROL control points.
int curve_bezier_point(void* object, const int32_t* index, int n, double t, Vec3* out);
// Value at t of the cubic Bezier segment with control values q0..q3 (de
// Casteljau); the B-spline surfaces of the object model and of the renderer
// evaluate their Bezier nets with it.
inline double curve_cubic(double q0, double q1, double q2, double q3, double t)
{
    double s = 1.0 - t;
    double a = s * q0 + t * q1, b = s * q1 + t * q2, c = s * q2 + t * q3;
    double d = s * a + t * b, e = s * b + t * c;
    return s * d + t * e;
}
// n points of a circular arc about (cx, cy) from angle a0 towards a1;
// direction 0 turns the other way round. Nothing for n < 1.
void curve_arc_points(double cx, double cy, double r, double a0, double a1, int direction, int n, float* xs, float* ys);

// ---- Formulas ---------------------------------------------------------------
// Evaluates `formula` for n input values: every variable whose first letter
// is the first letter of `name` (upper case, e.g. "T") takes input[i]; the
// results go to output[i] as floats. 1, or 0 with the formula module's error
// text in `error` (EXPR_ERROR_SIZE bytes; may be null).
int expr_tabulate(const char* formula, const char* name, int n, const float* input, float* output, char* error);

// ---- Matrices ---------------------------------------------------------------
enum { MATN_MAX_ROWS = 10 };

// Inverts the n x n matrix `source` (row by row) into `destination` by
// Gauss-Jordan elimination: 1. 0 for n outside 1..MATN_MAX_ROWS (destination
// untouched) and for a singular matrix (destination the identity).
int matn_invert(int n, const float* source, float* destination);
