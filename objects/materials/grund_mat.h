// GRUND_MAT: the plain coloured material. A material is an object of the
// object world; geometric objects bound to it stand in its users list. Every
// living material (of this class and every class derived from it) stands in
// the global material list. The descriptor has the 27 base words and four
// class words (27 to 30).
#pragma once
#include <cstdint>
#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"

struct GEO_OBJEKT;

struct GRUND_MAT {
    QVL_OBJEKT obj;
    float red;  // 0.0 to 1.0
    float green;
    float blue;
    ListNode* users;  // GEO_OBJEKT* bound to this material, each at most once
};

// Class words of GRUND_MAT and the size of its descriptor.
enum {
    MAT_WORD_SET_COLOUR = 27,
    MAT_WORD_GET_COLOUR = 28,
    MAT_WORD_ASSIGN_TO = 29,
    MAT_WORD_REMOVE_USER = 30,
    MAT_WORDS = 31,
};
// Number of animatable properties the material adds ("Rot", "Gruen", "Blau").
enum { MAT_PROP_COUNT = 3 };
// Tolerance of the material comparisons.
constexpr float MAT_EQUAL_TOLERANCE = 0.001f;

typedef int (*SlotFn_mat_set_colour)(QVL_OBJEKT* m, const float* rgb);
typedef int (*SlotFn_mat_get_colour)(QVL_OBJEKT* m, float* rgb);
typedef int (*SlotFn_mat_assign_to)(QVL_OBJEKT* m, GEO_OBJEKT* o);
typedef int (*SlotFn_mat_remove_user)(QVL_OBJEKT* m, GEO_OBJEKT* o);

extern ObjectClass mat_class_desc[MAT_WORDS];
// Every living material, newest first (data: QVL_OBJEKT*).
extern ListNode* MaterialList;
// The scene's ambient light "Ambientes Licht" (a GRUND_MAT the shell creates
// with every new scene), or none.
extern QVL_OBJEKT* mat_ambient_light;

// Registration: builds the descriptor, stores it as class 4 and empties the
// material list.
int mat_class_init(void);
// Copies the 31 words into a derived descriptor and makes this one its parent.
void mat_cls_inherit(ObjectClass* desc);

// Dispatch of the class words (one-shot parent override, then the class of
// the object; 0 for an object that is no material).
int mat_set_colour(QVL_OBJEKT* m, const float* rgb);  // clamped to [0, 1]
int mat_get_colour(QVL_OBJEKT* m, float* rgb);
int mat_assign_to(QVL_OBJEKT* m, GEO_OBJEKT* o);    // 1 also when already a user
int mat_remove_user(QVL_OBJEKT* m, GEO_OBJEKT* o);  // 0 when it was no user

// A colour or weight value clamped to 0..1; a value that is no number (from
// a damaged file) counts as 0.
float mat_clamp_unit(float v);
// 1 when the object is a GRUND_MAT or of a class derived from it.
int mat_is_material(const QVL_OBJEKT* o);
// 1 when the object's record is (or begins with) a whole OBERFL_MAT record:
// class 7 or the texture material, not the fog (whose record is shorter).
int mat_has_surface_record(const QVL_OBJEKT* o);

// Component editing as the "MAT" group's field and slider do it: an integer
// 0..255 (clamped; *clamped tells whether it was out of range) or a slider
// fraction 0..1; both store n / 255 and answer the integer the field shows.
int mat_colour_from_field(QVL_OBJEKT* m, int component, int value, int* clamped);
int mat_colour_from_slider(QVL_OBJEKT* m, int component, float fraction);
