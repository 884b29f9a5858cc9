// The line loop: lines handed out in order, traced on one or more threads,
// antialiased and written in order.
//
// The lines in flight live in a ring of 2 n + 2 to 8 n + 2 slots (n
// threads; one thread alone needs two). A line's slot is taken again only once the line after it is
// written: that line's antialiasing reads it. The pre-pass walks the lines in order, so a line's
// spans are taken from it when the line is handed out, under the loop's
// lock; the tracing itself, and the antialiasing of a line once the line
// before it is traced, run without the lock. Every line starts from the
// same per-thread state (rnd_tracer_line_start), so a line comes out the
// same whichever thread traced it and whichever lines that thread traced
// before.
#include "renderer/output/frame_lines.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "renderer/output/antialias.h"
#include "renderer/output/frame_driver.h"
#include "renderer/walk/prepass.h"
#include "renderer/rstats.h"
#include "renderer/shading/scanline.h"
#include "renderer/settings.h"
#include "renderer/tracer_thread.h"
#include "renderer/walk/traverse.h"

int rnd_line_no_memory_at = 0;
int rnd_line_bad_alloc_at = 0;

namespace {

enum SlotStage { SLOT_HANDED_OUT, SLOT_TRACED, SLOT_FINISHING, SLOT_DONE };

// An allocator that leaves the elements of a resize as they come: the
// rows of a slot are written whole before they are read, so their memory
// is first touched by the worker that traces into it, not by the main
// thread setting up all slots before the first line.
template <typename T>
struct Uncleared : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = Uncleared<U>;
    };
    Uncleared() = default;
    template <typename U>
    Uncleared(const Uncleared<U>&)
    {}
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using RowVector = std::vector<T, Uncleared<T>>;

// Sizes a row to n elements: the first `written` are left for the line to
// write, the rest (beyond the picture's width) are cleared.
template <typename T>
void row_alloc(RowVector<T>* row, size_t n, size_t written)
{
    row->resize(n);
    std::fill(row->begin() + static_cast<std::ptrdiff_t>(std::min(written, n)), row->end(), T{});
}

// A line from its hand-out to its write.
struct LineSlot {
    int y = 0;
    SlotStage stage = SLOT_DONE;  // under the loop's lock
    RowVector<Vec3> directions;
    std::vector<RndSpan> spans;
    std::vector<int32_t> active;  // the pre-pass candidates of the line (antialiasing)
    RowVector<uint8_t> traced[3];
    RowVector<uint8_t> out[3];
    RowVector<int32_t> objects;
    RowVector<int32_t> materials;
    std::vector<float> distances;
};

struct Loop {
    explicit Loop(const RndLineLoop& l) : in(l) {}
    // The lines' lists go back with the loop.
    ~Loop()
    {
        for (LineSlot& s : slots)
            rnd_prepass_free_list(&s.spans, &s.active);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;
    const RndLineLoop& in;
    int ring = 2;
    int k = 1;
    std::vector<LineSlot> slots;
    std::mutex lock;
    std::condition_variable changed;   // a line was written, or the loop ends
    std::condition_variable finished;  // a line is ready to be written
    int next = 0;                      // the next line to hand out
    int written = 0;                   // the last line written
    bool end = false;                  // no more lines are handed out
    bool failed = false;               // memory ran out

    LineSlot& slot(int y) { return slots[static_cast<size_t>(y % ring)]; }
    // The line's output is antialiased from it and the line before.
    bool smooths(int y) const { return in.antialias && y >= 2 && y > in.start_line; }
};

bool slots_alloc(Loop& L)
{
    const size_t w = static_cast<size_t>(L.in.width), n = w + 10;
    try {
        L.slots.resize(static_cast<size_t>(L.ring));
        for (LineSlot& s : L.slots) {
            row_alloc(&s.directions, n, w);
            for (int c = 0; c < 3; c++) {
                row_alloc(&s.traced[c], n, w);
                row_alloc(&s.out[c], n, w);
            }
            row_alloc(&s.objects, n, w);
            row_alloc(&s.materials, n, w);
            if (L.in.distances)
                s.distances.assign(n, 0.0f);
            s.spans.reserve(std::min<size_t>(rnd_prepass.cand.size() + 1, 1024));
            s.active.reserve(std::min<size_t>(rnd_prepass.cand.size() + 1, 1024));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Hands out the next line: moves the pre-pass on to it and keeps a copy of
// its active candidates. Called in line order (under the loop's lock when
// threads share it). Null when memory ran out.
LineSlot* hand_out(Loop& L)
{
    const int y = L.next++;
    LineSlot& s = L.slot(y);
    s.y = y;
    s.stage = SLOT_HANDED_OUT;
    if (!rnd_prepass_advance(y * L.k) || !rnd_prepass_copy_list(&s.active))
        return nullptr;
    return &s;
}

// The handed-out line's primary ray directions and its spans, made by the
// thread that traces it: false when memory ran out.
bool line_rays(Loop& L, LineSlot& s)
{
    const RndLineLoop& in = L.in;
    const int y = s.y;
    const Vec3 eye = in.eye, origin = in.origin, hspan = in.hspan, vspan = in.vspan;
    const double hx = hspan.x / in.width, hy = hspan.y / in.width, hz = hspan.z / in.width;
    const double vx = vspan.x / in.height, vy = vspan.y / in.height, vz = vspan.z / in.height;
    // Left view point of the line, relative to the eye.
    double lx = origin.x + vspan.x - y * vx - eye.x;
    double ly = origin.y + vspan.y - y * vy - eye.y;
    double lz = origin.z + vspan.z - y * vz - eye.z;
    for (int x = 0; x < in.width; x++)
        s.directions[static_cast<size_t>(x)] =
            Vec3{static_cast<float>(lx + x * hx), static_cast<float>(ly + x * hy), static_cast<float>(lz + x * hz)};
    // The line's plane through the eye and the line of view points.
    double nx = ly * hspan.z - lz * hspan.y, ny = lz * hspan.x - lx * hspan.z, nz = lx * hspan.y - ly * hspan.x;
    double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (nl > 0)
        nx /= nl, ny /= nl, nz /= nl;
    double plane[4] = {nx, ny, nz, nx * eye.x + ny * eye.y + nz * eye.z};
    if (y == rnd_line_no_memory_at)
        return false;
    if (y == rnd_line_bad_alloc_at)
        throw std::bad_alloc();
    return rnd_prepass_spans(y * L.k, plane, s.active, &s.spans);
}

void trace(Loop& L, LineSlot& s)
{
    rnd_tracer_line_start();
    rnd_trace_line(s.y, &s.spans, s.directions.data(), L.in.width, 0.0, static_cast<double>(L.k), s.traced[0].data(),
                   s.traced[1].data(), s.traced[2].data(), 1.0f, s.materials.data(), s.objects.data(),
                   L.in.distances ? s.distances.data() : nullptr);
}

// The output line: antialiased from the line pair, or the traced line
// itself on the first line (and the first one of a continued picture,
// whose previous line was not traced here).
void finish(Loop& L, LineSlot& s, const LineSlot* prev)
{
    const int width = L.in.width;
    if (!prev) {
        for (int c = 0; c < 3; c++)
            memcpy(s.out[c].data(), s.traced[c].data(), static_cast<size_t>(width));
        return;
    }
    // The antialiasing's sub-rays too start afresh: the line may be made on
    // another thread than the one that traced it, after other lines.
    rnd_tracer_line_start();
    RndAaRows rows;
    rows.width = width;
    for (int c = 0; c < 3; c++) {
        rows.cur[c] = s.traced[c].data();
        rows.prev[c] = prev->traced[c].data();
        rows.out[c] = s.out[c].data();
    }
    rows.cur_objects = s.objects.data();
    rows.prev_objects = prev->objects.data();
    rnd_aa_line(s.y, rows, &s.active, &prev->active);
}

// Line y's status: the line number every ten lines, a dot for every line.
void show_status(const RndLineLoop& in, int y)
{
    if (y % 10 == 0)
        snprintf(in.status, in.status_size, "Zeile : %4d ", y);
    size_t len = strlen(in.status);
    if (len + 1 < in.status_size) {
        in.status[len] = '.';
        in.status[len + 1] = 0;
    }
    rnd_status(in.status);
}

bool write_line(Loop& L, LineSlot& s)
{
    uint8_t* const rows[3] = {s.out[0].data(), s.out[1].data(), s.out[2].data()};
    return L.in.write(L.in.user, s.y, rows, L.in.distances ? s.distances.data() : nullptr);
}

// One thread: every line traced and written in turn, pumping between lines.
RndLoopEnd run_alone(Loop& L)
{
    const RndLineLoop& in = L.in;
    for (int y = in.start_line; y <= in.height; y++) {
        rnd_event_pump();
        if (rnd_frame.stop_request)
            return RND_LOOP_STOPPED;
        show_status(in, y);
        LineSlot* s = hand_out(L);
        if (!s || !line_rays(L, *s))
            return RND_LOOP_NO_MEMORY;
        trace(L, *s);
        finish(L, *s, L.smooths(y) ? &L.slot(y - 1) : nullptr);
        if (!write_line(L, *s))
            return RND_LOOP_FAILED;
    }
    return RND_LOOP_DONE;
}

// Marks line y traced and claims the output lines that can be made now:
// y itself once the line before it is traced (or when it needs none), and
// the line after it when that one is traced already and was waiting for y.
// Whichever of two neighbours is traced last makes the later one's output,
// so no thread waits for another. Under the loop's lock.
int claim_finishing(Loop& L, LineSlot& s, LineSlot* claimed[2])
{
    const int y = s.y;
    int n = 0;
    s.stage = SLOT_TRACED;
    if (!L.smooths(y) || L.slot(y - 1).stage != SLOT_HANDED_OUT) {
        s.stage = SLOT_FINISHING;
        claimed[n++] = &s;
    }
    LineSlot& next = L.slot(y + 1);
    if (y < L.in.height && next.y == y + 1 && next.stage == SLOT_TRACED && L.smooths(y + 1)) {
        next.stage = SLOT_FINISHING;
        claimed[n++] = &next;
    }
    return n;
}

// Memory ran out for a worker: the loop ends. Under the loop's lock.
void fail(Loop& L)
{
    L.failed = L.end = true;
    L.changed.notify_all();
    L.finished.notify_all();
}

// A worker's lines: take the next line when its slot is free, trace it,
// make the output lines its trace completes and hand them to the main
// thread; until the lines run out or the loop ends.
void work(Loop& L)
{
    std::unique_lock<std::mutex> hold(L.lock);
    for (;;) {
        L.changed.wait(hold, [&] { return L.end || L.next > L.in.height || L.next <= L.written + L.ring - 1; });
        if (L.end || L.next > L.in.height)
            return;
        LineSlot* s = hand_out(L);
        if (!s) {
            fail(L);
            return;
        }
        hold.unlock();
        if (!line_rays(L, *s)) {
            hold.lock();
            fail(L);
            return;
        }
        trace(L, *s);
        hold.lock();
        LineSlot* claimed[2];
        const int n = claim_finishing(L, *s, claimed);
        hold.unlock();
        for (int i = 0; i < n; i++)
            finish(L, *claimed[i], L.smooths(claimed[i]->y) ? &L.slot(claimed[i]->y - 1) : nullptr);
        hold.lock();
        for (int i = 0; i < n; i++)
            claimed[i]->stage = SLOT_DONE;
        if (n)
            L.finished.notify_all();
    }
}

// A worker thread: its own tracer state and counters for the frame.
void worker_main(Loop& L, RndStats* stats)
{
    RndTracerThread state;
    state.pumps = false;
    rnd_tracer = &state;
    rnd_stats_here = stats;
    const RndLineLoop& in = L.in;
    bool ready = rnd_walk_thread_tables() && rnd_scanline_alloc(in.width + 10);
    if (ready && in.antialias) {
        ready = rnd_aa_alloc(in.width);
        if (ready)
            rnd_aa_view(&in.eye, &in.origin, &in.hspan, &in.vspan, in.height);
    }
    // Memory that runs out inside a line (a list or a table that grows
    // while the line is traced) fails the frame like tables it cannot have:
    // an exception must not end the thread, nor the program with it.
    try {
        if (ready)
            work(L);
    } catch (const std::bad_alloc&) {
        ready = false;
    }
    if (!ready) {
        std::lock_guard<std::mutex> hold(L.lock);
        fail(L);
    }
    rnd_aa_free();
    rnd_scanline_free();
    rnd_walk_thread_free();
    rnd_tracer = &rnd_main_tracer;
    rnd_stats_here = &rnd_stats;
}

// Waits until line y is ready, pumping messages while it waits. 1 when it
// is, 0 after a stop request, -1 when the workers failed.
int await_line(Loop& L, int y)
{
    std::unique_lock<std::mutex> hold(L.lock);
    for (;;) {
        LineSlot& s = L.slot(y);
        if (L.failed)
            return -1;
        if (s.y == y && s.stage == SLOT_DONE)
            return 1;
        if (L.finished.wait_for(hold, std::chrono::milliseconds(20)) == std::cv_status::timeout) {
            hold.unlock();
            rnd_event_pump();
            hold.lock();
            if (rnd_frame.stop_request)
                return 0;
        }
    }
}

// The main thread of a pool: waits for the lines in order and writes them.
RndLoopEnd run_main(Loop& L)
{
    const RndLineLoop& in = L.in;
    for (int y = in.start_line; y <= in.height; y++) {
        rnd_event_pump();
        if (rnd_frame.stop_request)
            return RND_LOOP_STOPPED;
        show_status(in, y);
        const int ready = await_line(L, y);
        if (ready <= 0)
            return ready == 0 ? RND_LOOP_STOPPED : RND_LOOP_NO_MEMORY;
        if (!write_line(L, L.slot(y)))
            return RND_LOOP_FAILED;
        std::lock_guard<std::mutex> hold(L.lock);
        L.written = y;
        L.changed.notify_all();
    }
    return RND_LOOP_DONE;
}

// A worker's counters, on cache lines of their own.
struct alignas(64) WorkerStats {
    RndStats s{};
};

// The workers and the main thread's part. When the system gives fewer
// threads than asked for, the lines are traced by those it gave, and by the
// main thread alone when it gave none.
RndLoopEnd run_pool(Loop& L, int threads)
{
    std::vector<WorkerStats> stats(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    try {
        pool.reserve(static_cast<size_t>(threads));
        for (int i = 0; i < threads; i++)
            pool.emplace_back(worker_main, std::ref(L), &stats[static_cast<size_t>(i)].s);
    } catch (const std::exception&) {
        // std::system_error (no thread to be had) or std::bad_alloc.
    }
    if (pool.empty())
        return run_alone(L);
    // The workers are stopped and joined however the main thread's part
    // ends; memory it runs out of (writing a line) ends the frame.
    RndLoopEnd result;
    try {
        result = run_main(L);
    } catch (const std::bad_alloc&) {
        result = RND_LOOP_NO_MEMORY;
    }
    {
        std::lock_guard<std::mutex> hold(L.lock);
        L.end = true;
        L.changed.notify_all();
    }
    for (std::thread& t : pool)
        t.join();
    // The counters of every thread, added in thread order.
    for (const WorkerStats& w : stats)
        rnd_stats_add(&rnd_stats, w.s);
    return result;
}

// Lines in flight: at least two per thread and two more (the line being
// written and the one its successor's antialiasing reads); up to eight per
// thread while their rows take less than 32 MB, so that the workers go on
// while the main thread waits for the processor or for a slow line. One
// thread alone has only the line it traces and the one before it in
// flight: more slots would be fresh memory no line uses.
int ring_size(const RndLineLoop& in, int threads)
{
    if (threads <= 1)
        return 2;
    const size_t row_bytes =
        static_cast<size_t>(in.width + 10) * (sizeof(Vec3) + 6 + 2 * sizeof(int32_t) + (in.distances ? 4 : 0));
    const size_t fitting = (size_t{32} << 20) / row_bytes;
    const size_t least = 2 * static_cast<size_t>(threads) + 2, most = 8 * static_cast<size_t>(threads) + 2;
    return static_cast<int>(fitting < least ? least : (fitting > most ? most : fitting));
}

}  // namespace

RndLoopEnd rnd_line_loop(const RndLineLoop& in, int threads)
{
    Loop L(in);
    L.k = rnd_prepass.k;
    L.ring = ring_size(in, threads);
    L.next = in.start_line;
    L.written = in.start_line - 1;
    if (!slots_alloc(L))
        return RND_LOOP_NO_MEMORY;
    // The main thread's antialiasing view, for the lines it traces itself.
    if (in.antialias)
        rnd_aa_view(&in.eye, &in.origin, &in.hspan, &in.vspan, in.height);
    if (threads <= 1)
        return run_alone(L);
    return run_pool(L, threads);
}
