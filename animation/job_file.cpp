// The animation-job record and its job file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "animation/anim_job.h"
#include "base/bfile.h"
#include "objects/scene/scene_file.h"

int (*ajob_first_resolution)(int* width, int* height) = nullptr;

namespace {

void copy_text(char* dst, const char* src)
{
    size_t n = strnlen(src, AJOB_NAME_LEN - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// The job base name: the name with its extension replaced by "job"; none
// without a scene name, so that no job file named only ".job" is offered.
void job_name_of(char* dst, const char* scene)
{
    copy_text(dst, scene);
    if (!dst[0])
        return;
    char* dot = strrchr(dst, '.');
    const char* sep = nullptr;  // the last folder separator: a dot before it is no extension
    for (const char* c = dst; *c; c++)
        if (*c == '/' || *c == '\\' || *c == ':')
            sep = c;
    if (dot && (!sep || dot > sep))
        *dot = '\0';
    size_t n = strlen(dst);
    if (n + 4 < AJOB_NAME_LEN)
        strcat(dst, ".job");
}

// One field of the file: a reference into the record and its kind.
struct JobIo {
    FILE* f;
    int ok = 1;
    void u32(int32_t& v)
    {
        if (ok && !file_read_be32(f, &v))
            ok = 0;
    }
    void u32(uint32_t& v)
    {
        int32_t w = 0;
        u32(w);
        v = static_cast<uint32_t>(w);
    }
    // A time or ratio that is not finite makes the file a damaged one.
    void flt(float& v)
    {
        if (ok && (!file_read_be_float(f, &v) || !std::isfinite(v)))
            ok = 0;
    }
    void str(char* v)
    {
        if (ok && !scn_read_string(f, v, AJOB_NAME_LEN))
            ok = 0;
    }
};

struct JobOut {
    FILE* f;
    int ok = 1;
    void u32(int32_t v)
    {
        if (ok && !file_write_be32(f, static_cast<uint32_t>(v)))
            ok = 0;
    }
    void flt(float v)
    {
        if (ok && !file_write_be_float(f, v))
            ok = 0;
    }
    void str(const char* v)
    {
        if (ok && !scn_write_string(f, v))
            ok = 0;
    }
};

// The field order of the file, shared by reader and writer: the record's
// fields one by one in their order, the render parameters' with them.
template <typename Io, typename Job>
void job_fields(Io& io, Job& j)
{
    io.str(j.job_name);
    io.str(j.scene_name);
    io.str(j.render.name);
    io.str(j.render.save_name);
    io.u32(j.render.shadows);
    io.u32(j.render.ray_depth);
    io.u32(j.render.height);
    io.u32(j.render.width);
    io.u32(j.render.antialias);
    io.u32(j.render.picture_type);
    io.u32(j.render.flags);
    io.flt(j.start_time);
    io.flt(j.end_time);
    io.u32(j.frame_count);
    io.u32(j.current_frame);
    io.u32(j.colour_count);
    io.u32(j.dither);
    io.u32(j.anim_type);
    io.str(j.anim_name);
    io.u32(j.cmap_type);
    io.u32(j.keep_cmap);
    io.str(j.cmap_pattern);
    io.u32(j.keep_rgb);
    io.str(j.rgb_pattern);
    for (auto& w : j.state)
        io.u32(w);
    for (auto& w : j.settings)
        io.u32(w);
    io.flt(j.display_ratio);
}

}  // namespace

AnimJob* ajob_create(void)
{
    auto* j = static_cast<AnimJob*>(calloc(1, sizeof(AnimJob)));
    if (!j)
        return nullptr;
    copy_text(j->scene_name, scn_current_name);
    job_name_of(j->job_name, scn_current_name);
    int w = 160, h = 128;
    if (ajob_first_resolution)
        ajob_first_resolution(&w, &h);
    j->render.width = w;
    j->render.height = h;
    j->start_time = 0.0f;
    j->end_time = 1.0f;
    j->frame_count = 25;
    j->colour_count = 256;
    j->dither = 1;
    j->anim_type = 1;
    j->cmap_type = 4;
    j->settings[2] = 0;   // first frame
    j->settings[3] = 24;  // last frame
    j->settings[4] = 1;   // resolution unlocked
    j->settings[5] = 7;   // render, colour-mapped frames, pack
    return j;
}

void ajob_free(AnimJob* job) { free(job); }

AnimJob* scn_read_job(FILE* f, uint32_t* code)
{
    char tag[4];
    if (!f || file_read(tag, 1, 4, f) != 4) {
        *code = SCN_ERR_IO;
        return nullptr;
    }
    if (memcmp(tag, "JOB2", 4) != 0) {
        *code = SCN_ERR_NOT_JOB;
        return nullptr;
    }
    auto* j = static_cast<AnimJob*>(calloc(1, sizeof(AnimJob)));
    if (!j) {
        *code = SCN_ERR_MEMORY;
        return nullptr;
    }
    JobIo io{f};
    job_fields(io, *j);
    if (!io.ok) {
        free(j);
        *code = SCN_ERR_IO;
        return nullptr;
    }
    *code = SCN_OK;
    return j;
}

int scn_write_job(FILE* f, const AnimJob* job, uint32_t* code)
{
    if (!f || !job || file_write("JOB2", 1, 4, f) != 4) {
        *code = SCN_ERR_IO;
        return 0;
    }
    JobOut out{f};
    job_fields(out, *job);
    if (!out.ok) {
        *code = SCN_ERR_IO;
        return 0;
    }
    *code = SCN_OK;
    return 1;
}

void animator_frame_name(const char* pattern, int frame, char* out, size_t size)
{
    std::string s;
    bool wildcard = false;
    for (const char* p = pattern ? pattern : ""; *p; p++) {
        char num[32];
        if (*p == '?') {
            snprintf(num, sizeof num, frame < 10 ? "00%d" : frame < 100 ? "0%d" : "%d", frame);
            s += num;
            wildcard = true;
        } else if (*p == '*') {
            snprintf(num, sizeof num, "%d", frame);
            s += num;
            wildcard = true;
        } else {
            s += *p;
        }
    }
    if (!wildcard)
        s += std::to_string(frame);
    if (size)
        snprintf(out, size, "%s", s.c_str());
}
