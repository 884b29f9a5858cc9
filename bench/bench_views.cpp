// Display-Manager benchmark: the redraw of the views of a 1024 x 768 window
// on the headless presenter, for (a) a scene like the sample scene with a
// few more primitives and (b) one body of about 60,000 triangles, in one
// view and in four, in plot modes 0, 1 and 2 and solid, through the camera
// and a parallel direction.
//
// For each it reports the line pieces and drawing calls the platform
// received in one redraw (counted outside the timing), the pixels drawn and
// a checksum of the window's pixels, so that a change of speed cannot hide a
// change of what is drawn; "Present" times handing a composed frame to the on-screen
// presenter where a display exists.
// Run: build/bench/bench_views [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "modeler/state/app_state.h"
#include "modeler/app/shell_services.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "objects/system/classes.h"
#include "object_editors/editors.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "geometry/primitives.h"
#include "platform/presenter.h"
#include "platform/testing.h"
#include "tovak/twin_init.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

namespace {

enum Scene { SAMPLE, BIG_BODY };

// What the platform received during one redraw: the line pieces (a
// polyline of n points is n - 1 of them; a triangle outline 3, and a joint
// between triangles of one run 1) and the drawing calls.
struct Counts {
    int64_t lines = 0, calls = 0;
};

// One more redraw with the platform's record of drawing calls on, outside
// the timing (the record keeps every point).
Counts count_one_redraw()
{
    plat_test_record_drawing(true);
    dm_redraw();
    Counts c;
    for (const PlatDrawCall& call : plat_test_drawing()) {
        c.calls++;
        if (call.kind == PLAT_DRAW_LINE || call.kind == PLAT_DRAW_POLYLINE || call.kind == PLAT_DRAW_POLYPOLYLINE)
            for (int n : call.counts)
                c.lines += n - 1;
    }
    plat_test_record_drawing(false);
    return c;
}

// The window library, the object model and the Display-Manager on one
// window covering the headless screen; the scene's objects in its list.
struct Bench {
    TwinScreen* screen = nullptr;
    TwinWindow* win = nullptr;
    int pkl = 0;
    GEO_OBJEKT* camera = nullptr;

    bool start(Scene scene)
    {
        plat_test_reset();
        twin_program = ProgramDescriptor{};
        twin_program.instance = GetModuleHandleA(nullptr);
        std::strcpy(twin_program.class_name, "bench");
        if (twin_init(&twin_program) != 1)
            return false;
        screen = twin_open_screen(1024, 768);
        if (!screen)
            return false;
        // Every class with its object window, as the modeler registers them.
        objects_reset();
        if (!obj_register_classes() || !obj_editors_register())
            return false;
        view_init();
        shell_services_install();
        app.ui_end = 20;
        win = twin_create_window(screen, 0, 0, 1024, 768, "Display-Manager", nullptr, nullptr, TWIN_MOVABLE);
        if (!win || !win->open)
            return false;
        plat_test_run_until_idle();
        pkl = pkl_new();
        if (!build(scene))
            return false;
        return dm_init(win, OBJ(camera), pkl) == 1;
    }

    void stop()
    {
        dm_close();
        pkl_free(pkl);
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        view_free_all();
        pkl_reset();
        obj_classes_reset();
        shell_services_reset();
        tovak_services_reset();
        twin_exit();
    }

    GEO_OBJEKT* body(const char* name)
    {
        GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
        if (b) {
            obj_set_name(OBJ(b), name);
            pkl_add_object(pkl, b);
        }
        return b;
    }

    GEO_OBJEKT* placed(int cls, const char* name, Vec3 at, Vec3 target)
    {
        GEO_OBJEKT* o = GEO(obj_create(cls));
        if (!o)
            return nullptr;
        obj_set_name(OBJ(o), name);
        geo_set_position(o, &at);
        geo_aim_at(o, &target);
        pkl_add_object(pkl, o);
        return o;
    }

    bool build(Scene scene)
    {
        camera = placed(CLS_KAMERA, "Kamera", {0.8f, 8.0f, 3.6f}, {0.1f, -0.8f, 1.0f});
        if (!camera)
            return false;
        if (scene == BIG_BODY) {
            // 2 x 150 x 200 triangles.
            const Vec3 c = {0, 0, 1};
            GEO_OBJEKT* b = body("Kugel");
            return b && prim_build_sphere(b, &c, 2.5f, 150, 200, 1);
        }
        // The sample scene's bodies and lights, and a few primitives more.
        const Vec3 floor = {0, 0, -0.25f}, ball = {1.9f, -0.6f, 1.3f}, lens = {-1.2f, 2.2f, 1.0f};
        const Vec3 ring = {-1.6f, -1.6f, 1.4f}, block = {0.6f, -4.0f, 1.1f};
        bool ok = prim_build_box(body("Boden"), &floor, 60.0f, 60.0f, 0.5f) &&
                  prim_build_sphere(body("Spiegelkugel"), &ball, 1.3f, 32, 48, 1) &&
                  prim_build_sphere(body("Glaskugel"), &lens, 1.0f, 32, 48, 1) &&
                  prim_build_torus(body("Ring"), &ring, 0.3f, 1.1f, 16, 48) &&
                  prim_build_box(body("Block"), &block, 1.8f, 1.8f, 2.2f);
        ok = ok && placed(CLS_LICHT, "Sonne", {6.0f, 9.0f, 11.0f}, {0, 0, 0}) &&
             placed(CLS_LICHT, "Fuelllicht", {-9.0f, 5.0f, 6.0f}, {0, 0, 0});
        for (int k = 0; ok && k < 12; k++) {
            const Vec3 at = {-5.0f + k, 4.0f, 0.5f};
            GEO_OBJEKT* b = body("Teil");
            ok = k % 3 == 0   ? prim_build_box(b, &at, 0.6f, 0.6f, 0.6f)
                 : k % 3 == 1 ? prim_build_sphere(b, &at, 0.4f, 12, 16, 1)
                              : prim_build_tetra(b, &at, 0.6f, 0.6f, 0.6f);
        }
        return ok;
    }
};

// FNV-1a over the window's pixels, and the pixels not in the background.
uint64_t window_checksum(TwinWindow* win, int64_t* lit)
{
    int w = 0, h = 0;
    const BYTE* p = plat_window_buffer(win->data->hwnd, &w, &h);
    uint64_t sum = 1469598103934665603ull;
    *lit = 0;
    for (size_t i = 0; p && i < static_cast<size_t>(w) * static_cast<size_t>(h); i++) {
        sum = (sum ^ p[i]) * 1099511628211ull;
        *lit += p[i] != 0;
    }
    return sum;
}

// Sets the layout (four views or one camera or one parallel view; the
// Display-Manager starts in the camera view), centres the views on the
// scene, sets the plot mode (3: solid in the camera view) and redraws.
void set_up_views(bool four, bool camera, int mode)
{
    if (four || !camera)
        dm_key(four ? '4' : 'v');
    dm_key('Z');
    dm_set_plot_mode(mode == 3 ? 1 : mode);
    if (mode == 3) {
        int view = dm.views[four ? 1 : 0];
        int x0, y0, x1, y1;
        view_get_rect(view, &x0, &y0, &x1, &y1);
        dm_toggle_solid((x0 + x1) / 2, (y0 + y1) / 2);
    }
}

void BM_Redraw(benchmark::State& state)
{
    const Scene scene = static_cast<Scene>(state.range(0));
    const bool four = state.range(1) != 0, camera = state.range(2) != 0;
    const int mode = static_cast<int>(state.range(3));
    Bench b;
    if (!b.start(scene)) {
        state.SkipWithError("no scene");
        return;
    }
    set_up_views(four, camera, mode);
    for (auto _ : state)
        dm_redraw();
    int64_t lit = 0;
    uint64_t sum = window_checksum(b.win, &lit);
    const Counts counts = count_one_redraw();
    state.counters["lines"] = static_cast<double>(counts.lines);
    state.counters["calls"] = static_cast<double>(counts.calls);
    state.counters["pixels"] = static_cast<double>(lit);
    char label[40];
    std::snprintf(label, sizeof label, "sum %016llx", static_cast<unsigned long long>(sum));
    state.SetLabel(label);
    // QVL3_BENCH_PICTURES=folder: the window of each case as a PPM file.
    if (const char* dir = std::getenv("QVL3_BENCH_PICTURES")) {
        char path[512];
        std::snprintf(path, sizeof path, "%s/views_%d_%d_%d_%d.ppm", dir, static_cast<int>(scene), four ? 1 : 0,
                      camera ? 1 : 0, mode);
        plat_test_write_ppm(path, b.win->data->hwnd);
    }
    b.stop();
}

void redraw_args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scene", "four", "camera", "mode"});
    for (int scene : {SAMPLE, BIG_BODY})
        for (int four : {0, 1})
            for (int camera : {1, 0}) {
                if (four && !camera)
                    continue;  // four views always hold the camera and three parallel ones
                for (int mode : {0, 1, 2, 3})
                    b->Args({scene, four, camera, mode});
            }
}
BENCHMARK(BM_Redraw)->Apply(redraw_args)->Unit(benchmark::kMillisecond);

// A redraw of the four views of the big body, then, timed, the way of that
// frame to the screen: the desktop composed and handed to the presenter of
// the display until it is shown (registered only on a display). On a virtual
// X display SDL2's swap returns once the X server holds the picture: a
// round trip to the server after it costs about 0.1 ms.
void BM_Present(benchmark::State& state)
{
    const PlatPresenter* shown = plat_presenter();
    Bench b;
    if (!b.start(BIG_BODY)) {
        state.SkipWithError("no scene");
        return;
    }
    plat_test_use_presenter(shown);
    plat_screen_open();
    set_up_views(true, true, 1);
    for (auto _ : state) {
        dm_redraw();
        auto t0 = std::chrono::steady_clock::now();
        plat_screen_show(true);
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["presented"] = plat_screen_presented_count();
    plat_screen_close();
    b.stop();
    plat_test_use_presenter(nullptr);
}

}  // namespace

// Without a display BM_Present is not run at all: one line says so instead
// of an error in the table.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const PlatPresenter* shown = plat_presenter();
    if (shown && shown != &plat_headless_presenter)
        benchmark::RegisterBenchmark("BM_Present", BM_Present)->UseManualTime()->Unit(benchmark::kMillisecond);
    else
        printf("BM_Present skipped: no display\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
