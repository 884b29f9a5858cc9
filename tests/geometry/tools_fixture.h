// Fixture of the body tools: the object classes the tools work on, the
// primitives, an empty world afterwards, and measures of closed meshes.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/services.h"
#include "geometry/body_functions.h"
#include "geometry/primitives.h"

// Gives body tool tests a fresh object world, unit boxes to work on and numbers to judge the
// resulting meshes by. SetUp resets the class and service tables before registering the classes
// and installing the tools, and TearDown deletes whatever objects a test left behind. measure()
// walks the triangles of a body in world space, so bodies moved to different places can be
// compared directly.
class BodyToolTest : public ::testing::Test {
public:
    void SetUp() override
    {
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        tool_services_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        drei_class_init();
        pol_class_init();
        body_tools_install();
    }
    void TearDown() override
    {
        pkl_free_all();
        // Each pass deletes the head of the world list, so a test need not delete the bodies it
        // creates.
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    }
    static GEO_OBJEKT* box(const char* name, float dx = 0, float dy = 0, float dz = 0)
    {
        GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
        Vec3 c = {0.5f, 0.5f, 0.5f};
        prim_build_box(b, &c, 1, 1, 1);
        obj_set_name(OBJ(b), name);
        Vec3 d = {dx, dy, dz};
        geo_move_by(b, &d);
        return b;
    }
    // World-space measures of a triangle mesh.
    struct Measure {
        double volume = 0, area = 0;
        // Zero, up to rounding, for a closed mesh with consistent winding; a remainder points to a
        // gap or a flipped triangle.
        double sum[3] = {0, 0, 0};  // sum of the triangle area vectors
        double volume_about(const Vec3&) const;
    };
    static Vec3 world_point(GEO_OBJEKT* b, int i)
    {
        Vec3 p{};
        geo_get_point(b, i, &p);
        // Converts in place, so p holds local coordinates before this call and world coordinates
        // after it.
        geo_point_to_world(b, &p);
        return p;
    }
    // Signed volume about the point o, area and the area-vector sum.
    static Measure measure(GEO_OBJEKT* b, Vec3 o = {0, 0, 0})
    {
        Measure m;
        int n = drei_get_triangle_count(b);
        for (int i = 0; i < n; i++) {
            int a, bb, c, x;
            drei_get_triangle(b, i, &a, &bb, &c, &x);
            Vec3 p0 = world_point(b, a), p1 = world_point(b, bb), p2 = world_point(b, c);
            double ax = p0.x - o.x, ay = p0.y - o.y, az = p0.z - o.z;
            double bx = p1.x - o.x, by = p1.y - o.y, bz = p1.z - o.z;
            double cx = p2.x - o.x, cy = p2.y - o.y, cz = p2.z - o.z;
            // Adds the signed volume of the tetrahedron from o to the triangle: corners (1,0,0),
            // (0,1,0), (0,0,1) about the origin give 1/6. For a closed mesh the choice of o
            // cancels out; for an open one the total shifts with o.
            m.volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
            double ux = bx - ax, uy = by - ay, uz = bz - az, vx = cx - ax, vy = cy - ay, vz = cz - az;
            // The normal is as long as twice the triangle's area, hence the halving below. Vectors
            // of opposite faces cancel in sum, while their lengths add up in area.
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            m.sum[0] += nx / 2;
            m.sum[1] += ny / 2;
            m.sum[2] += nz / 2;
            m.area += std::sqrt(nx * nx + ny * ny + nz * nz) / 2;
        }
        return m;
    }
};
