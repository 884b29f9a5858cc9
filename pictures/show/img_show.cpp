// Saving a window as a colour-mapped picture and the picture display window.

#include "pictures/show/img_show.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/cmap_pictures.h"
#include "pictures/pic_services.h"
#include "pictures/picture.h"
#include "pictures/quantiser.h"
#include "tovak/tdraw.h"
#include "tovak/twin_init.h"
#include "tovak/twin_screen.h"

int (*img_show_display_can)(int capability) = twin_display_can;

namespace {

constexpr size_t MESSAGE_SIZE = 200;

void set_message(char* message, const char* text)
{
    if (message)
        std::snprintf(message, MESSAGE_SIZE, "%s", text);
}

struct ShowTarget {
    const char* name;
    int mode, planes;
    int capabilities[2];  // 0: none needed
};

const ShowTarget TARGETS[] = {
    {"QVL3", 0, 0, {0, 0}},     {"HAM", 1, 0, {2, 0}},       {"HAM8", 2, 0, {3, 0}},       {"16Farben", 3, 4, {4, 8}},
    {"32Farben", 3, 5, {4, 9}}, {"64Farben", 3, 6, {4, 10}}, {"128Farben", 3, 7, {4, 11}}, {"256Farben", 3, 8, {4, 12}},
};

// The picture shown: its window, the screen opened for it, the picture held
// for redrawing and the position the window had when it was last closed.
struct ShowState {
    TwinWindow* window = nullptr;
    TwinScreen* screen = nullptr;
    bool true_colour = false;
    std::vector<uint8_t> index;  // width x lines
    std::vector<uint8_t> rgb[3];
    int origin_x = 0, origin_y = 0, width = 0, lines = 0;
    bool position_known = false;
    int position_x = 0, position_y = 0;
    // The palette the mapping reads while lines are mapped.
    uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
};

ShowState show;

// The screen the program's windows live on.
TwinScreen* program_screen()
{
    for (const TwinScreenSlot& s : twin_screen_slots)
        if (s.used && s.screen)
            return s.screen;
    return nullptr;
}

void draw_held(TwinWindow* window)
{
    if (show.lines < 1 || show.width < 1)
        return;
    const int x0 = show.origin_x, y0 = show.origin_y;
    const int x1 = x0 + show.width - 1, y1 = y0 + show.lines - 1;
    if (!show.true_colour)
        tdraw_put_bytes_rect(window, x0, y0, x1, y1, show.index.data());
    else
        tdraw_put_rgb_dib(window, x0, y0, x1, y1, show.rgb[0].data(), show.rgb[1].data(), show.rgb[2].data());
}

// Frees the held picture, restores the interface colours after a picture in
// the program's palette, remembers where the window was and closes it with
// the screen opened for it.
void close_show_window(TwinWindow* window, bool remember)
{
    const bool held_index = !show.true_colour && !show.index.empty();
    show.index = {};
    for (auto& plane : show.rgb)
        plane = {};
    if (held_index && !show.screen)
        pic_svc_app_set_ui_colours();
    if (window) {
        if (remember) {
            show.position_known = true;
            show.position_x = window->x, show.position_y = window->y;
        }
        twin_dispose_window(window);
    }
    if (show.screen)
        twin_close_screen(show.screen);
    show.window = nullptr;
    show.screen = nullptr;
    show.lines = show.width = 0;
}

void close_show(TwinWindow* window) { close_show_window(window, true); }

void refresh_show(TwinWindow* window, int, int, int, int)
{
    // A deeper display keeps the true-colour picture as it was drawn; it is
    // drawn again here so that a window that was covered shows it whole.
    draw_held(window);
}

int key_show(TwinWindow* window, int character)
{
    if (character == 27)
        close_show(window);
    return 0;
}

// The first pass over the open picture: its lines go into the histogram
// and, with true-colour holding, into the held planes. The lines read
// until the first that fails.
int read_first_pass(int width, int height)
{
    std::vector<uint8_t> r(static_cast<size_t>(width)), g(static_cast<size_t>(width)), b(static_cast<size_t>(width));
    img_quant_reset();
    int lines = 0;
    while (lines < height && img_read_line(r.data(), g.data(), b.data())) {
        img_quant_add_line(width, r.data(), g.data(), b.data());
        if (show.true_colour) {
            const size_t at = size_t(lines) * size_t(width);
            std::memcpy(show.rgb[0].data() + at, r.data(), size_t(width));
            std::memcpy(show.rgb[1].data() + at, g.data(), size_t(width));
            std::memcpy(show.rgb[2].data() + at, b.data(), size_t(width));
        }
        lines++;
        if (show.true_colour)
            pic_svc_progress_set(double(lines) / height);
    }
    return lines;
}

// The second pass on a palette display: the palette made from the
// histogram goes into the entries first.. of the window's palette, and the
// picture, read again, is mapped onto it into the held index picture. The
// lines that read are counted. 1, or 0 with the message.
int map_to_palette(TwinWindow* window, const char* name, int first, int count, int ham_kind, int width, int* lines,
                   char* message)
{
    if (count < 1) {
        set_message(message, "Keine freien Farben");
        return 0;
    }
    int k = count / 20;
    if (k < 2)
        k = 1;
    int made = 0;
    char text[MESSAGE_SIZE];
    if (!img_quant_make_palette(count, k, &made, show.red + first, show.green + first, show.blue + first, text)) {
        set_message(message, text);
        return 0;
    }
    for (int i = first; i < first + made; i++)
        twin_set_palette_entry(window, i, int(show.red[i]), int(show.green[i]), int(show.blue[i]));
    img_quant_setup_map(pic_svc_animator_colour_step(count, ham_kind), show.red, show.green, show.blue, first,
                        first + made - 1, ham_kind);
    int height = 0, again_width = 0, type = 0;
    if (!img_open_read(name, &height, &again_width, &type)) {
        set_message(message, img_error_text());
        return 0;
    }
    // A file changed in between must not write past the held picture.
    if (again_width != width || height < *lines) {
        img_close_read();
        set_message(message, "Bild hat sich geaendert");
        return 0;
    }
    std::vector<uint8_t> r(static_cast<size_t>(width)), g(static_cast<size_t>(width)), b(static_cast<size_t>(width));
    const int wanted = *lines;
    for (int y = 0; y < wanted; y++) {
        if (!img_read_line(r.data(), g.data(), b.data())) {
            *lines = y;
            break;
        }
        img_quant_map_line(width, r.data(), g.data(), b.data(), show.index.data() + size_t(y) * size_t(width));
        pic_svc_progress_set(double(y + 1) / (wanted > 0 ? wanted : 1));
    }
    img_close_read();
    return 1;
}

}  // namespace

int img_cmap_save_window(TwinWindow* window, const char* name, int type, char* message)
{
    if (!window || !window->data) {
        set_message(message, "Fenster nicht zu oeffnen");
        return 0;
    }
    int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    tdraw_get_clip(window, &cx0, &cy0, &cx1, &cy1);
    twin_update_inner(window);
    twin_refresh(window);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    tdraw_get_clip(window, &x0, &y0, &x1, &y1);
    auto restore_clip = [&] { tdraw_set_clip(window, cx0, cy0, cx1, cy1); };
    const int width = x1 - x0 + 1, height = y1 - y0 + 1;
    // An empty clip gets no buffer either.
    std::vector<uint8_t> pixels;
    bool have_pixels = width >= 1 && height >= 1;
    if (have_pixels) {
        try {
            pixels.resize(size_t(width) * size_t(height));
        } catch (const std::bad_alloc&) {
            have_pixels = false;
        }
    }
    if (!have_pixels) {
        set_message(message, "Kein Speicher");
        restore_clip();
        return 0;
    }
    tdraw_get_bytes(window, x0, y0, x1, y1, pixels.data());

    pic_svc_progress_open("Schreibe Bild..");
    int colours = 0;
    for (uint8_t p : pixels)
        colours = p + 1 > colours ? p + 1 : colours;
    // A type that needs more entries (BMP always carries 256) gets the rest of
    // the window's palette too.
    int min_colours = 0, max_colours = 0, ham_kind = 0;
    if (img_cmap_type_limits(type, &min_colours, &max_colours, &ham_kind) && colours < min_colours)
        colours = min_colours;
    uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
    for (int i = 0; i < colours; i++) {
        int r = 0, g = 0, b = 0;
        twin_get_palette_entry(window, i, &r, &g, &b);
        red[i] = uint32_t(r), green[i] = uint32_t(g), blue[i] = uint32_t(b);
    }
    bool ok = img_cmap_open_write(name, height, width, colours, type);
    bool opened = ok;
    ok = ok && img_cmap_write_palette(red, green, blue);
    for (int y = 0; ok && y < height; y++) {
        ok = img_cmap_write_line(pixels.data() + size_t(y) * size_t(width));
        pic_svc_progress_set(double(y) / height);
    }
    if (!ok)
        set_message(message, img_cmap_error_text());
    pic_svc_progress_close();
    if (opened && !img_cmap_close_write() && ok) {
        ok = false;
        set_message(message, img_cmap_error_text());
    }
    // No cut picture stays behind as if it were whole.
    if (opened && !ok)
        img_remove_cut_file(name);
    restore_clip();
    return ok ? 1 : 0;
}

int img_show_choose_target(int* mode, int* planes)
{
    std::vector<const ShowTarget*> offered;
    for (const ShowTarget& t : TARGETS) {
        bool can = true;
        for (int c : t.capabilities)
            if (c && !img_show_display_can(c))
                can = false;
        if (can)
            offered.push_back(&t);
    }
    int chosen = 0;
    if (offered.size() > 1) {
        std::vector<const char*> names;
        for (const ShowTarget* t : offered)
            names.push_back(t->name);
        chosen = pic_svc_gui_popup_choice("Wo darstellen", names.data(), int(names.size()));
        if (chosen < 0 || chosen >= int(offered.size()))
            return 0;
    }
    *mode = offered[size_t(chosen)]->mode;
    *planes = offered[size_t(chosen)]->planes;
    return 1;
}

TwinWindow* img_show_window() { return show.window; }

int img_show_picture(const char* name, int mode, int planes, char* message)
{
    if (show.window || show.screen)
        close_show(show.window);
    if (mode < 0 || mode > 3 || (mode == 3 && (planes < 1 || planes > 8))) {
        set_message(message, "Screen nicht zu oeffnen");
        return 0;
    }
    const int ham_kind = mode <= 2 ? mode : 0;
    show.true_colour = mode == 0 && twin_lib.depth > 8;

    int height = 0, width = 0, type = 0;
    if (!img_open_read(name, &height, &width, &type)) {
        set_message(message, img_error_text());
        return 0;
    }
    bool picture_open = true;
    auto close_picture = [&] {
        if (picture_open)
            img_close_read();
        picture_open = false;
    };
    bool progress = false;
    // Every failure from here on closes what is open and frees what is held.
    auto fail = [&](const char* text) {  // null: the message is set already
        if (text)
            set_message(message, text);
        close_picture();
        if (progress)
            pic_svc_progress_close();
        close_show_window(show.window, false);  // a window never opened keeps the old place
        return 0;
    };

    TwinScreen* screen = program_screen();
    if (mode != 0) {
        show.screen = twin_open_screen(width + 4, height + 4);
        if (!show.screen)
            return fail("Screen nicht zu oeffnen");
        screen = show.screen;
    }
    try {
        if (show.true_colour)
            for (auto& plane : show.rgb)
                plane.resize(size_t(width) * size_t(height));
        else
            show.index.resize(size_t(width) * size_t(height));
    } catch (...) {
        return fail("Kein Speicher");
    }
    const int32_t flags = mode == 0 ? 67 : 192;
    TwinWindow* window = twin_new_window(screen, 0, 0, width + 4, height + 4, "show", close_show, refresh_show, flags);
    if (!window || !screen)
        return fail("Fenster nicht zu oeffnen");
    show.window = window;
    twin_resize_window(window, width + twin_border(window, 2) + twin_border(window, 3) + 4,
                       height + twin_border(window, 0) + twin_border(window, 1) + 4);

    int first = 0, count = 0;
    if (mode == 0) {
        pic_svc_dm_free_zbuffers();
        // A true-colour picture needs no palette entries.
        if (!show.true_colour)
            pic_svc_app_set_grey_ramp(&first, &count);
        show.origin_x = twin_border(window, 2) + 2;
        show.origin_y = twin_border(window, 0) + 2;
    } else {
        count = mode == 1 ? 16 : mode == 2 ? 64 : 1 << planes;
        show.origin_x = show.origin_y = 0;
    }
    if (first < 0 || first > 255)
        first = 0;
    if (count > 256 - first)
        count = 256 - first;
    show.width = width;

    pic_svc_progress_open("SHOW");
    progress = true;
    int lines = read_first_pass(width, height);
    close_picture();

    if (!show.true_colour && !map_to_palette(window, name, first, count, ham_kind, width, &lines, message))
        return fail(nullptr);
    show.lines = lines;
    pic_svc_progress_close();
    progress = false;

    // The first show on the program's screen is centred on it, where it
    // leaves the program's bar at the top to be used; later shows open where
    // the last one was.
    if (show.position_known)
        twin_move_window(window, show.position_x, show.position_y);
    else if (mode == 0)
        twin_move_window(window, std::max(0, (screen->width - window->w) / 2),
                         std::max(0, (screen->height - window->h) / 2));
    if (!twin_open_window(window))
        return fail("Fenster nicht zu oeffnen");
    draw_held(window);
    if (mode != 0)
        twin_add_key_handler(window, key_show);
    return 1;
}
