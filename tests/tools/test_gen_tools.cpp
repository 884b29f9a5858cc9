// The generator tools run as the tool bench runs them: definitions with
// their bodies, panels, rebuilds and deletion hooks; the pair tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/list.h"
#include "base/tree.h"
#include "objects/drei_objekt.h"
#include "objects/grund_mat.h"
#include "objects/pkl.h"
#include "objects/pol2d_objekt.h"
#include "objects/services.h"
#include "objects/tool_regs.h"
#include "tests/tovak/tovak_fixture.h"
#include "tools/gen_tools.h"
#include "tovak/treq_panels.h"

namespace {

// Gives each test an empty object world, a main list, an open main window and freshly registered
// tools. Tests build their sources with line(), start a tool by name through apply(), then look at
// the running definition through the gen_ calls. A refusal's text is left in msg.
class GenToolTest : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        pkl_reset();
        toolreg_reset();
        delhook_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        drei_class_init();
        pol_class_init();
        pol2d_class_init();
        treq_panels_reset();
        pkl_main_id = pkl_new();
        main = open_window(100, 50, 400, 300);
        shell_settings.main_window = main;
        // Registration comes after toolreg_reset(), which would otherwise clear the tools again,
        // and after the object classes are set up.
        ASSERT_EQ(gen_register_tools(), 1);
    }
    void TearDown() override
    {
        // Running definitions are ended first, while their sources and bodies still exist.
        gen_tools_reset();
        treq_panels_exit();
        // Takes the head afresh each round instead of walking the list, because deleting one
        // object can delete others with it, as a path takes its tube along, and a remembered next
        // node could be gone.
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        pkl_reset();
        shell_settings.main_window = nullptr;
        twin_dispose_window(main);
        TovakTest::TearDown();
    }
    // Builds a source object from the points and puts it in the main list. An empty list gives an
    // object without points. Nobody has to free the result, since TearDown() deletes whatever is
    // still in ObjectWorld.
    static GEO_OBJEKT* line(std::initializer_list<Vec3> pts, const char* name, int cls = CLS_POL_OBJEKT)
    {
        GEO_OBJEKT* l = GEO(obj_create(cls));
        for (const Vec3& p : pts)
            geo_set_point(l, geo_add_point(l), &p);
        obj_set_name(&l->obj, name);
        pkl_add_object(pkl_main_id, l);
        return l;
    }
    int apply(const char* tool, GEO_OBJEKT* o)
    {
        // Emptied before each call, so that text found in msg afterwards belongs to this call and
        // not to an earlier refusal.
        msg[0] = 0;
        return toolreg_apply(tool, &o->obj, msg);
    }
    char msg[TOOLREG_MSG_SIZE] = "";
    TwinWindow* main = nullptr;
};

TEST_F(GenToolTest, OneObjectToolsAreRegistered)
{
    const char* names[] = {"Schlauch",   "trianguliere",     "3D-Linie->Polygon", "Band",
                           "3D-Polygon", "Rotationskoerper", "Helixkoerper",      "Kugel-wickel"};
    for (const char* n : names)
        EXPECT_NE(toolreg_find(n), nullptr) << n;
}

TEST_F(GenToolTest, BandRowsRefusalAndDeletingTheCopy)
{
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "Weg");
    ASSERT_EQ(apply("Band", l), 1) << msg;
    GEO_OBJEKT* band = gen_definition_body(GEN_BAND);
    ASSERT_NE(band, nullptr);
    EXPECT_STREQ(band->obj.name, "Weg_band");
    // Two rows of the line's 3 points make 6. Between them lie 2 segments of 2 triangles each,
    // which makes 4.
    EXPECT_EQ(geo_get_point_count(band), 6);
    EXPECT_EQ(drei_get_triangle_count(band), 4);
    // "Nseg" 1: one row, no triangles.
    gen_values(GEN_BAND)->n[0] = 1;
    gen_changed(GEN_BAND);
    // Asked for again after the change, so the checks do not depend on the rebuild keeping the
    // same object.
    band = gen_definition_body(GEN_BAND);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(geo_get_point_count(band), 3);
    EXPECT_EQ(drei_get_triangle_count(band), 0);
    // A second band is refused while one runs.
    GEO_OBJEKT* other = line({{0, 1, 0}, {1, 1, 0}}, "Zwei");
    EXPECT_EQ(apply("Band", other), 0);
    EXPECT_STREQ(msg, "Zuerst aktuelle band/3D-Polygon-definition beenden");
    // Deleting "DEMO" ends the definition and deletes the band.
    GEO_OBJEKT* demo = gen_definition_aux(GEN_BAND);
    ASSERT_NE(demo, nullptr);
    EXPECT_STREQ(demo->obj.name, "DEMO");
    obj_delete(&demo->obj);
    EXPECT_EQ(gen_definition_body(GEN_BAND), nullptr);
    EXPECT_EQ(obj_find_exact("Weg_band"), nullptr);
    // The source line must come out of the ended definition with no lock left on it.
    EXPECT_EQ(obj_lock_allows(&l->obj, 0, 0xFFFF), 1);
    // The same object that was refused above is now accepted, so the refusal was due to the
    // running definition and not to the object.
    EXPECT_EQ(apply("Band", other), 1) << msg;
}

TEST_F(GenToolTest, RotationRowsAndErzeuge)
{
    GEO_OBJEKT* p = line({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, "Profil");
    ASSERT_EQ(apply("Rotationskoerper", p), 1) << msg;
    GEO_OBJEKT* body = gen_definition_body(GEN_ROTATION);
    ASSERT_NE(body, nullptr);
    // Ten rows of the profile's 3 points.
    EXPECT_EQ(geo_get_point_count(body), 30);
    EXPECT_EQ(drei_get_triangle_count(body), 10 * 2 * 2);  // last row joined to the first
    EXPECT_EQ(apply("Rotationskoerper", p), 0);
    EXPECT_STREQ(msg, "Zuerst aktuelle Rotationskoerper-definition beenden");
    gen_values(GEN_ROTATION)->f[0] = 180;
    gen_changed(GEN_ROTATION);
    body = gen_definition_body(GEN_ROTATION);
    // At 180 the last row is no longer joined to the first, which leaves 9 gaps between the 10
    // rows: 9 * 2 segments * 2 triangles = 36 instead of 40.
    EXPECT_EQ(drei_get_triangle_count(body), 9 * 2 * 2);
    gen_confirm(GEN_ROTATION);
    EXPECT_EQ(gen_definition_body(GEN_ROTATION), nullptr);
    // Confirming ends the definition but keeps the body, so the pointer fetched before it is still
    // good here. The body stays under its own name and unlocked.
    EXPECT_STREQ(body->obj.name, "Profil_rotat");
    EXPECT_EQ(obj_lock_allows(&body->obj, 0, 0xFFFF), 1);
    EXPECT_EQ(obj_find_exact("Achse"), nullptr);
}

TEST_F(GenToolTest, MovingTheProfileRebuilds)
{
    GEO_OBJEKT* p = line({{0, 1, 0}, {1, 1, 0}}, "Profil");
    ASSERT_EQ(apply("Rotationskoerper", p), 1) << msg;
    GEO_OBJEKT* before = gen_definition_body(GEN_ROTATION);
    Vec3 v0;
    // The coordinates are copied out before the move, because the old body need not outlive the
    // rebuild.
    geo_get_point(before, 0, &v0);
    Vec3 up = {0, 1, 0};
    geo_move_by(p, &up);
    // Returns 1 for the profile of a running definition. The generated body itself gets 0 below.
    EXPECT_EQ(gen_object_moved(p), 1);
    GEO_OBJEKT* after = gen_definition_body(GEN_ROTATION);
    ASSERT_NE(after, nullptr);
    Vec3 v1;
    geo_get_point(after, 0, &v1);
    EXPECT_NEAR(v1.y - v0.y, 1.0, 1e-4);
    EXPECT_EQ(gen_object_moved(after), 0);
}

TEST_F(GenToolTest, TubeNameIsCutBetweenWholeCharacters)
{
    // The last character takes two bytes in UTF-8. With "_sc" the name comes to 28 + 3 = 31 bytes,
    // exactly the limit checked below, so it must arrive whole.
    std::string name = std::string(26, 'a') + "\xc3\xa4";  // 28 bytes
    GEO_OBJEKT* path = line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, name.c_str());
    ASSERT_EQ(apply("Schlauch", path), 1) << msg;
    GEO_OBJEKT* tube = gen_definition_body(GEN_TUBE);
    ASSERT_NE(tube, nullptr);
    EXPECT_LE(std::strlen(tube->obj.name), 31u);
    EXPECT_EQ(std::string(tube->obj.name), name + "_sc");
    // Five points around each of the path's 3 points.
    EXPECT_EQ(geo_get_point_count(tube), 15);
    // Deleting the path deletes the tube.
    obj_delete(&path->obj);
    EXPECT_EQ(gen_definition_body(GEN_TUBE), nullptr);
    EXPECT_EQ(obj_find_exact((name + "_sc").c_str()), nullptr);
}

TEST_F(GenToolTest, WrapAndDeletingTheSource)
{
    GEO_OBJEKT* src = line({{0, 0, 0}, {0, 1, 0}, {0, 1, 1}}, "Blatt");
    ASSERT_EQ(apply("Kugel-wickel", src), 1) << msg;
    GEO_OBJEKT* copy = gen_definition_body(GEN_WRAP);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->obj.name, "Blatt_kug");
    // While the definition runs, the source is off the main list and the copy stands in for it.
    EXPECT_EQ(pkl_contains(pkl_main_id, src), 0);
    // Deleting the copy gives the source back to the list, unlocked.
    gen_values(GEN_WRAP)->f[1] = 360;
    gen_changed(GEN_WRAP);
    // Uses the pointer fetched before gen_changed(), so this relies on the wrap being rebuilt
    // within the same object, unlike the band above, which is fetched anew.
    obj_delete(&copy->obj);
    EXPECT_EQ(gen_definition_body(GEN_WRAP), nullptr);
    EXPECT_EQ(pkl_contains(pkl_main_id, src), 1);
    EXPECT_EQ(obj_lock_allows(&src->obj, 0, 0xFFFF), 1);
    ASSERT_EQ(apply("Kugel-wickel", src), 1) << msg;
    // The other direction: deleting the source ends the definition and takes the copy along.
    obj_delete(&src->obj);
    EXPECT_EQ(gen_definition_body(GEN_WRAP), nullptr);
    EXPECT_EQ(obj_find_exact("Blatt_kug"), nullptr);
    GEO_OBJEKT* empty = line({}, "Leer");
    EXPECT_EQ(apply("Kugel-wickel", empty), 0);
    EXPECT_STREQ(msg, "Leer hat keine Punkte");
}

TEST_F(GenToolTest, TriangulateAndLineToPolygon)
{
    GEO_OBJEKT* poly = line({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, "Flaeche", CLS_POL2D_OBJEKT);
    pol_close(poly);
    ASSERT_EQ(apply("trianguliere", poly), 1) << msg;
    GEO_OBJEKT* tri = GEO(obj_find_exact("Flaeche_tri"));
    ASSERT_NE(tri, nullptr);
    // A closed outline of 4 points splits into 4 - 2 = 2 triangles.
    EXPECT_EQ(drei_get_triangle_count(tri), 2);
    EXPECT_EQ(pkl_contains(pkl_main_id, tri), 1);
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}}, "Strich");
    EXPECT_EQ(apply("trianguliere", l), 0);
    EXPECT_STREQ(msg, "Strich ist kein Polygon");
    ASSERT_EQ(apply("3D-Linie->Polygon", l), 1) << msg;
    EXPECT_NE(obj_find_exact("Strich_2d"), nullptr);
    // The conversion takes the plain line but refuses an object that was created as
    // CLS_POL2D_OBJEKT.
    EXPECT_EQ(apply("3D-Linie->Polygon", poly), 0);
    EXPECT_STREQ(msg, "Es muss ein Polygon sein");
}

TEST_F(GenToolTest, AddPointsAllOrSelected)
{
    GEO_OBJEKT* a = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, "Fuenf");
    GEO_OBJEKT* b = line({{0, 5, 0}, {1, 5, 0}, {2, 5, 0}}, "Drei");
    Vec3 at = {0, 0, 10};
    geo_set_position(b, &at);
    // The world matrix has to be brought up to date after the position is set, since the points
    // are converted into this object's coordinates.
    geo_update_world_matrix(b);
    char m[GEN_MSG_SIZE] = "";
    ASSERT_EQ(gen_add_points(a, b, 0, m), 1);
    ASSERT_EQ(geo_get_point_count(b), 8);
    Vec3 p;
    // Index 7 is the last of the five appended after the original three. It comes from (4, 0, 0),
    // and with the target standing at z = 10 its local z is 0 - 10 = -10.
    geo_get_point(b, 7, &p);
    EXPECT_NEAR(p.x, 4, 1e-5);
    EXPECT_NEAR(p.z, -10, 1e-5);  // in the second's coordinates
    // Exactly the added points end up selected. The returned list belongs to the caller and is
    // freed here.
    ListNode* sel = geo_get_selected_points(b);
    EXPECT_EQ(list_count(sel), 5);
    list_free(sel);
    // Only the selected: none selected does nothing and succeeds.
    ASSERT_EQ(gen_add_points(a, b, 1, m), 1);
    EXPECT_EQ(geo_get_point_count(b), 8);
    geo_select_point(a, 3);
    ASSERT_EQ(gen_add_points(a, b, 1, m), 1);
    EXPECT_EQ(geo_get_point_count(b), 9);
}

TEST_F(GenToolTest, SubPolygons)
{
    GEO_OBJEKT* outer = line({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, "Aussen", CLS_POL2D_OBJEKT);
    GEO_OBJEKT* inner = line({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, "Innen", CLS_POL2D_OBJEKT);
    GEO_OBJEKT* l = line({{0, 0, 0}}, "Linie");
    char m[GEN_MSG_SIZE] = "";
    EXPECT_EQ(gen_sub_polygon(outer, l, m), 0);
    EXPECT_STREQ(m, "Nur fuer  Polygone");
    // Releasing a polygon that was never attached fails, and the message names both objects.
    EXPECT_EQ(gen_free_sub_polygon(outer, inner, m), 0);
    EXPECT_STREQ(m, "Innen ist kein Sub-Polygon von Aussen");
    ASSERT_EQ(gen_sub_polygon(outer, inner, m), 1);
    EXPECT_EQ(pol2d_has_subpolygon(outer, inner), 1);
    ASSERT_EQ(gen_free_sub_polygon(outer, inner, m), 1);
    EXPECT_EQ(pol2d_has_subpolygon(outer, inner), 0);
}

}  // namespace
