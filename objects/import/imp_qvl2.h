// Import of the older Qvl2 files: object files (triangle bodies with
// spheres, point groups and texture projections) with their material files,
// polygon files and camera files with lights; any other file is tried as a
// DXF file (objects/import/imp_dxf.h).
#pragma once

#include <cstdint>
#include <cstdio>

#include "objects/import/imp_dxf.h"

struct QVL_OBJEKT;

// Status codes of the importer.
enum {
    IMP_OK = 0,
    IMP_ERR_FILE = 1,       // error inside a material file
    IMP_ERR_CREATE = 2,     // an object could not be created
    IMP_ERR_TYPE = 3,       // unknown file type, or a read error
    IMP_ERR_NOT_FOUND = 4,  // file not found
    IMP_ERR_MATERIAL = 5,   // material file missing or wrong
    IMP_ERR_STRUCTURE = 6,  // wrong body structure
};

// The text the file menu shows for a status, or null for 0.
const char* imp_status_text(int status);

// The value of an FFP word (base/ffp.h).
double imp_ffp_to_double(uint32_t word);
// Reads a big-endian FFP word: 1 with its value, or 0 on a short read.
int imp_read_ffp(FILE* f, float* value);

// The questions an import puts to the user, asked by the caller; a null
// record or slot answers every question no (0).
struct ImpQuestions {
    // A yes/no question: non-zero for yes.
    int (*ask_yes_no)(void* context, const char* question);
    // A requester of n numbers under their labels, preset with the values:
    // non-zero with the values entered, 0 on cancel.
    int (*ask_values)(void* context, const char* title, int n, const char* const* labels, int32_t* values);
    void* context;
};

// Imports one file; the new top object (the body, the first polygon, the
// camera or the DXF body), or null with the status. A failed import leaves
// no object of its own behind. msg (IMP_MSG_SIZE bytes, may be null) gets
// the DXF reader's message when a file read as DXF fails, else stays empty;
// the caller shows it before the text of the status.
QVL_OBJEKT* imp_read_qvl2_project(const char* name, int* status, const ImpQuestions* questions, char* msg);
// Reads the material file of a file (the same name with the extension
// "mat") and creates its materials: 1, or 0 with the status (4 when it does
// not open, 3 when it is no material file, else the material reader's).
int imp_read_qvl2_materials(const char* name, int* status);

// The values of "Kugel-Feinheit:" kept from one import to the next (rings,
// segments; 10 and 10 at the start).
extern int32_t imp_sphere_fineness[2];
