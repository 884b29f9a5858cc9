// The DXF reader: groups of two text lines (code and value), the 3DFACE
// entities among them, and the body built of their corners.
#include "objects/import/imp_dxf.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "base/bfile.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/services.h"

namespace {

constexpr int LINE_LIMIT = 256;
constexpr int ALL_CORNERS = 0xFFF;    // a bit per coordinate code
constexpr int THREE_CORNERS = 0x1FF;  // the codes of the first three corners
constexpr double CORNER_TOLERANCE = 0.00001;
// A comment group, which CAD writers put anywhere (most often at the top).
constexpr int COMMENT_CODE = 999;

// The open files whose last group (code 0, "3DFACE") already started the
// next face: the next read of a face from one begins with its corners.
// Kept per file, so that files read side by side keep their places.
std::set<FILE*> pending_face_files;

// Reads one line (LF or CR LF) into buf, at most size - 1 characters; the
// rest of a longer line is read over. 0 at the end of the file.
int read_line(FILE* f, char* buf, size_t size)
{
    size_t n = 0;
    int c = getc(f);
    if (c == EOF)
        return 0;
    while (c != EOF && c != '\n') {
        if (n + 1 < size)
            buf[n++] = static_cast<char>(c);
        c = getc(f);
    }
    if (n > 0 && buf[n - 1] == '\r')
        n--;
    if (size > 0)
        buf[n] = '\0';
    return 1;
}

const char* skip_blanks(const char* s)
{
    while (*s == ' ' || *s == '\t')
        s++;
    return s;
}

bool starts_with(const char* value, const char* word)
{
    return std::strncmp(skip_blanks(value), word, std::strlen(word)) == 0;
}

// A decimal real with "." whatever the locale; 0 for a text that is none.
float parse_real(const char* s)
{
    s = skip_blanks(s);
    if (*s == '+')
        s++;
    double v = 0.0;
    std::from_chars(s, s + std::strlen(s), v);
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

// Bit and target of a coordinate code: corner (code % 10) 0 to 3, axis
// (code / 10) 1 to 3; -1 for any other code.
int coordinate_bit(int code)
{
    if (code < 10 || code > 33)
        return -1;
    int corner = code % 10, axis = code / 10 - 1;
    if (corner > 3)
        return -1;
    return corner * 3 + axis;
}

void set_coordinate(Vec3* p, int bit, float v)
{
    Vec3& c = p[bit / 3];
    (bit % 3 == 0 ? c.x : bit % 3 == 1 ? c.y : c.z) = v;
}

int add_point(GEO_OBJEKT* body, const Vec3* p)
{
    int i = geo_add_point(body);
    if (i < 0 || !geo_set_point(body, i, p))
        return -1;
    return i;
}

const char* base_name(const char* name)
{
    const char* s = name;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            s = p + 1;
    return s;
}

}  // namespace

int dxf_read_group(FILE* f, char* value, size_t size)
{
    if (!f || !value || size == 0)
        return -1;
    char code[LINE_LIMIT + 1];
    for (;;) {
        if (!read_line(f, code, sizeof code) || !read_line(f, value, size))
            return -1;
        const int number = static_cast<int>(std::strtol(code, nullptr, 10));
        if (number != COMMENT_CODE)
            return number;
    }
}

FILE* dxf_open(const char* name, char* msg)
{
    FILE* f = name ? file_open_read(name) : nullptr;
    if (!f) {
        snprintf(msg, IMP_MSG_SIZE, "Datei %s nicht gefunden", name ? name : "");
        return nullptr;
    }
    char value[LINE_LIMIT + 1];
    int code = dxf_read_group(f, value, sizeof value);
    const char* fault = nullptr;
    if (code == -1)
        fault = "keine Dxf-Datei";
    else if (code != 0)
        fault = "Falscher Gruppencode!\n";
    else if (!starts_with(value, "SECTION"))
        fault = "Keine SECTION!\n";
    if (fault) {
        snprintf(msg, IMP_MSG_SIZE, "%s", fault);
        file_close(f);
        return nullptr;
    }
    pending_face_files.erase(f);
    return f;
}

void dxf_close(FILE* f)
{
    if (!f)
        return;
    pending_face_files.erase(f);
    file_close(f);
}

int dxf_add_face(GEO_OBJEKT* body, const Vec3* p, char* msg)
{
    int i0 = add_point(body, &p[0]), i1 = add_point(body, &p[1]), i2 = add_point(body, &p[2]);
    if (i0 < 0 || i1 < 0 || i2 < 0) {
        snprintf(msg, IMP_MSG_SIZE, "Kein Speicher");
        return 0;
    }
    if (drei_add_triangle(body, i0, i1, i2) < 0) {
        snprintf(msg, IMP_MSG_SIZE, "Kein Speicher");
        return 0;
    }
    Vec3 d = p[2];
    vec_sub(&d, &p[3]);
    if (vec_length(&d) <= CORNER_TOLERANCE)
        return 1;
    int i3 = add_point(body, &p[3]);
    if (i3 < 0 || drei_add_triangle(body, i0, i2, i3) < 0) {
        snprintf(msg, IMP_MSG_SIZE, "Kein Speicher");
        return 0;
    }
    return 1;
}

int dxf_read_face(GEO_OBJEKT* body, FILE* f, char* msg)
{
    char value[LINE_LIMIT + 1];
    bool in_face = pending_face_files.erase(f) > 0;
    for (;;) {
        while (!in_face) {
            int code = dxf_read_group(f, value, sizeof value);
            if (code == -1)
                return -1;
            in_face = code == 0 && starts_with(value, "3DFACE");
        }
        Vec3 p[4] = {};
        int seen = 0;
        while (seen != ALL_CORNERS) {
            int code = dxf_read_group(f, value, sizeof value);
            if (code == -1)
                return -1;  // an unfinished last face ends the reading
            if (code == 0)
                break;
            int bit = coordinate_bit(code);
            if (bit < 0)
                continue;
            set_coordinate(p, bit, parse_real(value));
            seen |= 1 << bit;
        }
        if (seen == ALL_CORNERS)
            return dxf_add_face(body, p, msg);
        // A new entity before the fourth corner: that group starts the next
        // entity, and this face ends with what it has.
        in_face = starts_with(value, "3DFACE");
        if ((seen & THREE_CORNERS) == THREE_CORNERS) {
            p[3] = p[2];
            if (in_face)
                pending_face_files.insert(f);
            return dxf_add_face(body, p, msg);
        }
    }
}

int imp_is_dxf(const char* name)
{
    if (!name || !file_exists(name))
        return 0;
    char msg[IMP_MSG_SIZE];
    FILE* f = dxf_open(name, msg);
    if (!f)
        return 0;
    dxf_close(f);
    return 1;
}

GEO_OBJEKT* imp_read_dxf(const char* name, char* msg)
{
    FILE* probe = name ? file_open_read(name) : nullptr;
    if (!probe) {
        snprintf(msg, IMP_MSG_SIZE, "%s nicht zu finden", name ? name : "");
        return nullptr;
    }
    long size = file_size(probe);
    file_close(probe);
    FILE* f = dxf_open(name, msg);
    if (!f)
        return nullptr;
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    if (!o) {
        dxf_close(f);
        snprintf(msg, IMP_MSG_SIZE, "Kein Speicher");
        return nullptr;
    }
    GEO_OBJEKT* body = GEO(o);
    svc_progress_open("DXF-Objekt lesen");
    int r;
    while ((r = dxf_read_face(body, f, msg)) == 1) {
        long pos = file_tell(f);
        if (size > 0 && pos >= 0)
            svc_progress_set(static_cast<float>(pos) / static_cast<float>(size));
    }
    dxf_close(f);
    svc_progress_close();
    if (r == 0) {
        obj_delete(o);
        return nullptr;
    }
    if (drei_get_triangle_count(body) <= 0) {
        snprintf(msg, IMP_MSG_SIZE, "Keine Dreiecke/Vierecke in Dxf-Datei %s gefunden", name);
        obj_delete(o);
        return nullptr;
    }
    obj_set_name(o, base_name(name));
    return body;
}
