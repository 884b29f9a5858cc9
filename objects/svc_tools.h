// What the object model calls in the geometry tools: the primitive builders
// of triangle-mesh bodies, as a table of hooks. The tools fill the table at
// start-up; until then each builder fails with 0.
#pragma once

struct GEO_OBJEKT;
struct Vec3;

struct ToolServices {
  int (*prim_build_box)(GEO_OBJEKT *body, const Vec3 *centre, float a, float b, float c);
  int (*prim_build_sphere)(GEO_OBJEKT *body, const Vec3 *centre, float radius, int rings,
                           int segments, int replace);
  int (*prim_build_torus)(GEO_OBJEKT *body, const Vec3 *centre, float r1, float r2, int n1,
                          int n2);
};

extern ToolServices tool_svc;
void tool_services_reset(void);
