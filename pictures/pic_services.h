// Services of the modeller shell and the animator that the picture modules
// call without linking them: a table of function pointers with neutral
// defaults, filled by the program that has the real ones (tests assign
// their own).
#pragma once

struct PictureServices {
    // 1 when the file exists (default: the file routines of base).
    int (*app_file_exists)(const char* name);
    // Fills the free part of the display palette with a grey ramp; gives its
    // first entry and its size (default: nothing free).
    void (*app_set_grey_ramp)(int* first, int* count);
    // Restores the interface colours of the display palette.
    void (*app_set_ui_colours)();
    // Frees the z-buffers of the views before a large picture is held.
    void (*dm_free_zbuffers)();
    // Offers a list of choices under a title; the chosen index, or -1.
    int (*gui_popup_choice)(const char* title, const char* const* choices, int count);
    // The dither amplitude for a palette of colour_count colours.
    int (*animator_colour_step)(int colour_count, int ham_kind);
    // A progress window: opened with a title, its bar set to 0..1, closed.
    void (*progress_open)(const char* title);
    void (*progress_set)(double fraction);
    void (*progress_close)();
};

extern PictureServices pic_svc;

// Puts the neutral defaults back into every slot.
void pic_services_reset();
