// Fixture of the view and plotting tests: the shell's views installed in an
// empty object world, point sets with projection records, and a spy on the
// drawing calls of the window library's service table.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "modeler/app/shell_services.h"
#include "base/list.h"
#include "objects/geo/pointset.h"
#include "objects/system/services.h"
#include "modeler/views/plot.h"
#include "modeler/views/view.h"
#include "modeler/views/wire.h"

// What reached the drawing calls.
struct DrawSpy {
    struct Batch {
        int n;
        int style;  // line style set when it was drawn
    };
    std::vector<Batch> segments, triangles, polylines;  // polylines: one per batch call
    std::vector<int> polyline_lengths;                  // every polyline, batched or single
    std::vector<std::vector<int>> triangle_lists;       // index triples of each triangle batch
    int lines = 0;
    struct Fill {
        int x0, y0, x1, y1, pen;
    };
    std::vector<Fill> fills;
    struct Row {
        int x0, y, x1;
        std::vector<int> r, g, b;
    };
    std::vector<Row> rows;
    struct Text {
        std::string text;
        int x, y, pen;
    };
    std::vector<Text> texts;
    int pen = 0, style = 1, depth = 8;
    std::deque<int> poll_answers;  // answers of the input poll, then 0
    int polls = 0;
};

inline DrawSpy spy;

inline void spy_install()
{
    spy = DrawSpy{};
    tovak_svc.twin_poll_interrupt = [] {
        spy.polls++;
        if (spy.poll_answers.empty())
            return 0;
        int a = spy.poll_answers.front();
        spy.poll_answers.pop_front();
        return a;
    };
    tovak_svc.tdraw_get_color = [](TwinWindow*) { return spy.pen; };
    tovak_svc.tdraw_set_color = [](TwinWindow*, int pen) { spy.pen = pen; };
    tovak_svc.tdraw_text_color = [](TwinWindow*) { return 77; };
    tovak_svc.tdraw_get_line_style = [](TwinWindow*) { return spy.style; };
    tovak_svc.tdraw_set_line_style = [](TwinWindow*, int s) { spy.style = s; };
    tovak_svc.tdraw_line = [](TwinWindow*, int, int, int, int) { spy.lines++; };
    tovak_svc.tdraw_polyline = [](TwinWindow*, int n, const int32_t*, const int32_t*) {
        spy.polyline_lengths.push_back(n);
    };
    tovak_svc.tdraw_polylines = [](TwinWindow*, int count, int, const int32_t* counts, const int32_t*, const int32_t*) {
        spy.polylines.push_back({count, spy.style});
        for (int k = 0; k < count; k++)
            spy.polyline_lengths.push_back(counts[k]);
    };
    tovak_svc.tdraw_segments_indexed = [](TwinWindow*, int n, const int32_t*, const int32_t*, const int32_t*,
                                          const int32_t*) {
        spy.segments.push_back({n, spy.style});
    };
    tovak_svc.tdraw_triangles_indexed = [](TwinWindow*, int n, const int32_t* t, const int32_t*, const int32_t*) {
        spy.triangles.push_back({n, spy.style});
        spy.triangle_lists.emplace_back(t, t + 3 * n);
    };
    tovak_svc.tdraw_fill_rect = [](TwinWindow*, int x0, int y0, int x1, int y1) {
        spy.fills.push_back({x0, y0, x1, y1, spy.pen});
    };
    tovak_svc.tdraw_put_rgb_row = [](TwinWindow*, int x0, int y, int x1, const uint8_t* r, const uint8_t* g,
                                     const uint8_t* b) {
        spy.rows.push_back({x0, y, x1, std::vector<int>(r, r + (x1 - x0 + 1)), std::vector<int>(g, g + (x1 - x0 + 1)),
                            std::vector<int>(b, b + (x1 - x0 + 1))});
    };
    tovak_svc.tdraw_text = [](TwinWindow*, const char* text, int x, int y) {
        spy.texts.push_back({text, x, y, spy.pen});
    };
    tovak_svc.display_depth = [](TwinWindow*) { return spy.depth; };
}

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        shell_services_reset();
        tovak_services_reset();
        shell_services_install();
        view_init();
        plot_ramp_base = 0;
        plot_ramp_count = 0;
        spy_install();
    }
    void TearDown() override
    {
        for (PointSet* s : sets)
            pts_destroy(s, 1);
        sets.clear();
        view_free_all();
        shell_services_reset();
        tovak_services_reset();
        list_pool_free();
    }

    // A view of the type over (x0, y0)-(x1, y1).
    static int make_view(int type, int x0, int y0, int x1, int y1, float ratio = 1.0f)
    {
        int id = view_create(nullptr, type);
        EXPECT_NE(id, 0);
        EXPECT_EQ(view_set_rect(id, ratio, x0, y0, x1, y1), 1);
        return id;
    }

    // A point set of the world points with a projection record for the view.
    PointSet* points(std::initializer_list<Vec3> pts, int view)
    {
        PointSet* s = static_cast<PointSet*>(std::calloc(1, sizeof(PointSet)));
        pts_init(s);
        sets.push_back(s);
        pts_set_count(s, static_cast<int>(pts.size()));
        int i = 0;
        for (const Vec3& p : pts) {
            pts_set_point(s, i, &p);
            s->tx[i] = p.x, s->ty[i] = p.y, s->tz[i] = p.z;
            i++;
        }
        if (view) {
            EXPECT_EQ(pts_add_view_proj(s, view), 1);
        }
        return s;
    }

    // A point set of n points whose screen positions in the view are set
    // directly (x, y pairs; NP for a point that is not projected).
    PointSet* screen_points(std::initializer_list<std::pair<int, int>> xy, int view)
    {
        PointSet* s = points({}, view);
        pts_set_count(s, static_cast<int>(xy.size()));
        ViewProjection* vp = pts_find_view_proj(s, view);
        int i = 0;
        for (auto [x, y] : xy)
            vp->sx[i] = x, vp->sy[i] = y, i++;
        return s;
    }

    std::vector<PointSet*> sets;
};

constexpr int NP = PTS_NOT_PROJECTED;
