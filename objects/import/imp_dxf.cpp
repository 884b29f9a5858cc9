// The DXF reader: groups of two text lines (code and value), the 3DFACE
// entities among them, and the body built of their corners.
#include "objects/import/imp_dxf.h"

#include <locale.h>

#include <array>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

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

// A number outside the range of a double, as strtod in the C locale gives
// it: infinity on overflow, 0 or a tiny value on underflow.
double out_of_range_value(const char* text)
{
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c_locale ? strtod_l(text, nullptr, c_locale) : HUGE_VAL;
}

// A decimal real with "." whatever the locale, as the float a body holds; a
// text that is no number reads 0. False for a number a body cannot hold:
// "nan", "inf" and any number beyond the range of a float ("1e999", "1e39").
bool parse_real(const char* s, float* out)
{
    s = skip_blanks(s);
    if (*s == '+')
        s++;
    double v = 0.0;
    auto r = std::from_chars(s, s + std::strlen(s), v);
    if (r.ec == std::errc::result_out_of_range)
        v = out_of_range_value(s);
    else if (r.ec != std::errc())
        v = 0.0;
    // Beyond the largest float by half a step or more rounds to infinity.
    constexpr double FLOAT_LIMIT = 0x1.ffffffp127;
    if (!std::isfinite(v) || std::fabs(v) >= FLOAT_LIMIT)
        return false;
    *out = static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, v)));
    return true;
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

// A face whose fourth corner lies within the tolerance of its third is a
// triangle.
bool is_triangle(const Vec3* p)
{
    Vec3 d = p[2];
    vec_sub(&d, &p[3]);
    return vec_length(&d) <= CORNER_TOLERANCE;
}

const char* base_name(const char* name)
{
    const char* s = name;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            s = p + 1;
    return s;
}

// ---- Faces gathered before the body is made ------------------------------------

// The points and triangles of a file's faces, in the order the face adder
// appends them to a body.
struct Faces {
    std::vector<Vec3> points;
    std::vector<std::array<int32_t, 3>> triangles;
};

// Appends a face as dxf_add_face appends it: three points and the triangle
// (p0, p1, p2), and for a four-cornered face the fourth point and the
// triangle (p0, p2, p3). False when memory runs out.
bool gather_face(Faces* faces, const Vec3* p)
{
    try {
        const auto i0 = static_cast<int32_t>(faces->points.size());
        faces->points.insert(faces->points.end(), {p[0], p[1], p[2]});
        faces->triangles.push_back({i0, i0 + 1, i0 + 2});
        if (!is_triangle(p)) {
            faces->points.push_back(p[3]);
            faces->triangles.push_back({i0, i0 + 2, i0 + 3});
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// ---- Melting through a grid of cells --------------------------------------------

// Cells are this many times the melting distance wide, so that the box of
// the points near a point (twice the distance each way) meets at most two
// cells an axis, and most often one.
constexpr double CELL_SPAN = 16.0;

// The cell of a coordinate; far coordinates share the outermost cells.
int64_t cell_of(double v, double size)
{
    constexpr double LIMIT = 4.0e18;
    double c = std::floor(v / size);
    return static_cast<int64_t>(c < -LIMIT ? -LIMIT : (c > LIMIT ? LIMIT : c));
}

// The cells that hold points, each with the list of its points in ascending
// order (first, last, and a link per point), found through an open hash
// table of twice as many slots as points.
class CellTable {
public:
    explicit CellTable(size_t points) : next_(points, -1)
    {
        size_t n = 16;
        while (n < 2 * points)
            n *= 2;
        slots_.assign(n, -1);
        cells_.reserve(points);
    }

    // The first point of a cell, or -1 when the cell holds none.
    int32_t first(int64_t x, int64_t y, int64_t z) const
    {
        for (size_t s = home(x, y, z);; s = (s + 1) & (slots_.size() - 1)) {
            int32_t c = slots_[s];
            if (c < 0)
                return -1;
            if (cells_[size_t(c)].x == x && cells_[size_t(c)].y == y && cells_[size_t(c)].z == z)
                return cells_[size_t(c)].first;
        }
    }
    int32_t next(int32_t point) const { return next_[size_t(point)]; }

    // Appends the point to the end of its cell's list.
    void add(int64_t x, int64_t y, int64_t z, int32_t point)
    {
        size_t s = home(x, y, z);
        for (;; s = (s + 1) & (slots_.size() - 1)) {
            int32_t c = slots_[s];
            if (c < 0)
                break;
            Cell& cell = cells_[size_t(c)];
            if (cell.x == x && cell.y == y && cell.z == z) {
                next_[size_t(cell.last)] = point;
                cell.last = point;
                return;
            }
        }
        slots_[s] = static_cast<int32_t>(cells_.size());
        cells_.push_back({x, y, z, point, point});
    }

private:
    struct Cell {
        int64_t x, y, z;
        int32_t first, last;
    };
    size_t home(int64_t x, int64_t y, int64_t z) const
    {
        uint64_t h =
            uint64_t(x) * 0x9E3779B97F4A7C15u ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Fu ^ uint64_t(z) * 0x165667B19E3779F9u;
        h ^= h >> 29;
        return size_t(h) & (slots_.size() - 1);
    }
    std::vector<int32_t> slots_;
    std::vector<Cell> cells_;
    std::vector<int32_t> next_;
};

// Points closer than the distance on every axis, compared in float as the
// body's own melting compares them.
bool near(const Vec3& a, const Vec3& b, float distance)
{
    return std::abs(a.x - b.x) < distance && std::abs(a.y - b.y) < distance && std::abs(a.z - b.z) < distance;
}

// For every point the point it melts into, as the body's melting finds it:
// the lowest earlier point near it, followed to the end of its chain; the
// point itself when none is near. A point's near ones lie in the cells of
// the box twice the distance around it, whatever the rounding of the cells.
std::vector<int32_t> melt_map(const std::vector<Vec3>& points, float distance)
{
    const size_t n = points.size();
    std::vector<int32_t> map(n);
    CellTable cells(n);
    const double size = CELL_SPAN * distance, reach = 2.0 * distance;
    for (size_t i = 0; i < n; i++) {
        const Vec3& p = points[i];
        const double x = p.x, y = p.y, z = p.z;
        auto best = static_cast<int32_t>(i);
        for (int64_t cx = cell_of(x - reach, size); cx <= cell_of(x + reach, size); cx++)
            for (int64_t cy = cell_of(y - reach, size); cy <= cell_of(y + reach, size); cy++)
                for (int64_t cz = cell_of(z - reach, size); cz <= cell_of(z + reach, size); cz++)
                    for (int32_t j = cells.first(cx, cy, cz); j >= 0 && j < best; j = cells.next(j))
                        if (near(p, points[size_t(j)], distance)) {
                            best = j;
                            break;
                        }
        // An earlier point's chain is followed already.
        map[i] = best == static_cast<int32_t>(i) ? best : map[size_t(best)];
        cells.add(cell_of(x, size), cell_of(y, size), cell_of(z, size), static_cast<int32_t>(i));
    }
    return map;
}

// Melts the points as the body's melting would: each point goes to the one
// it melts into, a triangle left with fewer than three points goes, the
// points melted away go and the others keep their order. False when memory
// runs out (the faces are then unchanged).
bool melt_faces(Faces* faces)
{
    try {
        std::vector<int32_t> map = melt_map(faces->points, DXF_MELT_DISTANCE);
        std::vector<int32_t> index(map.size(), -1);
        Faces out;
        for (size_t i = 0; i < map.size(); i++)
            if (map[i] == static_cast<int32_t>(i)) {
                index[i] = static_cast<int32_t>(out.points.size());
                out.points.push_back(faces->points[i]);
            }
        out.triangles.reserve(faces->triangles.size());
        for (const auto& t : faces->triangles) {
            const int32_t a = map[size_t(t[0])], b = map[size_t(t[1])], c = map[size_t(t[2])];
            bool distinct = a != b && b != c && a != c;
            if (!distinct && (a != t[0] || b != t[1] || c != t[2]))
                continue;
            out.triangles.push_back({index[size_t(a)], index[size_t(b)], index[size_t(c)]});
        }
        *faces = std::move(out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// ---- Reading ---------------------------------------------------------------------

// Reads the corners of the next 3DFACE into p: 1 when a face was read, -1
// at the end of the file, 0 with the message "keine Dxf-Datei" when a
// corner holds a number a body cannot hold.
int read_corners(FILE* f, Vec3* p, char* msg)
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
        for (int c = 0; c < 4; c++)
            p[c] = Vec3{0, 0, 0};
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
            float v = 0;
            if (!parse_real(value, &v)) {
                snprintf(msg, IMP_MSG_SIZE, "keine Dxf-Datei");
                return 0;
            }
            set_coordinate(p, bit, v);
            seen |= 1 << bit;
        }
        if (seen == ALL_CORNERS)
            return 1;
        // A new entity before the fourth corner: that group starts the next
        // entity, and this face ends with what it has.
        in_face = starts_with(value, "3DFACE");
        if ((seen & THREE_CORNERS) == THREE_CORNERS) {
            p[3] = p[2];
            if (in_face)
                pending_face_files.insert(f);
            return 1;
        }
    }
}

// Reads every face of the open file into faces, showing the progress as the
// share of the file read: 1 at the end of the file, 0 with the message on
// failure.
int read_faces(FILE* f, long size, Faces* faces, char* msg)
{
    Vec3 p[4];
    int r;
    while ((r = read_corners(f, p, msg)) == 1) {
        if (!gather_face(faces, p)) {
            snprintf(msg, IMP_MSG_SIZE, "Kein Speicher");
            return 0;
        }
        long pos = file_tell(f);
        if (size > 0 && pos >= 0)
            svc_progress_set(static_cast<float>(pos) / static_cast<float>(size));
    }
    return r == -1 ? 1 : 0;
}

// The body of the faces, its arrays sized once, named after the file.
GEO_OBJEKT* make_body(const Faces& faces, const char* name, char* msg)
{
    QVL_OBJEKT* o = faces.points.size() <= size_t(INT32_MAX) ? obj_create(CLS_DREI_OBJEKT) : nullptr;
    if (!o) {
        snprintf(msg, IMP_MSG_SIZE, "Kein Speicher");
        return nullptr;
    }
    GEO_OBJEKT* body = GEO(o);
    const auto n = static_cast<int>(faces.points.size()), t = static_cast<int>(faces.triangles.size());
    bool ok = geo_set_point_count(body, n) && geo_get_point_count(body) == n && drei_set_triangle_count(body, t);
    for (int i = 0; ok && i < n; i++)
        ok = geo_set_point(body, i, &faces.points[size_t(i)]);
    for (int i = 0; ok && i < t; i++) {
        const auto& tr = faces.triangles[size_t(i)];
        ok = drei_add_triangle(body, tr[0], tr[1], tr[2]) >= 0;
    }
    if (!ok) {
        obj_delete(o);
        snprintf(msg, IMP_MSG_SIZE, "Kein Speicher");
        return nullptr;
    }
    obj_set_name(o, base_name(name));
    return body;
}

// Reads a whole file into a new body, its points melted when asked.
GEO_OBJEKT* read_dxf(const char* name, bool melt, char* msg)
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
    Faces faces;
    svc_progress_open("DXF-Objekt lesen");
    int ok = read_faces(f, size, &faces, msg);
    dxf_close(f);
    svc_progress_close();
    if (!ok)
        return nullptr;
    if (faces.triangles.empty()) {
        snprintf(msg, IMP_MSG_SIZE, "Keine Dreiecke/Vierecke in Dxf-Datei %s gefunden", name);
        return nullptr;
    }
    if (melt && !melt_faces(&faces)) {
        snprintf(msg, IMP_MSG_SIZE, "Kein Speicher");
        return nullptr;
    }
    return make_body(faces, name, msg);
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
        // A code beyond the range of an int is none of the codes the reader
        // knows: it is read over like them, never taken for another.
        const long number = std::strtol(code, nullptr, 10);
        if (number < INT_MIN || number > INT_MAX)
            return INT_MAX;
        if (number != COMMENT_CODE)
            return static_cast<int>(number);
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
    if (is_triangle(p))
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
    Vec3 p[4];
    int r = read_corners(f, p, msg);
    return r == 1 ? dxf_add_face(body, p, msg) : r;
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

GEO_OBJEKT* imp_read_dxf(const char* name, char* msg) { return read_dxf(name, false, msg); }

GEO_OBJEKT* imp_read_dxf_melted(const char* name, char* msg) { return read_dxf(name, true, msg); }
