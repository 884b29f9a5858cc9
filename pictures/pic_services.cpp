#include "pictures/pic_services.h"

#include "base/bfile.h"

namespace {

void default_grey_ramp(int* first, int* count)
{
    *first = 0;
    *count = 0;
}
void no_op() {}
int default_choice(const char*, const char* const*, int) { return -1; }
int default_colour_step(int, int) { return 0; }
void default_progress_open(const char*) {}
void default_progress_set(double) {}

constexpr PictureServices DEFAULTS = {
    file_exists,           default_grey_ramp,    no_op, no_op, default_choice, default_colour_step,
    default_progress_open, default_progress_set, no_op,
};

}  // namespace

PictureServices pic_svc = DEFAULTS;

void pic_services_reset() { pic_svc = DEFAULTS; }
