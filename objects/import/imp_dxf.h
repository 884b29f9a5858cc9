// The DXF reader: the 3DFACE entities of a DXF text file as one triangle
// body. Everything else in the file is read over.
#pragma once

#include <cstddef>
#include <cstdio>

struct GEO_OBJEKT;
struct Vec3;

// Size of the message buffers the readers write into.
enum { IMP_MSG_SIZE = 300 };

// Points of an imported body closer than this on every axis are melted.
constexpr float DXF_MELT_DISTANCE = 0.00001f;

// Opens the file and reads its first group, which must be code 0 with a
// value beginning with "SECTION". The open file, or null with the message
// in msg (IMP_MSG_SIZE bytes): "Datei %s nicht gefunden", "keine Dxf-Datei",
// "Falscher Gruppencode!\n" or "Keine SECTION!\n".
FILE* dxf_open(const char* name, char* msg);
// Reads one group: the code line (at most 256 characters) and the value
// line (at most size - 1 characters, ended by a zero byte in value); the
// rest of a longer line is read over, so codes and values stay paired. The
// code as a decimal integer (INT_MAX for one beyond the range of an int),
// or -1 when a line cannot be read. Comment groups (code 999) are read over
// wherever they stand.
int dxf_read_group(FILE* f, char* value, size_t size);
// Reads the next 3DFACE into the body: 1 when a face was read, -1 at the
// end of the file, 0 on failure (message in msg; "keine Dxf-Datei" for a
// corner whose number is not finite or lies beyond the range of a float, as
// "nan", "inf" or "1e999"). A code 0 before all four corners are given ends
// the face: with three corners it is a triangle, else it is dropped; that
// group starts the next entity.
int dxf_read_face(GEO_OBJEKT* body, FILE* f, char* msg);
// Appends the face p[0..3] to the body: three points and the triangle
// (p0, p1, p2), and when p3 lies farther than 0.00001 from p2 a fourth point
// and the triangle (p0, p2, p3). 1, or 0 with the message "Kein Speicher".
int dxf_add_face(GEO_OBJEKT* body, const Vec3* p, char* msg);
void dxf_close(FILE* f);
// 1 when the file exists and dxf_open accepts it.
int imp_is_dxf(const char* name);
// Reads a whole DXF file into a new triangle body named after the file (its
// name without directory): the faces are gathered first and the body is
// made once. The body, or null with the message in msg; no body is left
// behind on failure or when the file holds no face.
GEO_OBJEKT* imp_read_dxf(const char* name, char* msg);
// As imp_read_dxf, with the points melted before the body is made: the body
// is the one drei_melt_points (DXF_MELT_DISTANCE, all points) makes of
// imp_read_dxf's body, its points and triangles in the same order, found
// through a grid of cells in place of comparing every pair.
GEO_OBJEKT* imp_read_dxf_melted(const char* name, char* msg);
