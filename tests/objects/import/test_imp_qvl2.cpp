// Import of Qvl2 object files with their material files, polygon files and
// camera files.
#include <cmath>
#include <deque>

#include "objects/import/imp_qvl2.h"
#include "tests/common/qvl2_bytes.h"
#include "tests/objects/scene_fixture.h"

namespace {

// Scripted answers of the requesters.
struct Script {
    static inline std::deque<int> answers;     // yes/no questions
    static inline std::deque<int32_t> values;  // pairs for the value requester; none: cancel
    static inline std::vector<std::string> asked;
    static int ask(void*, const char* text)
    {
        asked.emplace_back(text);
        if (answers.empty())
            return 0;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    static int ask_values(void*, const char* title, int n, const char* const*, int32_t* v)
    {
        asked.emplace_back(title);
        if (n != 2 || values.size() < 2)
            return 0;
        v[0] = values[0], v[1] = values[1];
        values.pop_front(), values.pop_front();
        return 1;
    }
};

struct ObjectOptions {
    uint16_t group_name_length = 4;
    uint16_t bad_corner = 3;     // third corner of the first triangle
    uint16_t sphere_centre = 5;  // point number of the sphere's centre
    double texture_a_x = 2;      // first axis of the texture record
};

// Two triangles (material 1 and texture record 1), a sphere (material 1)
// and a group of the first triangle and the sphere; one flat texture record.
Qvl2Bytes object_file(const ObjectOptions& o = {})
{
    Qvl2Bytes q;
    q.tag("CON").w32(0).w32(0).w16(3).w16(5).w16(1).w16(1);
    q.w16(0).w16(1).w16(1).w16(2).w16(o.bad_corner);
    q.w16(1).w16(static_cast<uint16_t>(-1)).w16(1).w16(3).w16(4);
    uint32_t radius = qvl2_ffp(0.5);
    q.w16(8).w16(1).w16(o.sphere_centre).w16(static_cast<uint16_t>(radius >> 16)).w16(static_cast<uint16_t>(radius));
    const double pts[5][3] = {{1, 2, 3}, {3, 2, 3}, {1, 4, 3}, {1, 2, 7}, {5, 5, 5}};
    for (auto& p : pts)
        q.f(p[0]).f(p[1]).f(p[2]);
    q.w16(o.group_name_length);
    for (int i = 0; i < o.group_name_length; i++)
        q.w16(static_cast<uint16_t>("Kopfteil-und-Nacken-lang"[i % 24]));
    q.w16(0);
    q.w16(1).w16(1).w16(3).w16(3).w16(2).w16(9).w16(3).w16(2).w16(0).w16(0);  // two bad ranges
    // Flat texture, number 1: A (2, 0, 0), B (0, 1, 0), K (1, 1, 1), read per axis.
    q.w16(2).w16(1).w16(0);
    q.f(o.texture_a_x).f(0).f(1).f(0).f(1).f(1).f(0).f(0).f(1);
    q.f(1).f(1).f(0).f(0);
    return q;
}

// "Stahl" (surface 1, no texture) and "Kachel" (texture definition 1, whose
// table names material 1 in slot 0).
Qvl2Bytes material_file(const char* second_name = "Kachel")
{
    Qvl2Bytes m;
    m.tag("MAT").w16(1).w16(1).w16(2);
    m.f(0.5).f(0.5).f(0).f(0).f(1.5);
    for (int i = 0; i < 13; i++)
        m.f(1.0);
    m.name("Metall");
    m.w16(TXM_FLAG_MAT | 0x10 | 0x40);
    for (int i = 0; i < 32; i++)
        m.w16(i == 0 ? 1 : 0);
    m.name("Fliesen").name("kachel.iff");
    m.f(1).f(0).f(0).w16(1).w16(0).name("Stahl");
    m.f(0).f(1).f(0).w16(1).w16(1).name(second_name);
    return m;
}

class ImpQvl2 : public SceneWorld {
protected:
    std::string dir = scenetest::temp_path("qvl2");
    std::string con = dir + "_k.con", mat = dir + "_k.mat";

    void SetUp() override
    {
        SceneWorld::SetUp();
        Script::answers.clear();
        Script::values.clear();
        Script::asked.clear();
        imp_sphere_fineness[0] = imp_sphere_fineness[1] = 10;
    }
    void TearDown() override
    {
        remove(con.c_str());
        remove(mat.c_str());
        tovak_services_reset();
        shell_services_reset();
        SceneWorld::TearDown();
    }
    GEO_OBJEKT* import(int expected_status = IMP_OK)
    {
        int status = -1;
        const ImpQuestions questions{Script::ask, Script::ask_values, nullptr};
        QVL_OBJEKT* o = imp_read_qvl2_project(con.c_str(), &status, &questions, nullptr);
        EXPECT_EQ(status, expected_status);
        return o ? GEO(o) : nullptr;
    }
    static int count_named(const char* name)
    {
        int n = 0;
        for (ListNode* l = ObjectWorld; l; l = l->next)
            n += std::strcmp(reinterpret_cast<QVL_OBJEKT*>(l->data)->name, name) == 0;
        return n;
    }
};

TEST_F(ImpQvl2, ObjectFileWithMaterialsWithoutSpheres)
{
    ASSERT_TRUE(object_file().write(con));
    ASSERT_TRUE(material_file().write(mat));
    Script::answers = {0};  // no expansion
    GEO_OBJEKT* body = import();
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(OBJ(body)->name, (con.substr(con.rfind('/') + 1)).c_str());
    EXPECT_EQ(Script::asked.front(), "Quarvel-Szene enthaelt 1 Kugeln. In Dreiecke expandieren ?");

    // The points in world coordinates where the file puts them, the origin in
    // the middle of their box.
    ASSERT_EQ(geo_get_point_count(body), 5);
    Vec3 origin;
    geo_get_world_origin(body, &origin);
    EXPECT_NEAR(origin.x, 3, 1e-5);
    EXPECT_NEAR(origin.y, 3.5, 1e-5);
    EXPECT_NEAR(origin.z, 5, 1e-5);
    Vec3 p;
    geo_get_point(body, 3, &p);
    geo_point_to_world(body, &p);
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.z, 7, 1e-5);

    // Two triangles; the group keeps the first one, the sphere's record and
    // the bad ranges name nothing.
    ASSERT_EQ(drei_get_triangle_count(body), 2);
    EXPECT_EQ(drei_get_triangle_flag(body, 0), 0);
    EXPECT_NE(drei_get_triangle_flag(body, 1), 0);
    int count = 0;
    RangeList* ranges = nullptr;
    ASSERT_TRUE(drei_find_point_group_data(body, "Kopf", &count, &ranges));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ranges[0], 0);
    EXPECT_EQ(ranges[1], 0);

    // Materials: "Stahl" on the first triangle, "Kachel" with the texture
    // object on the second; the table names "Stahl".
    QVL_OBJEKT* stahl = obj_find_exact("Stahl");
    QVL_OBJEKT* kachel = obj_find_exact("Kachel");
    ASSERT_NE(stahl, nullptr);
    ASSERT_NE(kachel, nullptr);
    EXPECT_EQ(obj_get_type(kachel), CLS_TEXTUR_MAT);
    EXPECT_EQ(txm_get_slot(kachel, 0), stahl);
    EXPECT_EQ(txm_get_flags(kachel), uint32_t(TXM_FLAG_MAT | 0x10));  // no bump part: 0x40 cleared
    char file[TXM_NAME_SIZE];
    txm_get_file(kachel, 0, file);
    EXPECT_STREQ(file, "kachel.iff");
    float diffuse = 0, refraction = 0;
    surf_get_param(stahl, SURF_DIFFUSE, &diffuse);
    surf_get_param(stahl, SURF_REFRACTION, &refraction);
    EXPECT_FLOAT_EQ(diffuse, 0.5f);
    EXPECT_FLOAT_EQ(refraction, 1.5f);
    EXPECT_EQ(drei_get_triangle_attr(body, 0), drei_attr_of_material(body, stahl));
    DREI_OBJEKT* d = drei_body(body);
    MaterialBinding* tb = drei_find_binding(d, drei_get_triangle_attr(body, 1));
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->kind, BINDING_TEXTURE);
    EXPECT_EQ(tb->material, kachel);
    ASSERT_NE(tb->texture_object, nullptr);
    GEO_OBJEKT* txo = GEO(tb->texture_object);
    EXPECT_EQ(geo_get_father(txo), body);
    EXPECT_EQ(txo_get_kind(txo), TXO_FLAT);
    EXPECT_FLOAT_EQ(txo->frame.scale, 2.0f);
    Vec3 t;
    geo_get_world_origin(txo, &t);
    EXPECT_NEAR(t.x, 2, 1e-5);  // K + (X + Y) s / 2
    EXPECT_NEAR(t.y, 2, 1e-5);
    EXPECT_NEAR(t.z, 1, 1e-5);
}

// Three triangles: one of material 1, then one of texture record 2 and one
// of texture record 1 (keys -2 and -1), each texture with a material of its
// own definition: every triangle takes its own binding, each texture its own
// object.
TEST_F(ImpQvl2, EveryTextureRecordBindsItsOwnTriangles)
{
    Qvl2Bytes q;
    q.tag("CON").w32(0).w32(0).w16(3).w16(4).w16(0).w16(2);
    q.w16(0).w16(1).w16(1).w16(2).w16(3);
    q.w16(0).w16(static_cast<uint16_t>(-2)).w16(1).w16(2).w16(4);
    q.w16(0).w16(static_cast<uint16_t>(-1)).w16(2).w16(3).w16(4);
    const double pts[4][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
    for (auto& p : pts)
        q.f(p[0]).f(p[1]).f(p[2]);
    // Flat textures 1 and 2, scaled 2 and 3: A (s, 0, 0), B (0, 1, 0), K (0, 0, 0).
    for (int number : {1, 2}) {
        q.w16(2).w16(static_cast<uint16_t>(number)).w16(0);
        q.f(number + 1).f(0).f(0).f(0).f(1).f(0).f(0).f(0).f(0);
        q.f(1).f(1).f(0).f(0);
    }
    ASSERT_TRUE(q.write(con));
    Qvl2Bytes m;
    m.tag("MAT").w16(1).w16(2).w16(3);
    m.f(0.5).f(0.5).f(0).f(0).f(1.5);
    for (int i = 0; i < 13; i++)
        m.f(1.0);
    m.name("Metall");
    for (const char* file : {"kachel.iff", "holz.iff"}) {
        m.w16(TXM_FLAG_MAT | 0x10);
        for (int i = 0; i < 32; i++)
            m.w16(0);
        m.name("Bild").name(file);
    }
    m.f(1).f(0).f(0).w16(1).w16(0).name("Stahl");
    m.f(0).f(1).f(0).w16(1).w16(1).name("Kachel");
    m.f(0).f(0).f(1).w16(1).w16(2).name("Holz");
    ASSERT_TRUE(m.write(mat));
    GEO_OBJEKT* body = import();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(drei_get_triangle_count(body), 3);
    QVL_OBJEKT* stahl = obj_find_exact("Stahl");
    ASSERT_NE(stahl, nullptr);
    EXPECT_EQ(drei_get_triangle_attr(body, 0), drei_attr_of_material(body, stahl));
    DREI_OBJEKT* d = drei_body(body);
    const struct {
        int triangle;
        const char* material;
        float scale;
    } textured[] = {{1, "Holz", 3.0f}, {2, "Kachel", 2.0f}};
    for (const auto& t : textured) {
        SCOPED_TRACE(t.material);
        MaterialBinding* b = drei_find_binding(d, drei_get_triangle_attr(body, t.triangle));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kind, BINDING_TEXTURE);
        EXPECT_EQ(b->material, obj_find_exact(t.material));
        ASSERT_NE(b->texture_object, nullptr);
        EXPECT_EQ(geo_get_father(GEO(b->texture_object)), body);
        EXPECT_FLOAT_EQ(GEO(b->texture_object)->frame.scale, t.scale);
    }
}

TEST_F(ImpQvl2, SpheresExpandWithTheFinenessAskedFor)
{
    ASSERT_TRUE(object_file().write(con));
    ASSERT_TRUE(material_file().write(mat));
    // Yes, 500 and 0 are held to 200 and 1; no to the counts; back at the
    // requester 10 and 10; yes.
    Script::answers = {1, 0, 1};
    Script::values = {500, 0, 10, 10};
    GEO_OBJEKT* body = import();
    ASSERT_NE(body, nullptr);
    ASSERT_GE(Script::asked.size(), 5u);
    EXPECT_EQ(Script::asked[1], "Kugel-Feinheit:");
    EXPECT_EQ(Script::asked[2], "Dadurch werden 201 neuen Punkte und 398 neue Dreiecke erzeugt. Weiter ?");
    EXPECT_EQ(Script::asked[4], "Dadurch werden 92 neuen Punkte und 180 neue Dreiecke erzeugt. Weiter ?");
    EXPECT_EQ(imp_sphere_fineness[0], 10);
    EXPECT_EQ(geo_get_point_count(body), 5 + 92);
    ASSERT_EQ(drei_get_triangle_count(body), 2 + 180);
    QVL_OBJEKT* stahl = obj_find_exact("Stahl");
    int stahl_attr = drei_attr_of_material(body, stahl);
    for (int i = 2; i < 182; i++) {
        EXPECT_EQ(drei_get_triangle_flag(body, i), 1) << i;
        EXPECT_EQ(drei_get_triangle_attr(body, i), stahl_attr) << i;
    }
    int count = 0;
    RangeList* ranges = nullptr;
    ASSERT_TRUE(drei_find_point_group_data(body, "Kopf", &count, &ranges));
    EXPECT_EQ(count, 181);
}

TEST_F(ImpQvl2, MaterialsAreReusedOrRenamed)
{
    ASSERT_TRUE(object_file().write(con));
    ASSERT_TRUE(material_file().write(mat));
    QVL_OBJEKT* same = surface("Stahl", 1.0f, 0.5f);
    float rgb[3] = {1, 0, 0};
    mat_set_colour(same, rgb);
    float params[5] = {0.5f, 0.5f, 0, 0, 1.5f};
    surf_set_params(same, params);
    GEO_OBJEKT* body = import();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(count_named("Stahl"), 1);
    EXPECT_NE(drei_attr_of_material(body, same), -1);
    EXPECT_EQ(obj_find_exact("Stah*"), nullptr);

    // Another "Stahl": the new one is "Stah*".
    clear_world(true);
    QVL_OBJEKT* other = surface("Stahl", 0.2f, 0.9f);
    body = import();
    ASSERT_NE(body, nullptr);
    QVL_OBJEKT* renamed = obj_find_exact("Stah*");
    ASSERT_NE(renamed, nullptr);
    EXPECT_NE(renamed, other);
    EXPECT_EQ(drei_attr_of_material(body, other), -1);
    EXPECT_NE(drei_attr_of_material(body, renamed), -1);
}

TEST_F(ImpQvl2, EmptyNameThatClashesBecomesAStar)
{
    ASSERT_TRUE(object_file().write(con));
    ASSERT_TRUE(material_file("").write(mat));
    QVL_OBJEKT* blank = obj_create(CLS_OBERFL_MAT);  // unnamed, black
    ASSERT_NE(blank, nullptr);
    ASSERT_STREQ(blank->name, "");
    ASSERT_NE(import(), nullptr);
    QVL_OBJEKT* star = obj_find_exact("*");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(obj_get_type(star), CLS_TEXTUR_MAT);
}

TEST_F(ImpQvl2, FailedImportsLeaveNothingBehind)
{
    const struct {
        const char* what;
        ObjectOptions options;
        bool material;
        int status;
    } cases[] = {
        {"group name of 21", {.group_name_length = 21}, true, IMP_ERR_STRUCTURE},
        {"corner 0", {.bad_corner = 0}, true, IMP_ERR_STRUCTURE},
        {"corner above the points", {.bad_corner = 6}, true, IMP_ERR_STRUCTURE},
        {"sphere centre outside", {.sphere_centre = 9}, true, IMP_ERR_STRUCTURE},
        {"no material file", {}, false, IMP_ERR_MATERIAL},
    };
    int before = list_count(ObjectWorld);
    for (const auto& c : cases) {
        ASSERT_TRUE(object_file(c.options).write(con));
        remove(mat.c_str());
        if (c.material) {
            ASSERT_TRUE(material_file().write(mat));
        }
        Script::answers = {1};
        Script::values = {4, 4};
        Script::answers.push_back(1);
        EXPECT_EQ(import(c.status), nullptr) << c.what;
        EXPECT_EQ(list_count(ObjectWorld), before) << c.what;
    }
    EXPECT_STREQ(imp_status_text(IMP_ERR_MATERIAL), "Quarvel 2 Material-Datei nicht gefunden");
    EXPECT_STREQ(imp_status_text(IMP_ERR_STRUCTURE), "In Quarvel 2-Datei stimmt Körperstruktur nicht");

    // A truncated material file: status 1 in the definitions, 5 in the
    // materials, and no material is left.
    Qvl2Bytes m = material_file();
    int materials = list_count(MaterialList);
    for (size_t cut : {size_t(10), m.b.size() - 3}) {
        Qvl2Bytes part = m;
        part.b.resize(cut);
        ASSERT_TRUE(part.write(mat));
        int status = -1;
        EXPECT_EQ(imp_read_qvl2_materials(con.c_str(), &status), 0);
        EXPECT_EQ(status, cut == 10 ? IMP_ERR_FILE : IMP_ERR_MATERIAL);
        EXPECT_EQ(list_count(MaterialList), materials);
    }
}

// Counts at the head of a record list that the rest of the file cannot hold
// are refused before anything is set up for them: a file of a few bytes
// declaring 65535 records of a kind fails at once with the reader's status
// (for the object file before its progress window opens; for a material
// file while its definitions are read, status 1), leaving nothing behind.
TEST_F(ImpQvl2, CountsBeyondTheFileAreRefusedAtOnce)
{
    static int progress_opened;
    progress_opened = 0;
    shell_svc.progress_open = [](const char*) { progress_opened++; };
    // One complete record of each kind follows the counts, as little as can
    // be read before a reader without the check runs out of bytes.
    auto object_head = [](uint16_t t, uint16_t p, uint16_t g, uint16_t x) {
        Qvl2Bytes q;
        q.tag("CON").w32(0).w32(0).w16(t).w16(p).w16(g).w16(x);
        q.w16(0).w16(1).w16(1).w16(1).w16(1);
        q.f(1).f(2).f(3);
        return q;
    };
    Qvl2Bytes polygons, points, lights;
    polygons.tag("POL").w16(65535).u8(0).u8(0).w32(0).w16(1).f(1).f(2);
    points.tag("POL").w16(1).u8(0).u8(0).w32(0).w16(65535).f(1).f(2);
    lights.tag("KA1");
    for (int i = 0; i < 12; i++)
        lights.f(i == 2 ? 1 : 0);
    lights.w16(65535);
    for (int i = 0; i < 6; i++)
        lights.f(0.5);
    lights.w32(0).f(0).f(0).f(1).f(0.3);
    const struct {
        const char* what;
        Qvl2Bytes file;
        int status;
    } cases[] = {
        {"triangles", object_head(65535, 1, 0, 0), IMP_ERR_STRUCTURE},
        {"points", object_head(1, 65535, 0, 0), IMP_ERR_STRUCTURE},
        {"groups", object_head(1, 1, 65535, 0), IMP_ERR_STRUCTURE},
        {"texture records", object_head(1, 1, 0, 65535), IMP_ERR_STRUCTURE},
        {"polygons", polygons, IMP_ERR_TYPE},
        {"polygon points", points, IMP_ERR_TYPE},
        {"lights", lights, IMP_ERR_TYPE},
    };
    int before = list_count(ObjectWorld);
    for (const auto& c : cases) {
        ASSERT_TRUE(c.file.write(con));
        ASSERT_TRUE(material_file().write(mat));
        EXPECT_EQ(import(c.status), nullptr) << c.what;
        EXPECT_EQ(progress_opened, 0) << c.what;
        EXPECT_EQ(list_count(ObjectWorld), before) << c.what;
    }

    // Material files: a whole definition or material, then counts far beyond it.
    Qvl2Bytes materials;
    materials.tag("MAT").w16(0).w16(0).w16(65535);
    materials.f(1).f(0).f(0).w16(1).w16(0).name("Rot");
    Qvl2Bytes surfaces;
    surfaces.tag("MAT").w16(65535).w16(0).w16(0);
    for (int i = 0; i < 18; i++)
        surfaces.f(0.5);
    surfaces.name("");
    int material_count = list_count(MaterialList);
    for (const Qvl2Bytes& m : {materials, surfaces}) {
        ASSERT_TRUE(m.write(mat));
        int status = -1;
        EXPECT_EQ(imp_read_qvl2_materials(con.c_str(), &status), 0);
        EXPECT_EQ(status, IMP_ERR_FILE);
        EXPECT_EQ(list_count(MaterialList), material_count);
    }
}

// A point group that names the same records again and again (four bytes a
// range) takes each record once.
TEST_F(ImpQvl2, RepeatedGroupRangesNameEachTriangleOnce)
{
    Qvl2Bytes q;
    q.tag("CON").w32(0).w32(0).w16(3).w16(3).w16(1).w16(0);
    for (int i = 0; i < 3; i++)
        q.w16(0).w16(0).w16(1).w16(2).w16(3);
    for (int i = 0; i < 3; i++)
        q.f(i).f(i == 1).f(i == 2);
    q.counted("Alle").w16(0);
    for (int i = 0; i < 500; i++)
        q.w16(1).w16(3).w16(2).w16(2);
    q.w16(3).w16(3).w16(0).w16(0);
    ASSERT_TRUE(q.write(con));
    ASSERT_TRUE(material_file().write(mat));
    GEO_OBJEKT* body = import();
    ASSERT_NE(body, nullptr);
    int count = 0;
    RangeList* ranges = nullptr;
    ASSERT_TRUE(drei_find_point_group_data(body, "Alle", &count, &ranges));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ranges[0], 0);
    EXPECT_EQ(ranges[1], 2);
    EXPECT_EQ(ranges[2], -1);
}

TEST_F(ImpQvl2, TextureRecordWithoutLengthGivesNoNaN)
{
    ASSERT_TRUE(object_file({.texture_a_x = 0}).write(con));
    ASSERT_TRUE(material_file().write(mat));
    GEO_OBJEKT* body = import();
    ASSERT_NE(body, nullptr);
    MaterialBinding* tb = drei_find_binding(drei_body(body), drei_get_triangle_attr(body, 1));
    ASSERT_NE(tb, nullptr);
    GEO_OBJEKT* txo = GEO(tb->texture_object);
    const float* m = txo->world.m;
    for (int i = 0; i < 16; i++)
        EXPECT_TRUE(std::isfinite(m[i])) << i;
    EXPECT_FLOAT_EQ(txo->frame.x_axis.x, 1.0f);  // the default axis
}

TEST_F(ImpQvl2, PolygonFile)
{
    Qvl2Bytes q;
    q.tag("POL").w16(2);
    q.u8(6).u8(0);  // little-endian name length
    for (char c : std::string("Umriss"))
        q.u8(static_cast<uint8_t>(c)).u8(0);
    q.w32(1).w16(3).f(2).f(0).f(4).f(0).f(4).f(2);
    q.u8(25).u8(0);  // too long: read over, no name
    for (int i = 0; i < 25; i++)
        q.u8('x').u8(0);
    q.w32(0).w16(2).f(-1).f(-1).f(1).f(1);
    ASSERT_TRUE(q.write(con));
    GEO_OBJEKT* first = import();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(OBJ(first)->name, "Umriss");
    EXPECT_EQ(pol_is_closed(first), 1);
    EXPECT_EQ(geo_get_point_count(first), 3);
    Vec3 origin, p;
    geo_get_world_origin(first, &origin);
    EXPECT_NEAR(origin.x, 3, 1e-5);
    EXPECT_NEAR(origin.y, 1, 1e-5);
    geo_get_point(first, 0, &p);
    geo_point_to_world(first, &p);
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);

    GEO_OBJEKT* second = nullptr;
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (obj_get_type(o) == CLS_POL2D_OBJEKT && o != OBJ(first))
            second = GEO(o);
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(OBJ(second)->name).find('x'), std::string::npos);
    EXPECT_EQ(pol_is_closed(second), 0);
    EXPECT_EQ(geo_get_point_count(second), 2);
}

Qvl2Bytes camera_file(const char* tag)
{
    bool ka1 = tag[2] == '1';
    Qvl2Bytes k;
    k.tag(tag);
    k.f(0).f(0).f(0);  // A: eye
    k.f(0).f(5).f(0);  // B
    k.f(1).f(0).f(0);  // K: right
    k.f(0).f(0).f(1);  // D: up
    k.w16(2);
    k.f(1).f(2).f(3).f(1).f(0.5).f(0).w32(2);
    if (ka1)
        k.f(0).f(0).f(0).f(0.5);
    k.f(4).f(5).f(6).f(0).f(0).f(1).w32(1);
    if (ka1)
        k.f(0).f(0).f(0).f(0.5);
    k.w16(255).w16(0).w16(0);
    return k;
}

TEST_F(ImpQvl2, CameraFileHandsItsValuesToTheCamera)
{
    QVL_OBJEKT* existing = named(CLS_KAMERA, "Kamera");
    ASSERT_TRUE(camera_file("KA1").write(con));
    GEO_OBJEKT* cam = import();
    ASSERT_EQ(OBJ(cam), existing);
    EXPECT_STREQ(existing->name, "Qvl2-Kamera");
    int cameras = 0;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        cameras += obj_get_type(reinterpret_cast<QVL_OBJEKT*>(n->data)) == CLS_KAMERA;
    EXPECT_EQ(cameras, 1);
    // E = (K + D) / 2 - A + B = (0.5, 5, 0.5).
    float angle = 0;
    kam_get_opening_angle(cam, &angle);
    double f = std::sqrt(0.25 + 25 + 0.25);
    EXPECT_NEAR(angle, std::atan2(1 / (2 * f), 1.0) * 57.29575495751519, 1e-4);
    EXPECT_NEAR(cam->frame.y_axis.y, -5 / f, 1e-5);

    float rgb[3];
    mat_get_colour(ambient, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 0.0f);
    EXPECT_FLOAT_EQ(rgb[2], 0.0f);

    GEO_OBJEKT* spot = GEO(obj_find_exact("Qvl2-Licht 0"));
    GEO_OBJEKT* local = GEO(obj_find_exact("Qvl2-Licht 1"));
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(licht_get_kind(spot), 1);
    EXPECT_EQ(licht_get_kind(local), 2);
    licht_get_angle(spot, &angle);
    EXPECT_NEAR(angle, 0.5 * 57.29575495751519, 1e-4);
    Vec3 at;
    geo_get_world_origin(spot, &at);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    licht_get_colour(spot, rgb);
    EXPECT_FLOAT_EQ(rgb[1], 0.5f);
}

TEST_F(ImpQvl2, KamFileKeepsTheSpotAngleOfTheClass)
{
    ASSERT_TRUE(camera_file("KAM").write(con));
    GEO_OBJEKT* cam = import();
    ASSERT_NE(cam, nullptr);
    EXPECT_STREQ(OBJ(cam)->name, "Qvl2-Kamera");
    float angle = 0;
    licht_get_angle(GEO(obj_find_exact("Qvl2-Licht 0")), &angle);
    EXPECT_FLOAT_EQ(angle, 30.0f);

    // A truncated camera file leaves neither camera nor lights.
    clear_world(true);
    Qvl2Bytes k = camera_file("KAM");
    k.b.resize(k.b.size() - 4);
    ASSERT_TRUE(k.write(con));
    EXPECT_EQ(import(IMP_ERR_TYPE), nullptr);
    EXPECT_EQ(list_count(ObjectWorld), 1);  // the ambient light
}

}  // namespace
