// Scene files (IFF FORM QRVL): the chunks the renderer takes, parsed and
// checked against the file before anything enters the scene store.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/scene_ids.h"
#include "renderer/scene/bytes.h"
#include "renderer/scene/scnnode.h"
#include "renderer/scene/scnread.h"
#include "renderer/settings.h"

namespace {

// Reads an IFF scene file in two stages. The FORM length is compared with the file size, then each
// chunk is parsed into an RndNode, with its counts and indices checked against the payload. Only
// when every chunk has passed is room reserved and the node list handed to rnd_scn_store_nodes.
// Nodes keep pointers into the loaded bytes for points, triangles and types, so the byte buffer
// must outlive them. The chunk parsers share one pattern: read fields in file order, mark the
// cursor as failed and return false.
constexpr size_t RND_MAX_SCENE_FILE = size_t{1} << 31;

struct Info {
    uint16_t major = 0, minor = 0;
    // Upper limit for the chunks walked, with sequences counted in.
    uint32_t count = 0;
};

// The closing zero lets callers compare the identifier with strcmp. The length is not checked
// here; that is left to the caller.
bool chunk_head(RndBytes& b, char id[5], uint32_t* length)
{
    const uint8_t* p = b.take(4);
    if (!p)
        return false;
    memcpy(id, p, 4);
    id[4] = 0;
    return b.be32(length);
}

// Reads a chunk header that must carry the identifier; inner covers its payload.
bool expect(RndBytes& b, const char* want, RndBytes* inner)
{
    char id[5];
    uint32_t length;
    if (!chunk_head(b, id, &length))
        return false;
    // A wrong identifier marks the outer cursor as failed, so the error stays visible to callers
    // that look at bad later.
    if (strcmp(id, want) != 0)
        return b.fail();
    *inner = b.sub(length);
    return !inner->bad;
}

bool floats(RndBytes& b, float* out, int n)
{
    for (int i = 0; i < n; i++)
        if (!b.f32(&out[i]))
            return false;
    return true;
}

// A string: 16-bit length and its bytes; longer than max is refused.
bool string_field(RndBytes& b, std::string* out, size_t max)
{
    uint16_t n;
    if (!b.be16(&n))
        return false;
    // The limit is 49 for texture names. Group names pass 65535, which a 16-bit length cannot
    // exceed.
    if (n > max)
        return b.fail();
    const uint8_t* p = b.take(n);
    if (!p)
        return false;
    out->assign(reinterpret_cast<const char*>(p), n);
    // Cuts the text at an embedded zero byte; the cursor has already passed all n bytes, so the
    // next field is not shifted.
    if (out->find('\0') != std::string::npos)
        out->resize(out->find('\0'));
    return true;
}

// The geometry container: name (skipped), frame, points, materials, father.
// old_form: the RGEO payload with one material identifier.
bool container(RndBytes& b, RndNode& n, bool old_form)
{
    char id[5];
    uint32_t length;
    if (!chunk_head(b, id, &length))
        return false;
    if (strcmp(id, SCN_CHUNK_RGE1) != 0 && strcmp(id, SCN_CHUNK_RGEO) != 0)
        return b.fail();
    // The parts are read through c and part, but a failure is marked on b, because that is the
    // cursor the caller goes on with.
    RndBytes c = b.sub(length);
    RndBytes part;
    if (!expect(c, SCN_CHUNK_ROBJ, &part))
        return b.fail();
    if (!expect(c, SCN_CHUNK_KSYS, &part))
        return b.fail();
    float frame[13];
    if (!floats(part, frame, 13))
        return b.fail();
    n.origin = {frame[0], frame[1], frame[2]};
    n.x_axis = {frame[3], frame[4], frame[5]};
    n.y_axis = {frame[6], frame[7], frame[8]};
    n.z_axis = {frame[9], frame[10], frame[11]};
    n.scale = frame[12];
    if (!expect(c, SCN_CHUNK_PKTM, &part))
        return b.fail();
    uint32_t count;
    if (!part.be32(&count))
        return b.fail();
    // Tested as signed: a count of 0, or one with the top bit set, brings no points. Triangles
    // that follow then fail, as no index is below a point count of 0.
    if (static_cast<int32_t>(count) > 0) {
        // Three reals of four bytes a point, multiplied in 64 bits so that a large count cannot
        // wrap to a small size. The pointer goes into the file's bytes; nothing is copied.
        n.points = part.take(uint64_t{count} * 12);
        if (!n.points)
            return b.fail();
        n.point_count = count;
        float v;
        for (uint32_t i = 0; i < count * 3; i++) {
            v = rnd_bef_at(n.points + 4 * i);
            // One infinite or NaN coordinate refuses the whole file.
            if (!std::isfinite(v))
                return b.fail();
        }
    }
    uint32_t m, word;
    if (old_form) {
        if (!c.be32(&word))
            return b.fail();
        if (word != RND_NO_ID)
            n.material_ids.push_back(word);
    } else {
        if (!c.be32(&m))
            return b.fail();
        for (uint32_t i = 0; i < m; i++) {
            if (!c.be32(&word))
                return b.fail();
            // Empty slots are dropped, so material_ids can be shorter than the count in the file.
            if (word != RND_NO_ID)
                n.material_ids.push_back(word);
        }
    }
    if (!c.be32(&n.parent))
        return b.fail();
    return true;
}

// A range list of triangle indices, clipped to the body's triangles.
bool ranges(RndBytes& b, uint32_t triangles, std::vector<std::pair<uint32_t, uint32_t>>* out)
{
    uint32_t k;
    if (!b.be32(&k))
        return false;
    // k counts words, not pairs: 4 means two ranges. The 64-bit counter cannot wrap when k is
    // close to the 32-bit limit.
    for (uint64_t words = 0; words < k; words += 2) {
        uint32_t first, last;
        if (!b.be32(&first) || !b.be32(&last))
            return false;
        // With 10 triangles, 8 to 15 is cut to 8 to 9, while 12 to 14 and the reversed 5 to 3 are
        // dropped. A body without triangles drops every range here, so triangles - 1 below cannot
        // wrap.
        if (first > last || first >= triangles)
            continue;
        if (last >= triangles)
            last = triangles - 1;
        // Without a list the ranges are just read over, as for the groups.
        if (out)
            out->emplace_back(first, last);
    }
    return true;
}

// Triangles: a count, three point numbers each (each below the body's point
// count), then one type byte each.
bool triangles(RndBytes& b, RndNode& n)
{
    uint32_t t;
    if (!b.be32(&t))
        return false;
    n.triangles = b.take(uint64_t{t} * 12);
    if (!n.triangles)
        return false;
    n.triangle_count = t;
    // Needs the point count, so container has to run first.
    for (uint64_t i = 0; i < uint64_t{t} * 3; i++)
        if (rnd_be32_at(n.triangles + 4 * i) >= n.point_count)
            return b.fail();
    n.types = b.take(t);
    return n.types != nullptr;
}

bool body_dre2(RndBytes& b, RndNode& n)
{
    if (!container(b, n, false) || !triangles(b, n))
        return false;
    uint32_t groups, bindings;
    if (!b.be32(&groups))
        return false;
    // Groups are read only to get past them to the bindings.
    for (int32_t i = 0; i < static_cast<int32_t>(groups); i++) {
        std::string name;
        if (!string_field(b, &name, 65535) || !ranges(b, n.triangle_count, nullptr))
            return false;
    }
    if (!b.be32(&bindings))
        return false;
    for (int32_t i = 0; i < static_cast<int32_t>(bindings); i++) {
        RndBinding binding;
        // A binding is kept even when all of its ranges were dropped.
        if (!ranges(b, n.triangle_count, &binding.ranges))
            return false;
        if (!b.be32(&binding.texture) || !b.be32(&binding.target))
            return false;
        n.bindings.push_back(std::move(binding));
    }
    return true;
}

bool spline(RndBytes& b, RndNode& n)
{
    if (!container(b, n, false))
        return false;
    uint32_t resolution, plot_flags;
    if (!b.be32(&n.nx) || !b.be32(&n.ny) || !b.be32(&n.rx) || !b.be32(&n.ry) || !b.be32(&resolution) ||
        !b.be32(&plot_flags))
        return false;
    // A Bezier object the modeler saved before it got a net (grid 0 x 0)
    // brings no surface; it stays an object of the hierarchy.
    if (n.nx == 0 && n.ny == 0) {
        // The spline mark stays unset, so the totals take this body by its point count of 0.
        n.point_count = 0;
        return true;
    }
    // The control grid must be there; the sampling counts give the mesh.
    if (n.nx < 2 || n.ny < 2 || n.nx > 10000 || n.ny > 10000)
        return b.fail();
    // A grid of 4 x 4 needs at least 16 points. The sides were limited to 10000 before, and the
    // product is formed in 64 bits.
    if (uint64_t{n.nx} * n.ny > n.point_count)
        return b.fail();
    // Two samples each way give the smallest mesh, one cell of two triangles.
    if (n.rx < 2 || n.ry < 2)
        return b.fail();
    n.spline = true;
    return true;
}

// GMAT payload: the name (skipped) and the colour.
bool gmat(RndBytes& b, RndNode& n)
{
    RndBytes name;
    if (!expect(b, SCN_CHUNK_ROBJ, &name))
        return false;
    if (!floats(b, n.material.colour, 3))
        return false;
    // A preset for materials that bring no factors of their own: nebl leaves it at 1, surf
    // overwrites it with the file's value.
    n.material.factors[3] = 1.0f;
    return true;
}

bool surf(RndBytes& b, RndNode& n)
{
    RndBytes inner;
    if (!expect(b, SCN_CHUNK_GMAT, &inner) || !gmat(inner, n))
        return b.fail();
    if (!floats(b, n.material.factors, 5))
        return false;
    uint32_t count;
    if (!b.be32(&count))
        return false;
    // All values are read to keep the cursor in step, but just the first 13 are stored, scaled to
    // 0 to 255 and cut: 0.25 becomes 63.
    for (uint32_t i = 0; i < count; i++) {
        float v;
        if (!b.f32(&v))
            return false;
        if (i < 13) {
            double s = v * 255.0;
            n.material.specular[i] = static_cast<uint16_t>(s < 0 ? 0 : (s > 255 ? 255 : static_cast<int>(s)));
        }
    }
    return true;
}

bool nebl(RndBytes& b, RndNode& n)
{
    RndBytes inner;
    if (!expect(b, SCN_CHUNK_GMAT, &inner) || !gmat(inner, n))
        return b.fail();
    uint32_t mode, v;
    float f[4];
    if (!b.be32(&mode) || !floats(b, f, 4) || !b.be32(&v))
        return false;
    RndMaterial& m = n.material;
    m.medium = 1;
    // The file's order differs from the record's: the third and fourth reals are the density and
    // the second fog value, the first two go to fog_more.
    m.fog_density = f[2];
    m.fog_second = f[3];
    m.fog_value = static_cast<int32_t>(v);
    m.fog_more[0] = f[0];
    m.fog_more[1] = f[1];
    m.fog_more[2] = 0;
    return true;
}

bool texmat(RndBytes& b, RndNode& n, bool with_table)
{
    RndBytes inner;
    if (!expect(b, SCN_CHUNK_SURF, &inner) || !surf(inner, n))
        return b.fail();
    if (!b.be32(&n.options) || !string_field(b, &n.colour_name, 49) || !string_field(b, &n.bump_name, 49) ||
        !b.f32(&n.bump_angle))
        return false;
    // A chunk without a table ends up with every entry marked as no material.
    for (uint32_t& word : n.table)
        word = RND_NO_ID;
    if (with_table)
        for (uint32_t& word : n.table)
            if (!b.be32(&word))
                return false;
    return true;
}

bool camera(RndBytes& b, RndNode& n, int form)
{
    if (!container(b, n, false) || !b.f32(&n.angle))
        return false;
    // Each form extends the one before: form 1 adds the background, form 2 the flags and focus
    // values, with 40 bytes between them passed over.
    if (form >= 1 && !b.be32(&n.background))
        return false;
    if (form == 2) {
        if (!b.be32(&n.camera_flags) || !b.skip(40) || !floats(b, n.focus, 10))
            return false;
    }
    return true;
}

bool light(RndBytes& b, RndNode& n, int form)
{
    if (!container(b, n, false) || !b.be32(&n.light_kind) || !floats(b, n.colour, 3) || !b.f32(&n.angle))
        return false;
    // Form 3 has one more real before the flare block, which must be read for the flare fields to
    // line up.
    if (form == 3) {
        float unused;
        if (!b.f32(&unused))
            return false;
    }
    if (form >= 2) {
        if (!b.be32(&n.flare_flags))
            return false;
        for (int32_t& v : n.flare_ints) {
            uint32_t w;
            if (!b.be32(&w))
                return false;
            v = static_cast<int32_t>(w);
        }
        if (!floats(b, n.flare_floats, 20))
            return false;
    }
    return true;
}

bool texobj(RndBytes& b, RndNode& n)
{
    uint32_t grid[2];
    // The two grid words are read only to reach the material number behind them.
    return container(b, n, false) && b.be32(&n.tex_kind) && floats(b, n.window, 4) && floats(b, n.values, 20) &&
           b.be32(&grid[0]) && b.be32(&grid[1]) && b.be32(&n.tex_material);
}

// Compares the FORM length in the file's head with the file's size before
// the body is read, so that a file of the wrong size is refused at once
// however large it is. 1 when they fit, 0 when the file cannot be opened,
// -1 when they do not fit.
int form_fits_file(const char* path)
{
    FILE* f = file_open_read(path);
    if (!f)
        return 0;
    const long size = file_size(f);
    uint8_t head[8];
    // Twelve bytes are the smallest head: identifier, length and form type.
    const bool read = size >= 12 && file_read(head, 1, sizeof head, f) == sizeof head;
    file_close(f);
    if (!read)
        return -1;
    const uint64_t form_length = uint64_t{head[4]} << 24 | uint64_t{head[5]} << 16 | uint64_t{head[6]} << 8 | head[7];
    // The length leaves out the first 8 bytes, so a file of 1000 bytes must say 992.
    return form_length + 8 == static_cast<uint64_t>(size) ? 1 : -1;
}

}  // namespace

int rnd_scn_read_iff(const char* path)
{
    char text[RND_STATUS_SIZE];
    snprintf(text, sizeof text, "Ich lese %s", path);
    rnd_status(text);

    const int fits = form_fits_file(path);
    if (fits < 0) {
        rnd_set_error("Datei nicht korrekt");
        return 0;
    }
    RndFileBytes bytes;
    // A file that cannot be opened is treated like a failed load, so both get the same error text.
    int loaded = fits == 0 ? 0 : rnd_load_file(path, &bytes, RND_MAX_SCENE_FILE);
    if (loaded == 0) {
        rnd_set_error("%s %s", path, " : Datei nicht da");
        return 0;
    }
    if (loaded == RND_LOAD_NO_MEMORY) {
        rnd_set_error("kein Speicher");
        return 0;
    }
    if (loaded < 0 || bytes.size() < 12) {
        rnd_set_error("Datei nicht korrekt");
        return 0;
    }
    // The FORM holds the chunks; its length is the file size - 8, so a file
    // cut short or one whose save never finished is refused.
    RndBytes file{bytes.data(), bytes.size(), 0, false};
    file.skip(4);
    uint32_t form_length = 0;
    file.be32(&form_length);
    file.skip(4);
    // Checked again on the bytes really loaded, since the file was opened a second time for them.
    if (uint64_t{form_length} + 8 != bytes.size()) {
        rnd_set_error("Datei nicht korrekt");
        return 0;
    }
    size_t end = bytes.size();
    RndBytes top{bytes.data(), end, 12, false};

    // INFO first.
    Info info;
    RndBytes payload;
    if (!expect(top, SCN_CHUNK_INFO, &payload) || !payload.be16(&info.major) || !payload.be16(&info.minor) ||
        !payload.be32(&info.count)) {
        rnd_set_error("Datei nicht korrekt");
        return 0;
    }

    // First pass: parse and check every chunk taken, count points and
    // triangles; nothing enters the store yet.
    std::vector<RndNode> nodes;
    uint64_t points = 0, prims = 0;
    uint32_t next_id = 0, chunks = 0;
    bool have_camera = false;
    // Ends at the announced count or at the end of the data, whichever comes first; chunks beyond
    // the count are not looked at.
    while (!top.at_end() && chunks < info.count) {
        char id[5];
        uint32_t length;
        if (!chunk_head(top, id, &length) || length > top.left()) {
            rnd_set_error("Datei nicht korrekt");
            return 0;
        }
        // Each parser gets a cursor of its own over the payload, so one that stops early, or a
        // chunk not taken, does not disturb the next header.
        RndBytes c = top.sub(length);
        chunks++;
        if (!strcmp(id, SCN_CHUNK_SEQU) || !strcmp(id, SCN_CHUNK_SEQ1))
            continue;  // sequences take no number
        RndNode n;
        // Unknown chunks and further cameras use up a number too, as references count them. DRE2,
        // SEQU, an unknown chunk and SURF give 0, none, 1 and 2.
        n.id = next_id++;
        bool taken = true, ok = true;
        if (!strcmp(id, SCN_CHUNK_DRE2)) {
            n.kind = RND_NODE_BODY;
            ok = body_dre2(c, n);
        } else if (!strcmp(id, SCN_CHUNK_DREI)) {
            n.kind = RND_NODE_BODY;
            ok = container(c, n, true) && triangles(c, n);
            n.types = nullptr;  // read and ignored
        } else if (!strcmp(id, SCN_CHUNK_RBEZ)) {
            n.kind = RND_NODE_BODY;
            ok = spline(c, n);
        } else if (!strcmp(id, SCN_CHUNK_POLY) || !strcmp(id, SCN_CHUNK_POL2)) {
            n.kind = RND_NODE_POLYGON;
            ok = container(c, n, false);
        } else if (!strcmp(id, SCN_CHUNK_RKAM) || !strcmp(id, SCN_CHUNK_RKA1) || !strcmp(id, SCN_CHUNK_RKA2)) {
            n.kind = RND_NODE_CAMERA;
            // The first camera in the file wins; later ones are not parsed.
            taken = !have_camera;
            // The last letter gives the form: RKAM is 0, RKA1 is 1 and RKA2 is 2.
            if (taken)
                ok = camera(c, n, id[3] == 'M' ? 0 : id[3] - '0');
            have_camera = true;
        } else if (!strcmp(id, SCN_CHUNK_LGH1) || !strcmp(id, SCN_CHUNK_LGH2) || !strcmp(id, SCN_CHUNK_LGH3)) {
            n.kind = RND_NODE_LIGHT;
            ok = light(c, n, id[3] - '0');
        } else if (!strcmp(id, SCN_CHUNK_TXO1)) {
            n.kind = RND_NODE_TEXOBJ;
            ok = texobj(c, n);
        } else if (!strcmp(id, SCN_CHUNK_GMAT)) {
            n.kind = RND_NODE_MATERIAL;
            ok = gmat(c, n);
            n.ambient = true;
        } else if (!strcmp(id, SCN_CHUNK_SURF)) {
            n.kind = RND_NODE_MATERIAL;
            ok = surf(c, n);
        } else if (!strcmp(id, SCN_CHUNK_NEBL)) {
            n.kind = RND_NODE_FOG;
            ok = nebl(c, n);
        } else if (!strcmp(id, SCN_CHUNK_TXMA) || !strcmp(id, SCN_CHUNK_TXM1)) {
            n.kind = RND_NODE_TEXMAT;
            ok = texmat(c, n, id[3] == '1');
        } else {
            taken = false;
        }
        // Catches a failed cursor even when the parser itself returned true.
        if (!ok || c.bad) {
            rnd_set_error("Datei nicht korrekt");
            return 0;
        }
        if (!taken)
            continue;
        if (n.kind == RND_NODE_BODY) {
            if (n.spline) {
                // A spline counts with the mesh it will be sampled to, not with its control
                // points: 5 x 4 samples give 20 points and 2 * 4 * 3 = 24 triangles. The limit
                // below thus also bounds the sampling counts.
                points += uint64_t{n.rx} * n.ry;
                prims += 2 * (uint64_t{n.rx} - 1) * (n.ry - 1);
            } else {
                points += n.point_count;
                prims += n.triangle_count;
            }
            if (points > RND_MAX_SCENE_POINTS) {
                rnd_set_error("Zuviele Punkte");
                return 0;
            }
        }
        nodes.push_back(std::move(n));
    }

    snprintf(text, sizeof text, "%s: %d   %s : %d", "Punkte ", static_cast<int>(points), "Objekte ",
             static_cast<int>(nodes.size()));
    rnd_status(text);

    // Room for the new points, primitives and materials.
    int materials = 0;
    for (const RndNode& n : nodes)
        if (n.kind == RND_NODE_MATERIAL || n.kind == RND_NODE_FOG || n.kind == RND_NODE_TEXMAT)
            materials++;
    // A scene file brings at most RND_MAX_SCENE_POINTS points: room for
    // that many and four more, whatever this one brings.
    if (!rnd_points_reserve(rnd_scene.point_count + RND_MAX_SCENE_POINTS + 4) ||
        !rnd_prims_reserve(rnd_scene.prim_count + static_cast<int>(prims) + 10) ||
        !rnd_materials_reserve(rnd_scene.material_count + materials + 3)) {
        // Numbers from RND_MEDIUM_BASE on stand for media, so materials that would reach that
        // range are the file's error and not a lack of memory.
        rnd_set_error(rnd_scene.material_count + materials + 3 > RND_MEDIUM_BASE ? "Datei nicht korrekt"
                                                                                 : "kein Speicher");
        return 0;
    }
    // Cleared only after the last check that can refuse the file here, so a refused file leaves
    // the camera mark alone.
    rnd_scene.scene_has_camera = 0;
    return rnd_scn_store_nodes(nodes);
}
