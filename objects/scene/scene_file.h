// The scene file: a FORM of type QRVL holding a flat run of chunks (a 4-byte
// identifier and a big-endian u32 payload length each). This header holds
// the container: opening, chunk headers, patched lengths, strings, range
// lists, the INFO chunk, result codes, object identifiers and the records
// the reader keeps per object read. The scene code reaches the progress
// window and the animation subsystem through objects/system/services.h.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/scene_ids.h"
#include "base/util.h"

struct ListNode;
struct QVL_OBJEKT;
struct GEO_OBJEKT;
struct SequenceRecord;

// Result codes of every scene-file operation.
enum {
    SCN_OK = 0,
    SCN_ERR_OPEN = 1,       // the file cannot be opened or created
    SCN_ERR_NOT_SCENE = 2,  // no "FORM" or no "QRVL"
    SCN_ERR_IO = 3,         // read/write error, short or damaged file
    SCN_ERR_NOT_JOB = 4,    // no "JOB2"
    SCN_ERR_MEMORY = 10,
    SCN_ERR_NO_INFO = 11,  // the first chunk is not INFO
    SCN_ERR_LINK = 12,     // the links between the objects read could not be restored
};

constexpr uint32_t SCN_NO_ID = SCN_OBJECT_NONE;
enum { SCN_INFO_LENGTH = 16, SCN_FORMAT_MAJOR = 1, SCN_FORMAT_MINOR = 3 };
enum { SCN_RECORD_WORDS = 32, SCN_NAME_MAX = 256 };

struct SceneInfo {
    uint16_t major;
    uint16_t minor;
    uint32_t count;      // top-level chunks after INFO
    uint32_t point_sum;  // XOR of the point checksums
    uint32_t topo_sum;   // XOR of the topology checksums
};

// A material binding of a body read from a file, applied after the read.
struct ScenePendingBinding {
    uint32_t id;        // identifier of the material or texture object
    int32_t count;      // member count of the triangles
    RangeList* ranges;  // the triangles (heap; null when empty)
};

// One per object (or sequence) read, newest first in the reader's list.
struct SceneReadRecord {
    QVL_OBJEKT* object;        // the object, or null for a sequence
    SequenceRecord* sequence;  // the sequence record of a sequence chunk
    uint32_t id;               // SCN_NO_ID for a sequence
    uint32_t father;           // SCN_NO_ID: none
    int32_t material_count;
    ListNode* materials;  // data: identifiers
    int32_t binding_count;
    ListNode* bindings;  // ScenePendingBinding* (kind 0)
    int32_t texture_binding_count;
    ListNode* texture_bindings;  // ScenePendingBinding* (kind 1)
    int32_t is_sequence;
    uint32_t words[SCN_RECORD_WORDS];  // chunk-dependent; SCN_NO_ID when unset
};

// The progress slice [low, high] of the chunk being read or written.
struct SceneSlice {
    float low;
    float high;
};

// Reader state of one read: made by the read and handed to every chunk
// reader, so that no read sees another's records.
struct SceneReaderState {
    SceneInfo info;
    uint32_t next_id;          // identifier of the next object chunk
    ListNode* records;         // SceneReadRecord*, newest first
    SceneReadRecord* current;  // the record made last
    GEO_OBJEKT* camera;        // the camera read, or none
    char camera_name[SCN_NAME_MAX];
    char last_name[SCN_NAME_MAX];
    ListNode* gmats;           // GRUND_MAT objects read, in reading order
    uint64_t file_size;        // size of the file being read
    uint64_t surface_samples;  // Bezier surface samples the file has been given so far
    SceneSlice slice;          // the progress slice of the current chunk
};

// The current scene file name (empty at start).
extern char scn_current_name[SCN_NAME_MAX];

// Opening.
FILE* scn_open_read(const char* name, uint32_t* code, uint32_t* form_length);
FILE* scn_open_write(const char* name, uint32_t* code);
int scn_is_scene_file(const char* name);

// Chunk headers and lengths.
int scn_read_chunk_head(FILE* f, char id[4], uint32_t* length);
int scn_expect_chunk(FILE* f, const char* id);
int scn_write_chunk_head(FILE* f, const char* id, uint32_t length);
// Writes a header with a zero length and gives the position of that length.
int scn_begin_chunk(FILE* f, const char* id, long* length_position);
int scn_patch_length(FILE* f, long length_position);
int scn_skip(FILE* f, uint32_t n);

// Strings: u16 length and the bytes. The reader stores at most size - 1
// bytes and a terminating zero; longer texts are cut.
int scn_read_string(FILE* f, char* buffer, size_t size);
int scn_write_string(FILE* f, const char* text);

// Range lists: u32 word count k and k words (pairs first, last). The reader
// keeps indices 0..upper_bound; an odd k is a damaged file (code 3).
int scn_read_ranges(FILE* f, int32_t upper_bound, RangeList** ranges, int32_t* member_count, uint32_t* code);
int scn_write_ranges(FILE* f, const RangeList* ranges, uint32_t* code);

// INFO.
int scn_read_info(FILE* f, SceneInfo* info, uint32_t* code);
int scn_write_info(FILE* f, const SceneInfo* info, uint32_t* code, long* info_position);

// Numbers. The float readers refuse (0) a value that is not finite (a NaN
// or an infinity): the file is then a damaged one (code 3).
int scn_read_u32(FILE* f, uint32_t* v);
int scn_read_float(FILE* f, float* v);
int scn_read_floats(FILE* f, float* v, int n);
int scn_write_u32(FILE* f, uint32_t v);
int scn_write_float(FILE* f, float v);
int scn_write_floats(FILE* f, const float* v, int n);

// Object identifiers.
uint32_t scn_object_id(const ListNode* written_list, const QVL_OBJEKT* o);

// Records of the reader, kept in the reader state rs of one read.
// scn_reader_reset frees what rs holds (the objects stay) and clears it.
void scn_reader_reset(SceneReaderState* rs);
SceneReadRecord* scn_new_read_record(SceneReaderState* rs, QVL_OBJEKT* o, uint32_t id);
SceneReadRecord* scn_find_read_record_by_id(const SceneReaderState* rs, const QVL_OBJEKT* o);
QVL_OBJEKT* scn_find_object_by_id(const SceneReaderState* rs, uint32_t id);
void scn_record_set_father(SceneReaderState* rs, const QVL_OBJEKT* o, uint32_t father);
int scn_record_add_material(SceneReaderState* rs, const QVL_OBJEKT* o, uint32_t id);
int scn_record_add_binding(SceneReaderState* rs, const QVL_OBJEKT* o, ScenePendingBinding* b);
int scn_record_add_texture_binding(SceneReaderState* rs, const QVL_OBJEKT* o, ScenePendingBinding* b);
void scn_free_pending_binding(ScenePendingBinding* b);
// Frees one record's lists and the record.
void scn_free_read_record(SceneReadRecord* r);
// Frees every record of rs (the objects stay).
void scn_free_read_records(SceneReaderState* rs);

// ---- Whole scenes ----------------------------------------------------------------
// Kind set: bit c set = object chunks of class c are read.
using SceneKindSet = uint32_t;
constexpr SceneKindSet SCN_ALL_KINDS = 0xFFFFFu;

// Readers: 1, or 0 with the code set. A failed read leaves the scene in
// memory as it was. On success the three entry points make name the current
// scene file name; scn_read_scene_file itself leaves it alone.
int scn_read_scene(const char* name, uint32_t* code, int add_to_pkl);
int scn_read_kind_set(const char* name, uint32_t* code);  // materials and fog
int scn_read_kinds(const char* name, uint32_t* code, int count, const int* class_ids);
int scn_read_scene_file(const char* name, uint32_t* code, SceneKindSet kinds, int read_sequences, int add_to_pkl);
// Writers: the objects of the list (QVL_OBJEKT*) of the written kinds;
// scn_save_scene also every sequence and sets the current name. A failed
// write removes the partial file.
int scn_save_scene(const char* name, uint32_t* code, ListNode* objects);
int scn_write_scene(const char* name, uint32_t* code, ListNode* objects);
int scn_write_scene_file(const char* name, uint32_t* code, ListNode* objects, ListNode* sequences);
int scn_is_written_kind(const QVL_OBJEKT* o);
