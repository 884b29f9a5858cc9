// The checks of an animation job before it starts or is saved.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "animation/anim_job.h"
#include "animation/sequence.h"
#include "base/bfile.h"
#include "objects/scene/scene_file.h"
#include "pictures/picture.h"

namespace {

// Decides whether an animation job may start or be saved, testing its fields in a fixed order and
// stopping at the first failure. The option bits in settings[5] select which groups of tests
// apply: rendering, colour mapping and packing into an animation. A message in the error buffer
// goes with the result 0, an empty buffer with 1.
constexpr int ERR = 256;

int fail(char* error, const std::string& text)
{
    // A scene name alone can fill 255 bytes, so the text is cut to leave room for the terminator.
    size_t n = std::min(text.size(), static_cast<size_t>(ERR - 1));
    memcpy(error, text.data(), n);
    error[n] = '\0';
    return 0;
}

}  // namespace

int ajob_check(const AnimJob* job, char* error, int strict)
{
    error[0] = '\0';
    const int options = job->settings[5];
    const bool render = options & 1, cmap = options & 2, pack = options & 4;
    if (!job->job_name[0])
        return fail(error, "Job-Datei angeben ");
    if (render) {
        if (!job->scene_name[0])
            return fail(error, "Szenen-Datei angeben ");
        if (job->render.height < 1 || job->render.width < 1)
            return fail(error, "Zeilen/Spalten eingeben");
        if (!cmap && !job->keep_rgb)
            return fail(error, "RGB-Save einstellen");
        if ((!cmap || job->keep_rgb) && !job->rgb_pattern[0])
            return fail(error, "RGB-Datei angeben ");
        if (!seq_list())
            return fail(error, "Noch keine Sequenzen definiert ");
        if (strict && (options & 64)) {
            if (!scn_is_scene_file(job->scene_name)) {
                return fail(error, std::string(job->scene_name) + " ist keine Qvl3-Datei !");
            }
            if (job->render.width % 8)
                return fail(error, "Spalten müssen durch 8 teilbar sein ");
        }
    }
    if (cmap) {
        if ((!pack || job->keep_cmap) && !job->cmap_pattern[0])
            return fail(error, "CMAP-Datei angeben ");
        if (!render && !job->rgb_pattern[0])
            return fail(error, "RGB-Datei angeben ");
    }
    if (!pack)
        return 1;
    // With type 1 a width of 336 is refused, since 336 % 32 is 16; the other types accept it as 21
    // * 16.
    const int step = job->anim_type == 1 ? 32 : 16;
    int width = job->render.width;
    if (!render) {
        char first[AJOB_NAME_LEN + 32];
        // Without rendering, the job's own width says nothing about the frames already on disk, so
        // the width is taken from the first one. A pattern "pic?" with first frame 0 looks for
        // "pic000".
        animator_frame_name(job->rgb_pattern, job->settings[2], first, sizeof first);
        std::string name = first;
        if (!file_exists(name.c_str())) {
            return fail(error, "RGB-Datei " + name + " nicht da");
        }
        int h = 0, t = 0;
        if (!img_open_read(name.c_str(), &h, &width, &t)) {
            return fail(error, name + " -> " + img_error_text());
        }
        img_close_read();
    }
    if (width % step) {
        return fail(error, "Bildspalten muessen bei diesem Anim-typ durch " + std::to_string(step) + " teilbar sein");
    }
    if (render && !cmap)
        return fail(error, "CMAP muss auch aktiviert werden ");
    if (!job->anim_name[0])
        return fail(error, "Anim-Datei angeben ");
    // Only a job that packs without rendering gets here with cmap off, because the test above
    // stops a render without it.
    if (!cmap && !job->cmap_pattern[0])
        return fail(error, "CMAP-Datei angeben ");
    return 1;
}
