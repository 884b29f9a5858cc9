// The colour-mapped picture dispatch: TCMP, IFF ILBM (with HAM6 and HAM8)
// and BMP behind one open/palette/line/close interface.
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"

#include <string>

#include "pictures/cmap_formats.h"
#include "pictures/iff.h"

namespace {

// One slot table per format family, indexed by the type.
struct CmapFormat {
    // 1 open, 0 not this format, 2 this format but unreadable (message in
    // the module's error text).
    int (*open_read)(const char* name, int* height, int* width, int* colours, int* type);
    int (*read_palette)(uint32_t*, uint32_t*, uint32_t*);
    int (*read_line)(uint8_t*);
    void (*close_read)();
    // The arguments are name, height, width, colours and type, with height before width.
    int (*open_write)(const char*, int, int, int, int);
    int (*write_palette)(const uint32_t*, const uint32_t*, const uint32_t*);
    int (*write_line)(const uint8_t*);
    int (*close_write)();
};

// The records of the picture being read and of the one being written.
struct ReadFiles {
    // Each format fills its own record, so a reader that declines a file leaves the records of the
    // others alone.
    TcmpFile tcmp;
    IffCmapReader iff;
    BmpReader bmp;
} in;
// Kept apart from the reading records so that one picture can be read while another is written;
// TcmpFile serves both directions and therefore exists twice.
struct WriteFiles {
    TcmpFile tcmp;
    IffCmapWriter iff;
    BmpWriter bmp;
} out;

using Rgb = uint32_t*;
using ConstRgb = const uint32_t*;

// The lambdas capture nothing, which lets them convert to plain function pointers; they reach the
// records in and out by name. The type is set even when the open fails, but img_cmap_open_read
// passes it on only after success.
const CmapFormat TCMP_FORMAT = {
    .open_read =
        [](const char* n, int* h, int* w, int* c, int* t) {
            *t = CMAP_TYPE_UCMAP;
            return img_tcmp_open_read(&in.tcmp, n, h, w, c);
        },
    .read_palette = [](Rgb r, Rgb g, Rgb b) { return img_tcmp_read_palette(&in.tcmp, r, g, b); },
    .read_line = [](uint8_t* index) { return img_tcmp_read_line(&in.tcmp, index); },
    .close_read = [] { img_tcmp_close_read(&in.tcmp); },
    .open_write = [](const char* n, int h, int w, int c, int) { return img_tcmp_open_write(&out.tcmp, n, h, w, c); },
    .write_palette = [](ConstRgb r, ConstRgb g, ConstRgb b) { return img_tcmp_write_palette(&out.tcmp, r, g, b); },
    .write_line = [](const uint8_t* index) { return img_tcmp_write_line(&out.tcmp, index); },
    .close_write = [] { return img_tcmp_close_write(&out.tcmp); },
};
// Serves types 5, 6 and 7: on reading the file decides which one is reported, on writing the
// caller's type selects the variant.
const CmapFormat IFF_FORMAT = {
    .open_read = [](const char* n, int* h, int* w, int* c,
                    int* t) { return img_iff_cmap_open_read(&in.iff, n, h, w, c, t); },
    .read_palette = [](Rgb r, Rgb g, Rgb b) { return img_iff_cmap_read_palette(&in.iff, r, g, b); },
    .read_line = [](uint8_t* index) { return img_iff_cmap_read_line(&in.iff, index); },
    .close_read = [] { img_iff_cmap_close_read(&in.iff); },
    .open_write = [](const char* n, int h, int w, int c,
                     int t) { return img_iff_cmap_open_write(&out.iff, n, h, w, c, t); },
    .write_palette = [](ConstRgb r, ConstRgb g, ConstRgb b) { return img_iff_cmap_write_palette(&out.iff, r, g, b); },
    .write_line = [](const uint8_t* index) { return img_iff_cmap_write_line(&out.iff, index); },
    .close_write = [] { return img_iff_cmap_close_write(&out.iff); },
};
const CmapFormat BMP_FORMAT = {
    .open_read =
        [](const char* n, int* h, int* w, int* c, int* t) {
            *t = CMAP_TYPE_BMP;
            return img_bmp_open_read(&in.bmp, n, h, w, c);
        },
    .read_palette = [](Rgb r, Rgb g, Rgb b) { return img_bmp_read_palette(&in.bmp, r, g, b); },
    .read_line = [](uint8_t* index) { return img_bmp_read_line(&in.bmp, index); },
    .close_read = [] { img_bmp_close_read(&in.bmp); },
    .open_write = [](const char* n, int h, int w, int c, int) { return img_bmp_open_write(&out.bmp, n, h, w, c); },
    .write_palette = [](ConstRgb r, ConstRgb g, ConstRgb b) { return img_bmp_write_palette(&out.bmp, r, g, b); },
    .write_line = [](const uint8_t* index) { return img_bmp_write_line(&out.bmp, index); },
    .close_write = [] { return img_bmp_close_write(&out.bmp); },
};

// Names and limits of the types 0 to 8; 0 to 3 are placeholders.
struct CmapTypeInfo {
    const char* name;
    // ham_kind is 0 for plain indices, 1 for HAM6 and 2 for HAM8.
    int min_colours, max_colours, ham_kind;
    // Null for the placeholders, which is how the calls below recognise a type without a format.
    const CmapFormat* format;
};
// The position in the table is the type number, so the rows must keep the order of the CMAP_TYPE
// values.
const CmapTypeInfo TYPES[] = {
    {"Dummy", 0, 0, 0, nullptr},        {"Dummy", 0, 0, 0, nullptr},         {"Dummy", 0, 0, 0, nullptr},
    {"Dummy", 0, 0, 0, nullptr},        {"UCMAP", 2, 256, 0, &TCMP_FORMAT},  {"IFF", 2, 256, 0, &IFF_FORMAT},
    {"IFF-HAM", 2, 16, 1, &IFF_FORMAT}, {"IFF-HAM8", 2, 64, 2, &IFF_FORMAT}, {"BMP", 256, 256, 0, &BMP_FORMAT},
};
constexpr int TYPE_COUNT = 9;
// Stops the build when a row is added or dropped without changing TYPE_COUNT; it does not notice
// rows in the wrong order.
static_assert(sizeof TYPES / sizeof TYPES[0] == TYPE_COUNT);

// A new type needs an entry here as well as a row in TYPES, or img_cmap_list_types leaves it out.
constexpr int OFFERED[] = {4, 5, 6, 7, 8};

// The readers in the order they look at a file.
const CmapFormat* const PROBE_ORDER[] = {&TCMP_FORMAT, &IFF_FORMAT, &BMP_FORMAT};

// Type 0 means that nothing is open, since format_of(0) is null. The records are filled by
// position, so the order name, type, height, width, colours must stay.
struct Picture {
    std::string name;
    int type = 0, height = 0, width = 0, colours = 0;
    bool palette_done = false;
    int lines = 0;
};
Picture rd, wr;
// Shared by reading and writing: a later open, palette or line call on either side clears it, so
// the text must be fetched right after the failure.
std::string error_text;

const CmapFormat* format_of(int type) { return type >= 0 && type < TYPE_COUNT ? TYPES[type].format : nullptr; }

}  // namespace

void img_cmap_set_error(const char* text) { error_text = text; }
// The pointer is into error_text and holds only until that string next changes.
const char* img_cmap_error_text() { return error_text.c_str(); }

// Closes the previous picture, then lets the formats look at the file in turn. The caller's
// variables are written only on success.
int img_cmap_open_read(const char* name, int* height, int* width, int* colours, int* type)
{
    error_text.clear();
    img_cmap_close_read();
    int h = 0, w = 0, c = 0, t = 0;

    // TCMP, then IFF ILBM, then BMP; a format that knows the file but cannot
    // read it ends the search.
    int r = 0;
    for (const CmapFormat* f : PROBE_ORDER)
        if ((r = f->open_read(name, &h, &w, &c, &t)) != 0)
            break;
    if (r != 1) {
        // With r == 2 the text set by the format that knew the file stays in place.
        if (r == 0)
            error_text = "Unbekannter Typ";
        return 0;
    }
    // Recorded before the size check because img_cmap_close_read finds the format to close through
    // rd.type.
    rd = Picture{name, t, h, w, c};
    if (!img_size_fits_file(name, h, w)) {
        img_cmap_close_read();
        error_text = img_damaged_text;
        return 0;
    }
    *height = h;
    *width = w;
    *colours = c;
    *type = t;
    return 1;
}

int img_cmap_read_palette(uint32_t* red, uint32_t* green, uint32_t* blue)
{
    error_text.clear();
    const CmapFormat* f = format_of(rd.type);
    // With no picture open f is null and the call gives 0 with an empty error text.
    if (!f || !f->read_palette(red, green, blue))
        return 0;
    rd.palette_done = true;
    return 1;
}

int img_cmap_read_line(uint8_t* index)
{
    error_text.clear();
    const CmapFormat* f = format_of(rd.type);
    if (!f || !f->read_line(index))
        return 0;
    rd.lines++;
    return 1;
}

void img_cmap_close_read()
{
    if (const CmapFormat* f = format_of(rd.type))
        f->close_read();
    // Back to type 0, so a second close does nothing.
    rd = Picture{};
}

int img_cmap_open_write(const char* name, int height, int width, int colours, int type)
{
    error_text.clear();
    // A picture still being written is closed first, as there is only one writing record per
    // format.
    img_cmap_close_write();
    const CmapFormat* f = format_of(type);
    if (!f)
        return 0;
    // The colour count must suit the type: at most 16 base colours for HAM6
    // and 64 for HAM8. A BMP takes any count; its writer fills its palette up
    // to the 256 entries it always carries.
    const CmapTypeInfo& info = TYPES[type];
    // The lower limit is 1, not min_colours: type 6 takes 1 to 16 colours and refuses 17.
    if (colours < 1 || colours > info.max_colours) {
        error_text = "Fehler";
        return 0;
    }
    if (!f->open_write(name, height, width, colours, type))
        return 0;
    // Set only after the open succeeded; after a failure wr stays empty and img_cmap_close_write
    // has no format to call.
    wr = Picture{name, type, height, width, colours};
    return 1;
}

int img_cmap_write_palette(const uint32_t* red, const uint32_t* green, const uint32_t* blue)
{
    error_text.clear();
    const CmapFormat* f = format_of(wr.type);
    // The palette goes out once per picture; a second call gives 0 without reaching the format.
    if (!f || wr.palette_done || !f->write_palette(red, green, blue))
        return 0;
    wr.palette_done = true;
    return 1;
}

int img_cmap_write_line(const uint8_t* index)
{
    error_text.clear();
    const CmapFormat* f = format_of(wr.type);
    // Lines are refused until the palette has been written.
    if (!f || !wr.palette_done || !f->write_line(index))
        return 0;
    wr.lines++;
    return 1;
}

int img_cmap_close_write()
{
    // Gives 0 when nothing is open. The record is emptied even if the format's close fails, so the
    // close cannot be repeated.
    const CmapFormat* f = format_of(wr.type);
    const int ok = f ? f->close_write() : 0;
    wr = Picture{};
    return ok;
}

// Gives the number stored, not the number that exists: n = 3 stores 4, 5, 6 and gives 3, and n = 0
// stores nothing.
int img_cmap_list_types(int* types, int n)
{
    int count = 0;
    for (int t : OFFERED)
        if (count < n)
            types[count++] = t;
    return count;
}

// A type outside the table gets the placeholders' name, so the result is never null.
const char* img_cmap_type_name(int type) { return type >= 0 && type < TYPE_COUNT ? TYPES[type].name : "Dummy"; }

int img_cmap_type_limits(int type, int* min_colours, int* max_colours, int* ham_kind)
{
    // The placeholders 0 to 3 are refused like unknown types. In that case only ham_kind is
    // written and the two limits keep the caller's values.
    if (type < CMAP_TYPE_UCMAP || type >= TYPE_COUNT) {
        *ham_kind = 0;
        return 0;
    }
    *min_colours = TYPES[type].min_colours;
    *max_colours = TYPES[type].max_colours;
    *ham_kind = TYPES[type].ham_kind;
    return 1;
}
