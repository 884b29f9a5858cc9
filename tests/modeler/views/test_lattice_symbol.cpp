// A deformation lattice draws its control grid in a view: every grid line
// runs between the projected positions of two neighbouring control points,
// and the lines follow a moved control point.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "base/tree.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/classes/lattice.h"
#include "objects/geo/pkl.h"
#include "objects/system/tool_regs.h"
#include "geometry/primitives.h"
#include "tests/modeler/views_fixture.h"

namespace {

class LatticeSymbol : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        tree_pool_init();
        obj_classes_reset();
        obj_class_init();
        geo_class_init();
        drei_class_init();
        lat_class_init();
        forget_drawing();
    }
    void TearDown() override
    {
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        obj_classes_reset();
        // Their lists' nodes go with the pool below.
        pkl_reset();
        delhook_reset();
        toolreg_reset();
        ViewsTest::TearDown();
    }
    struct Segment {
        int x0, y0, x1, y1;
    };
    // The segments drawn: the polylines of two points the platform drew in
    // PolyPolyline calls, as the segment batches reach it.
    static std::vector<Segment> drawn()
    {
        std::vector<Segment> out;
        for (const PlatDrawCall& c : calls(PLAT_DRAW_POLYPOLYLINE))
            for (size_t k = 0; k < c.counts.size(); k++)
                if (c.counts[k] == 2)
                    out.push_back({c.points[2 * k].x, c.points[2 * k].y, c.points[2 * k + 1].x, c.points[2 * k + 1].y});
        return out;
    }
    // The drawn lines as unordered pairs of screen points.
    static std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> lines()
    {
        std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> out;
        for (const Segment& s : drawn()) {
            std::pair<int, int> a{s.x0, s.y0}, b{s.x1, s.y1};
            out.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        }
        return out;
    }
    // The screen position of control point i in the view.
    static std::pair<int, int> at(GEO_OBJEKT* lattice, int i, int view)
    {
        Vec3 p;
        geo_get_point(lattice, i, &p);
        geo_point_to_world(lattice, &p);
        int x = 0, y = 0;
        EXPECT_EQ(view_project_object(&p, view, &x, &y), 1);
        return {x, y};
    }
};

TEST_F(LatticeSymbol, DrawsEveryGridLineBetweenProjectedControlPoints)
{
    GEO_OBJEKT* box = GEO(obj_create(CLS_DREI_OBJEKT));
    const Vec3 centre{0.5f, 0.5f, 0.5f};
    ASSERT_EQ(prim_build_box(box, &centre, 1, 1, 1), 1);
    GEO_OBJEKT* lattice = GEO(obj_create(CLS_GITTER));
    ASSERT_EQ(lat_build(lattice, 2, 2, 2), 1);
    ASSERT_EQ(lat_fit_to_objects(lattice, box), 1);
    WireModel* w = lat_symbol(lattice);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "LATTICE");
    EXPECT_EQ(w->points.count, 27);
    EXPECT_EQ(w->edge_count, 54);

    // The front view (x right, z up), the box about the middle.
    const int view = make_view(0, 0, 0, 399, 399);
    const Vec3 ref{-1, -1, -1};
    view_set_parallel(view, &ref, 3.0f);
    ASSERT_EQ(geo_add_view(lattice, view), 1);
    geo_update_view_projection(lattice, view);
    ASSERT_EQ(geo_draw(lattice, view), 1);
    ASSERT_EQ(drawn().size(), 54u);

    // Each line joins two control points one step apart on one axis.
    auto expected = [&] {
        std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> out;
        for (int z = 0; z < 3; z++)
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < 3; x++) {
                    const int i = x + 3 * y + 9 * z;
                    for (int j : {x < 2 ? i + 1 : -1, y < 2 ? i + 3 : -1, z < 2 ? i + 9 : -1}) {
                        if (j < 0)
                            continue;
                        auto a = at(lattice, i, view), b = at(lattice, j, view);
                        out.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
                    }
                }
        return out;
    };
    EXPECT_EQ(lines(), expected());
    // The grid spans the box: the lowest corner point lies at the box's corner.
    Vec3 p;
    geo_get_point(lattice, 0, &p);
    geo_point_to_world(lattice, &p);
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);

    // A raised top corner: its lines follow it.
    Vec3 top;
    geo_get_point(lattice, 26, &top);
    top.z += 0.5f;
    ASSERT_EQ(geo_set_point(lattice, 26, &top), 1);
    forget_drawing();
    ASSERT_EQ(geo_draw(lattice, view), 1);
    EXPECT_EQ(lines(), expected());
    const auto raised = at(lattice, 26, view);
    int touching = 0;
    for (const Segment& s : drawn())
        touching += (s.x0 == raised.first && s.y0 == raised.second) || (s.x1 == raised.first && s.y1 == raised.second);
    EXPECT_EQ(touching, 3);

    // Without a view record nothing breaks; the view goes with the lattice.
    ASSERT_EQ(geo_remove_view(lattice, view), 1);
    EXPECT_EQ(pts_find_view_proj(&w->points, view), nullptr);
}

}  // namespace
