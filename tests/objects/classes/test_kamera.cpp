// Camera: new camera, focus, refused point edits, texture coupling, drawing
// in its own camera view, properties, copy and the tool "Zeige-Textur".
#include "objects/classes/kamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/list.h"
#include "base/tree.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "tests/objects/wire_drawing.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"

namespace {

// Checks a camera object from creation to release through the kam_, geo_ and obj_ calls. The
// fixture resets the object system, registers the classes before anything is created, opens a main
// list and leaves one camera in cam for the test body. A texture material given to that camera
// brings a second object into play, the texture object coupled to it, whose place, lock and
// lifetime hang on the camera. The tests for drawing and for following views put plain functions
// into global hooks; these write to counters at namespace scope, which are zeroed before the call
// being measured.
class KameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects_reset();
        install_wire_drawing();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        surf_class_init();
        kam_class_init();
        txm_class_init();
        txo_class_init();
        pkl_main_id = pkl_new();
        cam = GEO(obj_create(CLS_KAMERA));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use cam
        // without checking it again.
        ASSERT_NE(cam, nullptr);
    }
    void TearDown() override
    {
        // The list head is read afresh on each pass because deleting a camera also takes its
        // texture object out of the world; a remembered next node could be gone by then.
        while (ObjectWorld) {
            QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data);
            // An object that refuses deletion is unlinked by hand, otherwise the same head would
            // come back and the loop would not end.
            if (!obj_delete(o))
                list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(o));
        }
        pkl_reset();
    }
    GEO_OBJEKT* cam = nullptr;
};

TEST_F(KameraTest, NewCameraHasAngleDepthAndNoFocus)
{
    KAMERA* k = KAM(cam);
    float a = 0;
    EXPECT_EQ(kam_get_opening_angle(cam, &a), 1);
    EXPECT_EQ(a, 30.0f);
    // The depth is half the unit picture square over the tangent of the angle: 0.5 / tan(30) =
    // 0.8660254. The opening angle thus counts from the viewing axis to the edge of the square,
    // not from edge to edge.
    EXPECT_NEAR(k->symbol_depth, 0.8660254, 1e-6);
    EXPECT_EQ(kam_has_focus(cam), 0);
    float block[KAM_FOCUS_WORDS];
    // The junk pattern makes the zeros below meaningful: the call returns 0 without a focus, yet
    // it must still clear the whole block.
    std::memset(block, 0x55, sizeof block);
    EXPECT_EQ(kam_get_focus_params(cam, block), 0);
    for (float f : block)
        EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(k->symbol.points.count, 9);
    EXPECT_EQ(k->symbol.edge_count, 12);
    // The picture-square centre lies at depth d on the -Y axis.
    Vec3 p5;
    pts_get_point(&k->symbol.points, 5, &p5);
    EXPECT_NEAR(p5.y, -0.8660254, 1e-6);
    // Aimed at (1, 0, 0): the viewing axis (-Y) points along +X.
    Vec3 eye = {0, 0, 0}, ahead = {0, -1, 0};
    geo_point_to_world(cam, &eye);
    geo_point_to_world(cam, &ahead);
    // Both points are taken to world space and subtracted, which cancels the camera's position and
    // leaves the direction alone.
    EXPECT_NEAR(ahead.x - eye.x, 1.0, 1e-5);
    // A right-handed frame: east (+Y) on its right (+X), up on top.
    EXPECT_NEAR(cam->frame.x_axis.y, 1.0, 1e-5);
    EXPECT_NEAR(cam->frame.z_axis.z, 1.0, 1e-5);
}

// The camera's word "aim through a picture point" turns it to the point
// (d, u - 0.5, v - 0.5) of its own space, wherever the camera hangs: under
// a turned and moved father too, whose coordinates its frame lives in.
TEST_F(KameraTest, AimThroughAPicturePointUnderAFather)
{
    auto aim_through = obj_dispatch_as<SlotFn_kam_aim_through>(&cam->obj, 1, GEO_WORDS + 1);
    // The method is fetched from its slot as a function pointer, so it is tested before the loop
    // calls through it.
    ASSERT_TRUE(aim_through);
    GEO_OBJEKT* father = GEO(obj_create(CLS_GEO_OBJEKT));
    ASSERT_TRUE(father);
    const Vec3 at = {3, -2, 1};
    geo_move_by(father, &at);
    geo_rotate_z(father, 0.8f);
    geo_rotate_x(father, 0.3f);
    const Vec3 eye = {1, 2, 0.5f};
    geo_move_by(cam, &eye);
    ASSERT_EQ(geo_add_son(father, cam), 1);
    for (auto [u, v] : {std::pair{0.5f, 0.5f}, std::pair{0.2f, 0.9f}}) {
        SCOPED_TRACE(testing::Message() << u << ", " << v);
        // The target is taken to world space before the camera turns, since the same local point
        // lies elsewhere afterwards. For u = 0.2, v = 0.9 it is (d, -0.3, 0.4). Even the centre
        // pair asks for a real turn: (d, 0, 0) lies on the local X axis, a quarter turn away from
        // the viewing axis -Y. The second pair starts from the attitude the first one left.
        Vec3 target = {KAM(cam)->symbol_depth, u - 0.5f, v - 0.5f};
        geo_point_to_world(cam, &target);
        ASSERT_EQ(aim_through(cam, u, v), 1);
        Vec3 from = {0, 0, 0}, ahead = {0, -1, 0};
        geo_point_to_world(cam, &from);
        geo_point_to_world(cam, &ahead);
        vec_sub(&ahead, &from);
        vec_sub(&target, &from);
        vec_normalize(&ahead);
        vec_normalize(&target);
        // The dot product of two unit vectors is the cosine of the angle between them, so this
        // bound allows about a quarter of a degree.
        EXPECT_GT(vec_dot(&ahead, &target), 0.99999);
        Vec3 yz;
        // The product x . (y x z) is +1 for a right-handed frame of unit axes and -1 for a
        // mirrored one, so a turn that flips an axis is caught even when the aim is right.
        vec_cross(&cam->frame.y_axis, &cam->frame.z_axis, &yz);
        EXPECT_NEAR(vec_dot(&cam->frame.x_axis, &yz), 1.0, 1e-4);
    }
}

TEST_F(KameraTest, OpeningAngleRebuildsTheSymbolDepth)
{
    EXPECT_EQ(kam_set_opening_angle(cam, 45.0f), 1);
    // At 45 degrees the tangent is 1, which leaves the bare half side of the square, 0.5.
    EXPECT_NEAR(KAM(cam)->symbol_depth, 0.5, 1e-6);
    // An angle without a sine keeps the last finite depth.
    kam_set_opening_angle(cam, 0.0f);
    EXPECT_NEAR(KAM(cam)->symbol_depth, 0.5, 1e-6);
}

TEST_F(KameraTest, FocusValuesFollowTheSwitch)
{
    float block[KAM_FOCUS_WORDS] = {};
    block[0] = 1.0f;
    EXPECT_EQ(kam_set_focus_params(cam, block), 0);  // focus off: refused
    EXPECT_EQ(KAM(cam)->focus[0], 0.0f);
    // Switching the focus on for the first time fills in the values 10 and 20; the 1.0 refused
    // above has left no trace.
    kam_set_focus(cam, 1);
    EXPECT_EQ(kam_has_focus(cam), 1);
    EXPECT_EQ(KAM(cam)->focus[0], 10.0f);
    EXPECT_EQ(KAM(cam)->focus[1], 20.0f);
    kam_get_focus_params(cam, block);
    block[0] = 3.5f;
    block[1] = 7.0f;
    EXPECT_EQ(kam_set_focus_params(cam, block), 1);
    kam_set_focus(cam, 0);
    kam_set_focus(cam, 1);
    // The first value outlives switching off and on. The second reads 20 again although 7 was
    // handed in, so a caller can't count on its own second value after this sequence.
    EXPECT_EQ(KAM(cam)->focus[0], 3.5f);
    EXPECT_EQ(KAM(cam)->focus[1], 20.0f);
    char* text = obj_info_text(&cam->obj);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::strstr(text, "Oeffnungs-winkel : 30.000\n"), nullptr);
    EXPECT_NE(std::strstr(text, "Focus eingestellt\nFocusentfernung : 3.500000"), nullptr);
    // The text is allocated for the caller, who has to free it.
    std::free(text);
}

TEST_F(KameraTest, PointEditsRefusedScaleIgnored)
{
    EXPECT_EQ(geo_add_point(cam), 0);
    EXPECT_EQ(geo_set_point_count(cam, 3), 0);
    EXPECT_EQ(geo_insert_point(cam, 0), 0);
    float before = cam->frame.scale;
    // The call reports success although the scale stays as it was, so the return value doesn't
    // tell a caller whether anything changed.
    EXPECT_EQ(geo_set_scale(cam, 4.0f), 1);
    EXPECT_EQ(cam->frame.scale, before);
    // The camera's own point set stays empty; its visible shape lives in the separate symbol
    // model.
    EXPECT_EQ(cam->points.count, 0);
}

TEST_F(KameraTest, PropertiesAreAngleThenFocusDistance)
{
    // The camera's properties come after the inherited ones, so they are counted back from the
    // end. The test then holds when a base class gains a property.
    int n = obj_prop_count(&cam->obj);
    ASSERT_GE(n, 2);
    EXPECT_STREQ(obj_prop_name(&cam->obj, n - 2), "Oeffnungswinkel");
    EXPECT_STREQ(obj_prop_name(&cam->obj, n - 1), "Focus");
    EXPECT_EQ(obj_prop_name(&cam->obj, n), nullptr);
    const float in[2] = {60.0f, 4.0f};
    // The names take the object's side: obj_prop_read moves values from the array into the object,
    // obj_prop_write from the object into the array.
    obj_prop_read(&cam->obj, 2, n - 2, in);
    float out[2] = {};
    obj_prop_write(&cam->obj, 2, n - 2, out);
    EXPECT_EQ(out[0], 60.0f);
    EXPECT_EQ(out[1], 0.0f);  // focus off: the distance stays
}

TEST_F(KameraTest, PlainMaterialMakesNoTextureObject)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(mat_assign_to(m, cam), 1);
    EXPECT_EQ(cam->material, m);
    // The material is stored on the camera in any case; only a texture material brings a texture
    // object with it.
    EXPECT_EQ(kam_get_material(cam), nullptr);
}

TEST_F(KameraTest, TextureMaterialCouplesALockedTextureObject)
{
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    ASSERT_NE(m, nullptr);
    obj_set_name(m, "Himmel");
    // The camera enters the main list before it gets the material, and that is why the new texture
    // object is found in the list further down.
    pkl_add_object(pkl_main_id, cam);
    ASSERT_EQ(mat_assign_to(m, cam), 1);
    GEO_OBJEKT* t = kam_get_material(cam);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(obj_get_type(&t->obj), CLS_TEXTUR_OBJ);
    EXPECT_EQ(geo_get_father(t), cam);
    // The lock owner is the camera's address as an integer, which ties the lock to this one
    // camera.
    EXPECT_EQ(t->obj.lock_owner, reinterpret_cast<intptr_t>(cam));
    EXPECT_EQ(t->obj.lock_mode, static_cast<uint32_t>(KAM_TEXTURE_LOCK));
    EXPECT_EQ(txo_get_material(t), m);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix
    // and lets the name carry a suffix.
    EXPECT_EQ(std::string(t->obj.name).rfind("Himmel", 0), 0u);
    EXPECT_EQ(pkl_contains(pkl_main_id, t), 1);
    // A flat texture object lies on the picture square at depth d.
    EXPECT_NEAR(t->frame.origin.y, -KAM(cam)->symbol_depth, 1e-6);
    EXPECT_NEAR(t->frame.z_axis.y, 1.0, 1e-6);  // facing along the viewing axis
    EXPECT_NEAR(t->frame.x_axis.x, 1.0, 1e-6);
    // A new opening angle moves it with the picture square.
    kam_set_opening_angle(cam, 45.0f);
    // The origin is given in the camera's space, so it follows the new depth directly: 0.5 /
    // tan(45) = 0.5 along -Y.
    EXPECT_NEAR(t->frame.origin.y, -0.5, 1e-6);
    // Removing the camera from the main list takes its texture along.
    pkl_remove_object(pkl_main_id, cam);
    EXPECT_EQ(pkl_contains(pkl_main_id, t), 0);
    // Releasing the material deletes the texture object.
    EXPECT_EQ(geo_release_material(cam, m), 1);
    EXPECT_EQ(kam_get_material(cam), nullptr);
    EXPECT_EQ(cam->material, nullptr);
    // The texture object is deleted by now, so t serves only as an address to look for and must
    // not be dereferenced.
    EXPECT_EQ(list_find(reinterpret_cast<intptr_t>(t), ObjectWorld), nullptr);
}

TEST_F(KameraTest, CopyCarriesAngleFocusAndAFreshTextureObject)
{
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    ASSERT_EQ(mat_assign_to(m, cam), 1);
    kam_set_opening_angle(cam, 40.0f);
    kam_set_focus(cam, 1);
    GEO_OBJEKT* copy = GEO(obj_create(CLS_KAMERA));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(obj_copy_to(&cam->obj, &copy->obj), 1);
    float a;
    kam_get_opening_angle(copy, &a);
    EXPECT_EQ(a, 40.0f);
    EXPECT_EQ(kam_has_focus(copy), 1);
    GEO_OBJEKT* t = kam_get_material(copy);
    ASSERT_NE(t, nullptr);
    // The two cameras share the material but not the texture object, because a texture object has
    // one father and one lock owner.
    EXPECT_NE(t, kam_get_material(cam));
    EXPECT_EQ(geo_get_father(t), copy);
    EXPECT_EQ(copy->material, m);
}

TEST_F(KameraTest, CouplingFromOutsideKeepsTheGivenTextureObject)
{
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    GEO_OBJEKT* t = GEO(obj_create(CLS_TEXTUR_OBJ));
    ASSERT_EQ(kam_couple_texture_object(cam, t, m), 1);
    EXPECT_EQ(kam_get_material(cam), t);
    EXPECT_EQ(cam->material, m);
    EXPECT_EQ(txo_get_material(t), m);
    // Coupling also enters the camera among the material's users, as giving it the material
    // directly would have to.
    EXPECT_NE(list_find(reinterpret_cast<intptr_t>(cam), reinterpret_cast<GRUND_MAT*>(m)->users), nullptr);
    // Coupled again with the same object: it survives.
    ASSERT_EQ(kam_couple_texture_object(cam, t, m), 1);
    EXPECT_EQ(kam_get_material(cam), t);
    EXPECT_NE(list_find(reinterpret_cast<intptr_t>(t), ObjectWorld), nullptr);
    // Without a texture object the coupling is refused, even though the material is valid.
    EXPECT_EQ(kam_couple_texture_object(cam, nullptr, m), 0);
}

// Releasing the camera deletes its texture object and forgets it: a camera
// that lives on after its release points at no deleted object.
TEST_F(KameraTest, ReleaseDeletesTheTextureObjectAndForgetsIt)
{
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    GEO_OBJEKT* t = GEO(obj_create(CLS_TEXTUR_OBJ));
    ASSERT_EQ(kam_couple_texture_object(cam, t, m), 1);
    ASSERT_EQ(kam_get_material(cam), t);
    // Releasing instead of deleting keeps the camera's memory alive, so it can still be asked for
    // its texture object. TearDown deletes the same camera later, which is why no stale pointer
    // may remain in it.
    ASSERT_EQ(obj_release(&cam->obj), 1);
    EXPECT_EQ(kam_get_material(cam), nullptr);
    EXPECT_EQ(list_find(reinterpret_cast<intptr_t>(t), ObjectWorld), nullptr);
}

int followed;
// The hook is a plain function pointer and carries no state, so the count lives outside the test.
void count_follow(GEO_OBJEKT*) { ++followed; }

TEST_F(KameraTest, AnEditThatMovedTheCameraMakesItsViewsFollow)
{
    kam_camera_views_follow = count_follow;
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    ASSERT_EQ(mat_assign_to(m, cam), 1);
    GEO_OBJEKT* t = kam_get_material(cam);
    ASSERT_NE(t, nullptr);
    // The counter is zeroed only now, so calls made while the material was being assigned don't
    // count.
    followed = 0;
    geo_begin_edit(cam);
    geo_end_edit(cam);
    EXPECT_EQ(followed, 0);  // nothing moved
    geo_begin_edit(cam);
    Vec3 to = {3, 4, 5};
    geo_set_position(cam, &to);
    geo_end_edit(cam);
    // The whole bracket of begin and end gives one call, and only if the camera moved between
    // them.
    EXPECT_EQ(followed, 1);
    // The background texture stays on the picture square.
    Vec3 tw = {0, 0, 0};
    geo_point_to_world(t, &tw);
    // The texture object's origin and the centre of the picture square are compared in world
    // space, so the check holds for the moved father as well as for the son.
    Vec3 centre = {0, -KAM(cam)->symbol_depth, 0};
    geo_point_to_world(cam, &centre);
    EXPECT_NEAR(tw.x, centre.x, 1e-4);
    EXPECT_NEAR(tw.y, centre.y, 1e-4);
    EXPECT_NEAR(tw.z, centre.z, 1e-4);
    kam_camera_views_follow = nullptr;
}

// A view hook that counts what is drawn into it.
int drawn_count;
int count_draw(WireModel*, int) { return ++drawn_count; }
// Each view id counts as a camera view here, so the outcome below depends only on which camera the
// view shows.
int camera_view_type(int) { return VIEW_TYPE_CAMERA; }
QVL_OBJEKT* shown_camera;
QVL_OBJEKT* the_camera() { return shown_camera; }

TEST_F(KameraTest, NotDrawnInTheCameraViewThatShowsIt)
{
    shell_svc.wire_draw_in_view = count_draw;
    shell_svc.view_get_type = camera_view_type;
    shell_svc.dm_get_camera = the_camera;
    drawn_count = 0;
    shown_camera = &cam->obj;
    geo_draw(cam, 7);
    EXPECT_EQ(drawn_count, 0);
    // With no camera shown, the same view draws the symbol; it is the match with the shown camera
    // that suppresses it, not the view type.
    shown_camera = nullptr;
    geo_draw(cam, 7);
    EXPECT_EQ(drawn_count, 1);
}

TEST_F(KameraTest, ShowTextureToolChecksAndAddsToMainList)
{
    ASSERT_EQ(kam_register_show_texture_tool(), 1);
    const ToolRecord* r = toolreg_find("Zeige-Textur");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->object_type, static_cast<uint32_t>(CLS_KAMERA));
    obj_set_name(&cam->obj, "Kamera");
    char msg[TOOLREG_MSG_SIZE];
    EXPECT_EQ(toolreg_apply("Zeige-Textur", &cam->obj, msg), 0);
    EXPECT_STREQ(msg, "Kamera hat keine Textur");
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    mat_assign_to(m, cam);
    GEO_OBJEKT* t = kam_get_material(cam);
    ASSERT_NE(t, nullptr);
    // The camera is not in the main list here, so its texture object was not entered along with it
    // and the tool has something to add.
    EXPECT_EQ(toolreg_apply("Zeige-Textur", &cam->obj, msg), 1);
    EXPECT_EQ(pkl_contains(pkl_main_id, t), 1);
    EXPECT_EQ(toolreg_apply("Zeige-Textur", &cam->obj, msg), 0);
    EXPECT_STREQ(msg, "Textur ist schon in PKL");
    QVL_OBJEKT* plain = obj_create(CLS_GEO_OBJEKT);
    // Clearing the old message shows that an object of the wrong type is refused without any text.
    msg[0] = 0;
    EXPECT_EQ(toolreg_apply("Zeige-Textur", plain, msg), 0);
    EXPECT_STREQ(msg, "");
}

TEST_F(KameraTest, HierarchyListenersArePushedToTheFront)
{
    list_free(kam_hierarchy_listeners);
    kam_hierarchy_listeners = nullptr;
    auto a = [](GEO_OBJEKT*) {};
    auto b = [](GEO_OBJEKT*) {};
    EXPECT_EQ(kam_add_listener(a), 1);
    EXPECT_EQ(kam_add_listener(b), 1);
    // The cast turns the lambda into the function pointer whose address the list stores; b came
    // last and must stand at the head.
    EXPECT_EQ(kam_hierarchy_listeners->data, reinterpret_cast<intptr_t>(static_cast<KamHierarchyListener>(b)));
    list_free(kam_hierarchy_listeners);
    // The global head is set to null after freeing, so that a later listener is not linked in
    // front of freed nodes.
    kam_hierarchy_listeners = nullptr;
}

}  // namespace

namespace {

int lines, fills;
void count_line(TwinWindow*, int, int, int, int) { ++lines; }
void count_fill(TwinWindow*, int, int, int, int) { ++fills; }
ViewRecord front = {2, nullptr, 0, 100, 100, 0, 0, 1.0f, 0};
ViewRecord* find_front(int id) { return id == 2 ? &front : nullptr; }
// Whatever point is projected lands on pixel (5, 6), so the test can count drawing calls without
// depending on the camera's place.
int project(const Vec3*, int, int* x, int* y)
{
    *x = 5, *y = 6;
    return 1;
}

TEST_F(KameraTest, FocusIsDrawnAsALineToAMarkedPoint)
{
    tovak_services_reset();
    tovak_svc.tdraw_line = count_line;
    tovak_svc.tdraw_fill_rect = count_fill;
    shell_svc.view_find = find_front;
    shell_svc.view_project_object = project;
    lines = fills = 0;
    geo_draw(cam, 2);
    // Without a focus neither hook may be called; this also shows that the counts below come from
    // the focus alone.
    EXPECT_EQ(lines + fills, 0);
    kam_set_focus(cam, 1);
    geo_draw(cam, 2);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(fills, 2);  // 5 x 5, then 3 x 3 in the marking colour
    tovak_services_reset();
}

}  // namespace
