// The DXF reader: 3DFACE entities as one triangle body, over hand-made
// fixtures with LF and with CR LF line ends.
#include <array>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>

#include "objects/import/imp_dxf.h"
#include "objects/import/imp_qvl2.h"
#include "tests/objects/scene_fixture.h"

namespace {

std::string fixture(const char* name) { return std::string(QVL3_FIXTURES) + "/" + name; }

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ImpDxf : public SceneWorld, public ::testing::WithParamInterface<bool> {
protected:
    std::string dir = scenetest::temp_path("dxf");
    std::vector<std::string> made;

    void TearDown() override
    {
        for (const std::string& p : made)
            remove(p.c_str());
        SceneWorld::TearDown();
    }

    // The fixture, with CR LF line ends when the parameter says so.
    std::string file(const char* name) { return write(name, slurp(fixture(name))); }

    // The text as a file, with CR LF line ends when the parameter says so.
    std::string write(const char* name, std::string text)
    {
        if (GetParam()) {
            std::string crlf;
            for (char c : text) {
                if (c == '\n')
                    crlf += '\r';
                crlf += c;
            }
            text = crlf;
        }
        std::string path = dir + "_" + name;
        std::ofstream(path, std::ios::binary) << text;
        made.push_back(path);
        return path;
    }

    static int bodies()
    {
        int n = 0;
        for (ListNode* l = ObjectWorld; l; l = l->next)
            n += obj_get_type(reinterpret_cast<QVL_OBJEKT*>(l->data)) == CLS_DREI_OBJEKT;
        return n;
    }
};

TEST_P(ImpDxf, CubeOfSixQuadrilateralsMeltsToEightPointsAndTwelveTriangles)
{
    std::string path = file("cube.dxf");
    char msg[IMP_MSG_SIZE] = "";
    GEO_OBJEKT* raw = imp_read_dxf(path.c_str(), msg);
    ASSERT_NE(raw, nullptr) << msg;
    EXPECT_EQ(geo_get_point_count(raw), 24);
    EXPECT_EQ(drei_get_triangle_count(raw), 12);
    EXPECT_STREQ(OBJ(raw)->name, path.substr(path.rfind('/') + 1).c_str());
    // The two triangles of each four-cornered face turn the way it does.
    for (int face = 0; face < 6; face++) {
        Vec3 n[2];
        for (int k = 0; k < 2; k++) {
            int a, b, c, x;
            ASSERT_TRUE(drei_get_triangle(raw, 2 * face + k, &a, &b, &c, &x));
            Vec3 p, q, r;
            geo_get_point(raw, a, &p);
            geo_get_point(raw, b, &q);
            geo_get_point(raw, c, &r);
            vec_sub(&q, &p);
            vec_sub(&r, &p);
            vec_cross(&q, &r, &n[k]);
        }
        EXPECT_GT(vec_dot(&n[0], &n[1]), 0) << "face " << face;
    }
    obj_delete(OBJ(raw));

    int status = -1;
    std::strcpy(msg, "x");
    QVL_OBJEKT* o = imp_read_qvl2_project(path.c_str(), &status, nullptr, msg);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(status, IMP_OK);
    GEO_OBJEKT* body = GEO(o);
    EXPECT_EQ(geo_get_point_count(body), 8);
    EXPECT_EQ(drei_get_triangle_count(body), 12);
    // Centred: the origin at the middle of the cube, the points in place.
    Vec3 origin;
    geo_get_world_origin(body, &origin);
    EXPECT_NEAR(origin.x, 0.5, 1e-6);
    EXPECT_NEAR(origin.y, 0.5, 1e-6);
    EXPECT_NEAR(origin.z, 0.5, 1e-6);
    Vec3 mn, mx;
    geo_subtree_bounds(body, &mn, &mx);
    EXPECT_NEAR(mn.x, 0, 1e-6);
    EXPECT_NEAR(mx.z, 1, 1e-6);
    for (int i = 0; i < 12; i++) {
        int a, b, c, x;
        ASSERT_TRUE(drei_get_triangle(body, i, &a, &b, &c, &x));
        EXPECT_TRUE(a != b && b != c && a != c) << i;
        EXPECT_LT(std::max({a, b, c}), 8);
    }
}

// The melting of the imported body through its grid of cells gives the body
// the pairwise melting gave: the points and triangles below are those the
// importer made before, for a file of shared corners, corners less than
// 0.00001 apart on every axis (melted), corners a little more apart (kept),
// a chain of corners each near the next but the first not near the last,
// faces that collapse, fourth corners about 0.00001 from the third, and
// corners on both sides of zero.
TEST_P(ImpDxf, MeltedBodyIsTheOneThePairwiseMeltingMade)
{
    std::string path = file("melt.dxf");
    char msg[IMP_MSG_SIZE] = "";
    GEO_OBJEKT* raw = imp_read_dxf(path.c_str(), msg);
    ASSERT_NE(raw, nullptr) << msg;
    EXPECT_EQ(geo_get_point_count(raw), 47);
    EXPECT_EQ(drei_get_triangle_count(raw), 21);
    obj_delete(OBJ(raw));

    int status = -1;
    QVL_OBJEKT* o = imp_read_qvl2_project(path.c_str(), &status, nullptr, msg);
    ASSERT_NE(o, nullptr) << msg;
    GEO_OBJEKT* body = GEO(o);
    const Vec3 origin = {0x1.000012p+2, 0x1p+2, -0x1.995d32p-19};
    const std::vector<Vec3> points = {
        {-0x1.000012p+2, -0x1p+2, 0x1.995d32p-19},   {-0x1.800024p+1, -0x1p+2, 0x1.995d32p-19},
        {-0x1.800024p+1, -0x1.8p+1, 0x1.995d32p-19}, {-0x1.000012p+2, -0x1.8p+1, 0x1.995d32p-19},
        {-0x1.000024p+1, -0x1p+2, 0x1.995d32p-19},   {-0x1.000024p+1, -0x1.8p+1, 0x1.995d32p-19},
        {-0x1.c00024p+1, -0x1p+1, 0x1.995d32p-19},   {-0x1.000048p+0, -0x1p+2, 0x1.995d32p-19},
        {-0x1.2p-18, -0x1p+2, 0x1.995d32p-19},       {-0x1.2p-18, -0x1.8p+1, 0x1.995d32p-19},
        {-0x1.000048p+0, -0x1.8p+1, 0x1.995d32p-19}, {-0x1.000048p+0, -0x1.4p+2, 0x1.995d32p-19},
        {-0x1.2p-18, -0x1.4p+2, 0x1.995d32p-19},     {0x1.ffff7p-1, -0x1p+2, 0x1.995d32p-19},
        {0x1.ffff7p-1, -0x1.8p+1, 0x1.995d32p-19},   {0x1.ffffb8p+0, -0x1.8p+1, 0x1.995d32p-19},
        {0x1.7fffdcp+1, -0x1p+2, 0x1.995d32p-19},    {0x1.ffffdcp+1, -0x1p+2, 0x1.995d32p-19},
        {0x1.ffffdcp+1, -0x1.8p+1, 0x1.995d32p-19},  {0x1.7fffdcp+1, -0x1p+1, 0x1.995d32p-19},
        {0x1.ffffdcp+1, -0x1p+1, 0x1.995d32p-19},    {0x1.ffffdcp+1, -0x1p+0, 0x1.995d32p-19},
        {0x1.00001ep+2, -0x1p+0, 0x1.995d32p-19},    {-0x1.c00024p+1, 0x1p+0, 0x1.995d32p-19},
        {-0x1.800024p+1, 0x1p+0, 0x1.995d32p-19},    {-0x1.800024p+1, 0x1p+1, 0x1.995d32p-19},
        {-0x1.bfffdp+1, 0x1p+1, 0x1.995d32p-19},     {-0x1.000016p+2, 0x1.8p+1, 0x1.ad7e8p-25},
        {-0x1.800024p+1, 0x1.8p+1, 0x1.995d32p-19},  {-0x1.800024p+1, 0x1p+2, 0x1.995d32p-19},
        {-0x1.00000ep+2, 0x1p+2, 0x1.d91e14p-18},    {-0x1.fffae6p+1, 0x1.4p+2, 0x1.995d32p-19},
        {-0x1.00001cp+2, 0x1p+2, -0x1.d91e14p-18},   {-0x1.000024p+1, 0x1.4p+2, 0x1.995d32p-19},
        {-0x1.000024p+1, 0x1p+2, 0x1.995d32p-19},
    };
    const std::vector<std::array<int, 3>> triangles = {
        {0, 1, 2},    {0, 2, 3},    {1, 4, 5},    {1, 5, 2},    {3, 2, 6},    {7, 8, 9},    {7, 10, 9},
        {7, 11, 12},  {13, 14, 15}, {16, 17, 18}, {19, 20, 21}, {19, 21, 22}, {23, 24, 25}, {23, 25, 26},
        {27, 28, 29}, {27, 29, 30}, {27, 31, 32}, {30, 31, 33}, {30, 33, 34},
    };
    Vec3 at;
    geo_get_world_origin(body, &at);
    EXPECT_EQ(std::vector<float>({at.x, at.y, at.z}), std::vector<float>({origin.x, origin.y, origin.z}));
    ASSERT_EQ(geo_get_point_count(body), int(points.size()));
    for (int i = 0; i < int(points.size()); i++) {
        Vec3 p;
        geo_get_point(body, i, &p);
        EXPECT_EQ(std::vector<float>({p.x, p.y, p.z}), std::vector<float>({points[i].x, points[i].y, points[i].z}))
            << "point " << i;
    }
    ASSERT_EQ(drei_get_triangle_count(body), int(triangles.size()));
    for (int i = 0; i < int(triangles.size()); i++) {
        int a, b, c, x;
        ASSERT_TRUE(drei_get_triangle(body, i, &a, &b, &c, &x));
        EXPECT_EQ((std::array<int, 3>{a, b, c}), triangles[i]) << "triangle " << i;
    }
}

// The grid's melting against the body's own pairwise melting on a file of
// many faces: corners on a lattice, each moved by one of a set of small
// steps below, at and above the melting distance, at large coordinates
// (where floats lie farther apart than the distance) and around multiples
// of small powers of ten and of two (where the cells of a grid begin).
TEST_P(ImpDxf, MeltedBodyEqualsTheBodysOwnMeltingOfManyFaces)
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const double steps[] = {0, 0, 0, 4e-6, -4e-6, 9e-6, -9.9e-6, 1e-5, -1e-5, 1.1e-5, 2e-5, -3e-5, 1.6e-4, 3.2e-4};
    const double bases[] = {0, 0.25, 0.5, -0.25, 1e-4, 1.6e-4, 3.2e-4, -1.6e-4, 1000, 123456.75, -1e7};
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    char number[40];
    for (int face = 0; face < 1500; face++) {
        text += "  0\n3DFACE\n";
        for (int c = 0; c < 4; c++)
            for (int axis = 0; axis < 3; axis++) {
                double v = bases[next(11)] + 0.25 * next(3) + steps[next(14)];
                snprintf(number, sizeof number, "%.9g", v);
                text += " " + std::to_string(axis + 1) + std::to_string(c) + "\n" + number + "\n";
            }
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    std::string path = write("many.dxf", text);

    char msg[IMP_MSG_SIZE] = "";
    GEO_OBJEKT* want = imp_read_dxf(path.c_str(), msg);
    ASSERT_NE(want, nullptr) << msg;
    int melted = drei_melt_points(want, DXF_MELT_DISTANCE, 0, geo_get_point_count(want) - 1, 0);
    GEO_OBJEKT* got = imp_read_dxf_melted(path.c_str(), msg);
    ASSERT_NE(got, nullptr) << msg;
    EXPECT_GT(melted, 300);
    ASSERT_EQ(geo_get_point_count(got), geo_get_point_count(want));
    for (int i = 0; i < geo_get_point_count(want); i++) {
        Vec3 p, q;
        geo_get_point(want, i, &p);
        geo_get_point(got, i, &q);
        ASSERT_EQ(std::vector<float>({q.x, q.y, q.z}), std::vector<float>({p.x, p.y, p.z})) << "point " << i;
    }
    ASSERT_EQ(drei_get_triangle_count(got), drei_get_triangle_count(want));
    for (int i = 0; i < drei_get_triangle_count(want); i++) {
        int a, b, c, x, d, e, f;
        drei_get_triangle(want, i, &a, &b, &c, &x);
        drei_get_triangle(got, i, &d, &e, &f, &x);
        ASSERT_EQ((std::array<int, 3>{d, e, f}), (std::array<int, 3>{a, b, c})) << "triangle " << i;
    }
    obj_delete(OBJ(want));
    obj_delete(OBJ(got));
}

// Every number the reader takes is a corner's coordinate (codes 10 to 33 of
// a 3DFACE). One that a body cannot hold (not finite, or beyond the range
// of a float) refuses the file with "keine Dxf-Datei", wherever it stands,
// whether the reader is called alone or through the importer, and leaves no
// body behind; numbers a float holds, tiny or large, are taken.
TEST_P(ImpDxf, NumbersABodyCannotHoldRefuseTheFile)
{
    const char* refused[] = {"nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999", "1e39", "3.5e38"};
    const struct {
        const char* text;
        float value;
    } taken[] = {{"1e-999", 0.0f}, {"-0", -0.0f}, {"1e38", 1e38f}, {"-3.4028234e38", -FLT_MAX}, {"1e-40", 1e-40f}};
    auto file_with = [&](int code, const char* value) {
        std::string t =
            "  0\nSECTION\n  2\nENTITIES\n  0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
            "12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n  0\n3DFACE\n";
        for (int c = 0; c < 4; c++)
            for (int axis = 1; axis <= 3; axis++) {
                int here = axis * 10 + c;
                t += std::to_string(here) + "\n" + (here == code ? value : std::to_string(c + axis)) + "\n";
            }
        return write("numbers.dxf", t + "  0\nENDSEC\n  0\nEOF\n");
    };
    for (int code : {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33}) {
        for (const char* value : refused) {
            SCOPED_TRACE(std::to_string(code) + " = " + value);
            std::string path = file_with(code, value);
            char msg[IMP_MSG_SIZE] = "";
            EXPECT_EQ(imp_read_dxf(path.c_str(), msg), nullptr);
            EXPECT_STREQ(msg, "keine Dxf-Datei");
            int status = -1;
            char imported[IMP_MSG_SIZE] = "";
            EXPECT_EQ(imp_read_qvl2_project(path.c_str(), &status, nullptr, imported), nullptr);
            EXPECT_EQ(status, IMP_ERR_TYPE);
            EXPECT_STREQ(imported, "keine Dxf-Datei");
            EXPECT_EQ(bodies(), 0);
        }
        for (const auto& t : taken) {
            SCOPED_TRACE(std::to_string(code) + " = " + t.text);
            char msg[IMP_MSG_SIZE] = "";
            GEO_OBJEKT* body = imp_read_dxf(file_with(code, t.text).c_str(), msg);
            ASSERT_NE(body, nullptr) << msg;
            // The second face's corner c is point 4 + c, as long as the
            // first face is a quadrilateral.
            Vec3 p;
            geo_get_point(body, 4 + code % 10, &p);
            float got = code / 10 == 1 ? p.x : code / 10 == 2 ? p.y : p.z;
            EXPECT_EQ(got, t.value);
            EXPECT_EQ(std::signbit(got), std::signbit(t.value));
            obj_delete(OBJ(body));
        }
    }
}

// A group code beyond the range of an int is none the reader knows and is
// read over: it is neither taken for the end of the file nor for a code 0
// that starts a face.
TEST_P(ImpDxf, CodesBeyondAnIntAreReadOver)
{
    const std::string face = "  0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n";
    std::string path =
        write("codes.dxf",
              "  0\nSECTION\n  2\nENTITIES\n4294967295\nx\n" + face + "4294967296\n3DFACE\n-4294967296\n3DFACE\n" +
                  "10\n5\n20\n5\n30\n5\n11\n6\n21\n5\n31\n5\n12\n6\n22\n6\n32\n5\n" + "  0\nENDSEC\n  0\nEOF\n");
    char msg[IMP_MSG_SIZE] = "";
    GEO_OBJEKT* body = imp_read_dxf(path.c_str(), msg);
    ASSERT_NE(body, nullptr) << msg;
    EXPECT_EQ(drei_get_triangle_count(body), 1);
    obj_delete(OBJ(body));
}

TEST_P(ImpDxf, TriangleFaceAndNumbersWhateverTheLocale)
{
    std::string path = file("triangle.dxf");
    const char* old = setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    bool german = setlocale(LC_NUMERIC, "de_DE.UTF-8") || setlocale(LC_NUMERIC, "de_DE.utf8");
    char msg[IMP_MSG_SIZE] = "";
    GEO_OBJEKT* body = imp_read_dxf(path.c_str(), msg);
    setlocale(LC_NUMERIC, saved.c_str());
    if (!german)
        GTEST_LOG_(INFO) << "no German locale: read under " << saved;
    ASSERT_NE(body, nullptr) << msg;
    EXPECT_EQ(geo_get_point_count(body), 3);
    EXPECT_EQ(drei_get_triangle_count(body), 1);
    Vec3 p;
    geo_get_point(body, 0, &p);
    EXPECT_FLOAT_EQ(p.x, 1000.0f);
    EXPECT_FLOAT_EQ(p.z, -2.5f);
    geo_get_point(body, 1, &p);
    EXPECT_FLOAT_EQ(p.y, 10.0f);
    geo_get_point(body, 2, &p);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
}

TEST_P(ImpDxf, FaceWithoutFourthCornerEndsAtTheNextEntity)
{
    std::string path = file("short_face.dxf");
    char msg[IMP_MSG_SIZE] = "";
    GEO_OBJEKT* body = imp_read_dxf(path.c_str(), msg);
    ASSERT_NE(body, nullptr) << msg;
    // The triangle of three corners, the full quadrilateral; the face of two
    // corners is dropped.
    EXPECT_EQ(geo_get_point_count(body), 3 + 4);
    EXPECT_EQ(drei_get_triangle_count(body), 1 + 2);
    Vec3 p;
    geo_get_point(body, 3, &p);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
}

// Two files read face by face side by side: each keeps its own place when
// a face of three corners ended at the next 3DFACE group.
TEST_P(ImpDxf, FilesReadSideBySideKeepTheirPlaces)
{
    auto text = [](int z) {
        std::string t = "  0\nSECTION\n  2\nENTITIES\n";
        for (int face = 0; face < 2; face++) {
            t += "  0\n3DFACE\n";
            for (int c = 0; c < 3; c++)
                t += " 1" + std::to_string(c) + "\n" + std::to_string(c) + "\n 2" + std::to_string(c) + "\n" +
                     std::to_string(face) + "\n 3" + std::to_string(c) + "\n" + std::to_string(z) + "\n";
        }
        return t + "  0\nENDSEC\n  0\nEOF\n";
    };
    std::string a = write("side_a.dxf", text(5)), b = write("side_b.dxf", text(7));
    char msg[IMP_MSG_SIZE] = "";
    FILE* fa = dxf_open(a.c_str(), msg);
    FILE* fb = dxf_open(b.c_str(), msg);
    ASSERT_TRUE(fa && fb) << msg;
    GEO_OBJEKT* ba = GEO(obj_create(CLS_DREI_OBJEKT));
    GEO_OBJEKT* bb = GEO(obj_create(CLS_DREI_OBJEKT));
    EXPECT_EQ(dxf_read_face(ba, fa, msg), 1);
    EXPECT_EQ(dxf_read_face(bb, fb, msg), 1);
    EXPECT_EQ(dxf_read_face(ba, fa, msg), 1);
    EXPECT_EQ(dxf_read_face(bb, fb, msg), 1);
    EXPECT_EQ(dxf_read_face(ba, fa, msg), -1);
    dxf_close(fa);
    dxf_close(fb);
    for (GEO_OBJEKT* body : {ba, bb}) {
        ASSERT_EQ(drei_get_triangle_count(body), 2);
        Vec3 p;
        geo_get_point(body, 4, &p);  // the second face's second corner
        EXPECT_FLOAT_EQ(p.y, 1.0f);
        EXPECT_FLOAT_EQ(p.z, body == ba ? 5.0f : 7.0f);
    }
    obj_delete(OBJ(ba));
    obj_delete(OBJ(bb));
}

// Comment groups (999) stand anywhere: before the SECTION, between entities,
// inside a face between its corners. Their values look like codes and
// entities on purpose: a reader that took a comment's value line for a code
// would read the pairs shifted by one line.
TEST_P(ImpDxf, CommentGroupsAreReadOverWhereverTheyStand)
{
    const std::string face =
        "  0\n3DFACE\n  8\n0\n"
        "10\n1\n20\n2\n30\n3\n"
        "11\n4\n21\n5\n31\n6\n"
        "12\n7\n22\n8\n32\n9\n"
        "13\n-1\n23\n-2\n33\n-3\n";
    const std::string plain = "  0\nSECTION\n  2\nENTITIES\n" + face + "  0\nENDSEC\n  0\nEOF\n";
    const std::string commented =
        "999\nwritten by a CAD program\n999\n0\n"
        "  0\nSECTION\n  2\nENTITIES\n999\n3DFACE\n"
        "  0\n3DFACE\n999\n10\n  8\n0\n"
        "10\n1\n20\n2\n999\n20\n30\n3\n"
        "11\n4\n21\n5\n31\n6\n"
        "12\n7\n22\n8\n32\n9\n"
        "13\n-1\n999\n  0\n23\n-2\n33\n-3\n"
        "999\n\n  0\nENDSEC\n  0\nEOF\n999\nlast\n";
    auto read = [&](const char* name, const std::string& text) {
        std::vector<float> coordinates;
        char msg[IMP_MSG_SIZE] = "";
        GEO_OBJEKT* body = imp_read_dxf(write(name, text).c_str(), msg);
        EXPECT_NE(body, nullptr) << name << ": " << msg;
        if (!body)
            return coordinates;
        coordinates.push_back(float(drei_get_triangle_count(body)));
        for (int i = 0; i < geo_get_point_count(body); i++) {
            Vec3 p;
            geo_get_point(body, i, &p);
            coordinates.insert(coordinates.end(), {p.x, p.y, p.z});
        }
        obj_delete(OBJ(body));
        return coordinates;
    };
    const std::vector<float> expected = {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -2, -3};
    EXPECT_EQ(read("plain.dxf", plain), expected);
    EXPECT_EQ(read("commented.dxf", commented), expected);
}

TEST_P(ImpDxf, FilesThatAreNoDxfOrHoldNoFace)
{
    const struct {
        const char* name;
        const char* msg;
    } cases[] = {
        {"bad_code.dxf", "Falscher Gruppencode!\n"},
        {"empty.dxf", "keine Dxf-Datei"},
    };
    for (const auto& c : cases) {
        std::string path = file(c.name);
        char msg[IMP_MSG_SIZE] = "";
        EXPECT_EQ(dxf_open(path.c_str(), msg), nullptr) << c.name;
        EXPECT_STREQ(msg, c.msg);
        EXPECT_EQ(imp_read_dxf(path.c_str(), msg), nullptr);
        EXPECT_STREQ(msg, c.msg);
        EXPECT_EQ(imp_is_dxf(path.c_str()), 0);
    }
    std::string path = file("no_faces.dxf");
    EXPECT_EQ(imp_is_dxf(path.c_str()), 1);
    char msg[IMP_MSG_SIZE] = "";
    EXPECT_EQ(imp_read_dxf(path.c_str(), msg), nullptr);
    EXPECT_EQ(std::string(msg), "Keine Dreiecke/Vierecke in Dxf-Datei " + path + " gefunden");
    EXPECT_EQ(bodies(), 0);

    // Through the importer the message comes back to the caller, who shows
    // it; the importer shows nothing itself. The status is 3.
    static std::string shown;
    shown.clear();
    tovak_svc.notice = [](const char* text) { shown = text; };
    int status = -1;
    char imported[IMP_MSG_SIZE] = "";
    EXPECT_EQ(imp_read_qvl2_project(path.c_str(), &status, nullptr, imported), nullptr);
    EXPECT_EQ(status, IMP_ERR_TYPE);
    EXPECT_EQ(std::string(imported), "Keine Dreiecke/Vierecke in Dxf-Datei " + path + " gefunden");
    EXPECT_EQ(shown, "");
    EXPECT_EQ(bodies(), 0);
    tovak_services_reset();
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ImpDxf, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "CrLf" : "Lf"; });

TEST(ImpDxfFiles, MissingAndBinaryFiles)
{
    char msg[IMP_MSG_SIZE] = "";
    EXPECT_EQ(dxf_open("/nonexistent/x.dxf", msg), nullptr);
    EXPECT_STREQ(msg, "Datei /nonexistent/x.dxf nicht gefunden");
    EXPECT_EQ(imp_read_dxf("/nonexistent/x.dxf", msg), nullptr);
    EXPECT_STREQ(msg, "/nonexistent/x.dxf nicht zu finden");
    int status = -1;
    EXPECT_EQ(imp_read_qvl2_project("/nonexistent/x.dxf", &status, nullptr, msg), nullptr);
    EXPECT_EQ(status, IMP_ERR_NOT_FOUND);

    std::string path = scenetest::temp_path("binary");
    scenetest::write_bytes(path, {0x89, 'P', 'N', 'G', 0, 0, 0, 13, 0xFF, 0x00, '\n', 0x01});
    EXPECT_EQ(imp_is_dxf(path.c_str()), 0);
    EXPECT_EQ(imp_read_qvl2_project(path.c_str(), &status, nullptr, msg), nullptr);
    EXPECT_EQ(status, IMP_ERR_TYPE);
    EXPECT_STREQ(msg, "");
    EXPECT_STREQ(imp_status_text(status), "unbekannter Datei-Typ");
    remove(path.c_str());
}

}  // namespace
