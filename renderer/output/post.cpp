// The post pass over a written picture: flares and depth-of-field blur
// through TPICOP, and the picture in its requested type.
#include "renderer/output/post.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "pictures/picture.h"
#include "renderer/config.h"
#include "renderer/output/flare.h"
#include "renderer/output/frame_driver.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "renderer/output/tpicop.h"

namespace {

// What the callbacks work on.
struct PostFiles {
    std::string source, destination, depth;
    int width, height, type;
    int rows;     // source rows read
    int written;  // destination rows written
    FILE* depth_file;
    int depth_width;
    std::vector<uint8_t> depth_bytes;
    bool no_memory;  // a picture call failed for want of memory
    bool finished;   // the new picture is whole and has the picture's name
} g_post;

// A picture call's result, noting a failure for want of memory (the
// picture front end forgets that at its next call).
int picture_call(int result)
{
    if (!result && img_no_memory())
        g_post.no_memory = true;
    return result;
}

int add_flare(const RndFlare* f)
{
    switch (f->kind) {
    case RND_FLARE_CORE:
        return rnd_tpicop_add_disc(f->x, f->y, f->radius1, f->colour, TP_HARD, f->strength1, f->strength2);
    case RND_FLARE_SOFT_DISC:
        return rnd_tpicop_add_disc(f->x, f->y, f->radius1, f->colour, TP_SOFT, f->strength1, f->strength2);
    case RND_FLARE_HARD_RING:
        return rnd_tpicop_add_ring(f->x, f->y, f->radius1, f->radius2, f->colour, 1, f->strength1, f->strength2);
    case RND_FLARE_SOFT_RING:
        return rnd_tpicop_add_ring(f->x, f->y, f->radius1, f->radius2, f->colour, 0, f->strength1, f->strength2);
    case RND_FLARE_STAR: {
        // The outline buffers hold 40 rays; a star of more is cut to 40.
        int n = f->rays >= RND_STAR_MAX_RAYS ? RND_STAR_MAX_RAYS : f->rays >= 1 ? static_cast<int>(f->rays) : 0;
        if (n < 1)
            return 1;
        float xs[5 * RND_STAR_MAX_RAYS], ys[5 * RND_STAR_MAX_RAYS];
        int count = rnd_flare_star_points(n, f->x, f->y, f->radius1, f->radius2, f->ray_width, xs, ys);
        return rnd_tpicop_add_polygon(f->x, f->y, count, xs, ys, f->radius2, f->colour, 0, f->strength1, f->strength2,
                                      0.1f, n);
    }
    default: return 1;
    }
}

}  // namespace

std::string rnd_post_work_name(const std::string& picture)
{
    if (picture.empty())
        return "";
    // Names are compared without case, as the file system does: the letter
    // of the picture's own last character would name the picture itself.
    // The name is taken by creating the file, exclusively: a name that
    // anything has (a file, a link, a pipe, a folder) is passed over, so the
    // frame never writes through what someone put there.
    std::string name = picture;
    const char own = static_cast<char>(toupper(static_cast<unsigned char>(picture.back())));
    for (char c = 'A'; c <= 'Z'; c++) {
        name.back() = c;
        if (c == own || !file_absent(name.c_str()))
            continue;
        if (FILE* f = file_create_new(name.c_str())) {
            file_close(f);
            return name;
        }
    }
    return "";
}

// ---- Callbacks ------------------------------------------------------------------------

int rnd_post_src_open(int* width, int* height)
{
    int type = 0;
    g_post.rows = 0;
    if (!picture_call(img_open_read(g_post.source.c_str(), height, width, &type)))
        return 0;
    g_post.width = *width;
    g_post.height = *height;
    return 1;
}

// A stop (the Stop control, the close box, a signal) ends the pass
// between rows, as it ends a render between lines.
static bool stop_requested()
{
    rnd_event_pump();
    return rnd_frame.stop_request != 0;
}

int rnd_post_src_read(unsigned char* red, unsigned char* green, unsigned char* blue)
{
    if (stop_requested() || !picture_call(img_read_line(red, green, blue)))
        return 0;
    g_post.rows++;
    if (g_post.rows % 20 == 0) {
        char status[RND_STATUS_SIZE];
        snprintf(status, sizeof status, "Zeile %d :", g_post.rows);
        rnd_status(status);
    }
    return 1;
}

int rnd_post_src_close()
{
    img_close_read();
    return 1;
}

int rnd_post_dst_open()
{
    return picture_call(img_open_write(g_post.destination.c_str(), g_post.height, g_post.width, g_post.type, 0));
}

int rnd_post_dst_write(const unsigned char* red, const unsigned char* green, const unsigned char* blue)
{
    if (!picture_call(img_write_line(red, green, blue)))
        return 0;
    g_post.written++;
    return 1;
}

// A picture the pass did not write to its last row, or one stopped before
// it is finished, never takes the name.
int rnd_post_dst_close()
{
    if (g_post.written < g_post.height || stop_requested()) {
        img_abandon_write();
        return 0;
    }
    g_post.finished = picture_call(img_close_write()) != 0;
    return g_post.finished ? 1 : 0;
}

int rnd_post_dpt_open(int* height, int* width)
{
    FILE* f = file_open_read_plain(g_post.depth.c_str());
    if (!f)
        return 0;
    uint32_t h = 0, w = 0;
    // Sizes a picture can have; anything else is no depth map.
    if (!file_read_be32(f, &h) || !file_read_be32(f, &w) || h < 1 || w < 1 || h > 65535 || w > 65535) {
        file_close(f);
        return 0;
    }
    try {
        g_post.depth_bytes.assign(static_cast<size_t>(w) * 4, 0);
    } catch (...) {
        g_post.no_memory = true;
        file_close(f);
        return 0;
    }
    g_post.depth_file = f;
    g_post.depth_width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *width = static_cast<int>(w);
    return 1;
}

int rnd_post_dpt_read(float* depths)
{
    if (!g_post.depth_file)
        return 0;
    const size_t n = g_post.depth_bytes.size();
    if (file_read(g_post.depth_bytes.data(), 1, n, g_post.depth_file) != n)
        return 0;
    for (int i = 0; i < g_post.depth_width; i++) {
        const uint8_t* p = &g_post.depth_bytes[static_cast<size_t>(i) * 4];
        uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        memcpy(&depths[i], &v, 4);
    }
    return 1;
}

int rnd_post_dpt_close()
{
    if (g_post.depth_file)
        file_close(g_post.depth_file);
    g_post.depth_file = nullptr;
    return 1;
}

// ---- The pass ----------------------------------------------------------------------------

namespace {

int post_pass(char* message, size_t size)
{
    const std::string picture = rnd_frame.picture;
    // A frame rendered into a work file always needs the pass that makes
    // its picture; one that wrote the picture itself is changed in place.
    const std::string work = rnd_frame.work_picture;
    const bool dof = rnd_frame.depth_map_on && !rnd_frame.depth_name.empty();
    const bool convert = rnd_frame.picture_type != rnd_frame.final_type;
    // A frame without a picture has nothing to work on.
    if (picture.empty())
        return 1;
    if (!rnd_flare_list && !dof && !convert && work.empty())
        return 1;

    static const TpCallbacks callbacks = {
        rnd_post_src_open,  rnd_post_src_read, rnd_post_src_close, rnd_post_dst_open,  rnd_post_dst_write,
        rnd_post_dst_close, rnd_post_dpt_open, rnd_post_dpt_read,  rnd_post_dpt_close,
    };
    g_post = PostFiles{};
    g_post.source = work.empty() ? picture : work;
    g_post.destination = picture;
    g_post.depth = rnd_frame.depth_name;
    g_post.type = rnd_frame.final_type;
    // The depth map and the work file are the frame's own: they go however
    // the pass ends. The picture's name keeps what it held unless the pass
    // finishes the new picture.
    auto drop_files = [dof, &work]() {
        if (dof)
            file_remove(rnd_frame.depth_name.c_str());
        if (!work.empty())
            file_remove(work.c_str());
    };
    if (!TPICOP_init(3, &callbacks)) {
        drop_files();
        snprintf(message, size, "%s", "TPICOP_init nicht geklappt");
        return 0;
    }
    rnd_status("Bild-Nachbrenner...");
    for (ListNode* n = rnd_flare_list; n; n = n->next) {
        if (!add_flare(reinterpret_cast<const RndFlare*>(n->data))) {
            rnd_tpicop_cleanup();
            drop_files();
            snprintf(message, size, "%s", "Fehler bei Init.von Lensflares");
            return 0;
        }
    }
    if (dof) {
        // Without a usable depth map or formulas the pass goes on unblurred;
        // memory that runs out is no reason to leave the blur out unsaid.
        char dof_message[RND_ERROR_SIZE];
        if (!rnd_tpicop_dof_setup(rnd_scene.dof_values[0], rnd_scene.dof_values[1],
                                  rnd_settings.dof_formula[RND_DOF_RAD], rnd_settings.dof_formula[RND_DOF_MAXRAD],
                                  rnd_settings.dof_formula[RND_DOF_MAXABST], dof_message, sizeof dof_message) &&
            (rnd_tpicop.no_memory || g_post.no_memory)) {
            rnd_tpicop_cleanup();
            drop_files();
            snprintf(message, size, "%s", "kein Speicher");
            return 0;
        }
    }
    int ok = rnd_tpicop_run();
    rnd_tpicop_cleanup();
    rnd_post_dpt_close();
    drop_files();
    // A stopped pass is no failure: the new picture never took the name.
    if (!ok && rnd_frame.stop_request)
        return 1;
    if (!ok) {
        // Memory that ran out is named as the cause.
        const bool no_memory = rnd_tpicop.no_memory || g_post.no_memory;
        snprintf(message, size, "%s", no_memory ? "kein Speicher" : "Lensflare-berechung nicht geklappt");
        return 0;
    }
    rnd_status("Nachbrenner fertig");
    return 1;
}

// Deletes a file of the frame's own. Memory that runs out for its name
// (the clean-up after memory ran out) leaves it to the next frame, which
// writes it anew.
void drop_file(const char* name)
{
    try {
        file_remove(name);
    } catch (const std::bad_alloc&) {
    }
}

// Memory that ran out outside the picture calls (a name, a shape's list):
// what the pass holds is released, the pictures it reads and writes are
// closed (a new picture that did not take the name never does, so the older
// picture of that name stays), and the frame's depth map and work file go
// as after any other ending. True when the new picture had taken the name
// already: the pass did its work.
bool post_out_of_memory()
{
    const bool finished = g_post.finished;
    rnd_tpicop_cleanup();
    img_close_read();
    img_abandon_write();
    rnd_post_dpt_close();
    g_post = PostFiles{};
    if (rnd_frame.depth_map_on && !rnd_frame.depth_name.empty())
        drop_file(rnd_frame.depth_name.c_str());
    if (!rnd_frame.work_picture.empty())
        drop_file(rnd_frame.work_picture.c_str());
    return finished;
}

}  // namespace

int rnd_post_pass(char* message, size_t size)
{
    // The frame's flare records go back to the pool however the pass ends.
    struct ReleaseFlares {
        ~ReleaseFlares() { rnd_flare_release(); }
    } release_flares;
    g_post.finished = false;
    try {
        return post_pass(message, size);
    } catch (const std::bad_alloc&) {
        if (post_out_of_memory())
            return 1;
        snprintf(message, size, "%s", "kein Speicher");
        return 0;
    }
}
