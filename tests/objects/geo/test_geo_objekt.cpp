// GEO_OBJEKT: moves, the hierarchy keeping world placement, release and
// delete, properties, info text, edit with the proxy box, binding, links.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/objects/objects_fixture.h"

namespace {

using GeoObject = ObjWorld;

// Places objects, links them as father and son, edits their points and checks that their position
// in the world comes out as expected. Many cases take a point in an object's own coordinates, send
// it through the object's world matrix before and after an operation and compare the two. The
// helper for this works on its own copy of the point, so the caller's value stays as it was. Other
// cases follow ownership: what locks, links and lists look like after binding, releasing or
// deleting. The drawing test replaces service functions and logs their calls, and the aiming tests
// check the axes themselves.
Vec3 world_of(GEO_OBJEKT* o, Vec3 p)
{
    m4_transform_point(&o->world, &p, &p);
    return p;
}

// The tolerance of 1e-4 leaves room for the rounding of float rotations and scales. Points are
// passed by value so that callers can write them in braces.
void expect_near(Vec3 a, Vec3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(GeoObject, MoveByPlacesSetPositionMoves)
{
    GEO_OBJEKT* o = geo("o");
    Vec3 v = {1, 2, 3};
    // geo_move_by puts the origin at v, so calling it twice changes nothing more.
    geo_move_by(o, &v);
    geo_move_by(o, &v);
    expect_near(o->frame.origin, v);
    // geo_set_position adds v to the origin: (1, 2, 3) becomes (2, 4, 6). The tests below use the
    // two calls in these senses.
    geo_set_position(o, &v);
    expect_near(o->frame.origin, {2, 4, 6});
    expect_near(world_of(o, {0, 0, 0}), {2, 4, 6});
    geo_rotate_axes(o, nullptr, 1, 0, 0, 1);  // quarter turn in x-y
    expect_near(o->frame.x_axis, {0, 1, 0});
    expect_near(o->frame.y_axis, {-1, 0, 0});
}

TEST_F(GeoObject, SonsKeepTheirWorldPlacement)
{
    GEO_OBJEKT *a = geo("A"), *b = geo("B");
    Vec3 pa = {10, 0, 0}, pb = {1, 2, 3};
    // The father is moved, turned and scaled before the son joins. If the son just kept its own
    // frame, its place in the world would change visibly.
    geo_move_by(a, &pa);
    geo_rotate_z(a, 0.5f);
    geo_set_scale(a, 2.0f);
    geo_move_by(b, &pb);
    Vec3 before = world_of(b, {1, 1, 1});
    ASSERT_EQ(geo_add_son(a, b), 1);
    EXPECT_EQ(geo_get_father(b), a);
    EXPECT_EQ(geo_count_sons(a), 1);
    expect_near(world_of(b, {1, 1, 1}), before);
    // Moving the father by 5 in y must carry the son by the same 5 in world terms, although the
    // father is turned and scaled.
    Vec3 step = {0, 5, 0};
    geo_set_position(a, &step);
    expect_near(world_of(b, {1, 1, 1}), {before.x, before.y + 5, before.z});
    // releasing the father makes the son a root in the same place
    before = world_of(b, {1, 1, 1});
    obj_delete(&a->obj);
    EXPECT_EQ(geo_get_father(b), nullptr);
    expect_near(world_of(b, {1, 1, 1}), before);
}

TEST_F(GeoObject, NoSonOfItsOwnDescendant)
{
    GEO_OBJEKT *a = geo("A"), *b = geo("B"), *c = geo("C");
    geo_add_son(a, b);
    geo_add_son(b, c);
    // With A above B and B above C, taking A as a son of C would close a loop in the hierarchy. An
    // object is refused as its own son for the same reason.
    EXPECT_EQ(geo_add_son(c, a), 0);
    EXPECT_EQ(geo_add_son(a, a), 0);
    EXPECT_EQ(geo_get_father(a), nullptr);
    EXPECT_EQ(geo_is_ancestor_of(a, c), 1);
    // A null father is accepted and the call returns 1.
    EXPECT_EQ(geo_link_son(nullptr, a), 1);
    EXPECT_EQ(geo_detach_from_father(c), 1);
    EXPECT_EQ(geo_count_sons(b), 0);
}

TEST_F(GeoObject, PropertiesAndDependents)
{
    GEO_OBJEKT* o = geo("o");
    EXPECT_EQ(obj_prop_count(&o->obj), 7);
    EXPECT_STREQ(obj_prop_name(&o->obj, 3), "Dreh");
    EXPECT_EQ(obj_prop_name(&o->obj, 7), nullptr);
    // Filled with 9 so that a property left unwritten would show. The six first ones start at 0
    // and the last at 1.
    float v[7] = {9, 9, 9, 9, 9, 9, 9};
    obj_prop_write(&o->obj, 7, 0, v);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(v[i], 0.0f) << i;
    EXPECT_EQ(v[6], 1.0f);
    // The arguments are a count of 2 and a first index of 1. Seen from the object the names run
    // the other way: obj_prop_write fills the array, and obj_prop_read takes values from it.
    const float in[2] = {4, 2};
    obj_prop_read(&o->obj, 2, 1, in);  // Y and Z
    expect_near(o->frame.origin, {0, 4, 2});
    EXPECT_EQ(obj_get_dependents(&o->obj), nullptr);
    GEO_OBJEKT* f = geo("f");
    geo_add_son(f, o);
    // The father is reported as a dependent of its son. The caller frees the list.
    ListNode* deps = obj_get_dependents(&o->obj);
    ASSERT_EQ(list_count(deps), 1);
    EXPECT_EQ(deps->data, reinterpret_cast<intptr_t>(f));
    list_free(deps);
}

TEST_F(GeoObject, InfoTextListsVisibleSons)
{
    GEO_OBJEKT *f = geo("Vater"), *a = geo("Sohn"), *b = geo("Geheim");
    // A secret son is missing from both the number of sons and the list of names, so the text
    // speaks of one son although two were added.
    obj_set_secret(&b->obj);
    geo_add_son(f, a);
    geo_add_son(f, b);
    geo_set_point_count(a, 2);
    char* t = obj_info_text(&f->obj);
    EXPECT_EQ(std::string(t),
              "Objekt-Art : GEO_OBJEKT\nName  : Vater\n#Pts   :0\n#Pts(+ Söhne)   :2\n"
              "Söhne : 1\n      Sohn\n");
    std::free(t);
}

TEST_F(GeoObject, PointsKeepTheBoxAndTransformedCopy)
{
    GEO_OBJEKT* o = geo("o");
    Vec3 at = {5, 0, 0};
    geo_move_by(o, &at);
    EXPECT_EQ(geo_add_point(o), 0);
    Vec3 p = {1, 2, 3}, mn, mx;
    EXPECT_EQ(geo_set_point(o, 0, &p), 1);
    EXPECT_EQ(geo_set_point(o, -1, &p), 0);
    // tx holds the x coordinates after the object's transform: 1 from the point plus 5 from the
    // origin.
    EXPECT_EQ(o->points.tx[0], 6.0f);
    geo_get_bounds(o, &mn, &mx);
    expect_near(mx, p);
    // The box holds one point so far, so its middle is that point and the new one appears at (1,
    // 2, 3) as well.
    EXPECT_EQ(geo_add_point(o), 1);  // placed at the middle of the box
    geo_get_point(o, 1, &mn);
    expect_near(mn, p);
    geo_select_point(o, 1);
    Vec3 by = {1, 0, 0};
    geo_transform_points(o, &by);
    geo_get_point(o, 1, &mn);
    expect_near(mn, {2, 2, 3});
    EXPECT_EQ(o->points.tx[1], 7.0f);
    // the Bezier routine of the base library reads the object's points
    const int32_t idx[2] = {0, 1};
    Vec3 mid;
    // A curve of degree 1 is the straight line between its two points. Halfway from (1, 2, 3) to
    // (2, 2, 3) is (1.5, 2, 3).
    ASSERT_EQ(curve_bezier_point(o, idx, 1, 0.5, &mid), 1);
    expect_near(mid, {1.5f, 2, 3});
    // Point 1 is still selected from the move above, so it goes and point 0 remains.
    EXPECT_EQ(geo_delete_selected_points(o), 1);
    EXPECT_EQ(geo_get_point_count(o), 1);
}

// The proxy moved when its first corner moved with the points.
TEST_F(GeoObject, EditAboveTenPointsMovesTheProxy)
{
    // Takes the counts on either side of the limit: with 10 points the proxy box stays where it is
    // during the edit, with 11 it moves along.
    for (int n : {10, 11}) {
        GEO_OBJEKT* o = geo("o");
        geo_set_point_count(o, n);
        geo_select_all_points(o);
        geo_begin_edit(o);
        const float proxy_x = o->proxy.points.x[0];
        Vec3 v = {1, 0, 0};
        geo_transform_points(o, &v);
        const int proxy_moves = o->proxy.points.x[0] != proxy_x ? 1 : 0;
        // Moving the object during an edit must set edit_changed. The points end at x = 1 from the
        // transform, and the transformed copy at 1 + 1 = 2 once the edit has ended.
        geo_set_position(o, &v);
        EXPECT_EQ(o->edit_changed, 1);
        geo_end_edit(o);
        EXPECT_EQ(proxy_moves, n > 10 ? 1 : 0) << n;
        EXPECT_EQ(o->points.x[n - 1], 1.0f);
        EXPECT_EQ(o->points.tx[n - 1], 2.0f);  // synced after the edit
    }
}

TEST_F(GeoObject, BindingLocksTheSubtree)
{
    GEO_OBJEKT *o = geo("Teil"), *d = geo("Gitter"), *s = geo("Sohn");
    char msg[200] = "";
    EXPECT_EQ(geo_bind_begin(o, d, msg), 0);
    EXPECT_STREQ(msg, "Keine Punkte oder soehne");
    geo_set_point_count(o, 3);
    geo_add_son(o, s);
    // A foreign lock on a son is enough to refuse binding the father, and the message names the
    // son that is in the way.
    obj_lock(&s->obj, 999, 2048);
    EXPECT_EQ(geo_bind_begin(o, d, msg), 0);
    EXPECT_STREQ(msg, "Hat nicht geklappt wegen Sohn");
    obj_unlock(&s->obj, 999);
    // The result counts the entries to be deformed: three points of the object and one more for
    // the son, whose origin follows them as entry 3.
    EXPECT_EQ(geo_bind_begin(o, d, msg), 4);
    EXPECT_EQ(o->deformer, d);
    EXPECT_EQ(obj_lock_allows(&s->obj, 1, 256), 0);
    float x[4] = {}, y[4] = {}, z[4] = {};
    EXPECT_EQ(geo_bind_apply(o, d, 1, 0, 4, x, y, z), 1);
    x[3] = 7;
    // Writes back entry 3 alone, so the array pointers are moved up to it. The 7 arrives as the
    // son's origin x.
    EXPECT_EQ(geo_bind_apply(o, d, 0, 3, 1, x + 3, y + 3, z + 3), 1);
    EXPECT_EQ(s->frame.origin.x, 7.0f);
    // The son is not the deformer this object is bound to, so the call is refused.
    EXPECT_EQ(geo_bind_apply(o, s, 1, 0, 1, x, y, z), 0);
    // bound: neither released nor copied nor deleted, and nothing dangles
    EXPECT_EQ(obj_release(&o->obj), 0);
    EXPECT_EQ(obj_copy_to(&o->obj, &geo("Kopie")->obj), 0);
    int list = pkl_new();
    pkl_add_object(list, o);
    o->obj.lock_owner = 12345;  // another owner holds o: unbinding fails
    // Counted after the object for the refused copy was made, so that the comparison covers the
    // refused deletion alone.
    int before = world_count();
    // The refusal must come before the object is taken out of anything. It is still found in both
    // object lists, as the father of its son and in the pick list.
    EXPECT_EQ(obj_delete(&o->obj), 0);
    EXPECT_EQ(world_count(), before);
    EXPECT_NE(list_find(reinterpret_cast<intptr_t>(o), ObjectWorld), nullptr);
    EXPECT_NE(list_find(reinterpret_cast<intptr_t>(o), geo_object_list), nullptr);
    EXPECT_EQ(geo_get_father(s), o);
    EXPECT_EQ(pkl_contains(list, o), 1);
    // released by its owner, it unbinds and goes
    o->obj.lock_owner = reinterpret_cast<intptr_t>(d);
    EXPECT_EQ(geo_unbind(o), 1);
    EXPECT_EQ(obj_lock_allows(&s->obj, 1, 256), 1);
    EXPECT_EQ(obj_delete(&o->obj), 1);
    EXPECT_EQ(geo_get_father(s), nullptr);
    EXPECT_EQ(pkl_contains(list, o), 0);
}

TEST_F(GeoObject, BindRefusedForObjectsWithASequence)
{
    GEO_OBJEKT* o = geo("Flieger");
    // A non-null answer is enough to say that a sequence exists. The value 1 is not a usable
    // address.
    anim_svc.seq_find_for_object = [](const QVL_OBJEKT*) { return reinterpret_cast<SequenceRecord*>(1); };
    char msg[200];
    // The object has no points or sons either, yet the message is about the sequence, so that test
    // comes first.
    EXPECT_EQ(geo_bind_begin(o, o, msg), 0);
    EXPECT_STREQ(msg, "Nicht erlaubt! Flieger besitzt Sequenz");
}

TEST_F(GeoObject, ReleaseEndsTheIncomingLinkLoop)
{
    GEO_OBJEKT *o = geo("o"), *p = geo("p");
    // One link leads from the object to itself, the other comes from p. Both records lie on the
    // stack, so releasing the object must not free them.
    GeoLink own = {"selbst", {0, 0, 0}, o, o};
    GeoLink other = {"fremd", {0, 0, 0}, p, o};
    list_append(&o->in_links, reinterpret_cast<intptr_t>(&own));
    list_append(&o->in_links, reinterpret_cast<intptr_t>(&other));
    // The lists are filled by hand, so the counts must be set by hand too. The outgoing count of 3
    // has no links behind it, and a release that waited for it to reach zero would not end.
    o->in_link_count = 2;
    o->out_link_count = 3;  // a class that never frees them
    EXPECT_EQ(obj_delete(&o->obj), 1);
}

TEST_F(GeoObject, WorldPositionAndEditUpdate)
{
    GEO_OBJEKT *f = geo("f"), *o = geo("o"), *s = geo("s");
    geo_set_scale(f, 2.0f);
    geo_add_son(f, o);
    Vec3 w = {4, 0, 0};
    // The position is given in world terms and converted in place to the father's coordinates: 4
    // divided by the father's scale of 2 is 2.
    geo_set_world_position(o, &w);
    expect_near(w, {2, 0, 0});
    expect_near(world_of(o, {0, 0, 0}), {4, 0, 0});
    geo_set_point_count(o, 2);
    Vec3 p = {1, 1, 1};
    geo_set_point(o, 1, &p);
    geo_add_son(o, s);
    Vec3 point_before = world_of(o, p), son_before = world_of(s, {0, 0, 0});
    // Moves the object's origin onto the given point of its own coordinates. The points and the
    // sons are recomputed against the new origin, so their places in the world stay the same.
    EXPECT_EQ(geo_edit_update(o, &p), 1);
    expect_near(world_of(o, {0, 0, 0}), point_before);
    Vec3 q;
    geo_get_point(o, 1, &q);
    expect_near(world_of(o, q), point_before);
    expect_near(world_of(s, {0, 0, 0}), son_before);
}

TEST_F(GeoObject, CopyAndBakeScaleKeepThePlaceInTheWorld)
{
    GEO_OBJEKT *f = geo("Vater"), *o = geo("Teil");
    geo_add_son(f, o);
    Vec3 at = {1, 2, 3}, p = {1, 0, 0};
    geo_move_by(o, &at);
    geo_rotate_z(o, 0.7f);
    geo_set_scale(o, 2.0f);
    geo_set_point_count(o, 1);
    geo_set_point(o, 0, &p);
    geo_select_point(o, 0);
    GEO_OBJEKT* c = GEO(obj_create(CLS_GEO_OBJEKT));
    ASSERT_EQ(obj_copy_to(&o->obj, &c->obj), 1);
    // The copy gets a number after its name. It joins the same father and keeps the points, the
    // selection and the place in the world.
    EXPECT_STREQ(c->obj.name, "Teil1");
    EXPECT_EQ(geo_get_father(c), f);
    EXPECT_EQ(geo_get_point_count(c), 1);
    EXPECT_EQ(pts_get_selected_count(&c->points), 1);
    Vec3 w = world_of(o, p);
    expect_near(world_of(c, p), w);
    // Scale and rotation go from the frame into the points: the first axis becomes (1, 0, 0) and
    // the point's own coordinates take up the difference, so its world position is unchanged.
    ASSERT_EQ(geo_bake_scale(o), 1);
    EXPECT_EQ(geo_get_father(o), f);
    expect_near(o->frame.x_axis, {1, 0, 0});
    Vec3 q;
    geo_get_point(o, 0, &q);
    expect_near(world_of(o, q), w);
}

TEST_F(GeoObject, SelectedPointsScaleAndTurnAboutTheirMiddle)
{
    GEO_OBJEKT* o = geo("o");
    geo_set_point_count(o, 3);
    const Vec3 pts[3] = {{0, 0, 0}, {2, 0, 0}, {4, 4, 0}};
    for (int i = 0; i < 3; i++)
        geo_set_point(o, i, &pts[i]);
    Vec3 at = {10, 0, 0};
    geo_move_by(o, &at);
    geo_select_point(o, 1);
    geo_select_point(o, 2);
    Vec3 mn, mx;
    // Computes the box before the points change, so that the test for box_valid below shows that
    // scaling marks it as out of date.
    geo_get_bounds(o, &mn, &mx);
    // scaled about the middle (3, 2, 0) of the selected points' box
    Vec3 f = {2, 1, 1};
    // The factor 2 applies to the distance from x = 3: x = 2 goes to 1 and x = 4 goes to 5. Point
    // 0 is not selected and stays.
    geo_transform_points_box(o, &f);
    Vec3 q;
    geo_get_point(o, 0, &q);
    expect_near(q, {0, 0, 0});
    geo_get_point(o, 1, &q);
    expect_near(q, {1, 0, 0});
    geo_get_point(o, 2, &q);
    expect_near(q, {5, 4, 0});
    EXPECT_EQ(o->box_valid, 0);
    EXPECT_FLOAT_EQ(o->points.tx[2], 15.0f);  // the transformed copy follows
    // a quarter turn in the x-y plane about (1, 0, 0)
    Vec3 centre = {1, 0, 0};
    // Point 2 lies at (4, 4, 0) from the centre, and the quarter turn makes this (-4, 4, 0), so it
    // ends at (-3, 4, 0). Point 1 lies on the centre itself and does not move.
    geo_transform_points_ex(o, static_cast<float>(M_PI / 2), &centre, 0, 1);
    geo_get_point(o, 1, &q);
    expect_near(q, {1, 0, 0});
    geo_get_point(o, 2, &q);
    expect_near(q, {-3, 4, 0});
    geo_get_point(o, 0, &q);
    expect_near(q, {0, 0, 0});
}

// The stored angles follow every rotation: the angle properties read
// right after a turn about one of the frame's own axes are the frame's.
TEST_F(GeoObject, AnglePropertiesFollowTurnsAboutTheOwnAxes)
{
    int (*const turns[3])(GEO_OBJEKT*, float) = {geo_rotate_x, geo_rotate_y, geo_rotate_z};
    for (int k = 0; k < 3; k++) {
        GEO_OBJEKT* o = geo("o");
        ASSERT_EQ(turns[k](o, 0.4f), 1);
        float props[7];
        obj_prop_write(&o->obj, 7, 0, props);
        float angles[3];
        geo_get_angles(o, angles);
        // If the turn had left the angles at zero, the comparison below would hold without proving
        // anything.
        EXPECT_NE(angles[0] * angles[0] + angles[1] * angles[1] + angles[2] * angles[2], 0.0f) << k;
        // The angles are the properties 3 to 5, after the three for the position.
        for (int a = 0; a < 3; a++)
            EXPECT_FLOAT_EQ(props[3 + a], angles[a]) << k << " " << a;
        obj_delete(&o->obj);
    }
}

// Aiming never mirrors: whichever way the point lies (along an axis, either
// way, straight up or down, at a slant), the frame stays orthonormal and
// right-handed, its second axis points from the point back to the origin and
// its third axis points up as far as that allows. A left-handed frame would
// turn the object's points, and a camera's picture, into their mirror image.
TEST_F(GeoObject, AimKeepsTheFrameRightHanded)
{
    // The eye is away from the origin, so mistaking the target for a direction would show in the
    // result.
    const Vec3 eye = {0.8f, 8.0f, 3.6f};
    // Besides the axes and slants, some offsets are a few millionths away from straight up or
    // down, where the sideways part of the direction nearly vanishes.
    const Vec3 offsets[] = {
        {1, 0, 0},     {-1, 0, 0},      {0, 1, 0},          {0, -1, 0},    {0, 0, 1}, {0, 0, -1}, {-0.7f, -7.2f, -2.6f},
        {3, -2, 0.5f}, {-4, 1, -1e-6f}, {2e-6f, -3e-6f, 5}, {1e-6f, 0, -2}};
    GEO_OBJEKT* o = geo("o");
    for (const Vec3& d : offsets) {
        SCOPED_TRACE(testing::Message() << "towards " << d.x << ", " << d.y << ", " << d.z);
        Vec3 at = eye, target = {eye.x + d.x, eye.y + d.y, eye.z + d.z};
        // Puts the origin back at the eye. The axes still come from the previous aim, so the
        // result must not depend on them.
        geo_move_by(o, &at);
        ASSERT_EQ(geo_aim_at(o, &target), 1);
        const Vec3 &x = o->frame.x_axis, &y = o->frame.y_axis, &z = o->frame.z_axis;
        for (const Vec3* a : {&x, &y, &z})
            EXPECT_NEAR(vec_length(a), 1.0, 1e-5);
        EXPECT_NEAR(vec_dot(&x, &y), 0.0, 1e-4);
        EXPECT_NEAR(vec_dot(&y, &z), 0.0, 1e-4);
        EXPECT_NEAR(vec_dot(&x, &z), 0.0, 1e-4);
        Vec3 yz;
        // For unit axes at right angles this product is 1 if the frame is right-handed and -1 if
        // it is mirrored. The lengths and angles tested above could not tell the two apart.
        vec_cross(&y, &z, &yz);
        EXPECT_NEAR(vec_dot(&x, &yz), 1.0, 1e-4);  // the determinant
        Vec3 back = {-d.x, -d.y, -d.z};
        vec_normalize(&back);
        expect_near(y, back);
        // Aiming straight up or down leaves the third axis level, so 0 is allowed here.
        EXPECT_GE(z.z, 0.0f);
    }
}

TEST_F(GeoObject, AimAnglesAndTurnsInWorldTerms)
{
    GEO_OBJEKT* o = geo("o");
    Vec3 at = {1, 1, 1}, target = {1, 1, 6};
    geo_move_by(o, &at);
    ASSERT_EQ(geo_aim_at(o, &target), 1);
    // the second axis points from the target back to the origin
    expect_near(o->frame.y_axis, {0, 0, -1});
    EXPECT_NEAR(vec_dot(&o->frame.x_axis, &o->frame.y_axis), 0.0, 1e-4);
    EXPECT_NEAR(vec_dot(&o->frame.z_axis, &o->frame.y_axis), 0.0, 1e-4);
    EXPECT_NEAR(vec_dot(&o->frame.x_axis, &o->frame.z_axis), 0.0, 1e-4);
    EXPECT_NEAR(vec_length(&o->frame.x_axis), 1.0, 1e-4);
    expect_near(o->frame.origin, at);
    // The target is the object's own origin, so the call returns 0 and leaves the axes of the
    // previous aim.
    EXPECT_EQ(geo_aim_at(o, &at), 0);  // no direction: the frame stays
    expect_near(o->frame.y_axis, {0, 0, -1});

    // angles set and read back give the same frame
    GEO_OBJEKT* r = geo("r");
    const float set[3] = {30, 20, 10};
    geo_set_angles(r, set);
    // The axes are compared and not the angles, because different sets of angles can describe the
    // same frame.
    Vec3 x = r->frame.x_axis, y = r->frame.y_axis;
    float got[3];
    geo_get_angles(r, got);
    geo_set_angles(r, got);
    expect_near(r->frame.x_axis, x);
    expect_near(r->frame.y_axis, y);

    // a quarter turn in the world's x-y plane of a son whose father lies on
    // its side: the son's axes turn in world terms, its origin stays
    GEO_OBJEKT *f = geo("f"), *s = geo("s");
    geo_rotate_x(f, static_cast<float>(M_PI / 2));
    Vec3 sp = {2, 3, 4};
    geo_move_by(s, &sp);
    geo_add_son(f, s);
    // Joining kept the son's world axes unturned although its father is tilted. A turn in the
    // father's x-y plane would therefore give other axes than the ones expected from the world
    // matrix here.
    ASSERT_EQ(geo_rotate_axes_rel(s, nullptr, 1, 0, 0, 1), 1);
    expect_near({s->world.m[0], s->world.m[1], s->world.m[2]}, {0, 1, 0});
    expect_near({s->world.m[4], s->world.m[5], s->world.m[6]}, {-1, 0, 0});
    expect_near({s->world.m[8], s->world.m[9], s->world.m[10]}, {0, 0, 1});
    expect_near(world_of(s, {0, 0, 0}), sp);
    EXPECT_EQ(geo_get_father(s), f);
}

TEST_F(GeoObject, BoxCornersBothWaysAndSubtreeBounds)
{
    GEO_OBJEKT *o = geo("o"), *s = geo("s");
    geo_set_point_count(o, 2);
    const Vec3 a = {0, 0, 0}, b = {1, 1, 1};
    geo_set_point(o, 0, &a);
    geo_set_point(o, 1, &b);
    Vec3 at = {10, 0, 0};
    geo_move_by(o, &at);
    geo_set_scale(o, 2.0f);
    Vec3 mn, mx;
    geo_get_bounds(o, &mn, &mx);
    // Turns the box from the object's own coordinates into world ones in place: the corner (1, 1,
    // 1) is doubled and shifted by 10 to (12, 2, 2). The inverse call below leads back.
    ASSERT_EQ(geo_box_corners(o, &mn, &mx), 1);
    expect_near(mn, {10, 0, 0});
    expect_near(mx, {12, 2, 2});
    ASSERT_EQ(geo_box_corners_inverse(o, &mn, &mx), 1);
    expect_near(mn, {0, 0, 0});
    expect_near(mx, {1, 1, 1});
    Vec3 p = {12, 2, 2};
    ASSERT_EQ(geo_point_to_object(o, &p), 1);
    expect_near(p, {1, 1, 1});
    // the subtree's box takes in the son's box in the world
    geo_set_point_count(s, 1);
    // The son has one point at its own origin, so its box is the single place (20, -1, 0). It
    // widens the common box in x upwards and in y downwards.
    Vec3 far = {20, -1, 0};
    geo_move_by(s, &far);
    geo_add_son(o, s);
    ASSERT_EQ(geo_subtree_bounds(o, &mn, &mx), 1);
    expect_near(mn, {10, -1, 0});
    expect_near(mx, {20, 2, 2});
}

TEST_F(GeoObject, ScreenRectOfAnObjectWithoutPointsIsItsFrameSymbol)
{
    GEO_OBJEKT* o = geo("o");
    Vec3 at = {1, 1, 0};
    geo_move_by(o, &at);
    // The starting values of -7 would show a corner that was not written.
    int32_t mn[2] = {-7, -7}, mx[2] = {-7, -7};
    // The fake view draws ten pixels for one unit of x and y and drops z. The origin therefore
    // lies at (10, 10) and the farthest tips at 20.
    ASSERT_EQ(geo_screen_rect(o, 1, mn, mx), 1);
    // origin (1, 1, 0) and the tips (2, 1, 0), (1, 2, 0), (1, 1, 1)
    EXPECT_EQ(mn[0], 10);
    EXPECT_EQ(mn[1], 10);
    EXPECT_EQ(mx[0], 20);
    EXPECT_EQ(mx[1], 20);
    EXPECT_EQ(geo_screen_rect(o, 99, mn, mx), 0);  // an unknown view
}

// Keeps what was drawn in place of a real window. The pen starts at 4 so that the test can tell
// whether the drawing puts the colour back after changing it.
struct DrawLog {
    std::vector<std::vector<int>> polylines;  // colour, then x, y pairs
    std::vector<std::string> texts;
    std::vector<std::vector<int>> rects;
    int pen = 4;
};
DrawLog draw_log;
// A non-null address to pass around. The functions put in place below take a window but do not
// look into it.
TwinWindow* const fake_window = reinterpret_cast<TwinWindow*>(0x40);

TEST_F(GeoObject, DrawingMarksIncomingLinksAndTheOrigin)
{
    draw_log = DrawLog{};
    objtest::FakeViews::views[0].window = fake_window;
    shell_settings.link_colour = 9;
    tovak_svc.tdraw_get_color = [](TwinWindow*) { return draw_log.pen; };
    tovak_svc.tdraw_set_color = [](TwinWindow*, int c) { draw_log.pen = c; };
    tovak_svc.tdraw_polyline = [](TwinWindow*, int n, const int32_t* x, const int32_t* y) {
        std::vector<int> l = {draw_log.pen};
        for (int i = 0; i < n; i++)
            l.push_back(x[i]), l.push_back(y[i]);
        draw_log.polylines.push_back(l);
    };
    tovak_svc.tdraw_text = [](TwinWindow*, const char* t, int x, int y) {
        draw_log.texts.push_back(std::string(t) + "@" + std::to_string(x) + "," + std::to_string(y));
    };
    tovak_svc.tdraw_fill_rect = [](TwinWindow*, int x0, int y0, int x1, int y1) {
        draw_log.rects.push_back({x0, y0, x1, y1});
    };
    // Projects the point with the fake view and hands the pixel to the given function together
    // with the view's window. A point that cannot be projected returns 0 and draws nothing.
    shell_svc.plot_point_in_view = [](const Vec3* p, int view, PlotPointFn fn) {
        int x, y;
        if (!objtest::FakeViews::project(p, view, &x, &y))
            return 0;
        return fn(objtest::FakeViews::find(view)->window, x, y);
    };
    GEO_OBJEKT *f = geo("f"), *o = geo("o"), *p = geo("p");
    Vec3 fat = {1, 0, 0}, oat = {1, 3, 0}, pat = {1, 0, 0};
    geo_move_by(f, &fat);
    geo_move_by(o, &oat);
    geo_add_son(f, o);  // o's world origin stays (1, 3, 0)
    geo_move_by(p, &pat);
    // The link's place counts from p, where it starts, and not from o: (1, 0, 0) plus (1, 1, 0) is
    // (2, 1, 0), which is pixel (20, 10).
    GeoLink in = {"Haken", {1, 1, 0}, p, o};  // p's link at world (2, 1, 0)
    list_append(&o->in_links, reinterpret_cast<intptr_t>(&in));
    o->in_link_count = 1;
    EXPECT_EQ(geo_draw(o, 1), 1);
    ASSERT_EQ(draw_log.polylines.size(), 1u);
    // The leading 9 is the link colour. The five points after it go round a diamond reaching 5
    // pixels from (20, 10) and end where they began, and the label stands 6 pixels to the right of
    // the centre.
    EXPECT_EQ(draw_log.polylines[0], (std::vector<int>{9, 15, 10, 20, 5, 25, 10, 20, 15, 15, 10}));
    EXPECT_EQ(draw_log.texts, std::vector<std::string>{"Haken@26,10"});
    EXPECT_EQ(draw_log.pen, 4);  // the colour is restored
    ASSERT_EQ(draw_log.rects.size(), 1u);
    EXPECT_EQ(draw_log.rects[0], (std::vector<int>{7, 27, 13, 33}));  // 7 x 7 about (10, 30)
    // during an edit only the origin is marked
    draw_log = DrawLog{};
    geo_begin_edit(o);
    geo_draw(o, 1);
    geo_end_edit(o);
    EXPECT_TRUE(draw_log.polylines.empty());
    EXPECT_EQ(draw_log.rects.size(), 1u);
    // The link record lies on this function's stack. The list is freed and the pointer and count
    // are cleared, so that nothing reaches the record through o once the test has returned.
    list_free(o->in_links);
    o->in_links = nullptr;
    o->in_link_count = 0;
    // The fake views are shared between tests, so the window that does not exist must not stay in
    // there.
    objtest::FakeViews::views[0].window = nullptr;
}

}  // namespace
