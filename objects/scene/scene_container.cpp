// The scene file container: header, chunk headers and lengths, strings,
// range lists, INFO, object identifiers and the reader's records.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/list.h"
#include "base/scene_ids.h"
#include "objects/scene/scene_file.h"

char scn_current_name[SCN_NAME_MAX];

// ---- Opening -----------------------------------------------------------------
FILE* scn_open_read(const char* name, uint32_t* code, uint32_t* form_length)
{
    *code = SCN_ERR_OPEN;
    FILE* f = name ? file_open_read(name) : nullptr;
    if (!f)
        return nullptr;
    char tag[4];
    uint32_t length = 0;
    // Each failing branch sets its code and falls through to the one close below, so only success
    // leaves with the stream open. It then stands behind the 12 header bytes: tag, length and form
    // type.
    if (file_read(tag, 1, 4, f) != 4) {
        *code = SCN_ERR_IO;
    } else if (memcmp(tag, SCN_CHUNK_FORM, 4) != 0) {
        *code = SCN_ERR_NOT_SCENE;
    } else if (!file_read_be32(f, &length)) {
        *code = SCN_ERR_IO;
    } else if (file_read(tag, 1, 4, f) != 4) {
        *code = SCN_ERR_IO;
    } else if (memcmp(tag, SCN_FORM_TYPE, 4) != 0) {
        *code = SCN_ERR_NOT_SCENE;
    } else {
        // The length is handed on as stored, without being compared with the file's real size.
        if (form_length)
            *form_length = length;
        *code = SCN_OK;
        return f;
    }
    file_close(f);
    return nullptr;
}

FILE* scn_open_write(const char* name, uint32_t* code)
{
    *code = SCN_ERR_OPEN;
    FILE* f = name ? file_create(name) : nullptr;
    if (!f)
        return nullptr;
    // The FORM length goes out as 0 and holds its place at offset 4 until the final size is known.
    if (file_write(SCN_CHUNK_FORM, 1, 4, f) != 4 || !file_write_be32(f, 0) || file_write(SCN_FORM_TYPE, 1, 4, f) != 4) {
        *code = SCN_ERR_IO;
        file_close(f);
        return nullptr;
    }
    *code = SCN_OK;
    return f;
}

// Answers 1 as soon as the 12 header bytes fit; the chunks behind them are not looked at.
int scn_is_scene_file(const char* name)
{
    uint32_t code = 0, length = 0;
    FILE* f = scn_open_read(name, &code, &length);
    if (!f)
        return 0;
    file_close(f);
    return 1;
}

// ---- Chunk headers -------------------------------------------------------------
int scn_read_chunk_head(FILE* f, char id[4], uint32_t* length)
{
    char tag[4];
    uint32_t n = 0;
    if (file_read(tag, 1, 4, f) != 4 || !file_read_be32(f, &n))
        return 0;
    // The outputs are set only after both parts were read, so a failure leaves the caller's values
    // alone. The id gets no terminator and has to be compared with memcmp.
    memcpy(id, tag, 4);
    if (length)
        *length = n;
    return 1;
}

// The header is consumed even when the id differs, and its length is dropped, so a caller that
// needs either must use scn_read_chunk_head instead.
int scn_expect_chunk(FILE* f, const char* id)
{
    char tag[4];
    uint32_t length = 0;
    if (!scn_read_chunk_head(f, tag, &length))
        return 0;
    return memcmp(tag, id, 4) == 0;
}

int scn_write_chunk_head(FILE* f, const char* id, uint32_t length)
{
    return file_write(id, 1, 4, f) == 4 && file_write_be32(f, length);
}

// Writes a header with length 0 and hands back where that length lies, for scn_patch_length once
// the payload is written. For a chunk starting at offset 12, the stream stands at 20 after the
// header and the position is 16.
int scn_begin_chunk(FILE* f, const char* id, long* length_position)
{
    if (!scn_write_chunk_head(f, id, 0))
        return 0;
    long pos = file_tell(f);
    if (pos < 4)
        return 0;
    *length_position = pos - 4;
    return 1;
}

int scn_patch_length(FILE* f, long length_position)
{
    long here = file_tell(f);
    if (here < 0 || length_position < 0 || here < length_position + 4)
        return 0;
    // The length counts the payload only, not the id or the length field. With the field at 16 and
    // the stream at 120, it is 120 - 16 - 4 = 100.
    long length = here - length_position - 4;
    if (length > 0xFFFFFFFFL)
        return 0;
    if (file_seek(f, length_position) != 0)
        return 0;
    int ok = file_write_be32(f, static_cast<uint32_t>(length));
    // Back to the end of the chunk even when the length could not be written; otherwise the next
    // chunk would overwrite this one's payload.
    if (file_seek(f, here) != 0)
        return 0;
    return ok;
}

int scn_skip(FILE* f, uint32_t n)
{
    // Seeking past the end succeeds on a stream; a skip must not leave the file.
    long here = file_tell(f);
    long size = file_size(f);
    if (here < 0 || size < 0 || static_cast<uint64_t>(here) + n > static_cast<uint64_t>(size))
        return 0;
    return fseek(f, static_cast<long>(n), SEEK_CUR) == 0;
}

// ---- Numbers -----------------------------------------------------------------
int scn_read_u32(FILE* f, uint32_t* v) { return file_read_be32(f, v); }
int scn_write_u32(FILE* f, uint32_t v) { return file_write_be32(f, v); }
int scn_write_float(FILE* f, float v) { return file_write_be_float(f, v); }

// A value that is not finite makes the file a damaged one, as the renderer
// takes it: no number of an object, a frame, a material or a light may be one.
int scn_read_float(FILE* f, float* v)
{
    float x = 0;
    if (!file_read_be_float(f, &x) || !std::isfinite(x))
        return 0;
    *v = x;
    return 1;
}

// Stops at the first bad value; the elements before it have already been stored in v.
int scn_read_floats(FILE* f, float* v, int n)
{
    for (int i = 0; i < n; i++)
        if (!scn_read_float(f, &v[i]))
            return 0;
    return 1;
}

int scn_write_floats(FILE* f, const float* v, int n)
{
    for (int i = 0; i < n; i++)
        if (!file_write_be_float(f, v[i]))
            return 0;
    return 1;
}

// ---- Strings ----------------------------------------------------------------
int scn_read_string(FILE* f, char* buffer, size_t size)
{
    uint16_t n = 0;
    if (!file_read_be16(f, &n))
        return 0;
    // The whole stored text is read, however small the buffer, so that the stream ends up at the
    // next field. A null buffer or size 0 thus skips the string.
    std::string text(n, '\0');
    if (n && file_read(text.data(), 1, n, f) != n)
        return 0;
    if (!buffer || size == 0)
        return 1;
    // The text ends at its first NUL or after n bytes, then is cut to leave room for the
    // terminator: "Kugel" read into 4 bytes becomes "Kug".
    size_t keep = strnlen(text.c_str(), n);
    if (keep > size - 1)
        keep = size - 1;
    memcpy(buffer, text.data(), keep);
    buffer[keep] = '\0';
    return 1;
}

// The length field has 16 bits, so a longer text is cut to 65535 bytes. A null text is stored like
// an empty one, as length 0 with no bytes after it.
int scn_write_string(FILE* f, const char* text)
{
    size_t n = text ? strlen(text) : 0;
    if (n > 0xFFFF)
        n = 0xFFFF;
    if (!file_write_be16(f, static_cast<uint16_t>(n)))
        return 0;
    return n == 0 || file_write(text, 1, n, f) == n;
}

// ---- Range lists ---------------------------------------------------------------
// Sets bits lo..hi (within the set's bytes) a byte at a time where it can.
static void set_bit_range(BitSet* set, int64_t lo, int64_t hi)
{
    // Single bits up to the next byte boundary, whole bytes, then the rest: 5..20 sets 5 to 7
    // singly, byte 1 (8..15) at once and 16 to 20 singly. The byte store has no bounds check of
    // its own, so the caller must clamp lo and hi first. The 64-bit counters keep lo++ from
    // overflowing at the top of the 32-bit range.
    while (lo <= hi && (lo & 7))
        bits_set(set, static_cast<int32_t>(lo++));
    while (lo + 7 <= hi) {
        set->bytes[lo >> 3] = 0xFF;
        lo += 8;
    }
    while (lo <= hi)
        bits_set(set, static_cast<int32_t>(lo++));
}

// Reads pairs of first and last index into a bit set and turns that into a range list, so
// overlapping or unsorted pairs merge and no index counts twice. When no member remains, it
// succeeds with a null list and count 0. Otherwise the caller owns the list.
int scn_read_ranges(FILE* f, int32_t upper_bound, RangeList** ranges, int32_t* member_count, uint32_t* code)
{
    *ranges = nullptr;
    *member_count = 0;
    uint32_t k = 0;
    // k counts the numbers, not the pairs, so an odd k would leave half a pair.
    if (!file_read_be32(f, &k) || (k & 1u)) {
        *code = SCN_ERR_IO;
        return 0;
    }
    BitSet* work = bits_create(0, upper_bound < -1 ? -1 : upper_bound);
    if (!work) {
        *code = SCN_ERR_MEMORY;
        return 0;
    }
    for (uint32_t i = 0; i < k; i += 2) {
        uint32_t a = 0, b = 0;
        if (!file_read_be32(f, &a) || !file_read_be32(f, &b)) {
            bits_free(work);
            *code = SCN_ERR_IO;
            return 0;
        }
        // Indices outside the work set are dropped.
        int64_t lo = static_cast<int32_t>(a), hi = static_cast<int32_t>(b);
        // With a set that ends at 9, the pair 7..12 becomes 7..9. A pair wholly outside ends with
        // lo above hi and sets nothing, but its numbers are still read, which keeps the stream in
        // step.
        if (lo < 0)
            lo = 0;
        if (hi > work->max)
            hi = work->max;
        set_bit_range(work, lo, hi);
    }
    int32_t members = bits_count_range(work, 0, work->max);
    RangeList* out = nullptr;
    if (members > 0) {
        out = bits_to_ranges(work);
        if (!out) {
            bits_free(work);
            *code = SCN_ERR_MEMORY;
            return 0;
        }
    }
    bits_free(work);
    *ranges = out;
    *member_count = members;
    return 1;
}

// Writes the count of values and then the values, the form that scn_read_ranges takes.
int scn_write_ranges(FILE* f, const RangeList* ranges, uint32_t* code)
{
    int k = bits_ranges_count(ranges, nullptr);
    if (!file_write_be32(f, static_cast<uint32_t>(k))) {
        *code = SCN_ERR_IO;
        return 0;
    }
    for (int i = 0; i < k; i++)
        if (!file_write_be32(f, static_cast<uint32_t>(ranges[i]))) {
            *code = SCN_ERR_IO;
            return 0;
        }
    return 1;
}

// ---- INFO -------------------------------------------------------------------
int scn_read_info(FILE* f, SceneInfo* info, uint32_t* code)
{
    char id[4];
    uint32_t length = 0;
    if (!scn_read_chunk_head(f, id, &length)) {
        *code = SCN_ERR_IO;
        return 0;
    }
    if (memcmp(id, SCN_CHUNK_INFO, 4) != 0) {
        *code = SCN_ERR_NO_INFO;
        return 0;
    }
    // Filled locally first, so that *info changes only when the whole chunk was read.
    SceneInfo in{};
    if (length < SCN_INFO_LENGTH || !file_read_be16(f, &in.major) || !file_read_be16(f, &in.minor) ||
        !file_read_be32(f, &in.count) || !file_read_be32(f, &in.point_sum) || !file_read_be32(f, &in.topo_sum)) {
        *code = SCN_ERR_IO;
        return 0;
    }
    // A longer INFO of a later format: its extra bytes are skipped.
    if (length > SCN_INFO_LENGTH && !scn_skip(f, length - SCN_INFO_LENGTH)) {
        *code = SCN_ERR_IO;
        return 0;
    }
    *info = in;
    return 1;
}

int scn_write_info(FILE* f, const SceneInfo* info, uint32_t* code, long* info_position)
{
    // This is the start of the chunk header, not of its length field as in scn_begin_chunk. The
    // length is fixed, so nothing needs patching.
    long pos = file_tell(f);
    if (pos < 0 || !scn_write_chunk_head(f, SCN_CHUNK_INFO, SCN_INFO_LENGTH) || !file_write_be16(f, info->major) ||
        !file_write_be16(f, info->minor) || !file_write_be32(f, info->count) || !file_write_be32(f, info->point_sum) ||
        !file_write_be32(f, info->topo_sum)) {
        *code = SCN_ERR_IO;
        return 0;
    }
    if (info_position)
        *info_position = pos;
    return 1;
}

// ---- Object identifiers ---------------------------------------------------------
uint32_t scn_object_id(const ListNode* written_list, const QVL_OBJEKT* o)
{
    if (!o)
        return SCN_NO_ID;
    // The identifier is the object's place in the list, counted from 0: the third entry gets 2.
    // The list must therefore only grow at its end during a write, or identifiers already in the
    // file would point to other objects.
    uint32_t i = 0;
    for (const ListNode* n = written_list; n; n = n->next, i++)
        if (reinterpret_cast<const QVL_OBJEKT*>(n->data) == o)
            return i;
    return SCN_NO_ID;
}

// ---- Records --------------------------------------------------------------------
void scn_free_pending_binding(ScenePendingBinding* b)
{
    if (!b)
        return;
    // The binding owns its range list.
    free(b->ranges);
    free(b);
}

static void free_binding_list(ListNode* list)
{
    for (ListNode* n = list; n; n = n->next)
        scn_free_pending_binding(reinterpret_cast<ScenePendingBinding*>(n->data));
    list_free(list);
}

// Frees the record with both binding lists and their bindings. The material list holds plain
// identifiers, so only its nodes go. The object itself stays, and the record is not taken out of
// the reader's list.
void scn_free_read_record(SceneReadRecord* r)
{
    if (!r)
        return;
    list_free(r->materials);
    free_binding_list(r->bindings);
    free_binding_list(r->texture_bindings);
    free(r);
}

void scn_free_read_records(SceneReaderState* rs)
{
    for (ListNode* n = rs->records; n; n = n->next)
        scn_free_read_record(reinterpret_cast<SceneReadRecord*>(n->data));
    list_free(rs->records);
    rs->records = nullptr;
    // current may point to one of the records just freed.
    rs->current = nullptr;
}

// Frees what the state holds before clearing it, so the state must have been initialised before
// the first call. Of gmats only the list nodes are freed, not what they refer to.
void scn_reader_reset(SceneReaderState* rs)
{
    scn_free_read_records(rs);
    list_free(rs->gmats);
    *rs = SceneReaderState{};
}

SceneReadRecord* scn_new_read_record(SceneReaderState* rs, QVL_OBJEKT* o, uint32_t id)
{
    auto* r = static_cast<SceneReadRecord*>(calloc(1, sizeof(SceneReadRecord)));
    if (!r)
        return nullptr;
    r->object = o;
    r->id = id;
    // calloc leaves 0 here, which is a valid identifier (the first object written), so unset
    // references need the explicit "none" value.
    r->father = SCN_NO_ID;
    for (uint32_t& w : r->words)
        w = SCN_NO_ID;
    // New records go to the front, so the searches below meet the newest first. If this fails, the
    // record is freed and current keeps its old value.
    if (!list_push_front(&rs->records, reinterpret_cast<intptr_t>(r))) {
        free(r);
        return nullptr;
    }
    rs->current = r;
    return r;
}

// Searches by the object's address; the identifier plays no part.
SceneReadRecord* scn_find_read_record_by_id(const SceneReaderState* rs, const QVL_OBJEKT* o)
{
    if (!o)
        return nullptr;
    for (ListNode* n = rs->records; n; n = n->next) {
        auto* r = reinterpret_cast<SceneReadRecord*>(n->data);
        if (r->object == o)
            return r;
    }
    return nullptr;
}

QVL_OBJEKT* scn_find_object_by_id(const SceneReaderState* rs, uint32_t id)
{
    if (id == SCN_NO_ID)
        return nullptr;
    for (ListNode* n = rs->records; n; n = n->next) {
        auto* r = reinterpret_cast<SceneReadRecord*>(n->data);
        // Sequence records are passed over, so their identifiers never answer an object. If two
        // records share an identifier, the newer one wins.
        if (!r->is_sequence && r->id == id)
            return r->object;
    }
    return nullptr;
}

// An object without a record is silently ignored.
void scn_record_set_father(SceneReaderState* rs, const QVL_OBJEKT* o, uint32_t father)
{
    if (SceneReadRecord* r = scn_find_read_record_by_id(rs, o))
        r->father = father;
}

int scn_record_add_material(SceneReaderState* rs, const QVL_OBJEKT* o, uint32_t id)
{
    SceneReadRecord* r = scn_find_read_record_by_id(rs, o);
    // No record counts as success here, unlike in the binding functions; 0 means only that the
    // append failed.
    if (!r)
        return 1;
    if (!list_append(&r->materials, static_cast<intptr_t>(id)))
        return 0;
    r->material_count++;
    return 1;
}

// On 1 the record owns the binding and frees it in scn_free_read_record. On 0 nothing was stored
// and the binding still belongs to the caller.
int scn_record_add_binding(SceneReaderState* rs, const QVL_OBJEKT* o, ScenePendingBinding* b)
{
    SceneReadRecord* r = scn_find_read_record_by_id(rs, o);
    if (!r)
        return 0;
    if (!list_append(&r->bindings, reinterpret_cast<intptr_t>(b)))
        return 0;
    r->binding_count++;
    return 1;
}

int scn_record_add_texture_binding(SceneReaderState* rs, const QVL_OBJEKT* o, ScenePendingBinding* b)
{
    SceneReadRecord* r = scn_find_read_record_by_id(rs, o);
    if (!r)
        return 0;
    if (!list_append(&r->texture_bindings, reinterpret_cast<intptr_t>(b)))
        return 0;
    // Raised only after the append succeeded, so the count matches the list. Ownership passes as
    // in scn_record_add_binding.
    r->texture_binding_count++;
    return 1;
}
