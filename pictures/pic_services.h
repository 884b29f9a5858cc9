// Services of the modeller shell and the animator that the picture modules
// call without linking them: a table of function pointers, empty until the
// program that has the real ones fills it (tests assign their own). An empty
// slot is not supported; the picture modules call a slot only through its
// wrapper pic_svc_<slot>(...), which answers the "not supported" value given
// here or does the picture modules' own work where they have one.
#pragma once

struct PictureServices {
    // 1 when the file exists. Empty: the file routines of base answer.
    int (*app_file_exists)(const char* name);
    // Fills the free part of the display palette with a grey ramp; gives its
    // first entry and its size. Empty: nothing free (0, 0).
    void (*app_set_grey_ramp)(int* first, int* count);
    // Restores the interface colours of the display palette.
    void (*app_set_ui_colours)();
    // Frees the z-buffers of the views before a large picture is held.
    void (*dm_free_zbuffers)();
    // Offers a list of choices under a title; the chosen index, or -1 (also
    // when empty).
    int (*gui_popup_choice)(const char* title, const char* const* choices, int count);
    // The dither amplitude for a palette of colour_count colours (empty: 0).
    int (*animator_colour_step)(int colour_count, int ham_kind);
    // A progress window: opened with a title, its bar set to 0..1, closed.
    // Empty: nothing is shown.
    void (*progress_open)(const char* title);
    void (*progress_set)(double fraction);
    void (*progress_close)();
};
constexpr int PICTURE_SERVICE_SLOTS = 9;
static_assert(sizeof(PictureServices) == PICTURE_SERVICE_SLOTS * sizeof(void*), "one pointer per slot");

extern PictureServices pic_svc;

// Empties every slot.
void pic_services_reset();

// The file routines of base: 1 when the file exists.
int pic_file_exists_in_base(const char* name);

// ---- Wrappers: one per slot ---------------------------------------------------------
inline int pic_svc_app_file_exists(const char* name)
{
    return pic_svc.app_file_exists ? pic_svc.app_file_exists(name) : pic_file_exists_in_base(name);
}
inline void pic_svc_app_set_grey_ramp(int* first, int* count)
{
    if (pic_svc.app_set_grey_ramp)
        return pic_svc.app_set_grey_ramp(first, count);
    *first = 0, *count = 0;
}
inline void pic_svc_app_set_ui_colours()
{
    if (pic_svc.app_set_ui_colours)
        pic_svc.app_set_ui_colours();
}
inline void pic_svc_dm_free_zbuffers()
{
    if (pic_svc.dm_free_zbuffers)
        pic_svc.dm_free_zbuffers();
}
inline int pic_svc_gui_popup_choice(const char* title, const char* const* choices, int count)
{
    return pic_svc.gui_popup_choice ? pic_svc.gui_popup_choice(title, choices, count) : -1;
}
inline int pic_svc_animator_colour_step(int colour_count, int ham_kind)
{
    return pic_svc.animator_colour_step ? pic_svc.animator_colour_step(colour_count, ham_kind) : 0;
}
inline void pic_svc_progress_open(const char* title)
{
    if (pic_svc.progress_open)
        pic_svc.progress_open(title);
}
inline void pic_svc_progress_set(double fraction)
{
    if (pic_svc.progress_set)
        pic_svc.progress_set(fraction);
}
inline void pic_svc_progress_close()
{
    if (pic_svc.progress_close)
        pic_svc.progress_close();
}
