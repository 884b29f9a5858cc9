// CMAP creation: two passes over the source picture, the first for the
// histogram, the second to map and write each line.

#include "pictures/cmap_create.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "pictures/cmap_pictures.h"
#include "pictures/pic_services.h"
#include "pictures/picture.h"
#include "pictures/quantiser.h"

namespace {

// The caller's message and the local text are both cut to this many bytes, the final zero
// included, so a long file name only shortens the message.
constexpr size_t MESSAGE_SIZE = 200;

// The highest palette index a type's pixels can name for their base colours:
// HAM6 codes its base colours in 0-15, HAM8 in 0-63.
int highest_entry(int ham_kind) { return ham_kind == 1 ? 15 : ham_kind == 2 ? 63 : 255; }

}  // namespace

// Checks the arguments before the source is opened. To build a palette it reads the source into
// the histogram, closes it and opens it again for mapping; with keep_palette the histogram is
// skipped and one opening serves.
int img_cmap_from_rgb_file(const char* source, const char* dest, int type, int dither, int progress, int keep_palette,
                           int* colours, int first, int last, uint32_t* red, uint32_t* green, uint32_t* blue,
                           char* message, int* code)
{
    auto fail = [&](int c, const char* text) {
        *code = c;
        std::snprintf(message, MESSAGE_SIZE, "%s", text);
        return 0;
    };
    char text[MESSAGE_SIZE];
    *code = CMAP_ERR_NONE;
    const int n = last - first + 1;

    if (!pic_svc_app_file_exists(source)) {
        std::snprintf(text, sizeof text, "%s nicht zu oeffnen", source);
        return fail(CMAP_ERR_SOURCE_MISSING, text);
    }
    int min_colours = 0, max_colours = 0, ham_kind = 0;
    if (!img_cmap_type_limits(type, &min_colours, &max_colours, &ham_kind)) {
        std::snprintf(text, sizeof text, "CMAP-Type %d unbekannt", type);
        return fail(CMAP_ERR_UNKNOWN_TYPE, text);
    }
    // The palette must lie within the table, and a HAM type's base colours
    // within the entries its codes can name.
    const int top = highest_entry(ham_kind);
    // A last beyond top is refused only for a kept palette; when one is built, the entry count is
    // cut to fit further down.
    if (first < 0 || n < 1 || first > top || (keep_palette && last > top)) {
        std::snprintf(text, sizeof text, "Farben %d bis %d passen nicht in die Farbtabelle", first, last);
        return fail(CMAP_ERR_PALETTE_NOT_BUILT, text);
    }

    int height = 0, width = 0, source_type = 0;
    if (!img_open_read(source, &height, &width, &source_type))
        return fail(CMAP_ERR_SOURCE_UNREADABLE, img_error_text());
    // The flag makes closing repeatable: the source is already closed after the histogram, yet
    // finish asks for it again on later exits.
    bool source_open = true;
    auto close_source = [&] {
        if (source_open)
            img_close_read();
        source_open = false;
    };

    std::vector<uint8_t> r, g, b, idx;
    try {
        r.resize(size_t(width)), g.resize(size_t(width)), b.resize(size_t(width)), idx.resize(size_t(width));
    } catch (...) {
        close_source();
        return fail(CMAP_ERR_NO_MEMORY, "Kein Speicher");
    }
    if (progress)
        pic_svc_progress_open("Erzeuge CMAP-Bild");
    auto finish = [&] {
        close_source();
        if (progress)
            pic_svc_progress_close();
    };
    // Each pass fills half the bar. With 100 lines the histogram ends at 100/200 = 0.5 and mapping
    // starts at 101/200; a height of 0 counts as 1 to avoid dividing by zero.
    const double passes = 2.0 * (height > 0 ? height : 1);

    int lines = height;
    if (!keep_palette) {
        img_quant_reset();
        lines = 0;
        // A failed read ends the histogram without an error; the lines read so far become the
        // height of the destination.
        while (lines < height && img_read_line(r.data(), g.data(), b.data())) {
            img_quant_add_line(width, r.data(), g.data(), b.data());
            lines++;
            if (progress)
                pic_svc_progress_set(lines / passes);
        }
        close_source();
        // HAM6 with first 4 and last 40 asks for 37 entries, the type allows 16 and 12 fit up to
        // index 15, so c is 12.
        const int c = std::min({n, max_colours, top - first + 1});
        // k is 12 for 256 colours, 2 for 40 and 1 for anything below 40.
        int k = c / 20;
        if (k < 2)
            k = 1;
        int count = 0;
        if (!img_quant_make_palette(c, k, &count, red + first, green + first, blue + first, text)) {
            finish();
            return fail(CMAP_ERR_PALETTE_NOT_BUILT, text);
        }
        *colours = count;
        // The count built may differ from the count asked for, so last moves to the final entry
        // built; mapping and the file's palette then end there.
        last = first + count - 1;
    } else {
        *colours = n;
    }

    img_quant_setup_map(dither, red, green, blue, first, last, ham_kind);

    // Mapping must start at the top line. With a kept palette no line has been read yet, so the
    // open source already stands there.
    if (!source_open) {
        if (!img_open_read(source, &height, &width, &source_type)) {
            finish();
            return fail(CMAP_ERR_SOURCE_UNREADABLE, img_error_text());
        }
        source_open = true;
    }
    // The count is last + 1, not n, because the file also carries the entries below first.
    if (!img_cmap_open_write(dest, lines, width, last + 1, type)) {
        finish();
        std::snprintf(text, sizeof text, "%s nicht zu oeffnen", dest);
        return fail(CMAP_ERR_DEST_NOT_CREATABLE, text);
    }
    auto abandon_dest = [&] {
        img_cmap_close_write();
        img_remove_cut_file(dest);
        finish();
    };
    if (!img_cmap_write_palette(red, green, blue)) {
        abandon_dest();
        std::snprintf(text, sizeof text, "konnte Farbtabelle nicht nach %s schreiben", dest);
        return fail(CMAP_ERR_PALETTE_NOT_WRITTEN, text);
    }
    for (int y = 0; y < lines; y++) {
        bool ok = img_read_line(r.data(), g.data(), b.data());
        if (ok) {
            img_quant_map_line(width, r.data(), g.data(), b.data(), idx.data());
            ok = img_cmap_write_line(idx.data());
        }
        if (!ok) {
            abandon_dest();
            std::snprintf(text, sizeof text, "Konnte in %s die Bildzeile %d nicht schreiben", dest, y);
            return fail(CMAP_ERR_LINE_NOT_WRITTEN, text);
        }
        if (progress)
            pic_svc_progress_set((height + y + 1) / passes);
    }
    close_source();
    // Closing can still fail after every line was accepted, so success is reported only after its
    // answer.
    const int closed = img_cmap_close_write();
    finish();
    if (!closed) {
        img_remove_cut_file(dest);
        std::snprintf(text, sizeof text, "Konnte in %s die Bildzeile %d nicht schreiben", dest, lines - 1);
        return fail(CMAP_ERR_LINE_NOT_WRITTEN, text);
    }
    return 1;
}
