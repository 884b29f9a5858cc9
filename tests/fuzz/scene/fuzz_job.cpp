// libFuzzer harness of the job file reader: every input is read as a job
// file; a job that was read is written again, and what is written must
// read back and write to the same bytes. Links qvl_animation.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "animation/anim_job.h"

namespace {

// Writes the job into memory; the bytes, or empty on failure.
std::string written(const AnimJob* job)
{
    char* buffer = nullptr;
    size_t length = 0;
    FILE* f = open_memstream(&buffer, &length);
    if (!f)
        return "";
    uint32_t code = 0;
    int ok = scn_write_job(f, job, &code);
    std::fclose(f);
    std::string bytes = ok ? std::string(buffer, length) : std::string();
    std::free(buffer);
    return bytes;
}

AnimJob* read_bytes(const std::string& bytes, uint32_t* code)
{
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!f)
        return nullptr;
    AnimJob* job = scn_read_job(f, code);
    std::fclose(f);
    return job;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t code = 0;
    AnimJob* job = read_bytes(std::string(reinterpret_cast<const char*>(data), size), &code);
    if (!job)
        return 0;
    // Every text of the job is terminated inside its field.
    for (const char* text : {job->job_name, job->scene_name, job->render.name, job->render.save_name, job->anim_name,
                             job->cmap_pattern, job->rgb_pattern})
        if (!std::memchr(text, 0, AJOB_NAME_LEN))
            __builtin_trap();
    std::string first = written(job);
    ajob_free(job);
    if (first.empty())
        __builtin_trap();
    AnimJob* again = read_bytes(first, &code);
    if (!again)
        __builtin_trap();
    std::string second = written(again);
    ajob_free(again);
    if (second != first)
        __builtin_trap();
    return 0;
}
