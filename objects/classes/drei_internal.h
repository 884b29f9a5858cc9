// Shared helpers of the DREI_OBJEKT files (not for other callers).
#pragma once
#include <vector>
#include "objects/classes/drei_objekt.h"

namespace drei {

inline DREI_OBJEKT* D(GEO_OBJEKT* g) { return reinterpret_cast<DREI_OBJEKT*>(g); }
inline GEO_OBJEKT* G(DREI_OBJEKT* d) { return &d->geo; }
inline QVL_OBJEKT* O(DREI_OBJEKT* d) { return &d->geo.obj; }
// While the body is edited with more points than the proxy threshold it is
// handled as its box.
inline bool box_proxy(const DREI_OBJEKT* d) { return d->geo.edit && d->geo.points.count > GEO_PROXY_THRESHOLD; }

// Triangle block.
int set_capacity(DREI_OBJEKT* d, int n);  // grows all three arrays or none
int add_triangle(DREI_OBJEKT* d, int a, int b, int c, uint8_t flag);
int delete_marked(DREI_OBJEKT* d, const std::vector<char>& gone);
void update_all_group(DREI_OBJEKT* d);
void free_triangle_block(DREI_OBJEKT* d);

// Groups.
PointGroup* group_new(const char* name, GEO_OBJEKT* owner, int count, RangeList* ranges);
void group_free(PointGroup* g);
PointGroup* find_group(DREI_OBJEKT* d, const char* name);
int add_group(DREI_OBJEKT* d, PointGroup* g);
void remove_group(DREI_OBJEKT* d, PointGroup* g);
void free_groups(DREI_OBJEKT* d);
void groups_changed(DREI_OBJEKT* d);
// Indices of a range list, in order.
std::vector<int> ranges_indices(const RangeList* r);
// A range list of the given ascending indices (null for none), or null
// with *ok 0 when memory runs out.
RangeList* ranges_of(const std::vector<int>& idx, int* ok);
RangeList* ranges_all(int n);
// Maps a group's members through map (-1: dropped); 0 when memory runs out.
int renumber_group(PointGroup* g, const std::vector<int>& map);

// Bindings.
int rebuild_bindings(DREI_OBJEKT* d);
// Binds the texture material of another body's texture binding to g's
// triangles of d, with a copy of that binding's texture object hung under d
// where it stands in the world; 0 when the binding fails.
int bind_texture_copy(DREI_OBJEKT* d, PointGroup* g, const MaterialBinding* mb, char* msg);
void free_bindings(DREI_OBJEKT* d);

// Drawing (geometric draw and draw-solid words).
int draw_body(GEO_OBJEKT* g, int view);
int draw_body_solid(GEO_OBJEKT* g, int view);

// Registration of the parts in the other files.
void set_binding_slots(ObjectClass* desc);
void set_point_slots(ObjectClass* desc);
void set_triangle_slots(ObjectClass* desc);

}  // namespace drei

namespace drei {
// The function of a class word for a call on g: the one-shot parent
// override, else the word of a body's class; null for anything else.
template <typename Fn>
Fn word_fn(GEO_OBJEKT* g, int word)
{
    return obj_dispatch_as<Fn>(g ? &g->obj : nullptr, g && obj_is_a(&g->obj, CLS_DREI_OBJEKT), word);
}
}  // namespace drei

// Declares the dispatch function of a class word: NAME(params) calls the
// word's function with args, or answers miss.
#define DREI_DISPATCH(word, R, miss, name, P, A) \
    R name P                                     \
    {                                            \
        using Fn = R(*) P;                       \
        Fn fn = drei::word_fn<Fn>(b, word);      \
        return fn ? fn A : (R)(miss);            \
    }
#define DREI_SLOT(desc, word, R, P, impl) ((desc)[word].fn = reinterpret_cast<ObjSlot>(static_cast<R(*) P>(impl)))
