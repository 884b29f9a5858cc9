// What the readers of the older Qvl2 files (objects/import/imp_qvl2*.cpp)
// share among themselves: the state of one import, the big-endian reading
// helpers with the smallest sizes of the files' records, the centring, and
// the reader of each kind of file that the top level (imp_qvl2.cpp) calls.
// Nothing outside those files includes this header.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/vec.h"
#include "objects/geo/geo_objekt.h"
#include "objects/import/imp_qvl2.h"

namespace qvl2 {

// ---- State of one import ----------------------------------------------------------
struct ReadMaterial {
    QVL_OBJEKT* material;
    int texdef;  // texture definition, 0-based; -1 for none
};
struct TextureRead {
    int type = 0, number = 0;  // number: the texture number m of the record
    Vec3 a{}, b{}, k{};
    float du = 0, dv = 0, u = 0, v = 0;
};
// A texture record gets its texture object only when triangles are bound
// with it: building one (with its wire model) costs far more than reading
// the record, and most records of a file may be used by no triangle.
struct ReadTexture {
    TextureRead record;
    GEO_OBJEKT* object;  // null until made
    bool used;
};
struct ImportState {
    std::vector<int> keys;  // the file's attribute per triangle of the body
    std::vector<ReadTexture> textures;
    std::vector<ReadMaterial> materials;
    int first_attribute = 0;
    const ImpQuestions* questions = nullptr;  // null: every question answered no
};

// ---- Reading (imp_qvl2.cpp) -------------------------------------------------------
bool be16(FILE* f, uint16_t* v);
bool be32(FILE* f, uint32_t* v);
bool ffp(FILE* f, float* v);
bool ffp_vec(FILE* f, Vec3* v);

// Whether the rest of the file can hold the given number of bytes. The
// counts at the head of a record list are checked with the smallest size of
// their records before anything is made for them, so that a short file
// cannot have thousands of records set up that it never holds.
bool bytes_left(FILE* f, uint64_t needed);

// The smallest records of the files, in bytes.
constexpr uint64_t TRIANGLE_RECORD = 10;
constexpr uint64_t POINT_RECORD = 12;
constexpr uint64_t GROUP_RECORD = 8;     // length, unused word, the closing pair
constexpr uint64_t TEXTURE_RECORD = 58;  // three words, 13 reals
constexpr uint64_t SURFACE_DEF = 18 * 4 + 2;
constexpr uint64_t TEXTURE_DEF = 2 + 32 * 2 + 2 + 2;
constexpr uint64_t MATERIAL_RECORD = 3 * 4 + 2 + 2 + 2;
constexpr uint64_t POLYGON_RECORD = 2 + 4 + 2;
constexpr uint64_t POLYGON_POINT = 8;
constexpr uint64_t LIGHT_RECORD = 6 * 4 + 4;
constexpr uint64_t SPOT_PART = 4 * 4;

// A unit axis from a file vector; a vector of no length leaves the axis at
// its default.
void axis_or_default(Vec3* v, const Vec3& fallback);
// The origin goes to the middle of the box of the object with its sons; the
// points (and the sons) keep their place in the world.
void centre_object(GEO_OBJEKT* o);

// ---- Object file (imp_qvl2_object.cpp) --------------------------------------------
// Reads the object file after its tag into the body. 1, or 0 with the
// status: 3 for a read error or a wrong structure, 2 when memory runs out.
int read_object(ImportState* st, FILE* f, GEO_OBJEKT* body, int* status);
// Deletes the texture objects the import made (with unused_only, those no
// triangle was bound with) and forgets the texture records.
void delete_texture_objects(ImportState* st, bool unused_only);
// Binds the read materials and texture records to the body's triangles by
// the file's attribute of each.
void assign_materials(ImportState* st, GEO_OBJEKT* body);

// ---- Material file (imp_qvl2_materials.cpp) ---------------------------------------
// Reads the material file after its tag. 1, or 0 with the status; the
// materials made are kept in the state, and taken back on failure.
int read_materials(ImportState* st, FILE* f, int* status);

// ---- Polygon and camera files (imp_qvl2_polygons.cpp, imp_qvl2_camera.cpp) -------
// The polygons after the tag: the first, or null with the status.
GEO_OBJEKT* read_polygons(FILE* f, int* status);
// The camera and its lights after the tag: the camera, or null with the status.
GEO_OBJEKT* read_camera(FILE* f, bool ka1, int* status);
// Hands the imported camera over to a camera that was there before.
GEO_OBJEKT* hand_over_camera(GEO_OBJEKT* cam);

}  // namespace qvl2
