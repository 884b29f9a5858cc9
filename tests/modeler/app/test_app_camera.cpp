// The camera as the user turns and places it: every operation that sets
// the camera's frame or makes it look at a point leaves an orthonormal,
// right-handed frame (a left-handed one mirrors the camera view and the
// picture), and the point it was asked to look at lies on its line of
// sight, also for a camera hung under a turned father. Typed coordinates
// stand as typed; a change of resolution keeps the camera view; the camera
// of a new scene sees the primitives built at the origin.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/modeler/app_fixture.h"
#include "animation/sequence.h"
#include "animation/track.h"
#include "geometry/body_tools.h"
#include "geometry/primitives.h"
#include "modeler/tools/prim_requester.h"
#include "modeler/managers/managers.h"
#include "animation/anim_job.h"
#include "modeler/render/rlink.h"
#include "modeler/render/render_ops.h"
#include "modeler/render/rpar_win.h"
#include "platform/presenter.h"
#include "tovak/tgad.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "objects/classes/kamera.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/geo/wire_model.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/edit/edit_mode_internal.h"

namespace shell_test {
namespace {

GEO_OBJEKT* camera() { return GEO(dm_get_camera()); }
GEO_OBJEKT* object(const char* name) { return GEO(obj_find_exact(name)); }

// The camera's eye and axes in world coordinates.
struct WorldFrame {
    Vec3 eye, x, y, z;
};
WorldFrame world_frame(GEO_OBJEKT* cam)
{
    WorldFrame f{cam->frame.origin, cam->frame.x_axis, cam->frame.y_axis, cam->frame.z_axis};
    if (GEO_OBJEKT* father = geo_get_father(cam)) {
        geo_point_to_world(father, &f.eye);
        for (Vec3* a : {&f.x, &f.y, &f.z})
            geo_vector_to_world(father, a);
    }
    return f;
}

// Orthonormal, right-handed; with a target, the target straight ahead
// (within a quarter of a degree: about a pixel of the camera view, where a
// right click lands).
void expect_camera_frame(const Vec3* target)
{
    const WorldFrame f = world_frame(camera());
    for (const Vec3* a : {&f.x, &f.y, &f.z})
        EXPECT_NEAR(vec_length(a), 1.0, 1e-4);
    EXPECT_NEAR(vec_dot(&f.x, &f.y), 0.0, 1e-4);
    EXPECT_NEAR(vec_dot(&f.y, &f.z), 0.0, 1e-4);
    EXPECT_NEAR(vec_dot(&f.x, &f.z), 0.0, 1e-4);
    Vec3 yz;
    vec_cross(&f.y, &f.z, &yz);
    EXPECT_NEAR(vec_dot(&f.x, &yz), 1.0, 1e-4) << "the determinant of the camera's frame";
    if (!target)
        return;
    Vec3 to = *target, sight = f.y;
    vec_sub(&to, &f.eye);
    vec_negate(&sight);
    ASSERT_EQ(vec_normalize(&to), 1) << "the target lies at the eye";
    vec_normalize(&sight);
    EXPECT_GT(vec_dot(&to, &sight), std::cos(0.25 * 0.0174533)) << "the target lies off the line of sight";
}

// The middle of a box: where the centring aims (the cube made of the box
// keeps its middle).
Vec3 middle_of(const Vec3& mn, const Vec3& mx) { return {(mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2}; }
int scene_object(GEO_OBJEKT* o) { return OBJ(o) != dm_get_camera() && o != kam_get_material(camera()); }
Vec3 scene_middle()
{
    Vec3 mn, mx;
    EXPECT_TRUE(pkl_get_bounds(app.main_pkl, &mn, &mx, scene_object));
    return middle_of(mn, mx);
}
Vec3 box_middle(const char* name)
{
    Vec3 mn{}, mx{};
    EXPECT_TRUE(geo_subtree_bounds(object(name), &mn, &mx)) << name;
    return middle_of(mn, mx);
}

int main_x(int x) { return app.main_window->x + x; }
int main_y(int y) { return app.main_window->y + y; }

void view_middle(int* x, int* y)
{
    int x0, y0, x1, y1;
    view_get_rect(dm_find_shown_view_of_type(VIEW_TYPE_CAMERA), &x0, &y0, &x1, &y1);
    *x = (x0 + x1) / 2, *y = (y0 + y1) / 2;
}

// A right click on the pixel the camera view shows a point at.
void right_click_on(const Vec3& p)
{
    int x = 0, y = 0;
    ASSERT_TRUE(view_project_object(&p, dm_find_shown_view_of_type(VIEW_TYPE_CAMERA), &x, &y));
    plat_test_mouse_down(main_x(x), main_y(y), 1);
    plat_test_mouse_up(main_x(x), main_y(y), 1);
}

// A press, moves and a release in a view, from its middle.
void drag_in_view(int view, int dx, int dy)
{
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    const int x = (x0 + x1) / 2, y = (y0 + y1) / 2;
    plat_test_mouse_down(main_x(x), main_y(y), 0);
    plat_test_mouse_move(main_x(x + dx / 2), main_y(y + dy / 2));
    plat_test_mouse_move(main_x(x + dx), main_y(y + dy));
    plat_test_mouse_up(main_x(x + dx), main_y(y + dy), 0);
}
void drag_in_camera_view(int dx, int dy) { drag_in_view(dm_find_shown_view_of_type(VIEW_TYPE_CAMERA), dx, dy); }
// The camera is edited in the view "Süd->Nord" of the four views: in the
// camera view the camera's own planes run through its eye.
void drag_beside(int dx, int dy) { drag_in_view(dm.views[0], dx, dy); }

// The geo mode's button pressed on the edit mode's bars.
void press_mode(int mode)
{
    for (int bar = 0; bar < 2; bar++)
        for (int cell = 0; cell < 15; cell++)
            if (edm_geo_mode_of_cell(bar, cell) == mode) {
                edm_geo_button_press(bar, cell);
                return;
            }
    FAIL() << "no button of mode " << mode;
}

void click_dm_tool(const char* name)
{
    IconWindow* iw = mgr_windows[MGR_DISPLAY];
    for (ListNode* n = iw ? iw->tools : nullptr; n; n = n->next) {
        auto* t = reinterpret_cast<IconToolButton*>(n->data);
        if (std::string(t->name) == name) {
            plat_test_click(main_x(t->x + 5), main_y(t->y + 5), 0);
            return;
        }
    }
    FAIL() << "no tool " << name;
}

// The sequence of the camera, keyed where the camera is, aiming at an object.
void aim_by_sequence(const char* name)
{
    char msg[100] = "";
    ASSERT_EQ(seq_new_for_object(dm_get_camera(), msg), 1) << msg;
    SequenceRecord* s = seq_find_for_object(dm_get_camera());
    ASSERT_TRUE(s);
    std::vector<float> v(static_cast<size_t>(s->track_count), 0.0f);
    obj_prop_write(dm_get_camera(), s->track_count, 0, v.data());
    trkset_insert_keys(s->tracks, seq_state.current_time, v.data());
    s->flags |= SEQ_AIM;
    s->target = obj_find_exact(name);
    seq_apply_all(&seq_state);
    seq_object_deleted(dm_get_camera());  // its sequence goes again
}

class AppCamera : public App {
protected:
    void read_sample_scene()
    {
        const std::string scene = home + "szenen/beispiel.q3";
        std::filesystem::copy_file(QVL3_SAMPLE_SCENE, scene);
        step([] { plat_test_type("D"); });
        choose_menu(0, 0, 0, [scene] { plat_test_filedlg_answer(scene.c_str()); });
    }
};

// One row per way to the camera's frame: the user's act in one step (the
// program runs between steps: input is handled, lists answered, views
// drawn), judged in the next. `target` gives the point the camera was asked
// to look at, taken when the act is over; none for the moves and turns of
// the edit mode, whose frames are only to stay right-handed.
struct Row {
    const char* what;
    std::function<void()> act;
    std::function<Vec3()> target;
    bool moves = true;  // the act moves or turns the camera
};
Vec3 kept;  // a target taken before the act
WorldFrame before_act;

bool same_frame(const WorldFrame& a, const WorldFrame& b)
{
    return vec_equal(&a.eye, &b.eye) && vec_equal(&a.x, &b.x) && vec_equal(&a.y, &b.y) && vec_equal(&a.z, &b.z);
}

TEST_F(AppCamera, EveryCameraOperationKeepsARightHandedFrameLookingAtItsTarget)
{
    read_sample_scene();
    auto kept_target = [] { return kept; };
    auto orbit_centre = [] { return dm.orbit_centre; };
    const std::vector<Row> rows = {
        {"a right click on the block in the camera view",
         [] {
             ASSERT_EQ(dm.mode, 6);
             kept = box_middle("Block");
             right_click_on(kept);
         },
         kept_target},
        {"key Z", [] { plat_test_type("Z"); }, scene_middle},
        {"an orbit: a left drag of 80 pixels in the camera view", [] { drag_in_camera_view(80, -20); }, orbit_centre},
        {"key z over the camera view",
         [] {
             int x, y;
             view_middle(&x, &y);
             plat_test_mouse_move(main_x(x), main_y(y));
             plat_test_type("z");
         },
         scene_middle},
        {"an orbit the other way", [] { drag_in_camera_view(-60, 30); }, orbit_centre},
        {"the \"Ansicht\" entry \"Schraeg (K)\"", [] { plat_test_type("K"); }, scene_middle},
        {"the Display-Manager's \"Center\" on the first object offered",
         [] {
             popup_script::answers.push_back(0);
             click_dm_tool("Center");
         },
         [] {
             EXPECT_FALSE(popup_script::shown.empty());
             if (popup_script::shown.empty() || popup_script::shown.back().size() < 2)
                 return Vec3{};
             return box_middle(popup_script::shown.back()[1].c_str());
         }},
        {"the body tool \"Ziele auf\" with the block as target", [] { bodytool_aim_at(camera(), object("Block")); },
         [] {
             Vec3 p;
             geo_get_world_origin(object("Block"), &p);
             return p;
         }},
        {"a sequence of the camera aiming at the ring", [] { aim_by_sequence("Ring"); },
         [] {
             Vec3 mn{}, mx{};
             EXPECT_TRUE(geo_box_corners(object("Ring"), &mn, &mx));
             return middle_of(mn, mx);
         }},
        // The edit mode on the camera, pre-selected: typed and dragged.
        {"edit mode on, four views",
         [] {
             click_bar_button("Geometrie");
             plat_test_type("4");
         },
         nullptr, false},
        {"edit mode: a typed move",
         [] {
             ASSERT_EQ(edm_is_on(), 1);
             ASSERT_EQ(dm.mode, 7);
             edm.preselected = camera();
             edm.has_preselection = 1;
             press_mode(EDM_GEO_MOVE_XY);
             edm_coord_enter(0, 0.5f), edm_coord_enter(1, 9.0f), edm_coord_enter(2, 4.0f);
         },
         nullptr},
        {"edit mode: a typed turn", [] { press_mode(EDM_GEO_ROT_XY), edm_coord_enter(3, 30.0f); }, nullptr},
        {"edit mode: a typed \"Dreh\"", [] { press_mode(EDM_GEO_DREH), edm_coord_enter(3, 200.0f); }, nullptr},
        {"edit mode: a dragged turn", [] { press_mode(EDM_GEO_ROT_XZ), drag_beside(60, 30); }, nullptr},
        {"edit mode: \"Steige\" dragged", [] { press_mode(EDM_GEO_STEIG), drag_beside(-70, 0); }, nullptr},
        {"edit mode: forward and back", [] { press_mode(EDM_GEO_LM_VOR), drag_beside(40, 0); }, nullptr},
        {"edit mode: the standard orientation", [] { press_mode(EDM_GEO_STD_OR), drag_beside(0, 0); }, nullptr},
        {"edit mode: a dragged move across north and up", [] { press_mode(EDM_GEO_MOVE_XZ), drag_beside(30, 20); },
         nullptr},
        {"edit mode: a dragged turn across east and up", [] { press_mode(EDM_GEO_ROT_YZ), drag_beside(-40, 25); },
         nullptr},
        {"edit mode: \"Rolle\" dragged", [] { press_mode(EDM_GEO_ROLL), drag_beside(50, 0); }, nullptr},
        {"edit mode: left and right", [] { press_mode(EDM_GEO_LM_RECHTS), drag_beside(-30, 0); }, nullptr},
        {"edit mode: up and down", [] { press_mode(EDM_GEO_LM_HOCH), drag_beside(20, 0); }, nullptr},
        {"edit mode: scaled", [] { press_mode(EDM_GEO_SIZE), drag_beside(90, 0); }, nullptr, false},
        {"edit mode: the zero point moved", [] { press_mode(EDM_GEO_MOVE_0), drag_beside(25, -15); }, nullptr},
        {"edit mode: a new base orientation", [] { press_mode(EDM_GEO_NEW_OR), drag_beside(0, 0); }, nullptr},
        {"edit mode off, the camera view alone",
         [] {
             click_bar_button("Geometrie");
             plat_test_type("k");
         },
         nullptr, false},
        {"key Z after the edits", [] { plat_test_type("Z"); }, scene_middle},
        {"a right click on the ring",
         [] {
             ASSERT_EQ(edm_is_on(), 0);
             ASSERT_EQ(dm.mode, 6);
             kept = box_middle("Ring");
             right_click_on(kept);
         },
         kept_target},
        // The camera hung under a body turned and moved away: what it is
        // to look at is a world point all the same.
        {"the camera under a turned father, a right click on the block",
         [] {
             ASSERT_EQ(edm_is_on(), 0);
             QVL_OBJEKT* f = obj_create(CLS_GEO_OBJEKT);
             ASSERT_TRUE(f && obj_set_name(f, "Traeger"));
             Vec3 at = {2, -3, 1};
             geo_move_by(GEO(f), &at);
             geo_rotate_z(GEO(f), 0.7f);
             geo_rotate_x(GEO(f), -0.3f);
             ASSERT_EQ(geo_add_son(GEO(f), camera()), 1);
             view_set_camera_view(dm.views[0], camera());
             kept = box_middle("Block");
             right_click_on(kept);
         },
         kept_target},
        {"the camera under a turned father, an orbit", [] { drag_in_camera_view(-80, 10); }, orbit_centre},
        {"the camera under a turned father, key Z", [] { plat_test_type("Z"); }, scene_middle},
        {"the camera under a turned father, \"Ziele auf\" the ring", [] { bodytool_aim_at(camera(), object("Ring")); },
         [] {
             Vec3 p;
             geo_get_world_origin(object("Ring"), &p);
             return p;
         }},
        {"the camera under a turned father, a sequence aiming at the block", [] { aim_by_sequence("Block"); },
         [] {
             Vec3 mn{}, mx{};
             EXPECT_TRUE(geo_box_corners(object("Block"), &mn, &mx));
             return middle_of(mn, mx);
         }},
    };
    for (const Row& row : rows) {
        step([row] {
            before_act = world_frame(camera());
            row.act();
        });
        step([row] {
            SCOPED_TRACE(row.what);
            EXPECT_NE(same_frame(world_frame(camera()), before_act), row.moves);
            if (!row.target)
                return expect_camera_frame(nullptr);
            const Vec3 t = row.target();
            expect_camera_frame(&t);
        });
    }
    // A camera made anew looks north, east on its right; the camera of a
    // new scene looks at the origin, where the primitives are built.
    step([] {
        QVL_OBJEKT* c = obj_create(CLS_KAMERA);
        ASSERT_TRUE(c);
        EXPECT_NEAR(GEO(c)->frame.y_axis.x, -1.0f, 1e-5);
        EXPECT_NEAR(GEO(c)->frame.x_axis.y, 1.0f, 1e-5);
        obj_delete(c);
    });
    choose_menu(0, 2, -1, [] { plat_test_msgbox_answer(IDYES); });  // Projekt > Neu
    step([] {
        SCOPED_TRACE("the camera of Projekt > Neu");
        EXPECT_FALSE(obj_find_exact("Block"));
        const Vec3 origin = {0, 0, 0};
        expect_camera_frame(&origin);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// Typed coordinates stand as typed, in "Koordinaten" of the edit mode: an
// object's origin (a body's, the camera's) typed from a value to one that
// no float difference reaches exactly (1.25 to 0.1 by -1.15 gives
// 0.10000002), on each of the three axes, and a point chosen with "Bewege
// Punkt" typed likewise.
TEST_F(AppCamera, TypedCoordinatesStandAsTyped)
{
    GEO_OBJEKT* ball = nullptr;
    const Vec3 pole = {1.25f, 0, 0};  // the sphere's first point
    step([] { plat_test_type("D"); });
    step([&] {
        ball = GEO(obj_create(CLS_DREI_OBJEKT));
        ASSERT_TRUE(ball && obj_set_name(OBJ(ball), "Kugel"));
        const Vec3 c{0, 0, 0};
        ASSERT_EQ(prim_build_sphere(ball, &c, 1.25f, 8, 12, 1), 1);
        pkl_add_object(app.main_pkl, ball);
        plat_test_type("uZ");  // seen from below, fitted
    });
    step([&] {
        ASSERT_EQ(view_get_type(dm.views[0]), 4);
        edm_set_object(ball);
        edm_point_button_press(EDM_PT_MOVE);
    });
    step([&] {
        int x = 0, y = 0;
        ASSERT_TRUE(view_project_object(&pole, dm.views[0], &x, &y));
        plat_test_click(main_x(x), main_y(y), 0);
    });
    step([&] {
        ASSERT_EQ(edm.chosen, 0);
        Vec3 p;
        ASSERT_TRUE(geo_get_point(ball, 0, &p));
        ASSERT_EQ(p.x, 1.25f);
        edm_coord_enter(0, 0.1f);
        edm_coord_enter(2, -0.3f);
        ASSERT_TRUE(geo_get_point(ball, 0, &p));
        EXPECT_EQ(p.x, 0.1f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, -0.3f);
        edm_point_button_press(EDM_PT_SWITCH_GEO);
    });
    step([&] {
        ASSERT_EQ(edm_active_set(), 0);
        const struct {
            float from, to;
        } moves[] = {{1.25f, 0.1f}, {-3.7f, 0.3f}, {100.1f, 0.7f}, {0.1f, -1.3f}};
        for (GEO_OBJEKT* o : {ball, camera()}) {
            edm.preselected = o;
            edm.has_preselection = 1;
            press_mode(EDM_GEO_MOVE_XY);
            for (int axis = 0; axis < 3; axis++)
                for (const auto& m : moves) {
                    SCOPED_TRACE(testing::Message()
                                 << o->obj.name << ", axis " << axis << ": " << m.from << " to " << m.to);
                    Vec3 was;
                    geo_get_world_origin(o, &was);
                    float v[3] = {was.x, was.y, was.z};
                    for (float value : {m.from, m.to}) {
                        v[axis] = value;
                        for (int f = 0; f < 3; f++)
                            edm_coord_enter(f, v[f]);
                    }
                    Vec3 at;
                    geo_get_world_origin(o, &at);
                    EXPECT_EQ(at.x, v[0]);
                    EXPECT_EQ(at.y, v[1]);
                    EXPECT_EQ(at.z, v[2]);
                }
        }
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The pixels of the camera view.
std::vector<BYTE> camera_view_pixels()
{
    int x0, y0, x1, y1;
    view_get_rect(dm_find_shown_view_of_type(VIEW_TYPE_CAMERA), &x0, &y0, &x1, &y1);
    int w = 0, h = 0;
    BYTE* p = plat_window_buffer(app.main_window->data->hwnd, &w, &h);
    std::vector<BYTE> out;
    for (int y = y0; y <= y1 && y < h; y++)
        for (int x = x0; x <= x1 && x < w; x++)
            out.push_back(p[static_cast<size_t>(y) * w + x]);
    return out;
}

// "Aufloesung" of "KALTO-Param" changed among the configured sizes, all
// 4:3: the camera view frames the same picture and stays as it was, pixel
// for pixel, in one view and among four; a picture of another shape does
// change it.
TEST_F(AppCamera, ResolutionsOfOneShapeKeepTheCameraView)
{
    read_sample_scene();
    for (const char* layout : {"", "4"}) {
        step([layout] { plat_test_type(layout); });
        step([layout] {
            SCOPED_TRACE(*layout ? "four views" : "one view");
            ASSERT_TRUE(render_param_window);
            RparWindow* d = rpar_window_data(render_param_window);
            ASSERT_TRUE(d);
            TgadCycle* c = reinterpret_cast<TgadCycle*>(tgad_find(d->res_id));
            ASSERT_TRUE(c);
            c->callback(c->head.user_data, 0);
            ASSERT_EQ(rpar_single->width, 320);
            const std::vector<BYTE> before = camera_view_pixels();
            for (int choice : {1, 2, 3}) {
                c->callback(c->head.user_data, choice);
                SCOPED_TRACE(testing::Message() << rpar_single->width << " x " << rpar_single->height);
                const std::vector<BYTE> now = camera_view_pixels();
                ASSERT_EQ(now.size(), before.size());
                int differ = 0;
                for (size_t i = 0; i < now.size(); i++)
                    differ += now[i] != before[i];
                EXPECT_EQ(differ, 0) << "pixels of the camera view changed";
            }
            // A square picture frames another part of the scene.
            rpar_single->width = rpar_single->height = 480;
            rpar_update_camera_picture();
            dm_redraw();
            EXPECT_NE(camera_view_pixels(), before);
            c->callback(c->head.user_data, 0);
        });
    }
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// Whether a body of the main list shows whole in the camera view: every
// point in front of the eye, the screen box of its points inside the view
// and at least a tenth of the view wide.
void expect_seen_whole(GEO_OBJEKT* o)
{
    ASSERT_TRUE(o);
    const int view = dm_find_shown_view_of_type(VIEW_TYPE_CAMERA);
    ASSERT_NE(view, 0);
    geo_update_view_projection(o, view);
    Vec3 mn, mx;
    ASSERT_TRUE(geo_subtree_bounds(o, &mn, &mx));
    const Vec3 eye = world_frame(camera()).eye;
    EXPECT_FALSE(eye.x >= mn.x && eye.x <= mx.x && eye.y >= mn.y && eye.y <= mx.y && eye.z >= mn.z && eye.z <= mx.z)
        << "the camera stands inside " << o->obj.name;
    for (int i = 0; i < o->points.count; i++) {
        Vec3 p;
        ASSERT_TRUE(geo_get_point(o, i, &p));
        geo_point_to_world(o, &p);
        int x, y;
        ASSERT_TRUE(view_project_object(&p, view, &x, &y))
            << "point " << i << " of " << o->obj.name << " behind the eye";
    }
    int32_t smn[2], smx[2];
    ASSERT_TRUE(pts_get_screen_bounds(&o->points, view, smn, smx));
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    EXPECT_TRUE(smn[0] > x0 && smx[0] < x1 && smn[1] > y0 && smx[1] < y1)
        << o->obj.name << " reaches out of the view: " << smn[0] << ", " << smn[1] << " to " << smx[0] << ", "
        << smx[1];
    EXPECT_GT(smx[0] - smn[0], (x1 - x0) / 10) << o->obj.name << " is too small to see";
}

GEO_OBJEKT* only_body()
{
    QVL_OBJEKT* b = first_body(pkl_get_objects(app.main_pkl));
    return b ? GEO(b) : nullptr;
}

// The camera of a new scene stands outside the primitives built at the
// origin: the previews of the torus and the ball and the torus made show
// whole in the first camera view "Perspektive", also after "Center" on it.
TEST_F(AppCamera, TheStartUpCameraSeesThePrimitivesAtTheOrigin)
{
    step([] { plat_test_type("D"); });
    step([] {
        ASSERT_EQ(dm.mode, 6);
        expect_camera_frame(nullptr);
    });
    choose_menu(3, 0, 3);  // Erzeugen > Dreieck > Torus: its preview
    step([] {
        SCOPED_TRACE("the torus's preview");
        expect_seen_whole(only_body());
        prim_confirm(2);  // "Erzeuge"
    });
    step([] {
        popup_script::answers.push_back(0);
        click_dm_tool("Center");
    });
    step([] {
        SCOPED_TRACE("the torus, centred on");
        ASSERT_EQ(popup_script::shown.back()[0], "Zentrieren auf");
        GEO_OBJEKT* torus = only_body();
        ASSERT_TRUE(torus);
        EXPECT_EQ(popup_script::shown.back()[1], torus->obj.name);
        expect_seen_whole(torus);
        const Vec3 middle = box_middle(torus->obj.name);
        expect_camera_frame(&middle);
        obj_delete(OBJ(torus));
    });
    choose_menu(3, 0, 2);  // Erzeugen > Dreieck > Kugel: its preview
    step([] {
        SCOPED_TRACE("the ball's preview");
        expect_seen_whole(only_body());
        prim_close_all_requesters();
    });
    // The camera deleted: the one made in its place stands back as well.
    step([] {
        const Vec3 origin = {0, 0, 0};
        geo_move_by(GEO(app.camera), &origin);  // the old one into the middle
        plat_test_msgbox_answer(IDYES);
        mgr_delete(app.camera, nullptr);
        ASSERT_TRUE(app.camera);
        EXPECT_EQ(dm_get_camera(), app.camera);
        expect_camera_frame(&origin);
        EXPECT_GT(vec_length(&GEO(app.camera)->frame.origin), 3.0);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
