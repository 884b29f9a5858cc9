// Older Qvl2 files: object files with their material files, camera files.
// All values big-endian, reals in the Motorola Fast Floating Point format.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/scene/bytes.h"
#include "renderer/scene/camera.h"
#include "renderer/scene/scnread.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "base/vec.h"
#include "renderer/scene/texpic.h"
#include "renderer/scene/texrec.h"

namespace {

// Loads the older big-endian files into rnd_scene: an object file with its material file, and a
// camera file with its lights. Each file is read whole into memory and parsed through an RndBytes
// cursor, and a failed read ends the parse. Object records go into local tables first and are
// checked there; then points, primitives and texture records are stored. The material file comes
// after that, because it adds the materials and completes the texture records through the
// PendingTexture list. Numbers in the object file are shifted by the counts stored before it, so
// those counts are taken before anything is added.
constexpr size_t RND_MAX_OLD_FILE = size_t{1} << 28;

// The smallest records of the older files, in bytes: a count read from a file
// must fit in what is left of it before its records are set up.
constexpr uint64_t OLD_OBJECT = 5 * 2;
constexpr uint64_t OLD_POINT = 3 * 4;
constexpr uint64_t OLD_GROUP = 2 + 2 * 2 + 2 * 2;  // count, two words, the closing pair
constexpr uint64_t OLD_TEXTURE = 3 * 2 + 13 * 4;   // three words, 13 reals
constexpr uint64_t OLD_DESCRIPTION = 18 * 4 + 2;   // 18 reals, the closing word
// Options word, 32 table words, and the closing words of the skipped list and of the colour name:
// 70 bytes. The bump name and angle are not counted, as they are there only with option bit 32.
constexpr uint64_t OLD_TEXTURE_ENTRY = 2 + 32 * 2 + 2 + 2;
constexpr uint64_t OLD_MATERIAL = 3 * 4 + 2 * 2 + 2;
constexpr uint64_t OLD_LIGHT = 6 * 4;
constexpr uint64_t OLD_SPOT = 4 + 4 * 4;  // flags, axis, cone limit

// Takes four bytes and converts them; the target stays untouched when the read fails.
bool ffp(RndBytes& b, float* v)
{
    uint32_t w;
    if (!b.be32(&w))
        return false;
    *v = static_cast<float>(rnd_ffp_to_double(w));
    return true;
}

bool ffp_vec(RndBytes& b, Vec3* v) { return ffp(b, &v->x) && ffp(b, &v->y) && ffp(b, &v->z); }

// The three letters take a 16-bit word each, so six bytes are read. A word above 0xFF becomes '?'
// instead of losing its high byte: 0x0143 must not pass for 'C'.
bool tag(RndBytes& b, char out[4])
{
    for (int i = 0; i < 3; i++) {
        uint16_t w;
        if (!b.be16(&w))
            return false;
        out[i] = static_cast<char>(w & 0xFF);
        if (w > 0xFF)
            out[i] = '?';
    }
    out[3] = 0;
    return true;
}

// 16-bit words up to and including a word 0.
bool skip_word_list(RndBytes& b)
{
    uint16_t w;
    // The word is read before it is tested, so even an empty list takes up its closing word.
    do {
        if (!b.be16(&w))
            return false;
    } while (w != 0);
    return true;
}

// A name: one character a 16-bit word (low byte), ended by a word 0; at
// most 49 characters.
bool name_words(RndBytes& b, std::string* out)
{
    out->clear();
    uint16_t w;
    for (;;) {
        if (!b.be16(&w))
            return false;
        if (w == 0)
            return true;
        // Tested after the end word, so a name of exactly 49 characters passes when a 0 follows; a
        // 50th character fails the file.
        if (out->size() >= 49)
            return b.fail();
        out->push_back(static_cast<char>(w & 0xFF));
    }
}

// What an object file's texture record needs from the material file.
struct PendingTexture {
    int number;  // texture record number
    int entry;   // texture entry of the material file (from 1)
    // Start and end of the texture window in both directions, the end being start plus size.
    float ua, ub, va, vb;
};

// Option bit 32 tells that a bump name and angle follow in the file; without it they keep their
// empty defaults.
struct TextureEntry {
    uint16_t options;
    uint16_t table[32];
    std::string colour_name, bump_name;
    float bump_angle = 0;
};

// Projection fields of an older texture record from its vectors A, B, C.
void old_projection(RndTexture* tex, Vec3 a, Vec3 b, const Vec3& c)
{
    tex->origin = c;
    Vec3 d;
    // Kind 2 takes A itself as the second direction. The other kinds take the unit vector at right
    // angles to A and B. For them B x (A x B) then gives an axis along the part of A that is
    // perpendicular to B.
    if (tex->kind == 2) {
        d = a;
    } else {
        if (tex->kind == 3)
            vec_negate(&a);
        rnd_vec_cross(&a, &b, &d);
        vec_normalize(&d);
    }
    Vec3 n;
    rnd_vec_cross(&b, &d, &n);
    if (vec_normalize(&n)) {
        tex->axis = n;
        // The plane at right angles to the axis runs through C. When B and D span no plane there
        // is no axis to normalize, and the x axis with distance 0 stands in.
        tex->plane_c = static_cast<float>(vec_dot(&n, &c));
    } else {
        tex->axis = {1, 0, 0};
        tex->plane_c = 0;
    }
    tex->a1 = b;
    tex->a2 = d;
    // Kind 2 stores B and A at full length together with their lengths; the other kinds store unit
    // vectors.
    if (tex->kind == 2) {
        tex->length_a1 = static_cast<float>(vec_length(&b));
        tex->length_a2 = static_cast<float>(vec_length(&a));
        rnd_tex_flat_basis(tex);
    } else {
        vec_normalize(&tex->a1);
        vec_normalize(&tex->a2);
        if (tex->kind == 3) {
            // A was negated above, which turned both D and the axis round. Negating the axis and
            // its plane distance again restores them, so that only a2 stays reversed. With A = x
            // and B = y the axis is -x before this line and x after it.
            vec_negate(&tex->axis);
            tex->plane_c = -tex->plane_c;
            tex->basis[0] = static_cast<float>(vec_length(&a));
        }
    }
    rnd_tex_set_projection(tex, tex->kind);
}

int bad_file(const char* path)
{
    rnd_set_error("%s %s", path, "ist nicht korrekt");
    return 0;
}

// A negative factors[0] marks a medium; curve[0] to curve[3] then hold fog values instead of the
// first specular steps.
struct Description {
    float factors[5];
    float curve[13];
};
// description counts from 1 into the file's descriptions. A precompute word of 0 is the one that
// switches the precomputed colour on.
struct OldMaterial {
    float colour[3];
    uint16_t description, precompute;
};
// The tables of a material file, numbered from 1 in the file.
struct MaterialFile {
    std::vector<Description> descriptions;
    std::vector<TextureEntry> entries;
    std::vector<OldMaterial> materials;
};

// The descriptions, texture entries and materials, sized by the file's
// counts; false when the file is damaged.
bool read_material_tables(RndBytes& b, MaterialFile* file)
{
    for (Description& desc : file->descriptions) {
        for (float& f : desc.factors)
            if (!ffp(b, &f))
                return false;
        for (float& f : desc.curve)
            if (!ffp(b, &f))
                return false;
        if (!skip_word_list(b))
            return false;
    }
    for (TextureEntry& e : file->entries) {
        if (!b.be16(&e.options))
            return false;
        for (uint16_t& w : e.table)
            if (!b.be16(&w))
                return false;
        if (!skip_word_list(b) || !name_words(b, &e.colour_name))
            return false;
        // The two bump fields are in the file only when this bit is set; reading them regardless
        // would shift every record after this one.
        if (e.options & 32) {
            if (!name_words(b, &e.bump_name) || !ffp(b, &e.bump_angle))
                return false;
        }
    }
    for (OldMaterial& om : file->materials) {
        if (!ffp(b, &om.colour[0]) || !ffp(b, &om.colour[1]) || !ffp(b, &om.colour[2]) || !b.be16(&om.description) ||
            !b.be16(&om.precompute) || !skip_word_list(b))
            return false;
        // store_materials indexes with description - 1 and makes no check of its own, so a 0 or a
        // number past the table has to be refused here.
        if (om.description < 1 || om.description > file->descriptions.size())
            return false;
    }
    return true;
}

// The file's materials, numbered on from those stored; 0 without memory.
int store_materials(const MaterialFile& file)
{
    if (!rnd_materials_reserve(rnd_scene.material_count + static_cast<int>(file.materials.size()) + 3)) {
        rnd_set_error("kein Speicher");
        return 0;
    }
    // map_material has already shifted the object file's material numbers by the highest one
    // stored before, so the materials must be added in the file's order.
    for (const OldMaterial& om : file.materials) {
        int number = rnd_material_new();
        if (number < 0) {
            rnd_set_error("kein Speicher");
            return 0;
        }
        RndMaterial* mat = &rnd_scene.materials[number];
        const Description& desc = file.descriptions[om.description - 1u];
        memcpy(mat->colour, om.colour, sizeof mat->colour);
        memcpy(mat->factors, desc.factors, sizeof mat->factors);
        if (desc.factors[0] >= 0.0f) {
            for (int i = 0; i < 13; i++) {
                double s = desc.curve[i] * 255.0;
                // Clamped before the conversion and cut, not rounded: 0.5 gives 127.5 and is
                // stored as 127, 1.2 gives 306 and is stored as 255.
                mat->specular[i] = static_cast<uint16_t>(s < 0 ? 0 : (s > 255 ? 255 : static_cast<int>(s)));
            }
        } else {
            mat->medium = 1;
            double v = desc.curve[0] * 31.4159;
            // The density at which exp(-density * v) is one half. A curve[0] of 1 gives v =
            // 31.4159 and a density of about 0.0221. A v of 0 or less gives density 0, which also
            // avoids the division by zero.
            mat->fog_density = v > 0 ? static_cast<float>(-std::log(0.5) / v) : 0.0f;
            mat->fog_value = 0;
            mat->fog_more[0] = desc.curve[1];
            mat->fog_more[1] = desc.curve[2];
            mat->fog_more[2] = desc.curve[3];
        }
        // Uses the ambient light as it stands at this moment. With factors[0] 0.5, ambient 0.2,
        // factors[3] 0.1 and colour 0.8 the result is (0.1 + 0.1) * 0.8 = 0.16.
        if (om.precompute == 0) {
            mat->precomputed = 1;
            for (int i = 0; i < 3; i++)
                mat->precomputed_colour[i] =
                    (desc.factors[0] * rnd_scene.ambient[i] + desc.factors[3]) * mat->colour[i];
        }
    }
    return 1;
}

// Completes the texture records the object file added from the material
// file's texture entries; 0 when a picture cannot be loaded.
int complete_textures(const std::vector<PendingTexture>& pending, const MaterialFile& file, int total)
{
    char text[RND_STATUS_SIZE];
    for (const PendingTexture& p : pending) {
        RndTexture* tex = &rnd_scene.textures[p.number];
        // read_materials has checked that the entry number lies between 1 and the size of the
        // table.
        const TextureEntry& e = file.entries[static_cast<size_t>(p.entry - 1)];
        if (tex->base_material > total)
            tex->base_material = 1;
        float ua = p.ua, ub = p.ub, va = p.va, vb = p.vb;
        if (!(e.options & 1)) {
            float su = ub - ua, sv = vb - va;
            // Moves the window back by whole window sizes until its start lies below zero, which
            // keeps the phase of a repeated pattern. A window from 2.5 to 3.5 has size 1 and shift
            // 3, and becomes -0.5 to 0.5. Windows of negative size, or starting at or below 0,
            // stay as they are.
            if (ua > 0 && su > 0) {
                float shift = (std::trunc(ua / su) + 1) * su;
                ua -= shift;
                ub -= shift;
            }
            if (va > 0 && sv > 0) {
                float shift = (std::trunc(va / sv) + 1) * sv;
                va -= shift;
                vb -= shift;
            }
        }
        // The values added below share no bits, so the sums act like an OR. Options 1, 4 and 32
        // with a colour name give 3 + 8 + 256 + 512 = 779.
        int flags = (e.options & 1) ? 3 : 1;
        if (e.options & 2)
            flags += 132;
        if (e.options & 4)
            flags += 8;
        if (e.options & 8)
            flags += 16;
        if (!e.colour_name.empty())
            flags += 256;
        if (e.options & 32)
            flags += 512;
        tex->flags = flags;
        tex->umin = ua;
        tex->umax = ub;
        tex->vmin = va;
        tex->vmax = vb;
        // Sizes too small to show beside a large start are still never 0.
        tex->su = ub - ua != 0 ? ub - ua : 1.0f;
        tex->sv = vb - va != 0 ? vb - va : 1.0f;
        tex->first_picture = tex->colour_picture = tex->bump_picture = nullptr;
        rnd_tex_set_colour(tex);
        rnd_tex_set_key(tex);
        if (e.options & 32)
            rnd_tex_set_bump(tex, tex->kind);
        if (!e.colour_name.empty()) {
            // A table word of 0 or above the highest material number becomes 2: with total 5, the
            // words 0 and 6 turn into 2 while 5 stays.
            for (int i = 0; i < 32; i++)
                tex->material_table[i] = static_cast<int16_t>(e.table[i] == 0 || e.table[i] > total ? 2 : e.table[i]);
            snprintf(text, sizeof text, "Ich lese %s", e.colour_name.c_str());
            rnd_status(text);
            RndTexPicture* pic = rnd_tex_get(e.colour_name.c_str());
            if (!pic)
                return 0;  // with the reason the picture could not be had
            tex->colour_picture = tex->first_picture = pic;
        }
        if ((e.options & 32) && !e.bump_name.empty()) {
            snprintf(text, sizeof text, "Ich lese %s", e.bump_name.c_str());
            rnd_status(text);
            RndTexPicture* pic = rnd_tex_get(e.bump_name.c_str());
            if (!pic)
                return 0;  // with the reason the picture could not be had
            tex->bump_picture = pic;
            // The colour picture has precedence as first picture; the bump picture takes the place
            // when there is none.
            if (!tex->first_picture)
                tex->first_picture = pic;
            // Degrees to radians: 90 becomes about 1.5708.
            tex->bump_angle = static_cast<float>(e.bump_angle * 0.01745327777777778);
            rnd_tex_bump_range(tex);
        }
    }
    return 1;
}

// The material file of an object file, then the texture records it added.
int read_materials(const char* object_path, std::vector<PendingTexture>& pending)
{
    // The ending is added to the whole object file name, not put in place of its own ending.
    std::string path = std::string(object_path) + ".mat";
    std::vector<uint8_t> bytes;
    const int loaded = rnd_load_file(path.c_str(), &bytes, RND_MAX_OLD_FILE);
    if (loaded != 1) {
        if (loaded == RND_LOAD_NO_MEMORY)
            rnd_set_error("kein Speicher");
        else
            rnd_set_error("%s %s", path.c_str(), "nicht zu oeffnen");
        return 0;
    }
    RndBytes b{bytes.data(), bytes.size(), 0, false};
    char t[4];
    if (!tag(b, t) || strcmp(t, "MAT") != 0)
        return bad_file(path.c_str());
    rnd_status("Materialien werden gelesen..");

    uint16_t d, tcount, m;
    // The counts are weighed against the rest of the file before the tables are sized by them. Two
    // descriptions, one texture entry and three materials need at least 2 * 74 + 70 + 3 * 18 = 272
    // bytes.
    if (!b.be16(&d) || !b.be16(&tcount) || !b.be16(&m) ||
        !b.holds(1, d * OLD_DESCRIPTION + tcount * OLD_TEXTURE_ENTRY + m * OLD_MATERIAL))
        return bad_file(path.c_str());
    MaterialFile file;
    file.descriptions.resize(d);
    file.entries.resize(tcount);
    file.materials.resize(m);
    if (!read_material_tables(b, &file))
        return bad_file(path.c_str());
    // Checked before store_materials, so a wrong entry number adds no materials; complete_textures
    // relies on it.
    for (const PendingTexture& p : pending)
        if (p.entry < 1 || p.entry > tcount)
            return bad_file(path.c_str());

    if (!store_materials(file))
        return 0;
    int total = rnd_scene.material_count - 1;  // highest material number
    // Primitives were stored before the number of materials was known, so numbers that are too
    // high are caught here. Negative numbers, which stand for texture records, pass. Primitives
    // count from 1.
    for (int i = 1; i <= rnd_scene.prim_count; i++)
        if (rnd_scene.prims[i]->material > total)
            rnd_scene.prims[i]->material = 1;

    return complete_textures(pending, file, total);
}

// Types below 8 use p as three point numbers. The other types are spheres: p[0] is the centre, and
// p[1] and p[2] are the two halves of the radius.
struct OldObject {
    uint16_t type;
    int16_t material;
    uint16_t p[3];
};
struct OldTexture {
    uint16_t kind, entry;
    int16_t base;
    Vec3 a, bv, c;
    float usize, vsize, ustart, vstart;
};

// The records of an object file after its counts, into tables sized by them:
// objects (their point numbers checked), points, groups (read over) and
// texture records; false when the file is damaged.
bool read_object_records(RndBytes& b, uint16_t groups, std::vector<OldObject>* objs, std::vector<Vec3>* pts,
                         std::vector<OldTexture>* texs)
{
    for (OldObject& o : *objs) {
        uint16_t mat;
        if (!b.be16(&o.type) || !b.be16(&mat) || !b.be16(&o.p[0]) || !b.be16(&o.p[1]) || !b.be16(&o.p[2]))
            return false;
        o.material = static_cast<int16_t>(mat);
        // For a sphere the last two words are bits of a real and may hold any value, so the point
        // check covers just the first.
        int used = o.type < 8 ? 3 : 1;
        for (int k = 0; k < used; k++)
            if (o.p[k] < 1 || o.p[k] > pts->size())
                return false;
    }
    for (Vec3& p : *pts)
        if (!ffp_vec(b, &p))
            return false;
    for (uint16_t g = 0; g < groups; g++) {
        uint16_t count, w1, w2;
        if (!b.be16(&count) || !b.skip(uint64_t{count} * 2) || !b.be16(&w1) || !b.be16(&w2))
            return false;
        // Pairs run up to and including one whose first word is 0. The pair read before the loop
        // is not tested for the end.
        for (;;) {
            if (!b.be16(&w1) || !b.be16(&w2))
                return false;
            if (w1 == 0)
                break;
        }
    }
    for (OldTexture& x : *texs) {
        uint16_t base;
        if (!b.be16(&x.kind) || !b.be16(&x.entry) || !b.be16(&base))
            return false;
        x.base = static_cast<int16_t>(base);
        if (x.kind > 4)
            return false;
        float v[9];
        for (float& f : v)
            if (!ffp(b, &f))
                return false;
        // The nine reals are stored by component, not by vector: the values 1 to 9 give A = (1, 4,
        // 7), B = (2, 5, 8) and C = (3, 6, 9).
        x.a = {v[0], v[3], v[6]};
        x.bv = {v[1], v[4], v[7]};
        x.c = {v[2], v[5], v[8]};
        if (!ffp(b, &x.usize) || !ffp(b, &x.vsize) || !ffp(b, &x.ustart) || !ffp(b, &x.vstart))
            return false;
    }
    return true;
}

// The trailer of the main object file: the background number, then the
// marker words and the global medium number.
struct Trailer {
    int16_t background = 0, medium = 0;
    bool has_background = false, has_medium = false;
};

// A file that ends before the trailer keeps the background and has no
// global medium.
void read_trailer(RndBytes& b, Trailer* t)
{
    t->has_background = b.be16s(&t->background);
    uint16_t marker[3];
    // The medium number is read only when all three marker words are there and match; other data
    // after the background number is ignored.
    if (t->has_background && b.be16(&marker[0]) && b.be16(&marker[1]) && b.be16(&marker[2]) && marker[0] == 91 &&
        marker[1] == 1981 && marker[2] == 23)
        t->has_medium = b.be16s(&t->medium);
}

void apply_trailer(const Trailer& t)
{
    if (t.has_background)
        rnd_scene.background_material = t.background;
    // The global medium is written only when the trailer carried one; an unusable number sets it
    // to 0.
    if (t.has_medium) {
        // Only a number that names a material or medium of this scene.
        bool valid = (t.medium > 0 && t.medium < rnd_scene.material_count) ||
                     (t.medium >= RND_MEDIUM_BASE && t.medium - RND_MEDIUM_BASE < rnd_scene.medium_count);
        rnd_scene.global_medium = valid ? t.medium : 0;
    }
}

// The whole of an older file, or 0 with "... nicht zu oeffnen" (or "kein
// Speicher").
int load_old_file(const char* path, std::vector<uint8_t>& bytes)
{
    const int loaded = rnd_load_file(path, &bytes, RND_MAX_OLD_FILE);
    if (loaded == 1)
        return 1;
    if (loaded == RND_LOAD_NO_MEMORY)
        rnd_set_error("kein Speicher");
    else
        rnd_set_error("%s %s", path, "nicht zu oeffnen");
    return 0;
}

}  // namespace

// main_file decides whether the trailer is read. A damaged object file is refused before the store
// changes, but a failure in the material file returns 0 with the points, primitives and texture
// records already stored.
int rnd_scn_read_object_file(const char* path, int main_file)
{
    std::vector<uint8_t> bytes;
    if (!load_old_file(path, bytes))
        return 0;
    RndBytes b{bytes.data(), bytes.size(), 0, false};
    char t[4];
    if (!tag(b, t) || strcmp(t, "CON") != 0)
        return bad_file(path);
    char text[RND_STATUS_SIZE];
    snprintf(text, sizeof text, "Ich lese %s", path);
    rnd_status(text);

    uint32_t flags[2];
    uint16_t objects, points, groups, textures;
    if (!b.be32(&flags[0]) || !b.be32(&flags[1]) || !b.be16(&objects) || !b.be16(&points) || !b.be16(&groups) ||
        !b.be16(&textures) ||
        !b.holds(1, objects * OLD_OBJECT + points * OLD_POINT + groups * OLD_GROUP + textures * OLD_TEXTURE))
        return bad_file(path);
    if (points > RND_MAX_SCENE_POINTS) {
        rnd_set_error("Zuviele Punkte");
        return 0;
    }
    snprintf(text, sizeof text, "%s: %d   %s : %d", "Punkte ", points, "Objekte ", objects);
    rnd_status(text);

    // Read and check everything before the store changes.
    std::vector<OldObject> objs(objects);
    std::vector<Vec3> pts(points);
    std::vector<OldTexture> texs(textures);
    if (!read_object_records(b, groups, &objs, &pts, &texs))
        return bad_file(path);
    Trailer trailer;
    if (main_file)
        read_trailer(b, &trailer);

    // Store the points, primitives and texture records.
    rnd_scene.scene_flags[0] |= static_cast<int>(flags[0]);
    rnd_scene.scene_flags[1] |= static_cast<int>(flags[1]);
    // These three counts must be taken before anything is added. File points count from 1 and
    // stored points from 0, so file point 1 becomes number first_point.
    int first_point = rnd_scene.point_count;
    int mat_stored = rnd_scene.material_count - 1;
    int tex_stored = rnd_scene.texture_count;
    if (!rnd_points_reserve(rnd_scene.point_count + RND_MAX_SCENE_POINTS + 4) ||
        !rnd_prims_reserve(rnd_scene.prim_count + objects + 10) ||
        !rnd_textures_reserve(rnd_scene.texture_count + textures + 1)) {
        rnd_set_error("kein Speicher");
        return 0;
    }
    for (const Vec3& p : pts)
        rnd_point_add(&p);
    // Material 1 stays 1, higher numbers move past the stored materials, and numbers below 1 move
    // past the stored textures. With 6 materials and 2 textures stored, 4 becomes 10 and -1
    // becomes -3, matching the file's first texture record, which gets number 3.
    auto map_material = [&](int m) {
        if (m == 1)
            return 1;
        return m < 1 ? m - tex_stored : m + mat_stored;
    };
    for (const OldObject& o : objs) {
        RndPrimitive* prim = rnd_prim_new(o.type < 8 ? static_cast<uint8_t>(o.type) : RND_PRIM_SPHERE);
        if (!prim) {
            rnd_set_error("kein Speicher");
            return 0;
        }
        int m = map_material(o.material);
        // Keeps the shifted number within 16 bits; anything beyond 32000 either way falls back to
        // material 1.
        prim->material = static_cast<int16_t>(m < -32000 || m > 32000 ? 1 : m);
        if (o.type < 8) {
            for (int k = 0; k < 3; k++)
                prim->point[k] = first_point + o.p[k] - 1;
        } else {
            prim->sphere.centre = first_point + o.p[0] - 1;
            // The second word is the high half: 0x8000 and 0x0041 join to 0x80000041, which is 1.0
            // in this format. The sign is dropped.
            uint32_t w = static_cast<uint32_t>(o.p[1]) << 16 | o.p[2];
            prim->sphere.radius = std::fabs(static_cast<float>(rnd_ffp_to_double(w)));
        }
    }
    std::vector<PendingTexture> pending;
    for (const OldTexture& x : texs) {
        // Raised before use, so texture records count from 1.
        int number = ++rnd_scene.texture_count;
        RndTexture* tex = &rnd_scene.textures[number];
        memset(tex, 0, sizeof *tex);
        // old_projection branches on the kind, so it has to be set first.
        tex->kind = static_cast<int16_t>(x.kind);
        tex->base_material = static_cast<int16_t>(map_material(x.base));
        old_projection(tex, x.a, x.bv, x.c);
        // A window of size 0 would be divided by when mapped: it gets the size 1.
        float usize = x.usize != 0 ? x.usize : 1.0f, vsize = x.vsize != 0 ? x.vsize : 1.0f;
        pending.push_back({number, x.entry, x.ustart, x.ustart + usize, x.vstart, x.vstart + vsize});
    }
    if (!read_materials(path, pending))
        return 0;

    // Comes last because the medium number is checked against the counts that include the
    // materials just stored.
    apply_trailer(trailer);
    return 1;
}

int rnd_cam_read_file(const char* name)
{
    char base[300], path[600];
    rnd_scn_default_base(base, sizeof base);
    rnd_scn_full_path(name, base, path, sizeof path);
    std::vector<uint8_t> bytes;
    if (!load_old_file(path, bytes))
        return 0;
    RndBytes b{bytes.data(), bytes.size(), 0, false};
    char t[4];
    // KAM and KA1 files differ in the light records: 24 bytes each in the first, 44 with the spot
    // fields in the second.
    if (!tag(b, t) || t[0] != 'K' || t[1] != 'A' || (t[2] != 'M' && t[2] != '1'))
        return bad_file(path);
    bool with_spots = t[2] == '1';
    Vec3 eye, corner, right, up;
    // Signed: a count of 0 or less means no lights.
    int16_t count;
    if (!ffp_vec(b, &eye) || !ffp_vec(b, &corner) || !ffp_vec(b, &right) || !ffp_vec(b, &up) || !b.be16s(&count) ||
        (count > 0 && !b.holds(static_cast<uint64_t>(count), OLD_LIGHT + (with_spots ? OLD_SPOT : 0))))
        return bad_file(path);
    // Read every light first, so that a short file changes nothing.
    std::vector<RndLight> lights(count > 0 ? static_cast<size_t>(count) : 0);
    for (RndLight& l : lights) {
        l = RndLight{};
        if (!ffp_vec(b, &l.position) || !ffp(b, &l.colour[0]) || !ffp(b, &l.colour[1]) || !ffp(b, &l.colour[2]))
            return bad_file(path);
        if (with_spots) {
            uint32_t flags;
            if (!b.be32(&flags) || !ffp_vec(b, &l.spot_axis) || !ffp(b, &l.cone_limit))
                return bad_file(path);
            l.flags = static_cast<int32_t>(flags & 3);
            // The file's axis points the opposite way to the one kept in the store.
            vec_negate(&l.spot_axis);
        }
    }
    uint16_t ambient[3];
    if (!b.be16(&ambient[0]) || !b.be16(&ambient[1]) || !b.be16(&ambient[2]))
        return bad_file(path);

    // The whole file has been read by now, so the old lights are dropped only for a complete set;
    // a file without lights leaves none.
    rnd_lights_free();
    for (const RndLight& l : lights) {
        RndLight* record = rnd_light_new();
        if (!record) {
            rnd_set_error("kein Speicher");
            return 0;
        }
        *record = l;
    }
    for (int i = 0; i < 3; i++)
        rnd_scene.ambient[i] = ambient[i] / 256.0f;
    rnd_scene.camera.eye = eye;
    rnd_scene.camera.right = right;
    rnd_scene.camera.up = up;
    // The centre comes from the file's own corner, right and up, so it must be worked out before
    // the two vectors are scaled.
    Vec3 half = right;
    vec_add(&half, &up);
    vec_scale(&half, 0.5);
    rnd_scene.camera.centre = corner;
    vec_add(&rnd_scene.camera.centre, &half);
    vec_scale(&rnd_scene.camera.right, rnd_settings.display_ratio);
    vec_scale(&rnd_scene.camera.up, rnd_settings.vertical_scale);
    half = rnd_scene.camera.right;
    vec_add(&half, &rnd_scene.camera.up);
    vec_scale(&half, 0.5);
    // The corner is set again from the fixed centre, so scaling widens the view evenly on both
    // sides. With corner 0, width 4 and a ratio of 1.5 the centre stays at 2, the width becomes 6
    // and the corner moves to -1.
    rnd_scene.camera.corner = rnd_scene.camera.centre;
    vec_sub(&rnd_scene.camera.corner, &half);
    rnd_scene.scene_has_camera = 1;
    rnd_scene.camera_needed = 0;
    return 1;
}
