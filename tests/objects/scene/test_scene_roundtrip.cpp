// Whole scenes: exact bytes of small scenes, a full round trip into an
// empty world, the merges into an existing scene, and damaged files.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "objects/system/services.h"
#include "tests/objects/scene_fixture.h"

using scenetest::Bytes;
using scenetest::read_bytes;
using scenetest::write_bytes;

namespace {

// Changes `changes` bytes after the header of a scene, at places drawn from
// `state`: to 0xFF, or to values drawn as well.
void change_bytes(std::vector<uint8_t>& bytes, uint32_t& state, int changes, bool to_ff)
{
    for (int k = 0; k < changes; k++) {
        state = state * 1103515245u + 12345u;
        size_t at = 36 + (state >> 8) % (bytes.size() - 36);
        state = state * 1103515245u + 12345u;
        bytes[at] = static_cast<uint8_t>(to_ff ? 0xFF : state >> 16);
    }
}

// A scene without chunks is the header and INFO with count 0. Whatever
// writes it (no objects, or none of a written kind), every read entry point
// reads it back as an empty scene: the world stays as it was.
TEST_F(SceneWorld, EmptySceneIsHeaderAndInfoAndReadsBackEmpty)
{
    GEO_OBJEKT* lattice = GEO(named(CLS_GITTER, "Gitter"));
    ListNode* only_lattice = list_of({&lattice->obj});
    const int lights[] = {CLS_LICHT};
    const struct {
        const char* what;
        std::function<int(uint32_t*)> write;
    } writers[] = {
        {"no objects", [&](uint32_t* code) { return scn_write_scene(path.c_str(), code, nullptr); }},
        {"only a lattice", [&](uint32_t* code) { return scn_write_scene(path.c_str(), code, only_lattice); }},
        {"saved with no sequence", [&](uint32_t* code) { return scn_save_scene(path.c_str(), code, nullptr); }},
    };
    const struct {
        const char* what;
        std::function<int(uint32_t*)> read;
    } readers[] = {
        {"everything", [&](uint32_t* code) { return scn_read_scene(path.c_str(), code, 1); }},
        {"materials", [&](uint32_t* code) { return scn_read_kind_set(path.c_str(), code); }},
        {"lights", [&](uint32_t* code) { return scn_read_kinds(path.c_str(), code, 1, lights); }},
    };
    Bytes want;
    want.tag("FORM").u32(28).tag("QRVL").tag("INFO").u32(16).u16(1).u16(3).u32(0).u32(0).u32(0);
    for (const auto& w : writers)
        for (const auto& r : readers) {
            SCOPED_TRACE(std::string(w.what) + ", read: " + r.what);
            scn_current_name[0] = '\0';
            uint32_t code = 99;
            ASSERT_TRUE(w.write(&code)) << code;
            EXPECT_EQ(read_bytes(path), want.v);
            int before = list_count(ObjectWorld);
            EXPECT_TRUE(r.read(&code)) << code;
            EXPECT_EQ(code, static_cast<uint32_t>(SCN_OK));
            EXPECT_EQ(list_count(ObjectWorld), before);
            EXPECT_EQ(pkl_get_objects(pkl_main_id), nullptr);
            EXPECT_EQ(std::string(scn_current_name), path);
        }
    list_free(only_lattice);
}

TEST_F(SceneWorld, OpenLineIsWrittenByteForByte)
{
    GEO_OBJEKT* line = GEO(named(CLS_POL_OBJEKT, "abc"));
    for (int i = 0; i < 2; i++) {
        int k = geo_add_point(line);
        Vec3 p = {float(i), 0.5f, -2.0f};
        geo_set_point(line, k, &p);
    }
    uint32_t code = 99;
    ASSERT_TRUE(write(path, {&line->obj}, &code));
    uint32_t psum = 0, tsum = 0;
    geo_points_checksum(line, &psum);
    geo_topology_checksum(line, &tsum);
    Bytes rge1;
    rge1.tag("ROBJ").u32(5).str("abc");
    rge1.tag("KSYS").u32(52).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(1).f32(0);
    rge1.f32(0).f32(0).f32(1).f32(1);
    rge1.tag("PKTM").u32(28).u32(2).f32(0).f32(0.5f).f32(-2).f32(1).f32(0.5f).f32(-2);
    rge1.u32(0).u32(0xFFFFFFFF);
    Bytes poly;
    poly.chunk("RGE1", rge1).u32(0);
    Bytes chunks;
    chunks.chunk("POLY", poly);
    std::vector<uint8_t> want = scenetest::scene_file(1, chunks);
    // INFO's sums at bytes 28 and 32.
    for (int i = 0; i < 4; i++) {
        want[28 + i] = static_cast<uint8_t>(psum >> (24 - 8 * i));
        want[32 + i] = static_cast<uint8_t>(tsum >> (24 - 8 * i));
    }
    EXPECT_EQ(read_bytes(path), want);
    EXPECT_EQ(rge1.v.size() % 2, 1u) << "odd ROBJ: no pad byte";
}

// Written, read into an empty world and written again: the same bytes.
TEST_F(SceneWorld, EveryKindRoundTripsIntoAFreshWorld)
{
    std::vector<QVL_OBJEKT*> scene = build_scene();
    ASSERT_EQ(list_count(seq_list()), 1);
    uint32_t code = 99;
    ASSERT_TRUE(write(path, scene, &code)) << code;
    std::vector<uint8_t> first = read_bytes(path);
    // The camera's chunk ends in ten reserved words, all zero, and its focus.
    const uint8_t rka2[] = {'R', 'K', 'A', '2'};
    auto at = std::search(first.begin(), first.end(), rka2, rka2 + 4);
    ASSERT_NE(at, first.end());
    const size_t start = size_t(at - first.begin());
    ASSERT_LE(start + 8, first.size());
    const size_t end = start + 8 +
                       (size_t(first[start + 4]) << 24 | size_t(first[start + 5]) << 16 |
                        size_t(first[start + 6]) << 8 | size_t(first[start + 7]));
    ASSERT_LE(end, first.size());
    const size_t reserved = end - 4 * KAM_FOCUS_WORDS - 40;
    for (size_t k = 0; k < 40; k++)
        EXPECT_EQ(first[reserved + k], 0) << "reserved byte " << k;
    clear_world(true);
    ASSERT_EQ(list_count(ObjectWorld), 1);

    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(std::string(scn_current_name), path);
    std::vector<QVL_OBJEKT*> back = objects_oldest_first();
    ASSERT_EQ(back.size(), scene.size());
    // Coupled to their materials again, the texture objects keep the names
    // they were written with.
    EXPECT_NE(obj_find_exact("Kachel1"), nullptr);
    EXPECT_NE(obj_find_exact("Himmel1"), nullptr);
    ASSERT_TRUE(write(path2, back, &code)) << code;
    EXPECT_EQ(read_bytes(path2), first);

    // Spot checks of the links the bytes stand for.
    GEO_OBJEKT* body = GEO(obj_find_exact("Band"));
    GEO_OBJEKT* line = GEO(obj_find_exact("Bahn"));
    ASSERT_TRUE(body && line);
    EXPECT_EQ(geo_get_father(line), body);
    EXPECT_TRUE(pol_is_closed(line));
    EXPECT_EQ(drei_get_triangle_flag(body, 2), 1);
    DREI_OBJEKT* d = drei_body(body);
    ASSERT_EQ(d->binding_count, 2);
    QVL_OBJEKT* stahl = obj_find_exact("Stahl");
    QVL_OBJEKT* tex = obj_find_exact("Kachel");
    EXPECT_EQ(drei_get_triangle_attr(body, 0), drei_attr_of_material(body, stahl));
    EXPECT_NE(drei_get_triangle_attr(body, 4), 0);
    EXPECT_EQ(txm_get_slot(tex, 3), obj_find_exact("Holz"));
    SequenceRecord* seq = seq_find_for_object(&line->obj);
    ASSERT_NE(seq, nullptr);
    float v = 0;
    ASSERT_TRUE(trk_eval(trkset_get_track(seq->tracks, 1), 2.0f, &v));
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_TRUE(pkl_contains(pkl_main_id, body));
    GEO_OBJEKT* cam = GEO(obj_find_exact("Kamera"));
    ASSERT_NE(kam_get_material(cam), nullptr);
    EXPECT_EQ(txo_get_material(kam_get_material(cam)), obj_find_exact("Himmel"));
    EXPECT_TRUE(kam_has_focus(cam));
}

// A body's named groups come back with their names, members and ranges, in
// their order, after the group of all triangles that every body has.
TEST_F(SceneWorld, NamedPointGroupsAreReadBackAsWritten)
{
    GEO_OBJEKT* body = strip(6, "Band");
    const struct {
        const char* name;
        std::vector<int32_t> ranges;
        int count;
    } groups[] = {{"Kopf", {0, 1}, 2}, {"Fuss", {3, 5}, 3}};
    for (const auto& g : groups) {
        auto* r = static_cast<RangeList*>(malloc(3 * sizeof(RangeList)));
        r[0] = g.ranges[0], r[1] = g.ranges[1], r[2] = -1;
        ASSERT_TRUE(drei_add_point_group(body, g.name, g.count, r));
    }
    ASSERT_EQ(drei_get_point_group_count(body), 3);
    const std::string all = drei_get_point_group(body, 0)->name;
    uint32_t code = 99;
    ASSERT_TRUE(write(path, {&body->obj}, &code)) << code;
    clear_world(true);
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
    GEO_OBJEKT* back = GEO(obj_find_exact("Band"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(drei_get_point_group_count(back), 3);
    EXPECT_EQ(std::string(drei_get_point_group(back, 0)->name), all);
    for (int i = 1; i < 3; i++) {
        const PointGroup* pg = drei_get_point_group(back, i);
        ASSERT_NE(pg, nullptr);
        EXPECT_STREQ(pg->name, groups[i - 1].name);
        EXPECT_EQ(pg->count, groups[i - 1].count);
        ASSERT_NE(pg->ranges, nullptr);
        EXPECT_EQ(std::vector<int32_t>(pg->ranges, pg->ranges + 3),
                  (std::vector<int32_t>{groups[i - 1].ranges[0], groups[i - 1].ranges[1], -1}));
    }
}

TEST_F(SceneWorld, ReadingMergesIntoTheSceneInMemory)
{
    // File: a camera, a surface equal to one in memory (other name), a body
    // bound to it, and two plain materials.
    GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Filmkamera"));
    kam_set_opening_angle(cam, 55.0f);
    QVL_OBJEKT* red = named(CLS_GRUND_MAT, "Rot");
    float rgb[3] = {1, 0, 0};
    mat_set_colour(red, rgb);
    QVL_OBJEKT* blue = named(CLS_GRUND_MAT, "Blau");
    float rgb2[3] = {0, 0, 1};
    mat_set_colour(blue, rgb2);
    QVL_OBJEKT* lack = surface("Lack", 0.4f, 0.5f);
    GEO_OBJEKT* body = strip(2, "Teil");
    bind(body, lack, 0, 1);
    uint32_t code = 0;
    // Written where "Rot" is the ambient light (this writer puts the
    // ambient light it knows before every other plain material).
    mat_ambient_light = nullptr;
    ASSERT_TRUE(write(path, {&cam->obj, red, blue, lack, &body->obj}, &code));
    mat_ambient_light = ambient;
    clear_world(true);

    GEO_OBJEKT* mine = GEO(named(CLS_KAMERA, "Meine"));
    QVL_OBJEKT* existing = surface("Alt", 0.4f, 0.5f);
    int materials = list_count(MaterialList);
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;

    int cameras = 0;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        cameras += obj_get_type(reinterpret_cast<QVL_OBJEKT*>(n->data)) == CLS_KAMERA;
    EXPECT_EQ(cameras, 1);
    ASSERT_EQ(obj_find_exact("Filmkamera"), &mine->obj) << "the existing camera took the name";
    float angle = 0;
    kam_get_opening_angle(mine, &angle);
    EXPECT_FLOAT_EQ(angle, 55.0f);

    EXPECT_EQ(obj_find_exact("Lack"), nullptr) << "the equal surface was not duplicated";
    GEO_OBJEKT* teil = GEO(obj_find_exact("Teil"));
    ASSERT_NE(teil, nullptr);
    EXPECT_EQ(drei_get_triangle_attr(teil, 0), drei_attr_of_material(teil, existing));
    EXPECT_NE(drei_get_triangle_attr(teil, 0), 0);
    EXPECT_EQ(list_count(MaterialList), materials + 1) << "the first plain material colours the ambient light, "
                                                          "the others stay";
    EXPECT_EQ(obj_find_exact("Rot"), nullptr);
    EXPECT_NE(obj_find_exact("Blau"), nullptr);
    float amb[3];
    mat_get_colour(ambient, amb);
    EXPECT_FLOAT_EQ(amb[0], 1.0f);
    EXPECT_FLOAT_EQ(amb[2], 0.0f);
    EXPECT_STREQ(ambient->name, "Ambientes Licht");
}

// Every reader takes a file's first plain material for the ambient light.
// Whatever order the writer is given, the ambient light goes before the
// first other plain material (and along when it was not given), so a
// camera's sky and a body's plain colour read back as they were; a list
// without plain materials is written as it is.
TEST_F(SceneWorld, TheAmbientLightLeadsThePlainMaterials)
{
    const struct {
        const char* what;
        std::vector<const char*> given;  // "Ambientes Licht" is the ambient light
        uint32_t chunks;
    } cases[] = {
        {"the camera and its sky ahead of the ambient light", {"Kamera", "Himmel", "Ambientes Licht"}, 3},
        {"a body and its plain colour without the ambient light", {"Teil", "Grau"}, 3},
        {"everything, the ambient light last",
         {"Teil", "Grau", "Kamera", "Himmel", "Lack", "Anderes", "Ambientes Licht"},
         7},
        {"the ambient light leading", {"Ambientes Licht", "Grau", "Himmel", "Teil", "Kamera"}, 5},
        {"no plain material", {"Anderes", "Lack"}, 2},
    };
    const float amb_rgb[3] = {0.1f, 0.2f, 0.3f}, sky_rgb[3] = {0.4f, 0.6f, 0.8f}, grey_rgb[3] = {0.5f, 0.5f, 0.5f};
    auto colour_of = [](const char* name) {
        float rgb[3] = {-1, -1, -1};
        if (QVL_OBJEKT* m = obj_find_exact(name))
            mat_get_colour(m, rgb);
        return rgb[0];
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_world(true);
        mat_set_colour(ambient, amb_rgb);
        GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
        QVL_OBJEKT* sky = named(CLS_GRUND_MAT, "Himmel");
        mat_set_colour(sky, sky_rgb);
        ASSERT_EQ(mat_assign_to(sky, cam), 1);
        QVL_OBJEKT* grey = named(CLS_GRUND_MAT, "Grau");
        mat_set_colour(grey, grey_rgb);
        ASSERT_TRUE(bind(strip(2, "Teil"), grey, 0, 1));
        ASSERT_TRUE(bind(strip(1, "Anderes"), surface("Lack", 0.4f, 0.5f), 0, 0));
        std::vector<QVL_OBJEKT*> given;
        for (const char* name : c.given)
            given.push_back(obj_find_exact(name));
        uint32_t code = 0;
        ASSERT_TRUE(write(path, given, &code)) << code;
        std::vector<uint8_t> bytes = read_bytes(path);
        ASSERT_GT(bytes.size(), 28u);
        EXPECT_EQ(uint32_t(bytes[24]) << 24 | uint32_t(bytes[25]) << 16 | uint32_t(bytes[26]) << 8 | bytes[27],
                  c.chunks);

        // Read back into a scene of the ambient light alone, dark.
        clear_world(true);
        const float dark[3] = {0, 0, 0};
        mat_set_colour(ambient, dark);
        ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 0)) << code;
        bool plain = c.chunks != 2;
        float got[3];
        mat_get_colour(ambient, got);
        EXPECT_FLOAT_EQ(got[2], plain ? 0.3f : 0.0f);
        EXPECT_EQ(obj_find_exact("Ambientes Licht1"), nullptr);
        for (const char* name : c.given) {
            QVL_OBJEKT* o = obj_find_exact(name);
            ASSERT_TRUE(o) << name;
            if (o == ambient)
                continue;
            if (obj_get_type(o) == CLS_KAMERA) {
                ListNode* m = geo_get_materials(GEO(o));
                EXPECT_TRUE(m && reinterpret_cast<QVL_OBJEKT*>(m->data) == obj_find_exact("Himmel"));
                list_free(m);
                EXPECT_FLOAT_EQ(colour_of("Himmel"), 0.4f);
            }
            if (!std::strcmp(name, "Teil")) {
                QVL_OBJEKT* m = obj_find_exact("Grau");
                ASSERT_TRUE(m);
                EXPECT_EQ(drei_get_triangle_attr(GEO(o), 1), drei_attr_of_material(GEO(o), m));
                EXPECT_FLOAT_EQ(colour_of("Grau"), 0.5f);
            }
        }
    }
}

TEST_F(SceneWorld, TextureMaterialIsComparedWithItsTable)
{
    // Two texture materials in the file equal but for their tables; in memory
    // one equal to the first, table included.
    QVL_OBJEKT* a = surface("A", 0.1f, 0.5f);
    QVL_OBJEKT* b = surface("B", 0.9f, 0.5f);
    QVL_OBJEKT* t1 = named(CLS_TEXTUR_MAT, "T1");
    txm_set_slot(t1, 0, a);
    QVL_OBJEKT* t2 = named(CLS_TEXTUR_MAT, "T2");
    txm_set_slot(t2, 0, b);
    uint32_t code = 0;
    ASSERT_TRUE(write(path, {a, b, t1, t2}, &code));
    obj_delete(t2);
    obj_delete(t1);
    obj_set_name(a, "A0");
    obj_delete(b);
    QVL_OBJEKT* mine = named(CLS_TEXTUR_MAT, "Meins");
    txm_set_slot(mine, 0, a);

    ASSERT_TRUE(scn_read_kind_set(path.c_str(), &code)) << code;
    EXPECT_EQ(obj_find_exact("T1"), nullptr) << "equal with its table: merged";
    QVL_OBJEKT* t2read = obj_find_exact("T2");
    ASSERT_NE(t2read, nullptr) << "another table: kept";
    ASSERT_NE(txm_get_slot(t2read, 0), nullptr);
    EXPECT_STREQ(txm_get_slot(t2read, 0)->name, "B");
}

TEST_F(SceneWorld, SecondCameraIsSkippedAndIdentifiersStayAligned)
{
    GEO_OBJEKT* c1 = GEO(named(CLS_KAMERA, "K1"));
    GEO_OBJEKT* c2 = GEO(named(CLS_KAMERA, "K2"));
    GEO_OBJEKT* body = strip(1, "Ding");
    geo_add_son(c2, body);  // its father is the skipped camera: none after reading
    GEO_OBJEKT* son = GEO(named(CLS_POL_OBJEKT, "Sohn"));
    geo_add_son(body, son);
    uint32_t code = 0;
    ASSERT_TRUE(write(path, {&c1->obj, &c2->obj, &body->obj, &son->obj}, &code));
    clear_world(true);
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 0)) << code;
    EXPECT_NE(obj_find_exact("K1"), nullptr);
    EXPECT_EQ(obj_find_exact("K2"), nullptr);
    GEO_OBJEKT* ding = GEO(obj_find_exact("Ding"));
    ASSERT_NE(ding, nullptr);
    EXPECT_EQ(geo_get_father(ding), nullptr);
    EXPECT_EQ(geo_get_father(GEO(obj_find_exact("Sohn"))), ding);
    EXPECT_FALSE(pkl_contains(pkl_main_id, ding)) << "not added without the flag";
}

// A file with two sequences for one object (the ambient light, whose read
// copy goes after reading, and a surface material) keeps the first one of
// each; freeing everything afterwards touches no deleted object.
TEST_F(SceneWorld, SecondSequenceOfOneObjectIsDropped)
{
    QVL_OBJEKT* lack = named(CLS_OBERFL_MAT, "Lack");
    for (QVL_OBJEKT* o : {ambient, ambient, lack, lack})
        ASSERT_NE(seq_create_for_object(o, nullptr), nullptr);
    uint32_t code = 0;
    ASSERT_TRUE(write(path, {ambient, lack}, &code)) << code;
    clear_world(true);
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
    int on_ambient = 0, on_lack = 0, all = 0;
    for (ListNode* n = seq_list(); n; n = n->next, all++) {
        auto* s = reinterpret_cast<SequenceRecord*>(n->data);
        on_ambient += s->object == ambient;
        on_lack += s->object == obj_find_exact("Lack");
    }
    EXPECT_EQ(on_ambient, 1);
    EXPECT_EQ(on_lack, 1);
    EXPECT_EQ(all, 2);
    clear_world(true);
    EXPECT_EQ(seq_list(), nullptr);
}

// Without the animation subsystem a saved scene has no sequence chunk, and
// the sequence chunks of a file are read past: the objects come back alone.
TEST_F(SceneWorld, WithoutAnimationNoSequenceIsWrittenOrRead)
{
    std::vector<QVL_OBJEKT*> scene = build_scene();
    ASSERT_EQ(list_count(seq_list()), 1);
    ListNode* l = list_of(scene);
    uint32_t code = 99;
    ASSERT_TRUE(scn_save_scene(path.c_str(), &code, l)) << code;
    anim_services_reset();
    ASSERT_TRUE(scn_save_scene(path2.c_str(), &code, l)) << code;
    list_free(l);
    auto has_seq1 = [](const std::vector<uint8_t>& b) {
        const uint8_t tag[4] = {'S', 'E', 'Q', '1'};
        return std::search(b.begin(), b.end(), tag, tag + 4) != b.end();
    };
    auto info_count = [](const std::vector<uint8_t>& b) {
        return uint32_t(b[24]) << 24 | uint32_t(b[25]) << 16 | uint32_t(b[26]) << 8 | b[27];
    };
    std::vector<uint8_t> with = read_bytes(path), without = read_bytes(path2);
    ASSERT_TRUE(has_seq1(with));
    EXPECT_FALSE(has_seq1(without));
    EXPECT_EQ(info_count(without), info_count(with) - 1);

    clear_world(true);
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
    EXPECT_EQ(objects_oldest_first().size(), scene.size());
    EXPECT_EQ(seq_list(), nullptr);
}

TEST_F(SceneWorld, MaterialsOnlyReadSkipsGeometryAndFreesItsSequences)
{
    build_scene();
    uint32_t code = 0;
    ASSERT_TRUE(write(path, objects_oldest_first(), &code));
    clear_world(true);
    ASSERT_TRUE(scn_read_kind_set(path.c_str(), &code)) << code;
    EXPECT_NE(obj_find_exact("Stahl"), nullptr);
    EXPECT_NE(obj_find_exact("Dunst"), nullptr);
    EXPECT_EQ(obj_find_exact("Band"), nullptr);
    EXPECT_EQ(seq_list(), nullptr);
    EXPECT_EQ(txm_get_slot(obj_find_exact("Kachel"), 3), obj_find_exact("Holz"));
}

TEST_F(SceneWorld, ForeignAndDamagedFilesGiveTheirCodes)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t code;
    };
    Bytes ilbm;
    ilbm.tag("FORM").u32(4).tag("ILBM");
    Bytes noinfo;
    noinfo.tag("FORM").u32(12).tag("QRVL").tag("ROBJ").u32(0);
    Bytes bad_tri_payload;  // a body whose triangle names point 9 of 3
    {
        Bytes rge1;
        rge1.tag("ROBJ").u32(3).str("x");
        rge1.tag("KSYS").u32(52);
        for (int i = 0; i < 13; i++)
            rge1.f32(i % 4 == 3 || i == 12 ? 1.0f : 0.0f);
        rge1.tag("PKTM").u32(40).u32(3);
        for (int i = 0; i < 9; i++)
            rge1.f32(float(i));
        rge1.u32(0).u32(0xFFFFFFFF);
        Bytes dre2;
        dre2.chunk("RGE1", rge1).u32(1).u32(0).u32(1).u32(9).v.push_back(0);
        dre2.u32(0).u32(0);
        bad_tri_payload.chunk("DRE2", dre2);
    }
    // The geometry of a body "x" with three points.
    Bytes three_points;
    three_points.tag("ROBJ").u32(3).str("x");
    three_points.tag("KSYS").u32(52);
    for (int i = 0; i < 13; i++)
        three_points.f32(1.0f);
    three_points.tag("PKTM").u32(40).u32(3);
    for (int i = 0; i < 9; i++)
        three_points.f32(float(i));
    three_points.u32(0).u32(0xFFFFFFFF);
    Bytes odd_ranges;  // a group whose range list has 3 words
    {
        Bytes dre2;
        dre2.chunk("RGE1", three_points).u32(1).u32(0).u32(1).u32(2).v.push_back(0);
        dre2.u32(1).str("g").u32(3).u32(0).u32(0).u32(0).u32(0);
        odd_ranges.chunk("DRE2", dre2);
    }
    Bytes huge_points;
    {
        Bytes rge1;
        rge1.tag("ROBJ").u32(3).str("x").tag("KSYS").u32(52);
        for (int i = 0; i < 13; i++)
            rge1.f32(1.0f);
        rge1.tag("PKTM").u32(4).u32(0x7FFFFFFF);
        Bytes poly;
        poly.chunk("RGE1", rge1);
        huge_points.chunk("POLY", poly);
    }
    Bytes huge_triangles;  // a body naming far more triangles than follow
    {
        Bytes dre2;
        dre2.chunk("RGE1", three_points).u32(0x7FFFFFFF).u32(0).u32(1).u32(2);
        huge_triangles.chunk("DRE2", dre2);
    }
    const Case cases[] = {
        {"ILBM", ilbm.v, SCN_ERR_NOT_SCENE},
        {"no INFO first", noinfo.v, SCN_ERR_NO_INFO},
        {"triangle point out of range", scenetest::scene_file(1, bad_tri_payload), SCN_ERR_IO},
        {"odd range list", scenetest::scene_file(1, odd_ranges), SCN_ERR_IO},
        {"point count beyond the file", scenetest::scene_file(1, huge_points), SCN_ERR_IO},
        {"triangle count beyond the file", scenetest::scene_file(1, huge_triangles), SCN_ERR_IO},
    };
    int before = list_count(ObjectWorld);
    for (const Case& c : cases) {
        write_bytes(path, c.bytes);
        uint32_t code = 0;
        EXPECT_FALSE(scn_read_scene(path.c_str(), &code, 1)) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(list_count(ObjectWorld), before) << c.what;
    }
}

// A triangle's corners must name points of its body: the last point is
// taken in every corner, the point count itself in none.
TEST_F(SceneWorld, TriangleCornersStopAtTheLastPoint)
{
    Bytes rge1;  // a body "x" with three points
    rge1.tag("ROBJ").u32(3).str("x").tag("KSYS").u32(52);
    for (int i = 0; i < 13; i++)
        rge1.f32(i % 4 == 3 || i == 12 ? 1.0f : 0.0f);
    rge1.tag("PKTM").u32(40).u32(3);
    for (int i = 0; i < 9; i++)
        rge1.f32(float(i));
    rge1.u32(0).u32(0xFFFFFFFF);
    for (int corner = 0; corner < 3; corner++) {
        for (uint32_t point : {2u, 3u}) {
            uint32_t c[3] = {0, 1, 0};
            c[corner] = point;
            Bytes dre2;
            dre2.chunk("RGE1", rge1).u32(1).u32(c[0]).u32(c[1]).u32(c[2]).v.push_back(0);
            dre2.u32(0).u32(0);
            Bytes chunks;
            chunks.chunk("DRE2", dre2);
            write_bytes(path, scenetest::scene_file(1, chunks));
            uint32_t code = 0;
            const bool read = scn_read_scene(path.c_str(), &code, 1);
            QVL_OBJEKT* back = obj_find_exact("x");
            if (point == 3) {
                EXPECT_FALSE(read) << "corner " << corner;
                EXPECT_EQ(code, SCN_ERR_IO) << "corner " << corner;
                EXPECT_EQ(back, nullptr) << "corner " << corner;
            } else {
                ASSERT_TRUE(read && back) << "corner " << corner << ", code " << code;
                int a = -1, b = -1, d = -1, x = 0;
                ASSERT_EQ(drei_get_triangle_count(GEO(back)), 1);
                drei_get_triangle(GEO(back), 0, &a, &b, &d, &x);
                EXPECT_EQ((std::vector<int>{a, b, d}), (std::vector<int>{int(c[0]), int(c[1]), int(c[2])}));
            }
            clear_world(true);
        }
    }
}

// Every prefix of a whole scene fails and leaves the world as it was; byte
// changes never crash, and a failed read leaves nothing behind.
TEST_F(SceneWorld, TruncatedAndMutatedScenesLeaveTheWorldWhole)
{
    build_scene();
    uint32_t code = 0;
    ASSERT_TRUE(write(path, objects_oldest_first(), &code));
    std::vector<uint8_t> whole = read_bytes(path);
    clear_world(true);
    const int world = list_count(ObjectWorld);
    const int materials = list_count(MaterialList);
    for (size_t keep = 0; keep < whole.size(); keep += (keep < 64 ? 1 : 7)) {
        write_bytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + long(keep)));
        EXPECT_FALSE(scn_read_scene(path.c_str(), &code, 1)) << keep;
        EXPECT_NE(code, 0u);
        ASSERT_EQ(list_count(ObjectWorld), world) << "prefix " << keep;
        ASSERT_EQ(list_count(MaterialList), materials) << "prefix " << keep;
        ASSERT_EQ(seq_list(), nullptr);
    }
    uint32_t state = 12345;
    for (int round = 0; round < 400; round++) {
        std::vector<uint8_t> bad = whole;
        change_bytes(bad, state, 1 + round % 4, round % 3 == 0);
        write_bytes(path, bad);
        if (scn_read_scene(path.c_str(), &code, 1) || code == SCN_ERR_LINK) {
            clear_world(true);
        } else {
            ASSERT_EQ(list_count(ObjectWorld), world) << "round " << round;
            ASSERT_EQ(seq_list(), nullptr);
        }
    }
}

}  // namespace

namespace {

Bytes ksys_identity()
{
    Bytes k;
    k.tag("KSYS").u32(52).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(1).f32(0);
    k.f32(0).f32(0).f32(1).f32(1);
    return k;
}

// ROBJ, KSYS and a PKTM of n points (i, 0, 0).
Bytes head(const char* name, int n)
{
    Bytes b;
    b.tag("ROBJ").u32(2 + static_cast<uint32_t>(strlen(name))).str(name).raw(ksys_identity().v);
    b.tag("PKTM").u32(12 * n + 4).u32(n);
    for (int i = 0; i < n; i++)
        b.f32(float(i)).f32(0).f32(0);
    return b;
}

Bytes track(const char* name, float v0, float v1)
{
    Bytes t;
    t.u16(static_cast<uint32_t>(strlen(name))).raw(std::vector<uint8_t>(name, name + strlen(name)));
    t.u32(2).u32(1).u32(1).f32(0).f32(v0).f32(0).f32(v1).f32(4).u32(0).u32(1);
    Bytes c;
    return c.chunk("TRAC", t);
}

}  // namespace

// Chunks of earlier versions: a 1.2 file with POLY and LGH1 in RGEO
// containers, an old DREI body, a surface with 250 curve values and a SEQU.
TEST_F(SceneWorld, EarlierChunkFormsAreRead)
{
    GEO_OBJEKT* probe = GEO(named(CLS_POL_OBJEKT, "probe"));
    int props = obj_prop_count(&probe->obj);
    obj_delete(&probe->obj);

    Bytes chunks;
    Bytes poly;
    poly.tag("RGEO").u32(0).raw(head("Linie", 2).v).u32(0).u32(0xFFFFFFFF).u32(1);
    chunks.chunk("POLY", poly);
    Bytes lgh1;
    lgh1.tag("RGEO").u32(0).raw(head("Lampe", 0).v).u32(0).u32(0xFFFFFFFF);
    lgh1.u32(1).f32(1).f32(0.5f).f32(0).f32(30);
    chunks.chunk("LGH1", lgh1);
    Bytes drei;
    drei.tag("RGEO").u32(0).raw(head("Alt", 3).v).u32(0xFFFFFFFF).u32(0);  // father: the line
    drei.u32(1).u32(0).u32(1).u32(2).v.push_back(5);
    chunks.chunk("DREI", drei);
    Bytes surf, gmat;
    gmat.tag("ROBJ").u32(6).str("Glas").f32(0.2f).f32(0.4f).f32(0.6f);
    surf.chunk("GMAT", gmat).f32(0.5f).f32(0.5f).f32(0).f32(0).f32(1.2f).u32(250);
    for (int i = 0; i < 250; i++)
        surf.f32(i < 30 ? 0.5f : 0.9f);
    chunks.chunk("SURF", surf);
    Bytes sequ;
    sequ.str("Linie").u32(0).u16(static_cast<uint32_t>(props));
    for (int i = 0; i < props; i++)
        sequ.raw(track("X", 1, 3).v);
    chunks.chunk("SEQU", sequ);
    scenetest::write_bytes(path, scenetest::scene_file(5, chunks, 1, 2));

    uint32_t code = 99;
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 0)) << code;
    GEO_OBJEKT* line = GEO(obj_find_exact("Linie"));
    GEO_OBJEKT* lamp = GEO(obj_find_exact("Lampe"));
    GEO_OBJEKT* body = GEO(obj_find_exact("Alt"));
    QVL_OBJEKT* glas = obj_find_exact("Glas");
    ASSERT_TRUE(line && lamp && body && glas);
    EXPECT_TRUE(pol_is_closed(line));
    EXPECT_EQ(geo_get_point_count(line), 2);
    EXPECT_EQ(licht_get_kind(lamp), 1);
    uint32_t fx = 7;
    licht_get_effects(lamp, &fx);
    EXPECT_EQ(fx, 0u);
    EXPECT_EQ(drei_get_triangle_count(body), 1);
    EXPECT_EQ(drei_get_triangle_flag(body, 0), 0) << "DREI flag bytes are not used";
    EXPECT_EQ(geo_get_father(body), line);
    int count = 0;
    float curve[SURF_CURVE_MAX];
    surf_get_curve(glas, &count, curve);
    EXPECT_EQ(count, SURF_CURVE_MAX);
    EXPECT_FLOAT_EQ(curve[29], 0.5f);
    SequenceRecord* seq = seq_find_for_object(&line->obj);
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->target, nullptr);
    float v = 0;
    ASSERT_TRUE(trk_eval(trkset_get_track(seq->tracks, 0), 2.0f, &v));
    EXPECT_FLOAT_EQ(v, 2.0f);
}

// A texture material of the earlier form without a table is compared when
// it is read and again with the texture materials whose tables were filled.
// A file naming the same one twice keeps the first, the second goes (once),
// and a second read of the file merges both into it.
TEST_F(SceneWorld, OldTextureMaterialNamedTwiceIsMergedOnce)
{
    Bytes gmat, surf, txma, chunks;
    gmat.tag("ROBJ").u32(8).str("Kachel").f32(0.2f).f32(0.4f).f32(0.6f);
    surf.chunk("GMAT", gmat).f32(0.5f).f32(0.5f).f32(0).f32(0).f32(1.2f).u32(2).f32(0.3f).f32(0.7f);
    txma.chunk("SURF", surf).u32(0).str("kachel.iff").str("").f32(0);
    chunks.chunk("TXMA", txma).chunk("TXMA", txma);
    scenetest::write_bytes(path, scenetest::scene_file(2, chunks, 1, 2));

    int before = list_count(MaterialList);
    uint32_t code = 99;
    ASSERT_TRUE(scn_read_kind_set(path.c_str(), &code)) << code;
    EXPECT_EQ(list_count(MaterialList), before + 1);
    QVL_OBJEKT* kachel = obj_find_exact("Kachel");
    ASSERT_NE(kachel, nullptr);
    ASSERT_TRUE(scn_read_kind_set(path.c_str(), &code)) << code;
    EXPECT_EQ(list_count(MaterialList), before + 1);
    EXPECT_EQ(obj_find_exact("Kachel"), kachel);
}

TEST_F(SceneWorld, InfoCountEndsTheChunkLoop)
{
    Bytes chunks;
    for (const char* name : {"Erste", "Zweite"}) {
        Bytes rge1;
        rge1.raw(head(name, 1).v).u32(0).u32(0xFFFFFFFF);
        Bytes poly;
        poly.chunk("RGE1", rge1).u32(0);
        chunks.chunk("POLY", poly);
    }
    scenetest::write_bytes(path, scenetest::scene_file(1, chunks));
    uint32_t code = 99;
    ASSERT_TRUE(scn_read_kinds(path.c_str(), &code, 1, std::vector<int>{CLS_POL_OBJEKT}.data()));
    EXPECT_NE(obj_find_exact("Erste"), nullptr);
    EXPECT_EQ(obj_find_exact("Zweite"), nullptr);
    EXPECT_EQ(std::string(scn_current_name), path);
    // The reader itself, called directly, leaves the current scene file name.
    strcpy(scn_current_name, "andere.q3");
    ASSERT_TRUE(scn_read_scene_file(path.c_str(), &code, SCN_ALL_KINDS, 1, 0)) << code;
    EXPECT_STREQ(scn_current_name, "andere.q3");
}

TEST_F(SceneWorld, FailedMaterialAssignmentIsReported)
{
    GEO_OBJEKT* body = strip(2, "Koerper");
    bind(body, surface("Lack", 0.3f, 0.5f), 0, 1);
    uint32_t code = 0;
    ASSERT_TRUE(write(path, objects_oldest_first(), &code));
    clear_world(true);
    tool_services_reset();  // no binding tool: binding fails
    EXPECT_FALSE(scn_read_scene(path.c_str(), &code, 0));
    EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_LINK));
    EXPECT_STREQ(scn_current_name, "");
}

// The ambient light is written as the first GMAT: reading colours the one in
// memory and hands it the sequence; a sequence of a merged duplicate goes to
// the material that stays.
TEST_F(SceneWorld, SequencesFollowMergedObjects)
{
    float rgb[3] = {0.2f, 0.4f, 0.6f};
    mat_set_colour(ambient, rgb);
    char err[200];
    ASSERT_NE(seq_create_for_object(ambient, err), nullptr);
    QVL_OBJEKT* lack = surface("Lack", 0.4f, 0.5f);
    ASSERT_NE(seq_create_for_object(lack, err), nullptr);
    uint32_t code = 0;
    ASSERT_TRUE(write(path, {ambient, lack}, &code));
    clear_world(true);
    float grey[3] = {0.5f, 0.5f, 0.5f};
    mat_set_colour(ambient, grey);
    QVL_OBJEKT* mine = surface("Meiner", 0.4f, 0.5f);

    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 0)) << code;
    float now[3];
    mat_get_colour(ambient, now);
    EXPECT_FLOAT_EQ(now[1], 0.4f);
    EXPECT_NE(seq_find_for_object(ambient), nullptr);
    EXPECT_NE(seq_find_for_object(mine), nullptr);
    EXPECT_EQ(list_count(seq_list()), 2);
    for (ListNode* n = seq_list(); n; n = n->next) {
        QVL_OBJEKT* o = reinterpret_cast<SequenceRecord*>(n->data)->object;
        EXPECT_TRUE(o == ambient || o == mine);
    }
}

// A texture binding without triangles: the body drops it with its texture
// object while the materials are assigned; the read must not touch that
// object afterwards (found by fuzzing).
TEST_F(SceneWorld, DroppedTextureBindingLeavesNoDanglingRecord)
{
    named(CLS_KAMERA, "Vorhanden");
    uint32_t code = 0;
    scn_read_scene(QVL3_FIXTURES "/empty_texture_binding.q3", &code, 1);
    for (ListNode* n = ObjectWorld; n; n = n->next)
        EXPECT_NE(obj_get_type(reinterpret_cast<QVL_OBJEKT*>(n->data)), CLS_INVALID);
    clear_world(true);
    EXPECT_EQ(list_count(ObjectWorld), 1);
}

// Sequences of the file that aim at an object the merge deletes (the camera
// read, a duplicate material) aim at the object that takes its place
// afterwards; those aiming at a plain material aim at it as read.
TEST_F(SceneWorld, SequenceTargetsFollowMergedObjects)
{
    GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kam"));
    QVL_OBJEKT* lack = surface("Lack", 0.4f, 0.5f);
    QVL_OBJEKT* rot = named(CLS_GRUND_MAT, "Rot");
    QVL_OBJEKT* gruen = named(CLS_GRUND_MAT, "Gruen");
    struct Aim {
        const char* aimer;
        QVL_OBJEKT* target;
    };
    const Aim aims[] = {{"L1", &cam->obj}, {"L2", lack}, {"L3", rot}, {"L4", gruen}};
    std::vector<QVL_OBJEKT*> objects = {ambient, &cam->obj, lack, rot, gruen};
    char err[200];
    for (const Aim& a : aims) {
        QVL_OBJEKT* l = named(CLS_LICHT, a.aimer);
        objects.push_back(l);
        SequenceRecord* s = seq_create_for_object(l, err);
        ASSERT_NE(s, nullptr);
        s->flags = SEQ_AIM;
        s->target = a.target;
    }
    uint32_t code = 0;
    ASSERT_TRUE(write(path, objects, &code)) << code;
    clear_world(true);
    GEO_OBJEKT* mine = GEO(named(CLS_KAMERA, "Meine"));
    QVL_OBJEKT* alt = surface("Alt", 0.4f, 0.5f);

    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 0)) << code;
    // The first plain material is the ambient light written; Rot is the second.
    const struct {
        const char* aimer;
        QVL_OBJEKT* want;
    } cases[] = {{"L1", &mine->obj}, {"L2", alt}, {"L3", obj_find_exact("Rot")}, {"L4", obj_find_exact("Gruen")}};
    ASSERT_NE(cases[2].want, nullptr);
    ASSERT_NE(cases[3].want, nullptr);
    for (const auto& c : cases) {
        QVL_OBJEKT* l = obj_find_exact(c.aimer);
        ASSERT_NE(l, nullptr) << c.aimer;
        SequenceRecord* s = seq_find_for_object(l);
        ASSERT_NE(s, nullptr) << c.aimer;
        EXPECT_EQ(s->target, c.want) << c.aimer;
    }
}

// The scene's camera takes the sequence of the camera read in place of its
// own; without a sequence in the file it keeps its own.
TEST_F(SceneWorld, ExistingCameraTakesTheSequenceOfTheCameraRead)
{
    GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kam"));
    char err[200];
    SequenceRecord* s = seq_create_for_object(&cam->obj, err);
    ASSERT_NE(s, nullptr);
    std::vector<float> v(static_cast<size_t>(s->track_count), 7.0f);
    trkset_insert_keys(s->tracks, 1.0f, v.data());
    uint32_t code = 0;
    ASSERT_TRUE(write(path, {&cam->obj}, &code)) << code;
    seq_free_all();
    ASSERT_TRUE(write(path2, {&cam->obj}, &code)) << code;
    clear_world(true);

    GEO_OBJEKT* mine = GEO(named(CLS_KAMERA, "Meine"));
    SequenceRecord* own = seq_create_for_object(&mine->obj, err);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(scn_read_scene(path2.c_str(), &code, 0)) << code;
    EXPECT_EQ(seq_find_for_object(&mine->obj), own) << "no sequence in the file";
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 0)) << code;
    ASSERT_EQ(list_count(seq_list()), 1);
    SequenceRecord* now = seq_find_for_object(&mine->obj);
    ASSERT_NE(now, nullptr);
    float value = 0;
    ASSERT_TRUE(trk_eval(trkset_get_track(now->tracks, 0), 1.0f, &value));
    EXPECT_FLOAT_EQ(value, 7.0f);
}

// DRE2 byte for byte: a body without triangles writes its group count less
// one as 0xFFFFFFFF and reads back; a flag byte 7 is written as 7 and read
// back as 1.
TEST_F(SceneWorld, BodyChunkBytesForEmptyBodyAndFlagBytes)
{
    for (int triangles : {0, 1}) {
        GEO_OBJEKT* b = triangles ? strip(1, "K") : GEO(named(CLS_DREI_OBJEKT, "K"));
        if (!triangles) {
            geo_set_point_count(b, 3);
            for (int i = 0; i < 3; i++) {
                Vec3 p = {float(i), float(i % 2), 0.5f};
                geo_set_point(b, i, &p);
            }
        }
        if (triangles)
            drei_body(b)->flags[0] = 7;
        uint32_t code = 0;
        ASSERT_TRUE(write(path, {&b->obj}, &code)) << code;
        Bytes rge1;
        rge1.raw(head("K", 0).v);
        rge1.v.erase(rge1.v.end() - 12, rge1.v.end());  // the PKTM of the body's points instead
        rge1.tag("PKTM").u32(40).u32(3);
        for (int i = 0; i < 3; i++)
            rge1.f32(float(i)).f32(float(i % 2)).f32(0.5f);
        rge1.u32(0).u32(0xFFFFFFFF);
        Bytes dre2;
        dre2.chunk("RGE1", rge1).u32(static_cast<uint32_t>(triangles));
        if (triangles) {
            dre2.u32(0).u32(1).u32(2);
            dre2.v.push_back(7);
        }
        dre2.u32(triangles ? 0 : 0xFFFFFFFF).u32(0);
        Bytes chunks;
        chunks.chunk("DRE2", dre2);
        std::vector<uint8_t> got = read_bytes(path);
        std::vector<uint8_t> want = scenetest::scene_file(1, chunks);
        ASSERT_EQ(got.size(), want.size()) << triangles;
        EXPECT_TRUE(std::equal(got.begin() + 36, got.end(), want.begin() + 36)) << triangles;

        clear_world(true);
        ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 0)) << code;
        GEO_OBJEKT* back = GEO(obj_find_exact("K"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(drei_get_triangle_count(back), triangles);
        if (triangles) {
            EXPECT_EQ(drei_get_triangle_flag(back, 0), 1);
        }
        clear_world(true);
    }
}

namespace {

// A long session: the same scene is read into an empty world, everything is
// deleted, and it is read again; into the full world it merges its camera,
// its equal materials and the ambient light; damaged copies read into the
// full world leave it whole and writable. Under the leak checker nothing of
// any round may be left over.
TEST_F(SceneWorld, ReadDeleteAndMergeCyclesKeepTheWorldWhole)
{
    build_scene();
    uint32_t code = 0;
    ASSERT_TRUE(write(path, objects_oldest_first(), &code)) << code;
    const std::vector<uint8_t> whole = read_bytes(path);
    clear_world(true);
    for (int round = 0; round < 5; round++) {
        ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << round << " code " << code;
        clear_world(true);
        ASSERT_EQ(list_count(ObjectWorld), 1) << round;
        ASSERT_EQ(list_count(MaterialList), 1) << round;
    }
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
    const int world = list_count(ObjectWorld);
    const int materials = list_count(MaterialList);
    const int sequences = list_count(seq_list());
    // Merged into itself: one camera still, equal materials not doubled.
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
    int cameras = 0;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        cameras += obj_get_type(reinterpret_cast<QVL_OBJEKT*>(n->data)) == CLS_KAMERA;
    EXPECT_EQ(cameras, 1);
    const int merged_world = list_count(ObjectWorld);
    const int merged_materials = list_count(MaterialList);
    EXPECT_LT(merged_world, 2 * world);
    EXPECT_GT(list_count(seq_list()), sequences);
    // Damaged copies into the merged world: nothing added, nothing lost.
    for (size_t keep = 13; keep < whole.size(); keep += 29) {
        write_bytes(path2, std::vector<uint8_t>(whole.begin(), whole.begin() + long(keep)));
        EXPECT_FALSE(scn_read_scene(path2.c_str(), &code, 1)) << keep;
        ASSERT_EQ(list_count(ObjectWorld), merged_world) << "prefix " << keep;
        ASSERT_EQ(list_count(MaterialList), merged_materials) << "prefix " << keep;
    }
    // Changed bytes into the merged world: a failed read adds nothing, and
    // whatever a read that passes brings, the world still saves.
    uint32_t state = 777;
    for (int round = 0; round < 300; round++) {
        std::vector<uint8_t> bad = whole;
        change_bytes(bad, state, 1 + round % 3, round % 2 != 0);
        write_bytes(path2, bad);
        const int before = list_count(ObjectWorld);
        if (scn_read_scene(path2.c_str(), &code, 1) || code == SCN_ERR_LINK) {
            ASSERT_TRUE(write(path2, objects_oldest_first(), &code)) << "round " << round << " code " << code;
            clear_world(true);
            ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
            ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
        } else {
            ASSERT_EQ(list_count(ObjectWorld), before) << "round " << round;
        }
    }
    const int merged_world2 = list_count(ObjectWorld);
    EXPECT_EQ(merged_world2, merged_world);
    EXPECT_EQ(std::string(scn_current_name), path);
    // The world is still usable: it saves and reads back.
    ASSERT_TRUE(write(path2, objects_oldest_first(), &code)) << code;
    clear_world(true);
    ASSERT_TRUE(scn_read_scene(path2.c_str(), &code, 1)) << code;
    EXPECT_EQ(list_count(ObjectWorld), merged_world);
    (void)materials;
}

// The FORM length is the file size - 8. A file where it is not (a save that
// never patched it, a file cut short, bytes after the FORM) is refused as a
// read error and changes nothing in the world.
TEST_F(SceneWorld, FormLengthMustMatchTheFile)
{
    strip(40, "A");
    strip(3, "B");
    uint32_t code = 0;
    ASSERT_TRUE(write(path, objects_oldest_first(), &code)) << code;
    const std::vector<uint8_t> whole = read_bytes(path);
    ASSERT_GT(whole.size(), 200u);
    auto with_length = [&](std::vector<uint8_t> b, uint32_t length) {
        b[4] = static_cast<uint8_t>(length >> 24), b[5] = static_cast<uint8_t>(length >> 16);
        b[6] = static_cast<uint8_t>(length >> 8), b[7] = static_cast<uint8_t>(length);
        return b;
    };
    std::vector<uint8_t> cut(whole.begin(), whole.end() - 100);
    std::vector<uint8_t> longer = whole;
    longer.insert(longer.end(), 4, 0);
    const uint32_t right = static_cast<uint32_t>(whole.size() - 8);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"length never patched", with_length(whole, 0)},
        {"length 0 and cut", with_length(cut, 0)},
        {"cut short", cut},
        {"bytes after the FORM", longer},
        {"length one short", with_length(whole, right - 1)},
        {"length one long", with_length(whole, right + 1)},
        {"length beyond any file", with_length(whole, 0xFFFFFFF0u)},
    };
    const int before = list_count(ObjectWorld);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path2, c.bytes);
        code = 0;
        EXPECT_FALSE(scn_read_scene(path2.c_str(), &code, 1));
        EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_IO));
        EXPECT_EQ(list_count(ObjectWorld), before);
    }
    // The file as written reads.
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
    EXPECT_EQ(list_count(ObjectWorld), before + 2);
}

// The fresh file a save writes beside the scene is made new: a link (to a
// file outside), a pipe or a folder under its name refuses the save at once
// (a pipe is never waited on), and the old scene, the file outside and what
// was put there stay as they were. A plain file left there by a save that
// never ended gives way.
TEST_F(SceneWorld, SaveNeverWritesThroughWhatHasTheFreshFilesName)
{
    GEO_OBJEKT* small = strip(1, "Klein");
    uint32_t code = 0;
    ASSERT_TRUE(write(path, {&small->obj}, &code));
    const std::vector<uint8_t> old = read_bytes(path);
    const std::string side = path + ".q3~", outside = path2;
    const std::vector<uint8_t> outside_bytes = {'d', 'r', 'a', 'u', 's', 's', 'e', 'n'};
    strip(5, "Neu");
    const std::vector<QVL_OBJEKT*> scene = objects_oldest_first();
    enum Planted { LINK, PIPE, FOLDER };
    for (Planted planted : {LINK, PIPE, FOLDER}) {
        SCOPED_TRACE(planted == LINK ? "link" : planted == PIPE ? "pipe" : "folder");
        write_bytes(outside, outside_bytes);
        if (planted == LINK)
            ASSERT_EQ(symlink(outside.c_str(), side.c_str()), 0);
        else if (planted == PIPE)
            ASSERT_EQ(mkfifo(side.c_str(), 0600), 0);
        else
            ASSERT_EQ(mkdir(side.c_str(), 0700), 0);
        alarm(10);
        const int ok = write(path, scene, &code);
        alarm(0);
        EXPECT_FALSE(ok);
        EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_OPEN));
        EXPECT_EQ(read_bytes(path), old);
        EXPECT_EQ(read_bytes(outside), outside_bytes);
        struct stat st;
        ASSERT_EQ(lstat(side.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, planted == LINK ? S_IFLNK : planted == PIPE ? S_IFIFO : S_IFDIR);
        if (planted == FOLDER)
            rmdir(side.c_str());
        else
            unlink(side.c_str());
    }
    write_bytes(side, {'r', 'e', 's', 't'});
    ASSERT_TRUE(write(path, scene, &code)) << code;
    EXPECT_NE(read_bytes(path), old);
    EXPECT_EQ(access(side.c_str(), F_OK), -1);
    remove(outside.c_str());
}

// A save that fails half-way keeps the scene that was in the file: the
// chunks go into a fresh file that replaces the old one only when complete.
TEST_F(SceneWorld, FailedSaveKeepsTheOldFile)
{
    GEO_OBJEKT* small = strip(1, "Klein");
    uint32_t code = 0;
    ASSERT_TRUE(write(path, {&small->obj}, &code));
    chmod(path.c_str(), 0640);
    const std::vector<uint8_t> old = read_bytes(path);
    strip(3000, "Gross");
    const std::vector<QVL_OBJEKT*> scene = objects_oldest_first();

    // The file system refuses every byte past 4096 (as a full disk would).
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small_limit = saved;
    small_limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    code = 0;
    int ok = write(path, scene, &code);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_IO));
    EXPECT_EQ(read_bytes(path), old);
    EXPECT_EQ(access((path + ".q3~").c_str(), F_OK), -1) << "no half-written file beside it";

    // Without the limit the same save replaces the file and keeps its modes.
    ASSERT_TRUE(write(path, scene, &code)) << code;
    EXPECT_GT(read_bytes(path).size(), old.size());
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(access((path + ".q3~").c_str(), F_OK), -1);

    // Where no fresh file can be made beside it (here a folder stands in
    // the way, as a folder that takes no new files or a full disk would
    // refuse one), the save fails before it touches the file, even when the
    // disk would also cut the file short; what stands in the way stays.
    ASSERT_EQ(mkdir((path + ".q3~").c_str(), 0700), 0);
    const std::vector<uint8_t> before_refused = read_bytes(path);
    old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    ok = write(path, scene, &code);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_OPEN));
    EXPECT_EQ(read_bytes(path), before_refused);
    EXPECT_FALSE(write(path, {&small->obj}, &code));
    EXPECT_EQ(read_bytes(path), before_refused);
    struct stat in_way;
    EXPECT_EQ(stat((path + ".q3~").c_str(), &in_way), 0);
    EXPECT_TRUE(S_ISDIR(in_way.st_mode));
    rmdir((path + ".q3~").c_str());
    // A folder that takes no new files (this needs a user the folder's
    // modes bind; root is not one).
    if (geteuid() != 0) {
        char folder[] = "/tmp/qvl3_scene_ro_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string inside = std::string(folder) + "/alt.q3";
        ASSERT_TRUE(write(inside, {&small->obj}, &code)) << code;
        const std::vector<uint8_t> kept_inside = read_bytes(inside);
        ASSERT_EQ(chmod(folder, 0500), 0);
        ok = write(inside, scene, &code);
        chmod(folder, 0700);
        EXPECT_FALSE(ok);
        EXPECT_EQ(read_bytes(inside), kept_inside);
        // Nor is a file kept from writing replaced behind its back.
        ASSERT_EQ(chmod(inside.c_str(), 0444), 0);
        EXPECT_FALSE(write(inside, scene, &code));
        EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_OPEN));
        EXPECT_EQ(read_bytes(inside), kept_inside);
        unlink(inside.c_str());
        rmdir(folder);
    }

    // The same under the suite's own name for the file (a drive and a
    // backslash): a save that fails keeps the old file too.
    const size_t slash = path.rfind('/');
    ASSERT_EQ(setenv("QVL3_DRIVE_Q", path.substr(0, slash).c_str(), 1), 0);
    const std::string suite_name = "q:\\" + path.substr(slash + 1);
    const std::vector<uint8_t> kept = read_bytes(path);
    old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    ok = write(suite_name, scene, &code);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    unsetenv("QVL3_DRIVE_Q");
    EXPECT_FALSE(ok);
    EXPECT_EQ(read_bytes(path), kept);
    EXPECT_EQ(access((path + ".q3~").c_str(), F_OK), -1);

    // A device is no file to save into: it is refused before anything is
    // written, and stays where it is.
    struct stat dev;
    if (stat("/dev/full", &dev) == 0 && S_ISCHR(dev.st_mode)) {
        EXPECT_FALSE(write("/dev/full", scene, &code));
        EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_OPEN));
        ASSERT_EQ(stat("/dev/full", &dev), 0);
        EXPECT_TRUE(S_ISCHR(dev.st_mode));
    }
}

}  // namespace
