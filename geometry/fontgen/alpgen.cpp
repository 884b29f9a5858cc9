// alpgen: makes a vector font (.alp) from a TrueType font. Each glyph's
// outline is read unscaled, its curves flattened (straight contour points
// kept as they are), holes nested in their outer contours, each cap
// triangulated by ear clipping without added points, and the outline
// extruded: x and z are the font's x and y per em (baseline z = 0), the
// front cap lies at y = 0, the back at y = 0.2; faces point outward.
//
//   alpgen FONT.ttf OUT.alp
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Coordinates are kept in font units as doubles until make_glyph divides by the em, so the
// midpoints and curve samples keep their fractions.
struct P2 {
    double x, y;
};
using Contour = std::vector<P2>;

constexpr double DEPTH = 0.2;

// Shoelace sum over the closed ring, the last point wrapping to the first. The result is positive
// for a counter-clockwise contour with y up: (0,0), (2,0), (2,1) gives (0 + 2 + 0) / 2 = 1.
// make_glyph relies on the sign for winding and on the size to find the tightest outer contour.
double signed_area(const Contour& c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); i++) {
        const P2 &p = c[i], &q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Casts a ray towards +x and flips the answer at each edge it meets. The one-sided y comparison
// counts a vertex shared by two edges once and skips horizontal edges, so the division never sees
// a zero height.
bool inside(const P2& p, const Contour& c)
{
    bool in = false;
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
        if ((c[i].y > p.y) != (c[j].y > p.y) && p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            in = !in;
    return in;
}

// Flattens one contour of the outline (font units).
Contour flatten(const FT_Outline& o, int first, int last)
{
    // The outline's contour indices are inclusive, hence the + 1 in the point count below.
    Contour out;
    int n = last - first + 1;
    auto pt = [&](int k) { return P2{double(o.points[first + k].x), double(o.points[first + k].y)}; };
    auto tag = [&](int k) { return FT_CURVE_TAG(o.tags[first + k]); };
    // Start at an on-curve point (or the midpoint of two conic controls).
    int start = -1;
    for (int k = 0; k < n; k++)
        if (tag(k) == FT_CURVE_TAG_ON) {
            start = k;
            break;
        }
    std::vector<P2> pts;
    std::vector<char> tags;
    // With no on-curve point, the walk begins at the midpoint of controls 0 and 1, which lies on
    // the curve. The controls then follow as 1, 2, ... n-1, 0, so control 0 comes last and its
    // segment closes back to that midpoint.
    if (start < 0) {
        P2 a = pt(0), b = pt(1 % n);
        pts.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        tags.push_back(FT_CURVE_TAG_ON);
        for (int k = 1; k <= n; k++) {
            pts.push_back(pt(k % n));
            tags.push_back(char(tag(k % n)));
        }
    } else {
        // Running to k = n stores the start point a second time, which gives the last segment its
        // end point.
        for (int k = 0; k <= n; k++) {
            pts.push_back(pt((start + k) % n));
            tags.push_back(char(tag((start + k) % n)));
        }
    }
    // Takes the length of the control polygon in font units and allows about 120 units a step,
    // held between 2 and 8. A length of 500 gives 5 steps, 50 gives 2 and 2000 gives 8.
    auto steps = [](double len) { return std::clamp(int(std::ceil(len / 120.0)), 2, 8); };
    P2 cur = pts[0];
    out.push_back(cur);
    size_t i = 1;
    while (i < pts.size()) {
        if (tags[i] == FT_CURVE_TAG_ON) {
            cur = pts[i];
            out.push_back(cur);
            i++;
        } else if (tags[i] == FT_CURVE_TAG_CONIC) {
            P2 c = pts[i];
            P2 end;
            if (i + 1 < pts.size() && tags[i + 1] == FT_CURVE_TAG_ON) {
                end = pts[i + 1];
                i += 2;
            } else if (i + 1 < pts.size()) {
                // Two conic controls in a row imply an on-curve point halfway between them: (0,0)
                // and (10,4) meet at (5,2). Only one entry is consumed, because the second control
                // still has to shape the next segment.
                end = {(c.x + pts[i + 1].x) / 2, (c.y + pts[i + 1].y) / 2};
                i += 1;
            } else {
                // A control at the very end of the list has no successor, so its curve closes at
                // the start point.
                end = pts[0];
                i += 1;
            }
            int s = steps(std::hypot(c.x - cur.x, c.y - cur.y) + std::hypot(end.x - c.x, end.y - c.y));
            // k starts at 1 because cur is already in the output. At k = s the weights become 0, 0
            // and 1, so the last sample is the end point itself and neighbouring segments join
            // without a gap.
            for (int k = 1; k <= s; k++) {
                double t = double(k) / s, u = 1 - t;
                out.push_back(
                    {u * u * cur.x + 2 * u * t * c.x + t * t * end.x, u * u * cur.y + 2 * u * t * c.y + t * t * end.y});
            }
            cur = end;
        } else {  // cubic: two controls
            P2 c1 = pts[i], c2 = i + 1 < pts.size() ? pts[i + 1] : pts[0];
            P2 end = i + 2 < pts.size() ? pts[i + 2] : pts[0];
            // Two controls and the end point are used up together; the next segment starts from
            // that end point.
            i += 3;
            int s = steps(std::hypot(c1.x - cur.x, c1.y - cur.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                          std::hypot(end.x - c2.x, end.y - c2.y));
            for (int k = 1; k <= s; k++) {
                double t = double(k) / s, u = 1 - t;
                out.push_back({u * u * u * cur.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x,
                               u * u * u * cur.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y});
            }
            cur = end;
        }
    }
    // The walk ends where it began: drop the closing duplicate and repeats.
    Contour clean;
    // Repeated points would make zero-length edges, with side walls of no area and corners whose
    // cross product is 0. The comparison is exact, so points that are merely close together stay.
    for (const P2& p : out)
        if (clean.empty() || p.x != clean.back().x || p.y != clean.back().y)
            clean.push_back(p);
    while (clean.size() > 1 && clean.back().x == clean.front().x && clean.back().y == clean.front().y)
        clean.pop_back();
    return clean;
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, 0 when the three are in line.
double cross(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Only a proper crossing counts, with each segment's ends strictly on opposite sides of the other.
// Touching or sharing an end point gives a zero and returns false, which lets a bridge end at
// vertices whose own edges are among those tested.
bool segments_cross(const P2& a, const P2& b, const P2& c, const P2& d)
{
    double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Ear clipping of one cap: an outer contour (counter-clockwise) with its
// holes (clockwise), all as indices into pts. Holes are joined to the
// outline by bridges between existing points. Triangles are counter-
// clockwise.
std::vector<std::array<int, 3>> triangulate(const std::vector<P2>& pts, std::vector<int> poly,
                                            std::vector<std::vector<int>> holes)
{
    // Rightmost holes first.
    auto maxx = [&](const std::vector<int>& h) {
        double m = -1e300;
        for (int i : h)
            m = std::max(m, pts[i].x);
        return m;
    };
    // Each hole joined becomes part of poly, so a hole further left may bridge to one already
    // merged instead of reaching the outer ring.
    std::sort(holes.begin(), holes.end(), [&](const auto& a, const auto& b) { return maxx(a) > maxx(b); });
    for (size_t hi = 0; hi < holes.size(); hi++) {
        const std::vector<int>& h = holes[hi];
        int mi = 0;
        for (size_t k = 1; k < h.size(); k++)
            if (pts[h[k]].x > pts[h[mi]].x)
                mi = int(k);
        const P2& M = pts[h[mi]];
        // The nearest polygon vertex whose bridge crosses no edge.
        int best = -1;
        double bestd = 1e300;
        for (size_t k = 0; k < poly.size(); k++) {
            const P2& P = pts[poly[k]];
            double d = std::hypot(P.x - M.x, P.y - M.y);
            // The distance test comes first to spare the edge checks for a vertex that could not
            // win; at equal distance the earlier vertex stays.
            if (d >= bestd)
                continue;
            bool ok = true;
            auto check = [&](const std::vector<int>& ring) {
                for (size_t e = 0; e < ring.size() && ok; e++) {
                    const P2 &a = pts[ring[e]], &b = pts[ring[(e + 1) % ring.size()]];
                    if (segments_cross(M, P, a, b))
                        ok = false;
                }
            };
            check(poly);
            // Holes before hi are already part of poly, so the rest is checked from hi on,
            // including the hole being joined.
            for (size_t o = hi; o < holes.size() && ok; o++)
                check(holes[o]);
            // The bridge must leave P into the polygon's inside.
            if (ok) {
                const P2& prev = pts[poly[(k + poly.size() - 1) % poly.size()]];
                const P2& next = pts[poly[(k + 1) % poly.size()]];
                // At a convex corner M must lie left of both edges, at a reflex corner left of
                // either one. For prev (0,0), P (1,0), next (1,1) and M (0.5,0.5), both products
                // are 0.5 and the bridge is accepted. Since earlier bridges leave the same point
                // in poly twice, this test also tells which of the copies faces M.
                bool convex = cross(prev, P, next) >= 0;
                double c1 = cross(prev, P, M), c2 = cross(P, next, M);
                bool in = convex ? (c1 > 0 && c2 > 0) : (c1 > 0 || c2 > 0);
                ok = in;
            }
            if (ok) {
                best = int(k);
                bestd = d;
            }
        }
        // Without an acceptable vertex the hole is attached at polygon vertex 0, so its edges
        // still enter the ring.
        if (best < 0)
            best = 0;
        // Walks the outline to the bridge, round the hole back to its starting vertex, and over
        // the bridge again. Outline 0 1 2 3 with hole 4 5 6, mi = 1 and best = 2 becomes 0 1 2 5 6
        // 4 5 2 3. The ring grows by the hole's size plus 2, and the bridge is run through once in
        // each direction.
        std::vector<int> merged(poly.begin(), poly.begin() + best + 1);
        for (size_t k = 0; k <= h.size(); k++)
            merged.push_back(h[(mi + k) % h.size()]);
        merged.push_back(poly[best]);
        merged.insert(merged.end(), poly.begin() + best + 1, poly.end());
        poly = merged;
    }
    std::vector<std::array<int, 3>> tris;
    // Each pass emits one triangle and removes one vertex, so the loop ends after size - 3 passes
    // and the last three vertices form the final triangle.
    while (poly.size() > 3) {
        size_t n = poly.size();
        int ear = -1;
        for (size_t k = 0; k < n && ear < 0; k++) {
            int a = poly[(k + n - 1) % n], b = poly[k], c = poly[(k + 1) % n];
            const P2 &A = pts[a], &B = pts[b], &C = pts[c];
            // Reflex and straight corners are passed over here; a straight one is clipped only
            // when no true ear is found.
            if (cross(A, B, C) <= 0)
                continue;
            bool empty = true;
            for (size_t j = 0; j < n && empty; j++) {
                int v = poly[j];
                const P2& V = pts[v];
                // Bridges leave vertices with equal coordinates in the ring. Without skipping
                // those that coincide with a corner, the twin of a corner would count as lying in
                // the triangle and block the ear.
                if (v == a || v == b || v == c || (V.x == A.x && V.y == A.y) || (V.x == B.x && V.y == B.y) ||
                    (V.x == C.x && V.y == C.y))
                    continue;
                // The comparisons include zero, so a vertex on the triangle's border also blocks
                // the ear.
                if (cross(A, B, V) >= 0 && cross(B, C, V) >= 0 && cross(C, A, V) >= 0)
                    empty = false;
            }
            if (empty)
                ear = int(k);
        }
        if (ear < 0) {
            // Only collinear or degenerate corners left: clip one flat corner.
            for (size_t k = 0; k < n && ear < 0; k++)
                if (cross(pts[poly[(k + n - 1) % n]], pts[poly[k]], pts[poly[(k + 1) % n]]) == 0)
                    ear = int(k);
            // Taking corner 0 when there is no flat corner either keeps the ring shrinking, so the
            // loop cannot hang.
            if (ear < 0)
                ear = 0;
        }
        size_t k = size_t(ear);
        // A flat corner is written as a triangle too. It has no area, but it keeps the ring's
        // edges matched with the side walls built on the same points.
        tris.push_back({poly[(k + n - 1) % n], poly[k], poly[(k + 1) % n]});
        poly.erase(poly.begin() + long(k));
    }
    if (poly.size() == 3)
        tris.push_back({poly[0], poly[1], poly[2]});
    return tris;
}

// Coordinates, advance and height are fractions of the em. Face indices count from 1, so entry 0
// of each coordinate array is a zero placeholder that main writes out as well.
struct Glyph {
    std::vector<float> x, y, z;  // entries 1..N used
    std::vector<std::array<int, 3>> faces;
    float advance = 0, height = 0;
};

// Returns false for a code the font does not map, for a glyph without a usable contour, and for
// one whose counts are too large; main then leaves that character out. g may already be filled in
// the last case.
bool make_glyph(FT_Face face, unsigned code, Glyph& g)
{
    FT_UInt gi = FT_Get_Char_Index(face, code);
    if (!gi || FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE))
        return false;
    const double em = face->units_per_EM;
    const FT_Outline& o = face->glyph->outline;
    std::vector<Contour> cs;
    int first = 0;
    for (int c = 0; c < o.n_contours; c++) {
        // The outline stores the index of each contour's last point, so the next contour starts
        // one after it.
        Contour k = flatten(o, first, o.contours[c]);
        first = o.contours[c] + 1;
        if (k.size() >= 3 && signed_area(k) != 0)
            cs.push_back(k);
    }
    if (cs.empty())
        return false;
    // Outer contours and holes by the font's own winding (TrueType fills
    // to the right: outer contours run clockwise); a hole belongs to the
    // smallest outer contour that holds it. Overlapping outer contours (an
    // accent drawn into its letter) stay separate caps.
    const bool truetype = FT_Outline_Get_Orientation(const_cast<FT_Outline*>(&o)) == FT_ORIENTATION_TRUETYPE;
    std::vector<int> depth(cs.size(), 0), parent(cs.size(), -1);
    // 0 marks an outer contour, 1 a hole. In a TrueType outline a negative area is outer and a
    // positive one a hole; with the other fill rule the signs swap roles.
    for (size_t i = 0; i < cs.size(); i++)
        depth[i] = ((signed_area(cs[i]) < 0) == truetype) ? 0 : 1;
    for (size_t i = 0; i < cs.size(); i++) {
        if (depth[i] == 0)
            continue;
        // Only the hole's first point is tested. Taking the smallest container gives a hole in an
        // island to the island and not to the larger ring around it.
        for (size_t j = 0; j < cs.size(); j++)
            if (depth[j] == 0 && inside(cs[i][0], cs[j]) &&
                (parent[i] < 0 || std::fabs(signed_area(cs[j])) < std::fabs(signed_area(cs[parent[i]]))))
                parent[i] = int(j);
        if (parent[i] < 0)
            depth[i] = 0;  // a hole in nothing is drawn as an outline of its own
    }
    // From here on outer contours run counter-clockwise and holes clockwise, as triangulate and
    // the side walls require. This must come before the rings are numbered, since they take over
    // the point order.
    for (size_t i = 0; i < cs.size(); i++) {
        bool hole = depth[i] == 1;
        if ((signed_area(cs[i]) > 0) == hole)
            std::reverse(cs[i].begin(), cs[i].end());
    }
    std::vector<P2> pts;
    std::vector<std::vector<int>> rings(cs.size());
    for (size_t i = 0; i < cs.size(); i++)
        for (const P2& p : cs[i]) {
            rings[i].push_back(int(pts.size()));
            pts.push_back(p);
        }
    const int n = int(pts.size());
    g.x.assign(size_t(2 * n + 1), 0);
    g.y.assign(size_t(2 * n + 1), 0);
    g.z.assign(size_t(2 * n + 1), 0);
    for (int i = 0; i < n; i++) {
        for (int side = 0; side < 2; side++) {
            // Front points take entries 1 to n and back points n + 1 to 2n, so a point's twin is
            // always n further on. With n = 10, point 3 is entry 4 in front and 14 behind.
            size_t k = size_t(1 + i + side * n);
            g.x[k] = float(pts[i].x / em);
            g.y[k] = side ? float(DEPTH) : 0.0f;
            g.z[k] = float(pts[i].y / em);
        }
    }
    // Caps: front faces -y (counter-clockwise in x, z), back faces +y.
    for (size_t i = 0; i < cs.size(); i++) {
        if (depth[i] % 2)
            continue;
        std::vector<std::vector<int>> holes;
        for (size_t j = 0; j < cs.size(); j++)
            if (depth[j] % 2 && parent[j] == int(i))
                holes.push_back(rings[j]);
        for (const auto& t : triangulate(pts, rings[i], holes)) {
            g.faces.push_back({1 + t[0], 1 + t[1], 1 + t[2]});
            // The back cap uses the same triangles with the last two corners swapped, which turns
            // their normals the other way.
            g.faces.push_back({1 + n + t[0], 1 + n + t[2], 1 + n + t[1]});
        }
    }
    // Sides: the solid lies left of each edge.
    for (const auto& r : rings)
        for (size_t k = 0; k < r.size(); k++) {
            // Each contour edge gives a quad of two triangles between the caps. Holes run
            // clockwise, so they too have the solid on their left and need no case of their own.
            int p = r[k], q = r[(k + 1) % r.size()];
            int p0 = 1 + p, q0 = 1 + q, p1 = 1 + n + p, q1 = 1 + n + q;
            g.faces.push_back({p0, q1, q0});
            g.faces.push_back({p0, p1, q1});
        }
    g.advance = float(face->glyph->metrics.horiAdvance / em);
    // The control box also covers off-curve control points, so the height can lie above the drawn
    // curve.
    FT_BBox box;
    FT_Outline_Get_CBox(&o, &box);
    g.height = float(box.yMax / em);
    // main stores the point and face counts and the face indices in 16 bits, so a glyph must stay
    // below this limit.
    return 2 * n < 32767 && g.faces.size() < 32767;
}

// Overwrites four existing bytes, high byte first; the range must already be in the buffer. 3332
// becomes 00 00 0D 04.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; k++)
        b[at + k] = uint8_t(v >> (24 - 8 * k));
}
// Writes the high byte first and drops anything above 16 bits.
void append16(std::vector<uint8_t>& b, unsigned v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void appendf(std::vector<uint8_t>& b, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int k = 0; k < 4; k++)
        b.push_back(uint8_t(u >> (24 - 8 * k)));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: alpgen FONT.ttf OUT.alp\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
        std::fprintf(stderr, "alpgen: cannot read %s\n", argv[1]);
        return 1;
    }
    // The zeroed header is filled in as glyphs are made: a byte at 4 + code marks a character as
    // present, and four bytes at 1284 + 4 * code hold its offset from the start of the file.
    // Skipped characters keep zeros in both.
    std::vector<uint8_t> file(3332, 0);
    int made = 0;
    for (unsigned code = 0; code < 256; code++) {
        if (code < 33 || (code > 126 && code < 161))
            continue;
        Glyph g;
        if (!make_glyph(face, code, g))
            continue;
        // The offset must be taken before anything of this glyph is appended.
        size_t at = file.size();
        file[4 + code] = 1;
        put32(file, 1284 + 4 * code, uint32_t(at));
        int n = int(g.x.size()) - 1, m = int(g.faces.size());
        append16(file, 0);
        append16(file, 0);
        append16(file, unsigned(n));
        append16(file, unsigned(m));
        appendf(file, 0);
        appendf(file, 0);
        appendf(file, g.advance);
        appendf(file, g.height);
        // Each array is written with its entry 0, so n + 1 floats follow for each coordinate.
        for (const auto* arr : {&g.x, &g.y, &g.z})
            for (float f : *arr)
                appendf(file, f);
        for (int k = 0; k < 4; k++)
            append16(file, 0);  // face record 0, not used
        for (const auto& f : g.faces) {
            append16(file, 0);
            append16(file, unsigned(f[0]));
            append16(file, unsigned(f[1]));
            append16(file, unsigned(f[2]));
        }
        made++;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    // Writing beside the target and renaming at the end keeps a failed write from leaving a
    // half-written file under the final name.
    std::string tmp = std::string(argv[2]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "alpgen: cannot write %s\n", tmp.c_str());
        return 1;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first so that it runs even after a short write; buffered data may fail only at
    // this point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "alpgen: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("alpgen: %d glyphs into %s\n", made, argv[2]);
    return made > 0 ? 0 : 1;
}
