// The picture services of the modeler: what the picture viewer and the
// colour-mapped conversions call, and the object model's way to the viewer.
#include "modeler/app/app_pictures.h"

#include "modeler/app/app.h"
#include "modeler/state/app_state.h"
#include "modeler/render/animator.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"
#include "objects/system/services.h"
#include "pictures/pic_services.h"
#include "pictures/show/img_show.h"
#include "tovak/treq_panels.h"

namespace {

void grey_ramp(int* first, int* count)
{
    app_set_grey_ramp(app.main_window);
    *first = app.ramp_first;
    *count = app.ramp_size;
}

void ui_colours() { app_set_ui_colours(app.main_window); }

int choice(const char* title, const char* const* choices, int count)
{
    int index = -1;
    return gui_popup_choice(app.main_window, title, count, choices, &index, 0) ? index : -1;
}

void progress_open(const char* title) { treq_progress_open(app.main_window, title); }
void progress_set(double fraction) { treq_progress_set(static_cast<float>(fraction)); }

// The texture window asks for a target, then shows: the viewer's mode is the
// target, its planes are kept from the question in between.
int shown_planes = 0;

}  // namespace

int app_choose_show_target(void)
{
    int mode = 0;
    if (!img_show_choose_target(&mode, &shown_planes))
        return -1;
    return mode;
}

int app_show_picture(const char* full, int target, char* msg)
{
    return img_show_picture(full, target, shown_planes, msg);
}

namespace {

const PictureServices kModelerPictures = {
    .app_file_exists = app_file_exists,
    .app_set_grey_ramp = grey_ramp,
    .app_set_ui_colours = ui_colours,
    .dm_free_zbuffers = dm_free_zbuffers,
    .gui_popup_choice = choice,
    .animator_colour_step = animator_colour_step,
    .progress_open = progress_open,
    .progress_set = progress_set,
    .progress_close = treq_progress_close,
};

}  // namespace

void app_install_picture_services(void) { pic_svc = kModelerPictures; }
