// The generator tools run as the tool bench runs them: definitions with
// their bodies, panels, rebuilds and deletion hooks; the pair tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "animation/sequence.h"
#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/lattice.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/state/app_state.h"
#include "tests/modeler/help_pages.h"
#include "tests/modeler/tools/dm_fixture.h"
#include "tests/tovak/tovak_fixture.h"
#include "modeler/tools/gen_tools.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_window.h"

namespace {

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
        lat_class_init();
        anim_services_reset();
        treq_panels_reset();
        pkl_main_id = pkl_new();
        // The Display-Manager's list is the main list, as in the program;
        // its window stays closed, so nothing is drawn.
        dm.pkl = pkl_main_id;
        main = open_window(100, 50, 400, 300);
        shell_settings.main_window = main;
        ASSERT_EQ(gen_register_tools(), 1);
    }
    void TearDown() override
    {
        gen_tools_reset();
        treq_panels_exit();
        seq_free_all();
        seq_redraw_hook = nullptr;
        seq_state = SequenceManagerState{5.0f, 0.0f, 10.0f, 2.0f, 8.0f};
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        pkl_reset();
        dm.pkl = 0;
        // The panels listed themselves as the program's tool windows; the
        // list's nodes go with the pool.
        list_free(app.tool_windows);
        app.tool_windows = nullptr;
        shell_services_reset();
        anim_services_reset();
        shell_settings.main_window = nullptr;
        twin_dispose_window(main);
        TovakTest::TearDown();
    }
    static GEO_OBJEKT* line(std::initializer_list<Vec3> pts, const char* name, int cls = CLS_POL_OBJEKT)
    {
        GEO_OBJEKT* l = GEO(obj_create(cls));
        for (const Vec3& p : pts)
            geo_set_point(l, geo_add_point(l), &p);
        obj_set_name(&l->obj, name);
        pkl_add_object(pkl_main_id, l);
        return l;
    }
    // A pair tool run as the TOOL-Manager runs a drop: the list starts with
    // the object dropped onto (first), then the dropped one (second).
    int apply_pair(const char* tool, GEO_OBJEKT* first, GEO_OBJEKT* second)
    {
        msg[0] = 0;
        const ToolRecord* r = nullptr;
        for (int i = 0; i < tman_tool_count(1); i++)
            if (std::strcmp(tman_tool_at(1, i)->name, tool) == 0)
                r = tman_tool_at(1, i);
        if (!r || !obj_is_a(&first->obj, static_cast<int>(r->object_type)) ||
            !obj_is_a(&second->obj, static_cast<int>(r->second_type)))
            return -1;
        ListNode* list = nullptr;
        list_append(&list, reinterpret_cast<intptr_t>(&first->obj));
        list_append(&list, reinterpret_cast<intptr_t>(&second->obj));
        intptr_t context = r->begin();
        int ok = context && r->check(context, list, nullptr, msg) && r->run(list, context, msg);
        list_free(list);
        return ok;
    }
    int apply(const char* tool, GEO_OBJEKT* o)
    {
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
    EXPECT_EQ(geo_get_point_count(band), 6);
    EXPECT_EQ(drei_get_triangle_count(band), 4);
    // "Nseg" 1: one row, no triangles.
    gen_values(GEN_BAND)->n[0] = 1;
    gen_changed(GEN_BAND);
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
    EXPECT_EQ(obj_lock_allows(&l->obj, 0, 0xFFFF), 1);
    EXPECT_EQ(apply("Band", other), 1) << msg;
}

TEST_F(GenToolTest, RotationRowsAndErzeuge)
{
    GEO_OBJEKT* p = line({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, "Profil");
    ASSERT_EQ(apply("Rotationskoerper", p), 1) << msg;
    GEO_OBJEKT* body = gen_definition_body(GEN_ROTATION);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(geo_get_point_count(body), 30);
    EXPECT_EQ(drei_get_triangle_count(body), 10 * 2 * 2);  // last row joined to the first
    EXPECT_EQ(apply("Rotationskoerper", p), 0);
    EXPECT_STREQ(msg, "Zuerst aktuelle Rotationskoerper-definition beenden");
    gen_values(GEN_ROTATION)->f[0] = 180;
    gen_changed(GEN_ROTATION);
    body = gen_definition_body(GEN_ROTATION);
    EXPECT_EQ(drei_get_triangle_count(body), 9 * 2 * 2);
    gen_confirm(GEN_ROTATION);
    EXPECT_EQ(gen_definition_body(GEN_ROTATION), nullptr);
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
    geo_get_point(before, 0, &v0);
    Vec3 up = {0, 1, 0};
    geo_set_position(p, &up);  // shifts by the vector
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
    std::string name = std::string(26, 'a') + "\xc3\xa4";  // 28 bytes
    GEO_OBJEKT* path = line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, name.c_str());
    ASSERT_EQ(apply("Schlauch", path), 1) << msg;
    GEO_OBJEKT* tube = gen_definition_body(GEN_TUBE);
    ASSERT_NE(tube, nullptr);
    EXPECT_LE(std::strlen(tube->obj.name), 31u);
    EXPECT_EQ(std::string(tube->obj.name), name + "_sc");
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
    EXPECT_EQ(pkl_contains(pkl_main_id, src), 0);
    // Deleting the copy gives the source back to the list, unlocked.
    gen_values(GEN_WRAP)->f[1] = 360;
    gen_changed(GEN_WRAP);
    obj_delete(&copy->obj);
    EXPECT_EQ(gen_definition_body(GEN_WRAP), nullptr);
    EXPECT_EQ(pkl_contains(pkl_main_id, src), 1);
    EXPECT_EQ(obj_lock_allows(&src->obj, 0, 0xFFFF), 1);
    ASSERT_EQ(apply("Kugel-wickel", src), 1) << msg;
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
    EXPECT_EQ(drei_get_triangle_count(tri), 2);
    EXPECT_EQ(pkl_contains(pkl_main_id, tri), 1);
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}}, "Strich");
    EXPECT_EQ(apply("trianguliere", l), 0);
    EXPECT_STREQ(msg, "Strich ist kein Polygon");
    ASSERT_EQ(apply("3D-Linie->Polygon", l), 1) << msg;
    EXPECT_NE(obj_find_exact("Strich_2d"), nullptr);
    EXPECT_EQ(apply("3D-Linie->Polygon", poly), 0);
    EXPECT_STREQ(msg, "Es muss ein Polygon sein");
}

TEST_F(GenToolTest, AddPointsAllOrSelected)
{
    GEO_OBJEKT* a = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, "Fuenf");
    GEO_OBJEKT* b = line({{0, 5, 0}, {1, 5, 0}, {2, 5, 0}}, "Drei");
    Vec3 at = {0, 0, 10};
    geo_set_position(b, &at);
    geo_update_world_matrix(b);
    char m[GEN_MSG_SIZE] = "";
    ASSERT_EQ(gen_add_points(a, b, 0, m), 1);
    ASSERT_EQ(geo_get_point_count(b), 8);
    Vec3 p;
    geo_get_point(b, 7, &p);
    EXPECT_NEAR(p.x, 4, 1e-5);
    EXPECT_NEAR(p.z, -10, 1e-5);  // in the second's coordinates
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
    EXPECT_EQ(gen_free_sub_polygon(outer, inner, m), 0);
    EXPECT_STREQ(m, "Innen ist kein Sub-Polygon von Aussen");
    ASSERT_EQ(gen_sub_polygon(outer, inner, m), 1);
    EXPECT_EQ(pol2d_has_subpolygon(outer, inner), 1);
    ASSERT_EQ(gen_free_sub_polygon(outer, inner, m), 1);
    EXPECT_EQ(pol2d_has_subpolygon(outer, inner), 0);
}

TEST_F(GenToolTest, FifteenToolsInTableOrder)
{
    const char* one[] = {"Schlauch",         "trianguliere", "3D-Linie->Polygon", "Band",         "3D-Polygon",
                         "Rotationskoerper", "Helixkoerper", "3D-Gitter",         "Kugel-wickel", "3D-Linie->Sequ"};
    const char* pair[] = {"PolyUmPoly", "Sub-Pol", "Sub-Free-Pol", "Add-Pts", "Add-Sel-Pts"};
    ASSERT_EQ(tman_tool_count(0), 10);
    ASSERT_EQ(tman_tool_count(1), 5);
    for (int i = 0; i < 10; i++)
        EXPECT_STREQ(tman_tool_at(0, i)->name, one[i]);
    for (int i = 0; i < 5; i++)
        EXPECT_STREQ(tman_tool_at(1, i)->name, pair[i]);
    // The help callbacks show the tools' topics.
    help_pages_start();
    tman_tool_at(1, 0)->help(main);
    EXPECT_EQ(help_pages_shown(), std::vector<std::string>{"TOOLPOLUMPOL"});
    help_close_all();
    toolreg_find("3D-Linie->Sequ")->help(main);
    EXPECT_EQ(help_pages_shown(), std::vector<std::string>{"TL_POL2SEQ"});
    help_exit();
}

TEST_F(GenToolTest, PairDropsThroughTheRegistry)
{
    GEO_OBJEKT* five = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, "Fuenf");
    GEO_OBJEKT* three = line({{0, 5, 0}, {1, 5, 0}, {2, 5, 0}}, "Drei");
    // "Add-Pts": the second grows by the first's points, the new ones selected.
    ASSERT_EQ(apply_pair("Add-Pts", five, three), 1) << msg;
    EXPECT_EQ(geo_get_point_count(three), 8);
    ListNode* sel = geo_get_selected_points(three);
    ASSERT_EQ(list_count(sel), 5);
    EXPECT_EQ(static_cast<int>(list_nth_data(sel, 0)), 3);
    list_free(sel);
    EXPECT_EQ(apply_pair("Add-Sel-Pts", three, five), 1) << msg;
    EXPECT_EQ(geo_get_point_count(five), 10);

    GEO_OBJEKT* outer = line({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, "Aussen", CLS_POL2D_OBJEKT);
    GEO_OBJEKT* inner = line({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, "Innen", CLS_POL2D_OBJEKT);
    EXPECT_EQ(apply_pair("Sub-Free-Pol", outer, inner), 0);
    EXPECT_STREQ(msg, "Innen ist kein Sub-Polygon von Aussen");
    ASSERT_EQ(apply_pair("Sub-Pol", outer, inner), 1) << msg;
    EXPECT_EQ(pol2d_has_subpolygon(outer, inner), 1);
    ASSERT_EQ(apply_pair("Sub-Free-Pol", outer, inner), 1) << msg;
    EXPECT_EQ(pol2d_has_subpolygon(outer, inner), 0);
    // Lines are no polygons for the sub-polygon tools.
    EXPECT_EQ(apply_pair("Sub-Pol", five, three), -1);
}

TEST_F(GenToolTest, PolygonAroundPolygonFollowsItsProfile)
{
    GEO_OBJEKT* path = line({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, "Pfad");
    GEO_OBJEKT* ring = line({{0, 0, 0}, {0.2f, 0, 0}, {0.2f, 0.2f, 0}}, "Ring");
    ASSERT_EQ(apply_pair("PolyUmPoly", path, ring), 1) << msg;
    GEO_OBJEKT* body = gen_definition_body(GEN_POLUMPOL);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->obj.name, "Ring_um_Pfad");
    EXPECT_EQ(geo_get_point_count(body), 12);
    EXPECT_EQ(obj_lock_allows(&path->obj, 0, 2048), 0);
    EXPECT_EQ(obj_lock_allows(&ring->obj, 0, 2048), 0);
    EXPECT_EQ(apply_pair("PolyUmPoly", path, ring), 0);
    EXPECT_STREQ(msg, "Erst alte PolUmPol-Definition beenden");
    // Moving the profile rebuilds; moving the path does not.
    EXPECT_EQ(gen_object_moved(path), 0);
    EXPECT_EQ(gen_definition_body(GEN_POLUMPOL), body);
    EXPECT_EQ(gen_object_moved(ring), 1);
    body = gen_definition_body(GEN_POLUMPOL);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(pkl_contains(pkl_main_id, body), 1);
    // Deleting an input deletes the body and ends the definition.
    obj_delete(&path->obj);
    EXPECT_EQ(gen_definition_body(GEN_POLUMPOL), nullptr);
    EXPECT_EQ(obj_find_exact("Ring_um_Pfad"), nullptr);
    EXPECT_EQ(obj_lock_allows(&ring->obj, 0, 0xFFFF), 1);
    GEO_OBJEKT* box = GEO(obj_create(CLS_DREI_OBJEKT));
    EXPECT_EQ(apply_pair("PolyUmPoly", ring, box), -1);
}

TEST_F(GenToolTest, LatticeAroundAnObject)
{
    std::string name = std::string(23, 'b') + "\xc3\xa4";  // 25 bytes
    GEO_OBJEKT* o = line({{0, 0, 0}, {2, 0, 0}, {2, 1, 3}}, name.c_str());
    ASSERT_EQ(apply("3D-Gitter", o), 1) << msg;
    GEO_OBJEKT* lat = GEO(obj_find_exact(("3DGitt:" + std::string(23, 'b')).c_str()));
    ASSERT_NE(lat, nullptr);  // the umlaut does not fit whole
    EXPECT_EQ(obj_get_type(&lat->obj), static_cast<uint32_t>(CLS_GITTER));
    EXPECT_EQ(geo_get_point_count(lat), 8);
    EXPECT_EQ(lat_has_bound_objects(lat), 1);
    EXPECT_EQ(pkl_contains(pkl_main_id, lat), 1);
    // Outside the main list the lattice stays out too.
    GEO_OBJEKT* aside = GEO(obj_create(CLS_POL_OBJEKT));
    Vec3 p = {1, 1, 1};
    geo_set_point(aside, geo_add_point(aside), &p);
    obj_set_name(&aside->obj, "Abseits");
    ASSERT_EQ(apply("3D-Gitter", aside), 1) << msg;
    EXPECT_EQ(pkl_contains(pkl_main_id, GEO(obj_find_exact("3DGitt:Abseits"))), 0);
}

// The keys of an object's sequence as the points-to-sequence tool leaves
// them: the time and the position (tracks 0 to 2) of each key, and how often
// the sequence manager was told to redraw.
struct SeqKey {
    float time;
    Vec3 at;
};
std::vector<SeqKey> sequence_keys(QVL_OBJEKT* o)
{
    std::vector<SeqKey> keys;
    SequenceRecord* s = seq_find_for_object(o);
    const Track* axes[3] = {trkset_get_track(s->tracks, 0), trkset_get_track(s->tracks, 1),
                            trkset_get_track(s->tracks, 2)};
    for (int k = 0; k < axes[0]->key_count; k++) {
        SeqKey key{};
        trk_get_key(axes[0], k, &key.at.x, &key.time);
        trk_get_key(axes[1], k, &key.at.y, &key.time);
        trk_get_key(axes[2], k, &key.at.z, &key.time);
        keys.push_back(key);
    }
    return keys;
}
// The key count of the watched object's sequence at each redraw the last
// point of a run asks of the sequence manager.
QVL_OBJEKT* watched = nullptr;
std::vector<int> redraws;
void count_keys_at_redraw()
{
    redraws.push_back(trk_key_count(trkset_get_track(seq_find_for_object(watched)->tracks, 0)));
}
// A fresh sequence for the object, watched: the keys of a former run are gone.
void fresh_sequence(QVL_OBJEKT* o)
{
    seq_free(seq_find_for_object(o));
    char err[80] = "";
    ASSERT_NE(seq_create_for_object(o, err), nullptr) << err;
    watched = o;
    redraws.clear();
}

// The modeler's list choice, waiting for an answer, escaped as a user
// escapes it; the titles of the lists escaped.
std::vector<std::string> escaped_lists;
int escape_list()
{
    auto* w = twin_open_windows ? reinterpret_cast<TwinWindow*>(twin_open_windows->data) : nullptr;
    if (!w || !w->open || std::string(w->title) != "Sequenz von welchem Objekt")
        return 0;
    escaped_lists.emplace_back(w->title);
    twin_key_event(w, 27);
    if (w->data && w->data->hwnd)  // wakes the list's loop, which then sees that it ended
        PostMessageA(w->data->hwnd, WM_NULL, 0, 0);
    return 1;
}

TEST_F(GenToolTest, SelectedPointsBecomeSequenceKeys)
{
    GEO_OBJEKT* path = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "Bahn");
    Vec3 at = {0, 0, 5};
    geo_set_position(path, &at);
    geo_update_world_matrix(path);
    EXPECT_EQ(apply("3D-Linie->Sequ", path), 0);
    EXPECT_STREQ(msg, "Zuerst Punkte selektieren");
    geo_select_point(path, 2);
    EXPECT_EQ(apply("3D-Linie->Sequ", path), 0);
    EXPECT_STREQ(msg, "Es gibt noch keine Sequenzen von Geo-Objekten");

    GEO_OBJEKT* mover = line({{0, 0, 0}}, "Flieger");
    fresh_sequence(&mover->obj);
    seq_redraw_hook = count_keys_at_redraw;
    // The sequence manager's interval as the user set it.
    seq_state.interval_start = 2, seq_state.interval_end = 6;
    // One selected point: one key at t0, marked last (the manager redraws).
    ASSERT_EQ(apply("3D-Linie->Sequ", path), 1) << msg;
    std::vector<SeqKey> keys = sequence_keys(&mover->obj);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_FLOAT_EQ(keys[0].time, 2);
    EXPECT_EQ(redraws, std::vector<int>{1});
    EXPECT_FLOAT_EQ(keys[0].at.x, 2);
    EXPECT_FLOAT_EQ(keys[0].at.z, 5);  // world coordinates
    // Three points in selection order, spread over the range; only the last
    // one is marked.
    fresh_sequence(&mover->obj);
    geo_select_point(path, 0);
    geo_select_point(path, 1);
    ASSERT_EQ(apply("3D-Linie->Sequ", path), 1) << msg;
    keys = sequence_keys(&mover->obj);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_FLOAT_EQ(keys[1].time, 4);
    EXPECT_FLOAT_EQ(keys[2].time, 6);
    EXPECT_FLOAT_EQ(keys[0].at.x, 0);  // the selection list holds them by index
    EXPECT_FLOAT_EQ(keys[1].at.x, 1);
    EXPECT_FLOAT_EQ(keys[2].at.x, 2);
    EXPECT_EQ(redraws, std::vector<int>{3});
    // The manager's interval as it is at its creation, 2 to 8, not the shown
    // time line.
    seq_state = SequenceManagerState{5.0f, 0.0f, 10.0f, 2.0f, 8.0f};
    fresh_sequence(&mover->obj);
    ASSERT_EQ(apply("3D-Linie->Sequ", path), 1) << msg;
    keys = sequence_keys(&mover->obj);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_FLOAT_EQ(keys[0].time, 2);
    EXPECT_FLOAT_EQ(keys[1].time, 5);
    EXPECT_FLOAT_EQ(keys[2].time, 8);
    // A refusal stops the run with the sequence code's message: a material's
    // sequence takes no positions.
    seq_free(seq_find_for_object(&mover->obj));
    QVL_OBJEKT* paint = obj_create(CLS_GRUND_MAT);
    obj_set_name(paint, "Lack");
    fresh_sequence(paint);
    EXPECT_EQ(apply("3D-Linie->Sequ", path), 0);
    EXPECT_STREQ(msg, "Lack ist kein Geo-Objekt");
    seq_free(seq_find_for_object(paint));
    watched = nullptr;
    // With sequences of two objects the user chooses one; cancelling the
    // choice changes nothing and succeeds.
    fresh_sequence(&mover->obj);
    GEO_OBJEKT* second = line({{0, 0, 0}}, "Zweiter");
    fresh_sequence(&second->obj);
    escaped_lists.clear();
    plat_test_set_idle_hook(escape_list);
    TwinWindow* saved_main = app.main_window;
    app.main_window = main;  // the list opens over the modeler's window
    EXPECT_EQ(apply("3D-Linie->Sequ", path), 1);
    app.main_window = saved_main;
    plat_test_set_idle_hook(nullptr);
    EXPECT_EQ(escaped_lists, std::vector<std::string>{"Sequenz von welchem Objekt"});
    EXPECT_TRUE(sequence_keys(&mover->obj).empty());
    EXPECT_TRUE(sequence_keys(&second->obj).empty());
    seq_free_all();
    seq_redraw_hook = nullptr;
    GEO_OBJEKT* box = GEO(obj_create(CLS_DREI_OBJEKT));
    EXPECT_EQ(apply("3D-Linie->Sequ", box), 0);
    EXPECT_STREQ(msg, "Nur für 3D-Linien und Subclasses");
}

TEST_F(GenToolTest, AxisCarriesProfileAndBodyBandCarriesItsCopy)
{
    GEO_OBJEKT* p = line({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, "Profil");
    Vec3 at = {3, 0, 0};
    geo_set_position(p, &at);
    geo_update_world_matrix(p);
    ASSERT_EQ(apply("Rotationskoerper", p), 1) << msg;
    GEO_OBJEKT* axis = gen_definition_aux(GEN_ROTATION);
    GEO_OBJEKT* body = gen_definition_body(GEN_ROTATION);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(geo_get_father(p), axis);
    EXPECT_EQ(geo_get_father(body), axis);
    // The profile keeps its place in the world.
    Vec3 w;
    geo_get_point(p, 2, &w);
    geo_point_to_world(p, &w);
    EXPECT_NEAR(w.x, 4, 1e-5);
    // The first row of the body lies on the profile.
    Vec3 b;
    geo_get_point(body, 2, &b);
    geo_update_world_matrix(body);
    geo_point_to_world(body, &b);
    EXPECT_NEAR(b.x, 4, 1e-4);
    EXPECT_NEAR(b.y, 1, 1e-4);
    // A rebuild hangs the new body under the axis in the same place.
    gen_values(GEN_ROTATION)->n[0] = 12;
    gen_changed(GEN_ROTATION);
    body = gen_definition_body(GEN_ROTATION);
    EXPECT_EQ(geo_get_father(body), axis);
    geo_get_point(body, 2, &b);
    geo_update_world_matrix(body);
    geo_point_to_world(body, &b);
    EXPECT_NEAR(b.x, 4, 1e-4);
    gen_confirm(GEN_ROTATION);
    EXPECT_EQ(geo_get_father(p), nullptr);
    geo_get_point(p, 2, &w);
    geo_update_world_matrix(p);
    geo_point_to_world(p, &w);
    EXPECT_NEAR(w.x, 4, 1e-5);

    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}}, "Kante");
    ASSERT_EQ(apply("Band", l), 1) << msg;
    EXPECT_EQ(geo_get_father(gen_definition_aux(GEN_BAND)), gen_definition_body(GEN_BAND));
    gen_values(GEN_BAND)->n[0] = 4;
    gen_changed(GEN_BAND);
    EXPECT_EQ(geo_get_father(gen_definition_aux(GEN_BAND)), gen_definition_body(GEN_BAND));
    EXPECT_EQ(geo_get_point_count(gen_definition_body(GEN_BAND)), 8);
    // Kinds outside the table have no definition.
    for (int kind : {-1, int(GEN_DEFINITIONS)}) {
        EXPECT_EQ(gen_definition_body(kind), nullptr) << kind;
        EXPECT_EQ(gen_definition_aux(kind), nullptr) << kind;
        EXPECT_EQ(gen_values(kind), nullptr) << kind;
    }
}

// The generator tools beside the modeler's own Display-Manager, its view
// from above.
class GenToolDm : public GenToolTest {
protected:
    void SetUp() override
    {
        GenToolTest::SetUp();
        bench.open_on(screen, pkl_main_id, 'o');
    }
    void TearDown() override
    {
        bench.close();
        GenToolTest::TearDown();
    }
    DmBench bench;
};

TEST_F(GenToolDm, PreviewAndInputPensAndCentring)
{
    // The display's pen cycle: the drawing pen 10, then 11 to 14.
    dm_build_pen_cycle(5, 10, 11);
    auto pen_of = [](GEO_OBJEKT* o) {
        std::vector<int> fixed = dm_fixed_pens_of(o);
        EXPECT_LE(fixed.size(), 1u);
        return fixed.empty() ? -1 : fixed[0];
    };
    GEO_OBJEKT* path = line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "Weg");
    ASSERT_EQ(apply("Schlauch", path), 1) << msg;
    GEO_OBJEKT* tube = gen_definition_body(GEN_TUBE);
    EXPECT_EQ(pen_of(tube), 11);
    EXPECT_EQ(pen_of(path), 12);
    gen_confirm(GEN_TUBE);
    EXPECT_EQ(pen_of(tube), -1);
    EXPECT_EQ(pen_of(path), -1);
    // The view looks far away; the new preview brings it back, centred on
    // the preview.
    const Vec3 away = {100, 100, 0};
    view_set_parallel(DmBench::view(), &away, 30.0f);
    ASSERT_EQ(apply("Kugel-wickel", path), 1) << msg;
    GEO_OBJEKT* wrap = gen_definition_body(GEN_WRAP);
    ASSERT_NE(wrap, nullptr);
    int extent = 0;
    EXPECT_TRUE(DmBench::shows_centred(wrap, &extent));
    EXPECT_EQ(pen_of(wrap), 11);
}

}  // namespace

namespace {

TEST_F(GenToolTest, ThreeDPolygonClosesItsEnds)
{
    struct Case {
        int modus, triangles;
        float top;  // highest z of the finished body
    } cases[] = {{0, 8, 1.2f}, {1, 10, 1.2f}, {2, 10, 1.2f}, {3, 12, 1.2f}};
    for (const Case& c : cases) {
        GEO_OBJEKT* sq = line({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, "Quadrat", CLS_POL2D_OBJEKT);
        pol_close(sq);
        Vec3 at = {5, 0, 1};
        geo_set_position(sq, &at);
        geo_update_world_matrix(sq);
        ASSERT_EQ(apply("3D-Polygon", sq), 1) << msg;
        GEO_OBJEKT* body = gen_definition_body(GEN_BAND);
        ASSERT_NE(body, nullptr);
        gen_set_polygon_modus(c.modus);
        gen_confirm(GEN_BAND);
        EXPECT_EQ(drei_get_triangle_count(body), c.triangles) << c.modus;
        float top = -1;
        geo_update_world_matrix(body);
        for (int i = 0; i < geo_get_point_count(body); i++) {
            Vec3 p;
            geo_get_point(body, i, &p);
            geo_point_to_world(body, &p);
            top = std::fmax(top, p.z);
        }
        EXPECT_NEAR(top, c.top, 1e-5) << c.modus;
        EXPECT_EQ(obj_find_exact("DEMO"), nullptr);
        obj_delete(&body->obj);
        obj_delete(&sq->obj);
    }
}

}  // namespace
