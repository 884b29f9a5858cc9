// The frame driver: set-up of a frame, the line loop, picture and depth-map
// output, resuming a picture, stop requests.
#include "renderer/output/frame_driver.h"
#include "renderer/shading/shadow_buffer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/bfile.h"
#include "pictures/picture.h"
#include "renderer/output/antialias.h"
#include "renderer/scene/bytes.h"
#include "renderer/config.h"
#include "renderer/output/flare.h"
#include "renderer/output/frame_lines.h"
#include "renderer/walk/grid.h"
#include "renderer/walk/intersect.h"
#include "renderer/output/post.h"
#include "renderer/walk/prepass.h"
#include "renderer/shading/scanline.h"
#include "renderer/scene/scnread.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"
#include "renderer/tracer_thread.h"
#include "renderer/walk/traverse.h"

static Vec3 saved_origin;
static int grid_prepared = 0;

void rnd_report_error()
{
    // Under remote control nobody is there to click a notice away: the
    // message goes to the status line and standard error instead.
    if (rnd_hooks.notice_hook && !rnd_settings.remote_mode) {
        rnd_hooks.notice_hook(rnd_main_error);
        return;
    }
    rnd_status(rnd_main_error);
    fprintf(stderr, "kalto3: %s\n", rnd_main_error);
}

void rnd_report_done() { rnd_status("fertig"); }

int rnd_grid_file_write(const char*) { return 1; }

// ---- Line buffers ------------------------------------------------------------------

void rnd_line_buffers_free()
{
    LineBuffers& b = rnd_frame.lines;
    for (int i = 0; i < 3; i++) {
        free(b.cur[i]);
        free(b.prev[i]);
        free(b.out[i]);
    }
    free(b.cur_objects);
    free(b.prev_objects);
    free(b.materials);
    free(b.cur_depth);
    free(b.prev_depth);
    free(b.directions);
    free(b.dof_row);
    b = LineBuffers{};
    rnd_scanline_free();
}

int rnd_line_buffers(int width)
{
    rnd_line_buffers_free();
    if (width < 1)
        return 0;
    LineBuffers& b = rnd_frame.lines;
    size_t n = static_cast<size_t>(width) + 10;
    bool ok = true;
    for (int i = 0; i < 3; i++) {
        ok &= (b.cur[i] = static_cast<uint8_t*>(calloc(n, 1))) != nullptr;
        ok &= (b.prev[i] = static_cast<uint8_t*>(calloc(n, 1))) != nullptr;
        ok &= (b.out[i] = static_cast<uint8_t*>(calloc(n, 1))) != nullptr;
    }
    ok &= (b.cur_objects = static_cast<int32_t*>(calloc(n, sizeof(int32_t)))) != nullptr;
    ok &= (b.prev_objects = static_cast<int32_t*>(calloc(n, sizeof(int32_t)))) != nullptr;
    ok &= (b.materials = static_cast<int32_t*>(calloc(n, sizeof(int32_t)))) != nullptr;
    ok &= (b.cur_depth = static_cast<float*>(calloc(n, sizeof(float)))) != nullptr;
    ok &= (b.prev_depth = static_cast<float*>(calloc(n, sizeof(float)))) != nullptr;
    ok &= (b.directions = static_cast<Vec3*>(calloc(n, sizeof(Vec3)))) != nullptr;
    if (rnd_scene.dof_on)
        ok &= (b.dof_row = static_cast<float*>(calloc(n, sizeof(float)))) != nullptr;
    ok = ok && rnd_scanline_alloc(static_cast<int>(n));
    if (!ok) {
        rnd_line_buffers_free();
        return 0;
    }
    b.width = width;
    return 1;
}

// ---- Scene and frame set-up ----------------------------------------------------------

void rnd_half_frame_shift(const Vec3* vspan, int height)
{
    saved_origin = rnd_scene.camera.corner;
    if (rnd_settings.half_frame && height > 0) {
        rnd_scene.camera.corner.x += vspan->x / (2.0f * height);
        rnd_scene.camera.corner.y += vspan->y / (2.0f * height);
        rnd_scene.camera.corner.z += vspan->z / (2.0f * height);
    }
}

int rnd_grid_prepare(int force)
{
    if (grid_prepared && !force)
        return 1;
    if (!rnd_grid_init()) {
        rnd_set_error("kein Speicher");
        rnd_report_error();
        return 0;
    }
    grid_prepared = 1;
    return 1;
}

void rnd_frame_scene_free()
{
    rnd_grid_release();
    grid_prepared = 0;
    rnd_prepass_free();
    rnd_trace_tables_free();
    rnd_prep_free();
    rnd_line_buffers_free();
    rnd_scene.new_scene = 1;
}

// The scene store frees what the tracer built for a scene through this.
[[maybe_unused]] static const bool frees_with_scene = (rnd_frame_scene_free_hook = rnd_frame_scene_free, true);

static bool has_renderable()
{
    for (int i = 1; i <= rnd_scene.prim_count; i++)
        if (rnd_scene.prims[i] && rnd_isect_type_known(rnd_scene.prims[i]->type))
            return true;
    return false;
}

static bool scene_has_flares()
{
    for (int i = 0; i < rnd_scene.light_count; i++)
        if (rnd_scene.lights[i] && rnd_scene.lights[i]->flare_flags)
            return true;
    return false;
}

int rnd_frame_scene_prepare()
{
    const Vec3 eye = rnd_scene.camera.eye;
    // A scene whose tables changed since the last frame is a new scene, even
    // when nobody said so: the grid and the tables must never outlive it.
    static const void* last_prims = nullptr;
    static const void* last_points = nullptr;
    static int last_prim_count = -1, last_point_count = -1;
    if (last_prims != rnd_scene.prims || last_points != rnd_scene.points || last_prim_count != rnd_scene.prim_count ||
        last_point_count != rnd_scene.point_count)
        rnd_scene.new_scene = 1;
    last_prims = rnd_scene.prims, last_points = rnd_scene.points;
    last_prim_count = rnd_scene.prim_count, last_point_count = rnd_scene.point_count;
    if (rnd_scene.new_scene) {
        rnd_grid_release();
        grid_prepared = 0;
        rnd_prep_triangles(&eye);
        if (!rnd_trace_tables() || !rnd_prep_smooth_normals()) {
            rnd_set_error("kein Speicher");
            return 0;
        }
        rnd_scene.new_scene = 0;
    } else {
        // The plane constants relative to the eye follow the camera.
        rnd_prep_triangles(&eye);
    }
    return rnd_grid_prepare(0);
}

static int render_frame(const char* scene_name, int width, int height, const char* picture_name)
{
    if (width < 1 || height < 1) {
        rnd_set_error("kein Speicher");
        return 0;
    }
    // A size the picture's type cannot hold (its size fields, a file beyond
    // its 32-bit offsets) is refused before the frame is traced, with the
    // cause named: not after the last line. A frame with flares or depth of
    // field is rendered into a Kalto picture first, which must hold it too.
    const int type = rnd_settings.output_type >= 0 ? rnd_settings.output_type : rnd_settings.picture_type;
    if (picture_name && picture_name[0]) {
        const bool through_kalto = rnd_scene.dof_on || scene_has_flares();
        if (!img_size_fits_type(type, height, width) ||
            (through_kalto && !img_size_fits_type(IMG_TYPE_KALTO, height, width))) {
            rnd_set_error("%s", img_error_text());
            return 0;
        }
    }
    if (!rnd_frame_scene_prepare())
        return 0;
    if (rnd_frame.stop_request)
        return 1;
    // Crowded cells wait for visits in proportion to the frame's size.
    struct FrameNesting {
        FrameNesting(int w, int h) { rnd_grid_nest_frame(w, h); }
        ~FrameNesting() { rnd_grid_nest_frame(0, 0); }
    } nesting(width, height);
    rnd_half_frame_shift(&rnd_scene.camera.up, height);
    // The top grid and the pre-pass planes exist before anything projects
    // points or walks the grid (the lens-flare set-up does both).
    const bool renderable = has_renderable();
    if (renderable && !rnd_grid_top()) {
        rnd_scene.camera.corner = saved_origin;
        rnd_set_error("kein Speicher");
        return 0;
    }
    // The nested grids that nearly every ray of a frame meets are built here,
    // before the first line, not inside the first rays that reach them.
    if (renderable) {
        rnd_grid_nest_all(RND_NEST_BEFORE_LINES);
        rnd_walk_spheres_prepare();
    }
    // Shadow buffers for this frame's lights (the lens-flare set-up below
    // traces shadow segments already), given back when the frame ends: the
    // scene's lights may be gone by the next.
    struct ShadowBuffers {
        ShadowBuffers(bool build, int64_t pixels)
        {
            if (build)
                rnd_shadow_buffers_build(pixels);
        }
        ~ShadowBuffers() { rnd_shadow_buffers_free(); }
    } shadow_buffers(renderable && rnd_settings.shadows_on, static_cast<int64_t>(width) * height);
    int k = rnd_settings.antialias_level ? rnd_settings.supersample : 1;
    if (!rnd_prepass_frame(height, width, k, &rnd_scene.camera.eye, &rnd_scene.camera.corner, &rnd_scene.camera.right,
                           &rnd_scene.camera.up)) {
        rnd_scene.camera.corner = saved_origin;
        rnd_set_error("kein Speicher");
        return 0;
    }
    if (!rnd_flare_setup()) {
        rnd_scene.camera.corner = saved_origin;
        if (rnd_frame.stop_request)
            return 1;
        rnd_set_error("kein Speicher fuer Lens-Flares");
        return 0;
    }
    int ok = rnd_frame_lines(width, height, picture_name);
    rnd_scene.camera.corner = saved_origin;
    rnd_line_buffers_free();
    if (!ok)
        return 0;
    if (rnd_settings.write_grid)
        rnd_grid_file_write(scene_name);
    return 1;
}

// Memory that runs out in a small copy of the set-up (a name, a path) ends
// the frame like any other lack of memory: the frame's buffers go back, the
// camera keeps its place, a picture being written is abandoned (the older
// picture of that name stays) and the answer is "kein Speicher". No
// exception leaves the renderer.
int rnd_render_frame(const char* scene_name, int width, int height, const char* picture_name)
{
    rnd_frame.picture.clear();
    rnd_frame.work_picture.clear();
    const Vec3 corner = rnd_scene.camera.corner;
    try {
        return render_frame(scene_name, width, height, picture_name);
    } catch (const std::bad_alloc&) {
        img_abandon_write();
        rnd_aa_free();
        rnd_line_buffers_free();
        rnd_scene.camera.corner = corner;
        rnd_frame.picture.clear();
        rnd_frame.work_picture.clear();
        rnd_set_error("kein Speicher");
        return 0;
    }
}

// ---- Output files ----------------------------------------------------------------------

static std::string replace_extension(const std::string& name, const char* ext)
{
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + "." + ext;
    return name.substr(0, dot + 1) + ext;
}

static void put_be32(FILE* f, uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v)};
    fwrite(b, 1, 4, f);
}

static bool write_depth_row(FILE* f, const float* row, int width)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * 4);
    for (int i = 0; i < width; i++) {
        uint32_t v;
        memcpy(&v, &row[i], 4);
        for (int b = 0; b < 4; b++)
            bytes[static_cast<size_t>(i) * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    return fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// State read from a resume file.
struct ResumeState {
    uint32_t position;
    int width, height, start_line;
    int ray_depth, shadows, antialias;
    Vec3 eye, origin, hspan, vspan;
};

static uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Reads the resume file for a picture of the given size (the picture's own
// size decides for every type). 1, or 0 for a file that does not fit.
static int read_resume(const std::string& name, int width, int height, ResumeState* rs, int32_t* objects)
{
    FILE* f = file_open_read_plain(name.c_str());
    if (!f)
        return 0;
    uint8_t head[22];
    bool ok = fread(head, 1, 22, f) == 22;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 2);
    uint8_t tail[48];
    ok = ok && fread(row.data(), 1, row.size(), f) == row.size() && fread(tail, 1, 48, f) == 48;
    fclose(f);
    if (!ok)
        return 0;
    rs->position = static_cast<uint32_t>(head[4]) << 24 | static_cast<uint32_t>(head[5]) << 16 |
                   static_cast<uint32_t>(head[6]) << 8 | head[7];
    rs->width = width;
    rs->height = height;
    rs->start_line = head[12] << 8 | head[13];
    rs->ray_depth = head[14] << 8 | head[15];
    rs->shadows = head[16] << 8 | head[17];
    rs->antialias = head[18] << 8 | head[19];
    if (rs->start_line < 1 || rs->start_line > height || rs->antialias > 3)
        return 0;
    for (int i = 0; i < width; i++)
        objects[i] = row[static_cast<size_t>(i) * 2] | row[static_cast<size_t>(i) * 2 + 1] << 8;
    Vec3* vecs[4] = {&rs->eye, &rs->origin, &rs->hspan, &rs->vspan};
    for (int v = 0; v < 4; v++) {
        const uint8_t* p = tail + 12 * v;
        double x = rnd_ffp_to_double(le32(p)), y = rnd_ffp_to_double(le32(p + 4)), z = rnd_ffp_to_double(le32(p + 8));
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return 0;
        *vecs[v] = Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    return 1;
}

// Deletes a file the frame wrote or owns, but only a plain file: a device,
// a folder or a pipe given as a picture name stays as it is.
static void remove_own_file(const std::string& name)
{
    if (file_is_regular(name.c_str()))
        file_remove(name.c_str());
}

// ---- The line loop -------------------------------------------------------------------------

// What a frame that fails before its line loop leaves behind.
enum FrameDrop {
    FRAME_KEEP_FILES,    // every file stays as it is
    FRAME_DROP_PICTURE,  // the picture being written is deleted
    FRAME_DROP_BEGUN,    // the picture is deleted unless it is a continued one
};

// One run of the line loop: the picture, the view it is rendered from and
// what is open, passed from step to step.
struct FrameRun {
    int width, height, type;
    bool output;     // a picture file is written
    bool depth_map;  // and a depth map beside it
    std::string pic, depth_name, resume_name;
    Vec3 eye, origin, hspan, vspan;
    int start_line;
    bool continued;     // the picture goes on from its resume file
    bool picture_open;  // the picture front end is writing the picture
    FILE* depth_file;
    bool traced;  // the line loop ran (to the end, a stop or a write error)
    bool write_failed;
    bool no_memory;  // the loop, or the picture writer, ran out of memory
    FrameDrop drop;  // what the clean-up deletes when a set-up step failed
    char status[RND_STATUS_SIZE];
};

// Continues the picture from its resume file when both lie there and fit
// together: the picture is opened for writing at the stored position and
// the size, type, settings and camera come from the resume file. A resume
// file without a picture to go with it is deleted. 1, or 0 with the error
// text set.
static int frame_resume(FrameRun* run)
{
    if (!run->output || !file_may_open(run->resume_name.c_str(), false) || !rnd_file_exists(run->resume_name.c_str()))
        return 1;
    const char* pic = run->pic.c_str();
    int ph = 0, pw = 0, ptype = 0;
    bool resumed = false;
    if (file_may_open(pic, false) && rnd_file_exists(pic) && img_open_read(pic, &ph, &pw, &ptype)) {
        img_close_read();
        ResumeState rs;
        if (pw >= 1 && ph >= 1 && rnd_line_buffers(pw) &&
            read_resume(run->resume_name, pw, ph, &rs, rnd_frame.lines.prev_objects) &&
            img_open_read(pic, &ph, &pw, &ptype)) {
            bool read_ok = true;
            for (int y = 1; y < rs.start_line && read_ok; y++)
                read_ok = img_read_line(rnd_frame.lines.prev[0], rnd_frame.lines.prev[1], rnd_frame.lines.prev[2]);
            img_close_read();
            // The stored position must be the end of the line before the
            // start line: anywhere else the picture would go on from the
            // middle of a line, or with lines missing or doubled.
            int lines_before = -1;
            bool placed = false;
            if (read_ok && img_open_write(pic, ph, pw, ptype, 1)) {
                placed = rs.position <= 0x7FFFFFFFu && img_write_seek(static_cast<long>(rs.position), &lines_before) &&
                         lines_before == rs.start_line - 1;
                if (!placed)
                    img_close_write();
            }
            if (placed) {
                run->picture_open = true;
                resumed = true;
                run->continued = true;
                run->width = pw;
                run->height = ph;
                run->type = ptype;
                run->start_line = rs.start_line;
                rnd_settings.ray_depth = rs.ray_depth;
                rnd_settings.shadows_on = rs.shadows;
                rnd_settings.antialias_level = rs.antialias;
                run->eye = rs.eye, run->origin = rs.origin, run->hspan = rs.hspan, run->vspan = rs.vspan;
                // The primary rays of the rest of the picture come from
                // the stored camera.
                rnd_prep_triangles(&run->eye);
                int k = rnd_settings.antialias_level ? rnd_settings.supersample : 1;
                if (!rnd_prepass_frame(run->height, run->width, k, &run->eye, &run->origin, &run->hspan, &run->vspan)) {
                    // The continued picture and its resume file stay for
                    // the next try.
                    run->drop = FRAME_KEEP_FILES;
                    rnd_set_error("kein Speicher");
                    return 0;
                }
            }
        }
    }
    if (!resumed) {
        // A resume file without a readable picture to go with it, or one
        // that does not fit the picture, is stale: the picture is rendered
        // anew.
        remove_own_file(run->resume_name);
    }
    return 1;
}

// Opens what the line loop writes and needs: the picture (unless it is
// continued), the line buffers, the depth map with its header, the span
// list; sets the scene diagonal and the media around the eye and shows the
// first line in the status line. 1, or 0 with the error text set and
// run->drop saying what the clean-up deletes.
static int frame_open(FrameRun* run)
{
    const int width = run->width, height = run->height;
    if (run->output && !run->picture_open) {
        if (!img_open_write(run->pic.c_str(), height, width, run->type, 0)) {
            if (img_no_memory())
                rnd_set_error("kein Speicher");
            else
                rnd_set_error("%s %s", run->pic.c_str(), "nicht zu oeffnen");
            return 0;
        }
        run->picture_open = true;
    }
    if ((rnd_frame.lines.width != width && !rnd_line_buffers(width)) ||
        (rnd_settings.antialias_level && !rnd_aa_alloc(width))) {
        run->drop = FRAME_DROP_PICTURE;
        rnd_set_error("kein Speicher");
        return 0;
    }

    // The diagonal of the scene box extended to hold the eye (camera rays
    // never walk the grid, so the eye need not be located in it).
    Vec3 bmin = rnd_scene.bounds_min, bmax = rnd_scene.bounds_max;
    vec_bbox_extend(&bmin, &bmax, &run->eye, &run->eye);
    rnd_frame.scene_diagonal = std::sqrt(static_cast<double>(bmax.x - bmin.x) * (bmax.x - bmin.x) +
                                         static_cast<double>(bmax.y - bmin.y) * (bmax.y - bmin.y) +
                                         static_cast<double>(bmax.z - bmin.z) * (bmax.z - bmin.z));
    rnd_trace_camera_media(&run->eye);

    // The depth map is written anew on every frame; a continued picture
    // gets the rows of the lines it renders after the header.
    if (run->depth_map) {
        // The depth map is the frame's own file, made new: an older one of
        // its own gives way, anything else under the name (a link, a pipe,
        // a folder) refuses it and stays.
        run->depth_file = file_create_anew(run->depth_name.c_str());
        if (!run->depth_file) {
            // A picture just begun is not left behind without its lines;
            // a continued one stays for the next try.
            run->drop = FRAME_DROP_BEGUN;
            rnd_set_error("%s %s", run->depth_name.c_str(), "nicht zu oeffnen");
            return 0;
        }
        put_be32(run->depth_file, static_cast<uint32_t>(height));
        put_be32(run->depth_file, static_cast<uint32_t>(width));
    }

    snprintf(run->status, sizeof run->status, "Zeile : %4d ", run->start_line);
    rnd_status(run->status);
    return 1;
}

// Writes a finished line (and its distances) into the picture and the
// depth map.
static bool frame_write_line(void* user, int, uint8_t* const rows[3], const float* distances)
{
    auto* run = static_cast<FrameRun*>(user);
    if (!run->output)
        return true;
    if (!img_write_line(rows[0], rows[1], rows[2]))
        return false;
    return !run->depth_file || !distances || write_depth_row(run->depth_file, distances, run->width);
}

// The line loop: from the start line to the last line, or to a stop
// request or a write error, every line is traced and written.
static void frame_trace(FrameRun* run)
{
    run->traced = true;
    rnd_frame.pic_width = run->width;
    rnd_frame.pic_height = run->height;
    RndLineLoop loop;
    loop.width = run->width;
    loop.height = run->height;
    loop.start_line = run->start_line;
    loop.eye = run->eye, loop.origin = run->origin, loop.hspan = run->hspan, loop.vspan = run->vspan;
    loop.antialias = rnd_settings.antialias_level != 0;
    loop.distances = run->depth_map;
    loop.write = frame_write_line;
    loop.user = run;
    loop.status = run->status;
    loop.status_size = sizeof run->status;
    const RndLoopEnd end = rnd_line_loop(loop, rnd_frame_thread_count());
    run->write_failed = end == RND_LOOP_FAILED || end == RND_LOOP_NO_MEMORY;
    // A line the picture writer had no memory for is not a write error.
    run->no_memory = end == RND_LOOP_NO_MEMORY || (end == RND_LOOP_FAILED && img_no_memory());
    if (rnd_settings.antialias_level)
        rnd_aa_free();
}

// The one clean-up path: closes the picture and the depth map and deletes
// what must not stay. After a failed set-up step that is what run->drop
// says (the error text is set already). After the line loop a whole
// picture loses its resume file, and a stopped or failed picture is deleted
// with its depth map, so that it is not left behind as if it were whole.
// The frame's result: 1, or 0 with the error text set.
static int frame_finish(FrameRun* run)
{
    // A new picture that is not finished never takes the name: abandoning
    // it leaves the older picture of that name as it was. Only a picture
    // continued in place is deleted itself.
    if (!run->traced) {
        const bool drop = run->picture_open &&
                          (run->drop == FRAME_DROP_PICTURE || (run->drop == FRAME_DROP_BEGUN && !run->continued));
        if (run->picture_open && run->continued && !drop)
            img_close_write();
        else if (run->picture_open)
            img_abandon_write();
        if (run->depth_file)
            fclose(run->depth_file);
        if (drop && run->continued)
            remove_own_file(run->pic);
        return 0;
    }
    int result = 1;
    // A stop that came since the last line still keeps a new picture that
    // is whole from taking the name: the older picture stays as it was.
    if (run->picture_open && !run->write_failed && !run->no_memory)
        rnd_event_pump();
    const bool stopped = rnd_frame.stop_request != 0;
    // The depth map is closed first: a picture whose depth map failed is
    // not finished either.
    const bool depth_failed = run->depth_file && fclose(run->depth_file) != 0 && !stopped;
    if (run->picture_open) {
        const bool finish = !stopped && !run->write_failed && !depth_failed;
        const int closed = finish ? img_close_write() : (img_abandon_write(), 0);
        if (!closed && finish && img_no_memory())
            run->no_memory = true;
        if (run->write_failed || (!closed && finish)) {
            rnd_set_error("%s %s", "Fehler beim Schreiben von ", run->pic.c_str());
            result = 0;
        }
    }
    if (depth_failed) {
        rnd_set_error("%s %s", "Fehler beim Schreiben von ", run->depth_name.c_str());
        result = 0;
    }
    // Memory that ran out is named as the cause, with or without a picture.
    if (run->no_memory) {
        rnd_set_error("kein Speicher");
        result = 0;
    }
    if (run->continued && !stopped && result)
        remove_own_file(run->resume_name);
    if (run->output && (stopped || !result)) {
        if (run->picture_open && run->continued)
            remove_own_file(run->pic);
        if (run->depth_file)
            remove_own_file(run->depth_name);
    }
    return result;
}

// Memory ran out inside a step of the frame: a picture the line loop wrote
// into is not finished, one begun before it is dropped unless it is a
// continued one.
static void frame_out_of_memory(FrameRun* run)
{
    if (run->traced) {
        run->write_failed = true;
        run->no_memory = true;
        rnd_aa_free();
    } else {
        run->drop = FRAME_DROP_BEGUN;
        rnd_set_error("kein Speicher");
    }
}

int rnd_frame_lines(int width, int height, const char* picture_name)
{
    FrameRun run{};
    run.width = width;
    run.height = height;
    run.output = picture_name && picture_name[0];
    run.type = rnd_settings.output_type >= 0 ? rnd_settings.output_type : rnd_settings.picture_type;
    // Flares and depth of field are painted over a Kalto picture; the post
    // pass writes the finished picture in the type asked for.
    const int wanted = run.type;
    const bool forced = rnd_scene.dof_on || scene_has_flares();
    if (forced)
        run.type = IMG_TYPE_KALTO;
    if (run.output) {
        run.pic = picture_name;
        run.depth_name = replace_extension(run.pic, "dpt");
        run.resume_name = run.pic + ".abbr";
    }
    run.depth_map = run.output && rnd_scene.dof_on;
    rnd_frame.depth_map_on = run.depth_map;
    const RndCamera& camera = rnd_scene.camera;
    run.eye = camera.eye, run.origin = camera.corner, run.hspan = camera.right, run.vspan = camera.up;
    run.start_line = 1;

    // The names the frame leaves for the post pass are copied before the
    // picture is begun: once it is finished nothing may fail for memory.
    std::string picture = run.output ? run.pic : std::string();

    // A new picture that the post pass finishes is rendered into a work file
    // of its own: the picture's name gets only the finished picture.
    try {
        if (frame_resume(&run)) {
            if (forced && run.output && !run.continued && img_name_takes_picture(picture_name)) {
                std::string work = rnd_post_work_name(picture_name);
                if (!work.empty())
                    run.pic = std::move(work);
            }
            if (frame_open(&run))
                frame_trace(&run);
        }
    } catch (const std::bad_alloc&) {
        // The clean-up path below closes or drops what is open.
        frame_out_of_memory(&run);
    }
    int result = frame_finish(&run);
    const bool written = run.output && result && !rnd_frame.stop_request;
    const bool work_written = written && run.pic != picture;
    if (run.output && run.pic != picture && !work_written)
        remove_own_file(run.pic);
    rnd_frame.picture.clear();
    rnd_frame.work_picture.clear();
    if (written)
        rnd_frame.picture.swap(picture);
    if (work_written)
        rnd_frame.work_picture.swap(run.pic);
    rnd_frame.picture_type = run.type;
    rnd_frame.final_type = forced ? wanted : run.type;
    rnd_frame.depth_name.clear();
    if (run.depth_map)
        rnd_frame.depth_name.swap(run.depth_name);
    return result;
}
