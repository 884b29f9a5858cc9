// Drawing into Tovak windows. Colours are palette indices of the window,
// coordinates are relative to the window's outer top-left corner, and every
// call draws straight into the window (nothing is buffered; a window
// repaints through its refresh function). Calls on a closed window draw
// nothing.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "platform/win_types.h"
#include "tovak/twin_window.h"

struct BITMAPINFOHEADER;

// Line styles.
constexpr int32_t TDRAW_LINE_SOLID = 1;
constexpr int32_t TDRAW_LINE_DOTTED = 2;

// Drawing modes.
constexpr int32_t TDRAW_MODE_NORMAL = 0;
constexpr int32_t TDRAW_MODE_COMPLEMENT = 2;

// A button picture: a copy of a static description of the same layout.
// Entries: a filled rectangle {1, colour code, x0, y0, x1, y1} or a
// polyline {0, colour code, n, x1, y1, ..., xn, yn}. Colour codes: 0
// background grey, 1 black, 2 white.
struct TwinPicture {
    int16_t width;
    int16_t height;
    int16_t entries;
    int16_t word_count;
    int16_t* words;
};

// The static description a picture is made from: the same four counts,
// then word_count words.
struct TwinPictureDescription {
    int16_t width;
    int16_t height;
    int16_t entries;
    int16_t word_count;
    const int16_t* words;
};

// Output of device-independent pictures into a window rectangle.
struct TwinDibOutput {
    TwinWindow* window;
    int32_t x0, y0, x1, y1;
    int32_t width, height;
    int32_t mode;       // 1: one call for the whole rectangle
    int32_t band_rows;  // unused: output always goes in one call
    int32_t band_next;
    BITMAPINFOHEADER* header;
};

// A picture for tdraw_dib_put: kind 1 is an 8-bit picture whose pixel
// block holds palette indices as DIB rows (each padded to 4 bytes, the
// bottom row first) of the output rectangle's size.
// An 8-bit picture (kind 1) for tdraw_dib_put: rows bottom first, each padded
// to a multiple of 4 bytes at the picture's width.
struct TwinDibPicture {
    int32_t kind;
    int32_t width;
    int32_t height;
    const uint8_t* pixels;
};

// Colours.
int tdraw_nearest_color(TwinWindow* window, int r, int g, int b);
int tdraw_white_color(TwinWindow* window);
int tdraw_background_color(TwinWindow* window);
int tdraw_black_color(TwinWindow* window);
int tdraw_text_color(TwinWindow* window);

// Drawing state.
void tdraw_set_color(TwinWindow* window, int index);
int tdraw_get_color(TwinWindow* window);
void tdraw_mode_normal(TwinWindow* window);
void tdraw_mode_complement(TwinWindow* window);
void tdraw_set_mode(TwinWindow* window, int complement);
int tdraw_get_mode(TwinWindow* window);
void tdraw_set_line_style(TwinWindow* window, int style);
void tdraw_line_dotted(TwinWindow* window);  // style 1, a solid pen
void tdraw_line_dashed(TwinWindow* window);  // style 2, a dotted pen
void tdraw_line_solid(TwinWindow* window);   // style 1
int tdraw_get_line_style(TwinWindow* window);

// Fonts and text.
int tdraw_set_font(const char* face, int height);
int tdraw_font_width(TwinWindow* window);
int tdraw_font_height(TwinWindow* window);
void tdraw_text(TwinWindow* window, const char* text, int x, int y);  // y is the baseline
void tdraw_text_size(TwinWindow* window, const char* text, int* width, int* height);
void tdraw_text_size_screen(const char* text, int* width, int* height);
// The width of a title in a window's caption (drawn in the system font).
int tdraw_caption_text_width(const char* text);
// How far the font reaches below the baseline (underscores, descenders), in
// pixels: what a text placed in a box must keep free above the box's bottom.
int tdraw_text_descent(TwinWindow* window);
int tdraw_rect_contains(int x, int y, const RECT* rect);  // 1 strictly inside

// Lines.
void tdraw_move_to(TwinWindow* window, int x, int y);
void tdraw_line_to(TwinWindow* window, int x, int y);
void tdraw_line(TwinWindow* window, int x0, int y0, int x1, int y1);
void tdraw_polyline(TwinWindow* window, int n, const int32_t* x, const int32_t* y);
void tdraw_segments(TwinWindow* window, int n, const int32_t* x0, const int32_t* y0, const int32_t* x1,
                    const int32_t* y1);
void tdraw_segments_indexed(TwinWindow* window, int n, const int32_t* from, const int32_t* to, const int32_t* x,
                            const int32_t* y);
void tdraw_polylines(TwinWindow* window, int count, int total, const int32_t* counts, const int32_t* x,
                     const int32_t* y);
void tdraw_triangles_indexed(TwinWindow* window, int n, const int32_t* triples, const int32_t* x, const int32_t* y);

// Areas (both corners included).
void tdraw_fill_rect(TwinWindow* window, int x0, int y0, int x1, int y1);
void tdraw_hatch_rect(TwinWindow* window, int x0, int y0, int x1, int y1);
void tdraw_frame_3d(TwinWindow* window, int x0, int y0, int x1, int y1, int sunk);
void tdraw_box(TwinWindow* window, int x0, int y0, int x1, int y1, int sunk);
void tdraw_clear(TwinWindow* window);

// Pixels and point markers (3 x 3).
void tdraw_pixel(TwinWindow* window, int x, int y, int index);
void tdraw_pixels(TwinWindow* window, int n, const int32_t* x, const int32_t* y, const int32_t* indices,
                  int use_indices);
void tdraw_mark_point(TwinWindow* window, int x, int y, int index);
void tdraw_mark_points(TwinWindow* window, int index, int n, const int32_t* x, const int32_t* y);
void tdraw_mark_listed_points(TwinWindow* window, const ListNode* numbers, int index, const int32_t* x,
                              const int32_t* y);

// Pixel blocks of 8-bit indices, row by row without padding.
void tdraw_put_rgb(TwinWindow* window, int x0, int y0, int x1, int y1, uint8_t* bytes);  // reads the area
void tdraw_put_bytes(TwinWindow* window, int x, int y, int width, int height, const uint8_t* bytes);
void tdraw_put_bytes_rect(TwinWindow* window, int x0, int y0, int x1, int y1, const uint8_t* bytes);
void tdraw_get_bytes(TwinWindow* window, int x0, int y0, int x1, int y1, uint8_t* bytes);
// Rows of the rectangle one after the other in each colour array.
void tdraw_put_rgb_dib(TwinWindow* window, int x0, int y0, int x1, int y1, const uint8_t* red, const uint8_t* green,
                       const uint8_t* blue);
TwinDibOutput* tdraw_dib_open(TwinWindow* window, int x0, int y0, int x1, int y1);
void tdraw_dib_put(TwinDibOutput* output, const TwinDibPicture* picture);
void tdraw_dib_close(TwinDibOutput* output);

// Button pictures.
TwinPicture* tdraw_new_picture(const TwinPictureDescription* description);
void tdraw_scale_picture(TwinPicture* picture, int x0, int y0, int x1, int y1);
void tdraw_button_picture(TwinWindow* window, const TwinPicture* picture, int x, int y);
void tdraw_free_picture(TwinPicture* picture);

// Device contexts prepared by drawing calls and not yet released.
extern int tdraw_contexts_in_use;
