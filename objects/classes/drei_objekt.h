// DREI_OBJEKT: the triangle-mesh body. The points of its geometric part
// joined into triangles by point indices, with a flag byte (round or
// angular) and a 16-bit attribute (the material binding that owns it) per
// triangle, named groups of triangles ("Koerper"; the first, "ALL", covers
// every triangle) and the list of material bindings. The descriptor has the
// 110 geometric words and 36 class words (110 to 145).
#pragma once
#include <cstdint>
#include "base/util.h"
#include "objects/geo/geo_objekt.h"

struct Triangle {
    uint32_t a, b, c;  // point indices; the order a, b, c is the orientation
};

enum { DREI_GROUP_NAME_LEN = 64 };  // at most 63 characters

// A named group of triangles of one body.
struct PointGroup {
    char name[DREI_GROUP_NAME_LEN];
    GEO_OBJEKT* owner;  // the body
    int32_t count;      // member count
    RangeList* ranges;  // triangle indices (heap; null when empty)
};

// A texture material shared by the texture bindings of one body.
struct TextureHolder {
    QVL_OBJEKT* material;
    int32_t uses;
};

enum { BINDING_PLAIN = 0, BINDING_TEXTURE = 1 };

// The binding of a material to the triangles whose attribute is `attr`.
struct MaterialBinding {
    PointGroup group;  // name, owner, member count, range list
    int32_t kind;      // BINDING_PLAIN or BINDING_TEXTURE
    uint16_t attr;     // attribute identifier (never 0)
    QVL_OBJEKT* material;
    QVL_OBJEKT* texture_object;  // texture bindings only
    TextureHolder* holder;       // texture bindings only
};

struct DREI_OBJEKT {
    GEO_OBJEKT geo;
    // Triangle block: the three arrays always have `capacity` entries.
    int32_t count;
    int32_t capacity;
    Triangle* triangles;
    uint8_t* flags;   // 0 angular ("Eckig"), non-zero round ("Rund")
    uint16_t* attrs;  // attribute identifier of the owning binding, 0 none
    intptr_t block_word1, block_word2;
    int32_t plot_mode;         // 0, 1 or 2; new bodies 1
    uint32_t edit_group_flag;  // draw only the edit groups
    uint32_t show_bindings;    // material display mode 1
    uint32_t show_flags;       // material display mode 2
    ListNode* edit_groups;     // PointGroup* of this body
    WireModel box;             // box proxy around the bounds
    ListNode* groups;          // PointGroup*, "ALL" first while count > 0
    int32_t group_count;
    int32_t binding_count;
    ListNode* bindings;  // MaterialBinding*
    ListNode* holders;   // TextureHolder*
    int32_t holder_count;
    int32_t next_attr;            // next attribute identifier to hand out (1 at first)
    int32_t binding_in_progress;  // non-zero: assigning a material binds nothing
    PointGroup unbound;           // "nichts": triangles whose attribute matches no binding
};

constexpr const char* DREI_ALL_GROUP = "ALL";
constexpr int DREI_GROW_STEP = 100;
constexpr uint8_t DREI_FLAG_ADDED = 7;  // flag byte of drei_add_triangle_flagged
enum { DREI_WORDS = 146, DREI_FIRST_WORD = 110 };

extern ObjectClass drei_class_desc[DREI_WORDS];
int drei_class_init(void);

// Mapping of the subdivision bookkeeping: the new triangles of one old
// triangle (the list stays the mapping's).
typedef ListNode* (*DreiSubdivideMap)(GEO_OBJEKT* body, int triangle);

// Class slots (dispatch; a body that is not a DREI_OBJEKT answers the
// missing value: 0, -1 for indices and flags, null for records).
int drei_set_triangle_count(GEO_OBJEKT* b, int n);
int drei_add_triangle(GEO_OBJEKT* b, int a, int bb, int c);
int drei_add_triangle_flagged(GEO_OBJEKT* b, int a, int bb, int c);
int drei_set_triangle(GEO_OBJEKT* b, int i, int a, int bb, int c);
int drei_get_triangle(GEO_OBJEKT* b, int i, int* a, int* bb, int* c, int* x);
int drei_get_triangle_flag(GEO_OBJEKT* b, int i);
int drei_get_triangle_attr(GEO_OBJEKT* b, int i);
int drei_attr_of_material(GEO_OBJEKT* b, QVL_OBJEKT* material);
int drei_set_triangle_flag(GEO_OBJEKT* b, int i, int f);
int drei_set_triangle_attr(GEO_OBJEKT* b, int i, int v);
int drei_rebuild_material_bindings(GEO_OBJEKT* b);
int drei_delete_triangle(GEO_OBJEKT* b, int i);
int drei_delete_triangles(GEO_OBJEKT* b, ListNode* indices);
int drei_get_triangle_count(GEO_OBJEKT* b);
int drei_set_plot_mode(GEO_OBJEKT* b, int mode);
int drei_get_plot_mode(GEO_OBJEKT* b);
int drei_flip_triangles(GEO_OBJEKT* b);
// Takes over the range list on success (name cut to 63 characters).
int drei_add_point_group(GEO_OBJEKT* b, const char* name, int count, RangeList* ranges);
int drei_find_point_group_data(GEO_OBJEKT* b, const char* name, int* count, RangeList** ranges);
PointGroup* drei_find_point_group(GEO_OBJEKT* b, const char* name);
PointGroup* drei_get_point_group(GEO_OBJEKT* b, int i);  // 0 .. group count - 1
int drei_get_point_group_info(GEO_OBJEKT* b, int i, char* name, int* count, RangeList** ranges);
int drei_has_point_group(GEO_OBJEKT* b, const char* name);
int drei_remove_point_group(GEO_OBJEKT* b, const char* name);
int drei_update_groups_after_subdivide(GEO_OBJEKT* b, const BitSet* subdivided, DreiSubdivideMap map);
int drei_get_point_group_count(GEO_OBJEKT* b);
int drei_clear_triangles(GEO_OBJEKT* b);
ListNode* drei_get_point_groups(GEO_OBJEKT* b);
int drei_join(GEO_OBJEKT* b, GEO_OBJEKT* other);
int drei_melt_points(GEO_OBJEKT* b, float distance, int first, int last, int selected_only);
int drei_set_edit_groups(GEO_OBJEKT* b, ListNode* groups);  // takes over the list
int drei_clear_edit_groups(GEO_OBJEKT* b);
int drei_set_material_display(GEO_OBJEKT* b, int mode);
int drei_get_material_display(GEO_OBJEKT* b);

// Draws one group of a body with the group plotter of the plot mode (0, 1
// or 2; any other mode draws no triangles and gives 1) and writes the
// group's name into the modeler's main window at the projected first point
// of its first triangle. The plotter's result.
int drei_project_view_points(PointGroup* group, int view, int plot_mode);

// Helpers for the binding code of the tools.
DREI_OBJEKT* drei_body(GEO_OBJEKT* g);  // the body, or null for another class
// The binding with that attribute, or null.
MaterialBinding* drei_find_binding(DREI_OBJEKT* d, int attr);
// The first plain binding of a material, or null.
MaterialBinding* drei_find_plain_binding(DREI_OBJEKT* d, QVL_OBJEKT* material);
// Unbinds a binding: its triangles get attribute 0, the material lets go of
// the body (a texture holder when its last use goes), a texture object is
// deleted, and the record is freed.
void drei_drop_binding(DREI_OBJEKT* d, MaterialBinding* mb);
