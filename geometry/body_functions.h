// Body functions: binding materials to the triangles of a triangle-mesh
// body, unique body names and consistent orientation.
#pragma once
#include <cstdint>
#include "base/util.h"

struct GEO_OBJEKT;
struct QVL_OBJEKT;
struct PointGroup;

// Binds a material to the triangles of a group (or of a binding record,
// which begins with its group): a texture material always gets a new
// texture binding (with the given texture object, else a new one), another
// material reuses the body's binding of it. The triangles take the
// binding's attribute; with `rebuild` the bindings are rebuilt. 1, or 0
// with a message in msg (200 bytes, may be null).
int body_bind_material_ex(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild,
                          QVL_OBJEKT* texture_object);
int body_bind_material(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild);

// Makes `name` (a buffer of at least 64 bytes) a name no body of the object
// has: unchanged when free, else "_" and the attempt numbers appended. 1, or
// 0 when attempt 50 passed without a free name.
int body_unique_name(GEO_OBJEKT* body, char* name);

// Told after each wave of an orientation walk with the triangles it
// reached (the first wave of a part with the part's first triangle).
struct BodyWaves {
    void (*reached)(void* context, GEO_OBJEKT* body, const int* triangles, int count);
    void* context;
};

// Gives every edge-connected part of the listed triangles the orientation
// of its first triangle (in range-list order); the waves (may be null) are
// told as the walk goes. 1, or 0 when memory runs out.
int body_orient(GEO_OBJEKT* body, int count, const RangeList* ranges, const BodyWaves* waves = nullptr);

// Installs the builders and the binding into the object model's tool table
// (tool_svc).
void body_tools_install(void);
