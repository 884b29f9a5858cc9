// Scene file chunks of materials (GMAT, SURF, TXMA, TXM1), the fog (NEBL),
// cameras (RKAM, RKA1, RKA2), lights (LGH1, LGH2, LGH3) and sequences
// (SEQU, SEQ1, whose tracks the animation code reads and writes).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bfile.h"
#include "base/list.h"
#include "base/scene_ids.h"
#include "objects/system/classes.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/scene/scene_chunks.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"

namespace {

// Turns scene objects into nested chunks and back. A derived kind wraps the chunk of its base:
// TXM1 holds SURF, which holds GMAT, which holds ROBJ, so each reader checks the inner header,
// lets the inner reader make the object and then takes its own fields. Writers mirror this and
// patch the chunk length last. References to other objects are read as bare ids into the words of
// the read record and resolved once the whole file is read. A reader must consume its chunk
// exactly, since the chunk loop goes on from where the file stands.
int fail(uint32_t* code, uint32_t value)
{
    *code = value;
    return 0;
}

// For failures after the object was made: it is discarded here, so a caller can return the result
// directly and must not touch the object again. An outer reader that gets null from an inner one
// just returns null, as there is nothing left to discard.
QVL_OBJEKT* fail_object(SceneReaderState* rs, uint32_t* code, uint32_t value, QVL_OBJEKT* o)
{
    scn_discard_object(rs, o);
    *code = value;
    return nullptr;
}

// SURF_READ_BUFFER is the least size of the curve buffer in values. LIGHT_BLOCK is the length of
// each of the two blocks that end an LGH2 or LGH3 chunk, 20 integers and then 20 floats.
enum { SURF_READ_BUFFER = 200, LIGHT_BLOCK = 20 };

}  // namespace

// ---- GMAT ---------------------------------------------------------------------------
QVL_OBJEKT* scn_read_gmat(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id)
{
    // The header of the GMAT chunk itself is consumed by the caller, so the next thing in the file
    // must be the ROBJ header. The object is made with class_id, which is how scn_read_nebl and
    // scn_read_surf get an object of their own class from this reader.
    if (!scn_expect_chunk(f, SCN_CHUNK_ROBJ)) {
        *code = SCN_ERR_IO;
        return nullptr;
    }
    QVL_OBJEKT* o = scn_read_object_head(rs, f, code, class_id);
    if (!o)
        return nullptr;
    float rgb[3];
    if (!scn_read_floats(f, rgb, 3))
        return fail_object(rs, code, SCN_ERR_IO, o);
    mat_set_colour(o, rgb);
    return o;
}

int scn_write_gmat(SceneWriterState* /*ws*/, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    long lp = 0;
    float rgb[3] = {0, 0, 0};
    mat_get_colour(o, rgb);
    // lp remembers this chunk for scn_patch_length. The length can be filled in only after the
    // nested ROBJ and the colour are written.
    if (!scn_begin_chunk(f, SCN_CHUNK_GMAT, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_robj(f, o, code))
        return 0;
    if (!scn_write_floats(f, rgb, 3) || !scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// ---- SURF ---------------------------------------------------------------------------
QVL_OBJEKT* scn_read_surf(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id)
{
    // Called for a SURF chunk and for the SURF inside a texture material; class_id goes down
    // unchanged to the GMAT reader, which makes the object.
    if (!scn_expect_chunk(f, SCN_CHUNK_GMAT)) {
        *code = SCN_ERR_IO;
        return nullptr;
    }
    QVL_OBJEKT* o = scn_read_gmat(rs, f, code, class_id);
    if (!o)
        return nullptr;
    float params[SURF_PARAM_COUNT];
    uint32_t c = 0;
    // The count is checked against the bytes left before memory is sized by it. The product is
    // taken in 64 bits: a count of 0x40000000 would wrap to 0 in 32 bits and pass the test.
    if (!scn_read_floats(f, params, SURF_PARAM_COUNT) || !scn_read_u32(f, &c) || 4ull * c > scn_remaining(f))
        return fail_object(rs, code, SCN_ERR_IO, o);
    std::vector<float> values;
    if (c > SURF_READ_BUFFER) {
        try {
            values.resize(c);
        } catch (...) {
            return fail_object(rs, code, SCN_ERR_MEMORY, o);
        }
    } else {
        values.resize(SURF_READ_BUFFER);
    }
    // The file's c values are read even when the curve keeps fewer, because stopping early would
    // leave the file inside this chunk. For c = 5 the buffer still holds 200 values, zero from
    // index 5 on.
    if (!scn_read_floats(f, values.data(), static_cast<int>(c)))
        return fail_object(rs, code, SCN_ERR_IO, o);
    // The limit applies only to what the object gets: a count above SURF_CURVE_MAX keeps the first
    // SURF_CURVE_MAX values.
    surf_set_curve(o, static_cast<int>(c < uint32_t(SURF_CURVE_MAX) ? c : uint32_t(SURF_CURVE_MAX)), values.data());
    surf_set_params(o, params);
    return o;
}

int scn_write_surf(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    float params[SURF_PARAM_COUNT] = {};
    for (int i = 0; i < SURF_PARAM_COUNT; i++)
        surf_get_param(o, i, &params[i]);
    float curve[SURF_CURVE_MAX] = {};
    int count = 0;
    surf_get_curve(o, &count, curve);
    // The count is brought into 0..SURF_CURVE_MAX because it is written ahead of the values and
    // the reader takes exactly that many floats. Count and values must agree, and curve has no
    // more entries than that.
    if (count < 0)
        count = 0;
    if (count > SURF_CURVE_MAX)
        count = SURF_CURVE_MAX;
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_SURF, &lp))
        return fail(code, SCN_ERR_IO);
    // The GMAT writer has set the code when it fails, so it is passed on as it is.
    if (!scn_write_gmat(ws, f, code, o))
        return 0;
    if (!scn_write_floats(f, params, SURF_PARAM_COUNT) || !scn_write_u32(f, static_cast<uint32_t>(count)) ||
        !scn_write_floats(f, curve, count) || !scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// ---- NEBL ---------------------------------------------------------------------------
QVL_OBJEKT* scn_read_nebl(SceneReaderState* rs, FILE* f, uint32_t* code)
{
    // Fog is a GMAT followed by the mode, four floats and one integer, which becomes the fifth
    // value.
    if (!scn_expect_chunk(f, SCN_CHUNK_GMAT)) {
        *code = SCN_ERR_IO;
        return nullptr;
    }
    QVL_OBJEKT* o = scn_read_gmat(rs, f, code, CLS_NEBEL);
    if (!o)
        return nullptr;
    uint32_t mode = 0, power = 0;
    float v[NEBEL_VALUE_COUNT];
    if (!scn_read_u32(f, &mode) || !scn_read_floats(f, v, 4) || !scn_read_u32(f, &power))
        return fail_object(rs, code, SCN_ERR_IO, o);
    // The word goes through a signed integer, so 0xFFFFFFFF gives -1.0 and not about 4.29 billion.
    v[4] = static_cast<float>(static_cast<int32_t>(power));
    nebel_set_mode(o, mode);
    nebel_set_values(o, v);
    return o;
}

int scn_write_nebl(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    uint32_t mode = 0;
    float v[NEBEL_VALUE_COUNT] = {};
    nebel_get_mode(o, &mode);
    nebel_get_values(o, v);
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_NEBL, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_gmat(ws, f, code, o))
        return 0;
    // The fifth value loses its fraction: 2.7 is written as 2 and reads back as 2.0. The step
    // through int32_t keeps negative values defined, since converting a negative float such as
    // -1.0 directly to unsigned is not.
    if (!scn_write_u32(f, mode) || !scn_write_floats(f, v, 4) ||
        !scn_write_u32(f, static_cast<uint32_t>(static_cast<int32_t>(v[4]))) || !scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// ---- TXMA, TXM1 -----------------------------------------------------------------------
static QVL_OBJEKT* read_texture_material(SceneReaderState* rs, FILE* f, uint32_t* code, int with_table)
{
    // Shared by TXMA and TXM1, which differ only in the table of slot ids at the end; with_table
    // says whether it follows.
    if (!scn_expect_chunk(f, SCN_CHUNK_SURF)) {
        *code = SCN_ERR_IO;
        return nullptr;
    }
    QVL_OBJEKT* o = scn_read_surf(rs, f, code, CLS_TEXTUR_MAT);
    if (!o)
        return nullptr;
    uint32_t flags = 0;
    char file0[SCN_NAME_MAX], file1[SCN_NAME_MAX];
    float bump = 0;
    if (!scn_read_u32(f, &flags) || !scn_read_string(f, file0, sizeof file0) ||
        !scn_read_string(f, file1, sizeof file1) || !scn_read_float(f, &bump))
        return fail_object(rs, code, SCN_ERR_IO, o);
    // Without a table the ids stay SCN_NO_ID, so a TXMA record names no slot materials.
    uint32_t ids[TXM_SLOTS];
    for (uint32_t& id : ids)
        id = SCN_NO_ID;
    if (with_table)
        for (uint32_t& id : ids)
            if (!scn_read_u32(f, &id))
                return fail_object(rs, code, SCN_ERR_IO, o);
    int status = 0;
    txm_set_flags(o, flags);
    txm_set_file(o, 0, file0, &status);
    txm_set_file(o, 1, file1, &status);
    txm_set_bump_angle(o, bump);
    // The materials in the slots may come later in the file, so only their ids are kept, words[i]
    // for slot i. fill_texture_tables looks them up after the last chunk, and only then is a TXM1
    // material compared for duplicates.
    if (SceneReadRecord* r = scn_find_read_record_by_id(rs, o))
        for (int i = 0; i < TXM_SLOTS; i++)
            r->words[i] = ids[i];
    return o;
}

QVL_OBJEKT* scn_read_txma(SceneReaderState* rs, FILE* f, uint32_t* code)
{
    return read_texture_material(rs, f, code, 0);
}
QVL_OBJEKT* scn_read_txm1(SceneReaderState* rs, FILE* f, uint32_t* code)
{
    return read_texture_material(rs, f, code, 1);
}

int scn_write_txm1(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    char file0[TXM_NAME_SIZE] = "", file1[TXM_NAME_SIZE] = "";
    float bump = 0;
    txm_get_file(o, 0, file0);
    txm_get_file(o, 1, file1);
    txm_get_bump_angle(o, &bump);
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_TXM1, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_surf(ws, f, code, o))
        return 0;
    if (!scn_write_u32(f, txm_get_flags(o)) || !scn_write_string(f, file0) || !scn_write_string(f, file1) ||
        !scn_write_float(f, bump))
        return fail(code, SCN_ERR_IO);
    // One id per slot, in slot order, as the reader puts the i-th id into words[i].
    for (int i = 0; i < TXM_SLOTS; i++)
        if (!scn_write_u32(f, scn_written_id(ws, txm_get_slot(o, i))))
            return fail(code, SCN_ERR_IO);
    // The length is patched after the table so that it covers the slot ids too. A read that skips
    // this kind moves on by that length and would otherwise land inside the table.
    if (!scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// ---- Cameras --------------------------------------------------------------------------
namespace {

// Each form adds to the one before: RKAM ends after the opening angle, RKA1 adds the background
// id, RKA2 adds flags, ten reserved words and the focus values. RKAM also has the versioned
// geometry in front.
enum CameraForm { CAM_RKAM, CAM_RKA1, CAM_RKA2 };

// Reads the fields the forms share in order and returns as soon as the given form has no more.
QVL_OBJEKT* read_camera(SceneReaderState* rs, FILE* f, uint32_t* code, CameraForm form)
{
    GEO_OBJEKT* g = form == CAM_RKAM ? scn_read_versioned_geometry(rs, f, code, CLS_KAMERA)
                                     : scn_read_geometry(rs, f, code, CLS_KAMERA);
    if (!g)
        return nullptr;
    QVL_OBJEKT* o = &g->obj;
    // Kept for merge_camera, which gives this name to a camera already in the scene when that one
    // takes over the values read. read_chunk skips further cameras once one is read, so one name
    // is enough.
    memcpy(rs->camera_name, rs->last_name, sizeof rs->camera_name);
    float angle = 0;
    if (!scn_read_float(f, &angle))
        return fail_object(rs, code, SCN_ERR_IO, o);
    kam_set_opening_angle(g, angle);
    if (form == CAM_RKAM)
        return o;
    uint32_t background = SCN_NO_ID;
    if (!scn_read_u32(f, &background))
        return fail_object(rs, code, SCN_ERR_IO, o);
    // assign_camera resolves this id once all chunks are read. If it names a texture object, that
    // object is coupled to the camera; otherwise the camera gets the first material of its record,
    // if there is one.
    if (SceneReadRecord* r = scn_find_read_record_by_id(rs, o))
        r->words[0] = background;
    if (form == CAM_RKA1)
        return o;
    uint32_t flags = 0, reserved = 0;
    float focus[KAM_FOCUS_WORDS];
    if (!scn_read_u32(f, &flags))
        return fail_object(rs, code, SCN_ERR_IO, o);
    // The ten words are dropped, but their 40 bytes must be consumed for the focus values to be
    // read from the right place.
    for (int i = 0; i < 10; i++)
        if (!scn_read_u32(f, &reserved))
            return fail_object(rs, code, SCN_ERR_IO, o);
    if (!scn_read_floats(f, focus, KAM_FOCUS_WORDS))
        return fail_object(rs, code, SCN_ERR_IO, o);
    // The focus values are in the file whether or not focus is on; they are applied only with the
    // flag set.
    if (flags & KAM_FOCUS_ON) {
        kam_set_focus(g, 1);
        kam_set_focus_params(g, focus);
    }
    return o;
}

}  // namespace

QVL_OBJEKT* scn_read_rkam(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_camera(rs, f, code, CAM_RKAM); }
QVL_OBJEKT* scn_read_rka1(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_camera(rs, f, code, CAM_RKA1); }
QVL_OBJEKT* scn_read_rka2(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_camera(rs, f, code, CAM_RKA2); }

int scn_write_rka2(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    float angle = 0, focus[KAM_FOCUS_WORDS] = {};
    kam_get_opening_angle(g, &angle);
    // Without focus the flag is 0 and the focus values are written as zeros, so the chunk has the
    // same layout either way.
    uint32_t flags = kam_has_focus(g) ? KAM_FOCUS_ON : 0;
    if (flags)
        kam_get_focus_params(g, focus);
    GEO_OBJEKT* background = kam_get_material(g);
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_RKA2, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_geometry(ws, f, code, g))
        return 0;
    if (!scn_write_float(f, angle) || !scn_write_u32(f, scn_written_id(ws, background ? &background->obj : nullptr)) ||
        !scn_write_u32(f, flags))
        return fail(code, SCN_ERR_IO);
    for (int i = 0; i < 10; i++)
        if (!scn_write_u32(f, 0))
            return fail(code, SCN_ERR_IO);
    if (!scn_write_floats(f, focus, KAM_FOCUS_WORDS) || !scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// ---- Lights ---------------------------------------------------------------------------
namespace {

// LGH1 and LGH2 start with versioned geometry, LGH3 with the plain one. LGH3 has one more float
// after the angle, and LGH1 ends before the effects word and the two blocks.
enum LightForm { LIGHT_LGH1, LIGHT_LGH2, LIGHT_LGH3 };

QVL_OBJEKT* read_light(SceneReaderState* rs, FILE* f, uint32_t* code, LightForm form)
{
    GEO_OBJEKT* g = form == LIGHT_LGH3 ? scn_read_geometry(rs, f, code, CLS_LICHT)
                                       : scn_read_versioned_geometry(rs, f, code, CLS_LICHT);
    if (!g)
        return nullptr;
    QVL_OBJEKT* o = &g->obj;
    uint32_t kind = 0;
    float rgb[3], angle = 0, second = 0;
    // The extra float is read only for LGH3 and only here, between the angle and the effects word.
    // For the older forms the test stops before reading it.
    if (!scn_read_u32(f, &kind) || !scn_read_floats(f, rgb, 3) || !scn_read_float(f, &angle) ||
        (form == LIGHT_LGH3 && !scn_read_float(f, &second)))
        return fail_object(rs, code, SCN_ERR_IO, o);
    // The range is tested while kind is unsigned, so a word like 0xFFFFFFFF is refused and does
    // not turn into -1 in the cast. A bad kind counts as a damaged file.
    if (kind > 3 || !licht_set_kind(g, static_cast<int>(kind)))
        return fail_object(rs, code, SCN_ERR_IO, o);
    licht_set_colour(g, rgb);
    licht_set_angle(g, angle);
    // This form holds no effects word, so the light is set to none explicitly.
    if (form == LIGHT_LGH1) {
        licht_set_effects(g, 0);
        return o;
    }
    uint32_t effects = 0, word = 0;
    float value = 0;
    if (!scn_read_u32(f, &effects))
        return fail_object(rs, code, SCN_ERR_IO, o);
    // Both blocks, 160 bytes together, have to be consumed, or the chunk loop would look for the
    // next chunk header inside them.
    for (int i = 0; i < LIGHT_BLOCK; i++)
        if (!scn_read_u32(f, &word))
            return fail_object(rs, code, SCN_ERR_IO, o);
    for (int i = 0; i < LIGHT_BLOCK; i++)
        if (!scn_read_float(f, &value))
            return fail_object(rs, code, SCN_ERR_IO, o);
    licht_set_effects(g, effects);
    return o;
}

}  // namespace

QVL_OBJEKT* scn_read_lgh1(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_light(rs, f, code, LIGHT_LGH1); }
QVL_OBJEKT* scn_read_lgh2(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_light(rs, f, code, LIGHT_LGH2); }
QVL_OBJEKT* scn_read_lgh3(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_light(rs, f, code, LIGHT_LGH3); }

int scn_write_lgh3(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    float rgb[3] = {}, angle = 0;
    uint32_t effects = 0;
    licht_get_colour(g, rgb);
    licht_get_angle(g, &angle);
    licht_get_effects(g, &effects);
    // Both blocks start as zeros and are written even for a light without effects, since the
    // reader expects 20 entries in each.
    uint32_t words[LIGHT_BLOCK] = {};
    float values[LIGHT_BLOCK] = {};
    if (effects) {
        float data[LICHT_EFFECT_VALUES] = {};
        licht_get_effect_data(g, data);
        // Entries 7 and 16 of the effect data go to the integer block, rounded to the nearest: 2.6
        // is stored as 3.
        words[0] = static_cast<uint32_t>(data[7] + 0.5f);
        words[1] = static_cast<uint32_t>(data[16] + 0.5f);
        for (int i = 0; i < 7; i++)
            values[i] = data[i];
        // The index moves down by one to close the gap left by entry 7: data[8] goes to values[7]
        // and data[15] to values[14]. values[15] to values[19] stay zero.
        for (int i = 8; i < 16; i++)
            values[i - 1] = data[i];
    }
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_LGH3, &lp))
        return fail(code, SCN_ERR_IO);
    if (!scn_write_geometry(ws, f, code, g))
        return 0;
    // The second value: the light's reserved value beside the cone angle.
    if (!scn_write_u32(f, static_cast<uint32_t>(licht_get_kind(g))) || !scn_write_floats(f, rgb, 3) ||
        !scn_write_float(f, angle) || !scn_write_float(f, LIGHT(g)->reserved) || !scn_write_u32(f, effects))
        return fail(code, SCN_ERR_IO);
    for (uint32_t w : words)
        if (!scn_write_u32(f, w))
            return fail(code, SCN_ERR_IO);
    if (!scn_write_floats(f, values, LIGHT_BLOCK) || !scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// ---- Sequences ------------------------------------------------------------------------
int scn_write_seq1(SceneWriterState* ws, FILE* f, uint32_t* code, SequenceRecord* sequence)
{
    char name[33] = "";
    QVL_OBJEKT *bound = nullptr, *second = nullptr;
    uint32_t value = 0;
    int tracks = 0;
    // The track count is stored in 16 bits, so more than 65535 tracks are refused, before anything
    // of the chunk is written.
    if (!svc_seq_describe(sequence, name, &bound, &second, &value, &tracks) || tracks < 0 || tracks > 0xFFFF)
        return fail(code, SCN_ERR_IO);
    name[32] = '\0';
    long lp = 0;
    if (!scn_begin_chunk(f, SCN_CHUNK_SEQ1, &lp) || !scn_write_string(f, name) ||
        !scn_write_u32(f, scn_written_id(ws, bound)) || !scn_write_u32(f, value) ||
        !scn_write_u32(f, scn_written_id(ws, second)) || !file_write_be16(f, static_cast<uint16_t>(tracks)))
        return fail(code, SCN_ERR_IO);
    // Exactly as many track chunks must follow as the count says, because the reader loops by that
    // count. A missing track therefore fails the write instead of being left out.
    for (int i = 0; i < tracks; i++) {
        Track* t = svc_seq_get_track(sequence, i);
        if (!t || !svc_trk_write_chunk(t, f))
            return fail(code, SCN_ERR_IO);
    }
    if (!scn_patch_length(f, lp))
        return fail(code, SCN_ERR_IO);
    return 1;
}

// Reads SEQU (old) and SEQ1. The sequence is entered in the read records before its tracks are
// read, and bind_sequences ties it to its object after all chunks are in, when both ids can be
// looked up.
static int read_sequence(SceneReaderState* rs, FILE* f, uint32_t* code, int old)
{
    char name[SCN_NAME_MAX];
    uint32_t object = SCN_NO_ID, value = 0, second = SCN_NO_ID;
    uint16_t n = 0;
    // SEQU lacks the value and the second id, so with old set they keep 0 and SCN_NO_ID. In SEQ1
    // they stand between the object id and the track count.
    if (!scn_read_string(f, name, 32) || !scn_read_u32(f, &object) ||
        (!old && (!scn_read_u32(f, &value) || !scn_read_u32(f, &second))) || !file_read_be16(f, &n))
        return fail(code, SCN_ERR_IO);
    SequenceRecord* seq = svc_seq_new_record(name, n);
    if (!seq)
        return fail(code, SCN_ERR_MEMORY);
    SceneReadRecord* r = scn_new_read_record(rs, nullptr, SCN_NO_ID);
    // No record refers to the sequence yet, so it has to be freed here.
    if (!r) {
        svc_seq_free(seq);
        return fail(code, SCN_ERR_MEMORY);
    }
    r->is_sequence = 1;
    // From here the record holds the sequence, and discard_all_read frees it if a later chunk
    // fails.
    r->sequence = seq;
    r->words[0] = object;
    r->words[1] = second;
    r->words[2] = value;
    for (int i = 0; i < n; i++) {
        int status = 0;
        Track* t = svc_trk_read_chunk(f, &status);
        uint32_t failure = 0;
        // Status 1 from the track reader means out of memory; other failures count as a damaged
        // file.
        if (!t)
            failure = status == 1 ? SCN_ERR_MEMORY : SCN_ERR_IO;
        else if (!svc_seq_add_track(seq, t)) {
            // A track that was not added is not part of the sequence, so freeing the sequence
            // below would not cover it.
            svc_trk_free(t);
            failure = SCN_ERR_MEMORY;
        }
        if (failure) {
            // The record leaves the list before it and the sequence are freed. Otherwise
            // discard_all_read, which runs after a failed chunk, would find the record and free
            // the sequence a second time. rs->current is cleared so that it cannot point at the
            // freed record.
            list_remove(&rs->records, reinterpret_cast<intptr_t>(r));
            rs->current = nullptr;
            scn_free_read_record(r);
            svc_seq_free(seq);
            return fail(code, failure);
        }
    }
    return 1;
}

int scn_read_sequ(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_sequence(rs, f, code, 1); }
int scn_read_seq1(SceneReaderState* rs, FILE* f, uint32_t* code) { return read_sequence(rs, f, code, 0); }
