// Texture objects and Bezier surfaces through a scene file: what the
// writer stores for a texture object without material and for a surface
// without net must read back, and a net read back is the net written.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/bezier.h"
#include "objects/system/classes.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/geo/pkl.h"
#include "objects/system/register.h"
#include "objects/scene/scene_file.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "tests/objects/scene_test_util.h"

namespace {

class TxoBezScene : public ::testing::Test {
protected:
    std::string path = scenetest::temp_path("txo_bez");

    void SetUp() override
    {
        objects_reset();
        ASSERT_EQ(obj_register_classes(), 1);
        pkl_main_id = pkl_new();
    }
    void TearDown() override
    {
        clear_world();
        pkl_reset();
        obj_classes_reset();
        std::remove(path.c_str());
        tree_pool_free();
        list_pool_free();
    }
    static void clear_world()
    {
        // Cameras first: they delete the texture objects they hold.
        for (int pass = 0; pass < 2; pass++)
            for (ListNode* n = ObjectWorld; n;) {
                QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
                n = n->next;
                if (pass == 1 || obj_get_type(o) == CLS_KAMERA) {
                    obj_delete(o);
                    n = ObjectWorld;
                }
            }
    }
    static QVL_OBJEKT* named(int cls, const char* name)
    {
        QVL_OBJEKT* o = obj_create(cls);
        if (o)
            obj_set_name(o, name);
        return o;
    }
    int write(const std::vector<QVL_OBJEKT*>& objects, uint32_t* code)
    {
        ListNode* l = nullptr;
        for (QVL_OBJEKT* o : objects)
            list_append(&l, reinterpret_cast<intptr_t>(o));
        int ok = scn_write_scene(path.c_str(), code, l);
        list_free(l);
        return ok;
    }
    static GEO_OBJEKT* find(const char* name) { return GEO(obj_find_exact(name)); }
};

// The writer's form for a texture object without material: the TXO1 chunk
// with the material identifier 0xFFFFFFFF, which the reader takes as none.
TEST_F(TxoBezScene, TextureObjectsWithoutMaterialAreSavedAndReadBack)
{
    QVL_OBJEKT* holz = named(CLS_TEXTUR_MAT, "Holz");
    GEO_OBJEKT* lost = GEO(named(CLS_TEXTUR_OBJ, "x"));
    txo_set_material(lost, holz);
    txo_set_kind(lost, TXO_SPHERE);
    txo_set_projection(lost, 0.25f, 0.5f, 0.5f, 0.25f);
    obj_delete(holz);  // deleted: the texture object lets go of it
    ASSERT_EQ(txo_get_material(lost), nullptr);
    obj_set_name(&lost->obj, "Verwaist");
    GEO_OBJEKT* never = GEO(named(CLS_TEXTUR_OBJ, "Nie"));
    QVL_OBJEKT* plain = named(CLS_GRUND_MAT, "Grau");

    uint32_t code = 99;
    ASSERT_EQ(write({&lost->obj, &never->obj, plain}, &code), 1) << code;
    // A second save of the same scene works as well.
    ASSERT_EQ(write({&lost->obj, &never->obj, plain}, &code), 1) << code;
    clear_world();

    ASSERT_EQ(scn_read_scene(path.c_str(), &code, 1), 1) << code;
    GEO_OBJEKT* back = find("Verwaist");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(obj_get_type(&back->obj), CLS_TEXTUR_OBJ);
    EXPECT_EQ(txo_get_kind(back), TXO_SPHERE);
    EXPECT_EQ(txo_get_material(back), nullptr);
    float u, v, du, dv;
    txo_get_projection(back, &u, &v, &du, &dv);
    EXPECT_EQ(u, 0.25f);
    EXPECT_EQ(dv, 0.25f);
    ASSERT_NE(find("Nie"), nullptr);
    EXPECT_EQ(txo_get_material(find("Nie")), nullptr);
}

TEST_F(TxoBezScene, CameraWhoseTextureMaterialWasDeletedStillSaves)
{
    GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
    QVL_OBJEKT* sky = named(CLS_TEXTUR_MAT, "Himmel");
    ASSERT_EQ(mat_assign_to(sky, cam), 1);
    ASSERT_NE(kam_get_material(cam), nullptr);
    obj_delete(sky);
    EXPECT_EQ(cam->material, nullptr);
    std::vector<QVL_OBJEKT*> scene;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        scene.push_back(reinterpret_cast<QVL_OBJEKT*>(n->data));
    uint32_t code = 99;
    ASSERT_EQ(write(scene, &code), 1) << code;
    clear_world();
    ASSERT_EQ(scn_read_scene(path.c_str(), &code, 1), 1) << code;
    GEO_OBJEKT* back = find("Kamera");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(kam_get_material(back), nullptr);
}

TEST_F(TxoBezScene, BezierNetsAndNetlessSurfacesReadBack)
{
    GEO_OBJEKT* bez = GEO(named(CLS_BEZIER, "Dach"));
    char msg[200] = "";
    ASSERT_EQ(bez_build_flat(bez, 2.0f, 1.0f, 4, 3, msg), 1);
    Vec3 up = {0.2f, 0.0f, 0.8f};
    geo_set_point(bez, 5, &up);
    bez_set_resolution(bez, 6);
    ASSERT_EQ(bez_resize_net(bez, 9, 7), 1);
    bez_set_plot_flags(bez, BEZ_PLOT_SURFACE);
    float want[3];
    bez_surface_point(bez, 0.4f, 0.6f, want);
    GEO_OBJEKT* empty = GEO(named(CLS_BEZIER, "Leer"));
    bez_set_resolution(empty, 2);

    uint32_t code = 99;
    ASSERT_EQ(write({&bez->obj, &empty->obj}, &code), 1) << code;
    clear_world();
    ASSERT_EQ(scn_read_scene(path.c_str(), &code, 1), 1) << code;

    GEO_OBJEKT* back = find("Dach");
    ASSERT_NE(back, nullptr);
    int nx, ny, rx, ry;
    bez_get_net_size(back, &nx, &ny, &rx, &ry);
    EXPECT_EQ(nx, 4);
    EXPECT_EQ(ny, 3);
    EXPECT_EQ(rx, 9);
    EXPECT_EQ(ry, 7);
    EXPECT_EQ(bez_get_resolution(back), 6u);
    EXPECT_EQ(bez_get_plot_flags(back), BEZ_PLOT_SURFACE);
    EXPECT_EQ(BEZ(back)->surface.count, 63);
    float got[3];
    ASSERT_EQ(bez_surface_point(back, 0.4f, 0.6f, got), 1);
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(got[c], want[c], 1e-5) << c;
    // Set up from the stored points, the editing path stays closed.
    EXPECT_EQ(bez_set_net_size(back, 3, 3), 0);

    GEO_OBJEKT* none = find("Leer");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(bez_has_net(none), 0);
    EXPECT_EQ(bez_get_resolution(none), 2u);
    // Still netless: it can get its net now.
    EXPECT_EQ(bez_set_net_size(none, 2, 2), 1);
}

// A small file asking for many surface samples gets a sampling it can
// afford: halved, never below the net, until all surfaces of the file stay
// within their share (at least 128 x 128 together); the net itself is read
// as it was, and a sampling within the share is kept.
TEST_F(TxoBezScene, SurfaceSamplingOfASmallFileIsHeldToItsShare)
{
    struct Case {
        int nx, ny, rx, ry;  // the net and the sampling written
        int want_rx, want_ry;
    } cases[] = {
        {2, 2, 512, 512, 128, 128}, {4, 3, 2048, 20, 512, 20},  {2, 20, 1024, 1024, 128, 128},
        {20, 2, 40, 4000, 40, 250}, {3, 3, 100, 150, 100, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rx);
        GEO_OBJEKT* bez = GEO(named(CLS_BEZIER, "Fein"));
        ASSERT_EQ(bez_build_flat(bez, 2.0f, 1.0f, c.nx, c.ny, nullptr), 1);
        Vec3 up = {0.2f, 0.0f, 0.8f};
        geo_set_point(bez, 1, &up);
        ASSERT_EQ(bez_resize_net(bez, c.rx, c.ry), 1);
        uint32_t code = 99;
        ASSERT_EQ(write({&bez->obj}, &code), 1) << code;
        clear_world();
        ASSERT_EQ(scn_read_scene(path.c_str(), &code, 1), 1) << code;
        GEO_OBJEKT* back = find("Fein");
        ASSERT_NE(back, nullptr);
        int nx, ny, rx, ry;
        bez_get_net_size(back, &nx, &ny, &rx, &ry);
        EXPECT_EQ(nx, c.nx);
        EXPECT_EQ(ny, c.ny);
        EXPECT_EQ(rx, c.want_rx);
        EXPECT_EQ(ry, c.want_ry);
        EXPECT_EQ(BEZ(back)->surface.count, rx * ry);
        Vec3 p;
        geo_get_point(back, 1, &p);
        EXPECT_FLOAT_EQ(p.z, 0.8f);
        clear_world();
    }

    // Two surfaces of one file share it: the second gets what the first left.
    GEO_OBJEKT* first = GEO(named(CLS_BEZIER, "Erste"));
    GEO_OBJEKT* second = GEO(named(CLS_BEZIER, "Zweite"));
    for (GEO_OBJEKT* b : {first, second}) {
        ASSERT_EQ(bez_build_flat(b, 1.0f, 1.0f, 2, 2, nullptr), 1);
        ASSERT_EQ(bez_resize_net(b, 100, 100), 1);
    }
    uint32_t code = 99;
    ASSERT_EQ(write({&first->obj, &second->obj}, &code), 1) << code;
    clear_world();
    ASSERT_EQ(scn_read_scene(path.c_str(), &code, 1), 1) << code;
    int nx, ny, rx1, ry1, rx2, ry2;
    bez_get_net_size(find("Erste"), &nx, &ny, &rx1, &ry1);
    bez_get_net_size(find("Zweite"), &nx, &ny, &rx2, &ry2);
    EXPECT_EQ(rx1 * ry1, 100 * 100);
    EXPECT_EQ(rx2, 50) << "16384 - 10000 left: halved once";
    EXPECT_EQ(ry2, 100);
}

}  // namespace
