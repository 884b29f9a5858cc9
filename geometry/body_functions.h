// Body functions: binding materials to the triangles of a triangle-mesh
// body, unique body names, consistent orientation, and the body-functions
// window "Koerper-Funktionen" (its buttons and list come with the window
// library; here it keeps its current object and its close callback).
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

// Gives every edge-connected part of the listed triangles the orientation
// of its first triangle (in range-list order). 1, or 0 when memory runs out.
int body_orient(GEO_OBJEKT* body, int count, const RangeList* ranges, int draw);

// The window "Koerper-Funktionen" (tools/body_window.cpp). It opens on the
// screen of shell_settings; body_window_show creates it when needed.
typedef void (*BodyWindowClosed)(void);
enum { BODY_WINDOW_BUTTONS = 21 };
int body_window_open(void);
int body_window_show(GEO_OBJEKT* body);
void body_window_refresh(void);
void body_window_close(void);
GEO_OBJEKT* body_window_object(void);
void body_window_set_close_callback(BodyWindowClosed fn);
struct TwinWindow;
TwinWindow* body_window_window(void);  // the window, or none before it is made
// The gadget id of button 0 .. 20, or of "Info" (BODY_WINDOW_BUTTONS); 0
// when there is no window.
int body_window_gadget(int index);
int body_window_list(void);  // the gadget id of the list "Koerper"

// Installs the builders and the binding into the object model's tool table
// (tool_svc); body_window_show adds the window's refresh.
void body_tools_install(void);
