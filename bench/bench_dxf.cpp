// DXF import benchmark: a file of 10,000, 50,000 and 200,000 3DFACE
// entities (a grid of four-cornered faces whose neighbours share their
// corners, as CAD programs write a surface), imported as the modeler's file
// menu imports it: read, coincident points melted, body centred.
//
// Each run reports the file's size, the points and triangles of the body and
// a checksum of its points and triangles, so that a change of speed cannot
// hide a change of what is imported. The file is written by the benchmark
// into the temporary folder and removed at its end.
// Run: build/bench/bench_dxf [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/import/imp_qvl2.h"
#include "objects/system/classes.h"
#include "objects/system/register.h"

namespace {

// Writes a grid of faces: columns x rows four-cornered faces over a gently
// curved surface, corners with six decimals. Returns the path, or "" when
// the file cannot be written.
std::string write_grid(int faces)
{
    int columns = 100;
    int rows = faces / columns;
    std::string path = "/tmp/qvl3_bench_dxf_" + std::to_string(getpid()) + "_" + std::to_string(faces) + ".dxf";
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return "";
    fputs("  0\nSECTION\n  2\nENTITIES\n", f);
    auto height = [](int i, int j) { return 0.001 * ((i * 7919 + j * 104729) % 1000); };
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < columns; i++) {
            const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            fputs("  0\n3DFACE\n  8\n0\n", f);
            for (int c = 0; c < 4; c++)
                fprintf(f, "1%d\n%.6f\n2%d\n%.6f\n3%d\n%.6f\n", c, 0.25 * ci[c], c, 0.25 * cj[c], c,
                        height(ci[c], cj[c]));
        }
    fputs("  0\nENDSEC\n  0\nEOF\n", f);
    bool ok = fclose(f) == 0;
    return ok ? path : "";
}

long file_bytes(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    return n;
}

// The bit patterns of the points' coordinates and the triangles' corners,
// mixed in their order.
uint32_t body_checksum(GEO_OBJEKT* body)
{
    uint32_t h = 2166136261u;
    auto mix = [&](uint32_t w) { h = (h ^ w) * 16777619u; };
    for (int i = 0; i < geo_get_point_count(body); i++) {
        Vec3 p;
        geo_get_point(body, i, &p);
        for (float v : {p.x, p.y, p.z}) {
            uint32_t w;
            std::memcpy(&w, &v, 4);
            mix(w);
        }
    }
    for (int t = 0; t < drei_get_triangle_count(body); t++) {
        int a, b, c, x;
        drei_get_triangle(body, t, &a, &b, &c, &x);
        mix(uint32_t(a)), mix(uint32_t(b)), mix(uint32_t(c));
    }
    return h;
}

void BM_ImportDxf(benchmark::State& state)
{
    const int faces = static_cast<int>(state.range(0));
    std::string path = write_grid(faces);
    if (path.empty()) {
        state.SkipWithError("the file cannot be written");
        return;
    }
    objects_reset();
    obj_register_classes();
    int points = 0, triangles = 0;
    uint32_t checksum = 0;
    for (auto _ : state) {
        int status = 0;
        char msg[300] = "";
        QVL_OBJEKT* o = imp_read_qvl2_project(path.c_str(), &status, nullptr, msg);
        if (!o) {
            state.SkipWithError(msg[0] ? msg : "not imported");
            break;
        }
        state.PauseTiming();
        points = geo_get_point_count(GEO(o));
        triangles = drei_get_triangle_count(GEO(o));
        checksum = body_checksum(GEO(o));
        obj_delete(o);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(file_bytes(path)) / (1024.0 * 1024.0);
    state.counters["points"] = points;
    state.counters["triangles"] = triangles;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    char label[32];
    snprintf(label, sizeof label, "checksum %08x", checksum);
    state.SetLabel(label);
    remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_ImportDxf)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
