// The chunk readers and writers of the scene file, shared by the top-level
// reader and writer. Readers are called after the top level has read the
// chunk's header; they answer the new object (or 1) and set the code on
// failure, having deleted what they made. Writers write the whole chunk,
// header included, and patch its length. Every reader takes the state of
// its read and every writer the state of its write as the first argument.
#pragma once
#include <cstdint>
#include <cstdio>

#include "objects/scene/scene_file.h"

struct ListNode;
struct QVL_OBJEKT;
struct GEO_OBJEKT;

// Writer state of one write, made by the write.
struct SceneWriterState {
    ListNode* written;  // the written-object list (QVL_OBJEKT*)
    SceneSlice slice;   // the progress slice of the current chunk
};

// Bytes left in the file after the current position (0 on error).
uint64_t scn_remaining(FILE* f);
// Deletes an object made by a failing chunk reader, with its record.
void scn_discard_object(SceneReaderState* rs, QVL_OBJEKT* o);
// The identifier of an object in the written-object list.
uint32_t scn_written_id(const SceneWriterState* ws, const QVL_OBJEKT* o);
// Geometric objects' progress: fraction i / n of the first (points) or
// second (triangles) half of the chunk's slice.
void scn_progress_points(const SceneSlice* slice, int i, int n, int second_half);

// Geometry chunks.
int scn_write_robj(FILE* f, QVL_OBJEKT* o, uint32_t* code);
QVL_OBJEKT* scn_read_object_head(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id);
int scn_read_ksys(FILE* f, float* values);  // 13 floats
int scn_write_ksys(FILE* f, GEO_OBJEKT* o);
int scn_read_pktm(SceneReaderState* rs, FILE* f, uint32_t* code, GEO_OBJEKT* o);
int scn_write_pktm(SceneWriterState* ws, FILE* f, uint32_t* code, GEO_OBJEKT* o);
GEO_OBJEKT* scn_read_geometry(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id);
GEO_OBJEKT* scn_read_old_geometry(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id);
// The container of POLY, POL2, RKAM, LGH1 and LGH2: RGEO for files of
// version 1.0 to 1.2, else RGE1; the payload always in the RGE1 form.
GEO_OBJEKT* scn_read_versioned_geometry(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id);
int scn_write_geometry(SceneWriterState* ws, FILE* f, uint32_t* code, GEO_OBJEKT* o);

QVL_OBJEKT* scn_read_drei(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_dre1(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_dre2(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_poly(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id);
QVL_OBJEKT* scn_read_rbez(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_txo1(SceneReaderState* rs, FILE* f, uint32_t* code);
int scn_write_dre2(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);
int scn_write_poly(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);
int scn_write_pol2(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);
int scn_write_rbez(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);
int scn_write_txo1(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);

// Materials, fog, cameras, lights.
QVL_OBJEKT* scn_read_gmat(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id);
QVL_OBJEKT* scn_read_surf(SceneReaderState* rs, FILE* f, uint32_t* code, int class_id);
QVL_OBJEKT* scn_read_nebl(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_txma(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_txm1(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_rkam(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_rka1(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_rka2(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_lgh1(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_lgh2(SceneReaderState* rs, FILE* f, uint32_t* code);
QVL_OBJEKT* scn_read_lgh3(SceneReaderState* rs, FILE* f, uint32_t* code);
int scn_write_gmat(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);
int scn_write_surf(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);
int scn_write_nebl(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);
int scn_write_txm1(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);
int scn_write_rka2(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);
int scn_write_lgh3(SceneWriterState* ws, FILE* f, uint32_t* code, QVL_OBJEKT* o);

// Sequences (through the animation hooks).
int scn_write_seq1(SceneWriterState* ws, FILE* f, uint32_t* code, SequenceRecord* sequence);
int scn_read_sequ(SceneReaderState* rs, FILE* f, uint32_t* code);
int scn_read_seq1(SceneReaderState* rs, FILE* f, uint32_t* code);
