// Material bindings of triangle bodies (through the tools' binding), their
// following of deleted triangles, copy and join, unique body names and
// consistent orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "geometry/body_functions.h"
#include "geometry/primitives.h"

namespace {

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        tool_services_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        surf_class_init();
        drei_class_init();
        body_tools_install();
    }
    void TearDown() override
    {
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    }
    // A strip of n triangles over n + 2 points.
    static GEO_OBJEKT* strip(int n, const char* name)
    {
        GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
        obj_set_name(&b->obj, name);
        geo_set_point_count(b, n + 2);
        for (int i = 0; i < n + 2; i++) {
            Vec3 p = {float(i), float(i % 2), 0};
            geo_set_point(b, i, &p);
        }
        for (int i = 0; i < n; i++)
            drei_add_triangle(b, i, i + 1, i + 2);
        return b;
    }
    static QVL_OBJEKT* material(const char* name)
    {
        QVL_OBJEKT* m = obj_create(CLS_OBERFL_MAT);
        obj_set_name(m, name);
        return m;
    }
    // Binds m to the triangles first..last.
    static int bind(GEO_OBJEKT* b, QVL_OBJEKT* m, int first, int last)
    {
        PointGroup g{};
        RangeList r[3] = {first, last, -1};
        g.ranges = r;
        g.count = last - first + 1;
        return body_bind_material(b, &g, m, nullptr, 1);
    }
    static std::vector<int> attrs(GEO_OBJEKT* b)
    {
        std::vector<int> out;
        for (int i = 0; i < drei_get_triangle_count(b); i++)
            out.push_back(drei_get_triangle_attr(b, i));
        return out;
    }
    static QVL_OBJEKT* material_of(GEO_OBJEKT* b, int attr)
    {
        MaterialBinding* mb = drei_find_binding(drei_body(b), attr);
        return mb ? mb->material : nullptr;
    }
};

TEST_F(BindingTest, PlainMaterialReusesItsBindingAndRebuildFollows)
{
    GEO_OBJEKT* b = strip(4, "Band");
    QVL_OBJEKT *m = material("Rot"), *n = material("Blau");
    ASSERT_EQ(bind(b, m, 0, 1), 1);
    ASSERT_EQ(bind(b, m, 3, 3), 1);
    ASSERT_EQ(bind(b, n, 2, 2), 1);
    DREI_OBJEKT* d = drei_body(b);
    EXPECT_EQ(d->binding_count, 2);
    int am = drei_attr_of_material(b, m), an = drei_attr_of_material(b, n);
    EXPECT_EQ(attrs(b), (std::vector<int>{am, am, an, am}));
    EXPECT_EQ(drei_find_binding(d, am)->group.count, 3);
    EXPECT_EQ(d->unbound.count, 0);
    EXPECT_TRUE(list_find(reinterpret_cast<intptr_t>(b), reinterpret_cast<GRUND_MAT*>(m)->users));
    // Rebinding the only triangle of n drops n's binding and n lets go.
    ASSERT_EQ(bind(b, m, 2, 2), 1);
    EXPECT_EQ(d->binding_count, 1);
    EXPECT_EQ(drei_attr_of_material(b, n), -1);
    EXPECT_EQ(reinterpret_cast<GRUND_MAT*>(n)->users, nullptr);
    char msg[200] = "";
    GEO_OBJEKT* g = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(body_bind_material(b, nullptr, &g->obj, msg, 1), 0);
    EXPECT_STREQ(msg, "Nicht geklappt");
}

TEST_F(BindingTest, AssigningAMaterialBindsAllAndDeletingItUnbinds)
{
    GEO_OBJEKT* b = strip(3, "Band");
    QVL_OBJEKT* m = material("Gold");
    ASSERT_EQ(mat_assign_to(m, b), 1);
    int a = drei_attr_of_material(b, m);
    ASSERT_GT(a, 0);
    EXPECT_EQ(attrs(b), (std::vector<int>{a, a, a}));
    ListNode* mats = geo_get_materials(b);
    EXPECT_EQ(list_count(mats), 1);
    list_free(mats);
    std::string info;
    char* t = obj_info_text(&b->obj);
    info = t;
    std::free(t);
    EXPECT_NE(info.find("Material\n" + std::to_string(a) + ") Gold\n"), std::string::npos);
    obj_delete(m);
    EXPECT_EQ(attrs(b), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(drei_body(b)->binding_count, 0);
}

TEST_F(BindingTest, DeletingTheBodyLeavesNoUserBehind)
{
    GEO_OBJEKT* b = strip(2, "Band");
    QVL_OBJEKT* m = material("Rot");
    bind(b, m, 0, 1);
    ASSERT_EQ(list_count(reinterpret_cast<GRUND_MAT*>(m)->users), 1);
    obj_delete(&b->obj);
    EXPECT_EQ(reinterpret_cast<GRUND_MAT*>(m)->users, nullptr);
}

TEST_F(BindingTest, DeletingTrianglesKeepsBindingsOnTheirTriangles)
{
    GEO_OBJEKT* b = strip(5, "Band");
    QVL_OBJEKT *m = material("Rot"), *n = material("Blau");
    bind(b, m, 0, 1);
    bind(b, n, 2, 4);
    ListNode* gone = nullptr;
    list_push_front(&gone, 0);
    list_push_front(&gone, 1);
    list_push_front(&gone, 3);
    ASSERT_EQ(drei_delete_triangles(b, gone), 1);
    list_free(gone);
    int an = drei_attr_of_material(b, n);
    EXPECT_EQ(attrs(b), (std::vector<int>{an, an}));
    EXPECT_EQ(drei_attr_of_material(b, m), -1);  // emptied, dropped
    RangeList* r = drei_find_binding(drei_body(b), an)->group.ranges;
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 1);
}

TEST_F(BindingTest, JoinMapsAttributesAlsoForSharedMaterials)
{
    QVL_OBJEKT *shared = material("Geteilt"), *own = material("Eigen");
    GEO_OBJEKT* a = strip(2, "A");
    bind(a, shared, 0, 1);
    GEO_OBJEKT* b = strip(3, "B");
    bind(b, own, 0, 0);     // attribute 1 in b
    bind(b, shared, 1, 2);  // attribute 2 in b; shared has attribute 1 in a
    ASSERT_NE(drei_attr_of_material(a, shared), drei_attr_of_material(b, shared));
    ASSERT_EQ(drei_join(a, b), 1);
    ASSERT_EQ(drei_get_triangle_count(a), 5);
    std::vector<QVL_OBJEKT*> want = {shared, shared, own, shared, shared};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(material_of(a, drei_get_triangle_attr(a, i)), want[i]) << "triangle " << i;
    EXPECT_EQ(drei_body(a)->binding_count, 2);
    EXPECT_EQ(drei_find_binding(drei_body(a), drei_attr_of_material(a, shared))->group.count, 4);
    // Only shared materials: still mapped.
    GEO_OBJEKT* c = strip(1, "C");
    bind(c, own, 0, 0);
    GEO_OBJEKT* e = strip(2, "E");
    bind(e, shared, 0, 0);
    bind(e, own, 1, 1);
    ASSERT_EQ(drei_join(c, e), 1);
    EXPECT_EQ(material_of(c, drei_get_triangle_attr(c, 1)), shared);
    EXPECT_EQ(material_of(c, drei_get_triangle_attr(c, 2)), own);
}

TEST_F(BindingTest, CopyRebindsTheCopy)
{
    GEO_OBJEKT* b = strip(3, "Band");
    QVL_OBJEKT *m = material("Rot"), *n = material("Blau");
    bind(b, m, 0, 0);
    bind(b, n, 1, 2);
    GEO_OBJEKT* c = GEO(obj_create(CLS_DREI_OBJEKT));
    ASSERT_EQ(obj_copy_to(&b->obj, &c->obj), 1);
    EXPECT_EQ(material_of(c, drei_get_triangle_attr(c, 0)), m);
    EXPECT_EQ(material_of(c, drei_get_triangle_attr(c, 2)), n);
    EXPECT_EQ(list_count(reinterpret_cast<GRUND_MAT*>(n)->users), 2);
    obj_delete(&c->obj);
    EXPECT_EQ(list_count(reinterpret_cast<GRUND_MAT*>(n)->users), 1);
}

TEST_F(BindingTest, TextureMaterialGetsANewBindingEveryTime)
{
    txm_class_init();
    txo_class_init();
    GEO_OBJEKT* b = strip(4, "Band");
    QVL_OBJEKT* tm = obj_create(CLS_TEXTUR_MAT);
    ASSERT_NE(tm, nullptr);
    ASSERT_EQ(bind(b, tm, 0, 1), 1);
    ASSERT_EQ(bind(b, tm, 2, 2), 1);
    DREI_OBJEKT* d = drei_body(b);
    ASSERT_EQ(d->binding_count, 2);
    ASSERT_EQ(d->holder_count, 1);
    EXPECT_EQ(reinterpret_cast<TextureHolder*>(d->holders->data)->uses, 2);
    auto* first = reinterpret_cast<MaterialBinding*>(d->bindings->data);
    auto* second = reinterpret_cast<MaterialBinding*>(d->bindings->next->data);
    EXPECT_EQ(first->kind, BINDING_TEXTURE);
    ASSERT_NE(first->texture_object, nullptr);
    ASSERT_NE(second->texture_object, nullptr);
    EXPECT_NE(first->texture_object, second->texture_object);
    EXPECT_EQ(geo_get_father(GEO(first->texture_object)), b);
    EXPECT_EQ(txo_get_material(GEO(first->texture_object)), tm);
    EXPECT_EQ(attrs(b), (std::vector<int>{first->attr, first->attr, second->attr, 0}));
    ListNode* deps = obj_get_dependents(&b->obj);
    EXPECT_TRUE(list_find(reinterpret_cast<intptr_t>(first->texture_object), deps));
    list_free(deps);
    // Releasing the texture material unbinds both and deletes their texture objects.
    int world = list_count(ObjectWorld);
    geo_release_material(b, tm);
    EXPECT_EQ(d->binding_count, 0);
    EXPECT_EQ(d->holder_count, 0);
    EXPECT_EQ(list_count(ObjectWorld), world - 2);
    EXPECT_EQ(attrs(b), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(BindingTest, UniqueBodyNames)
{
    GEO_OBJEKT* b = strip(1, "Band");
    char name[DREI_GROUP_NAME_LEN] = "Kopf";
    EXPECT_EQ(body_unique_name(b, name), 1);
    EXPECT_STREQ(name, "Kopf");
    const char* taken[] = {"Kopf", "Kopf_0", "Kopf_01"};
    for (const char* t : taken) {
        RangeList* r = static_cast<RangeList*>(std::malloc(3 * sizeof(int32_t)));
        r[0] = r[1] = 0, r[2] = -1;
        drei_add_point_group(b, t, 1, r);
    }
    EXPECT_EQ(body_unique_name(b, name), 1);
    EXPECT_STREQ(name, "Kopf_012");
    // A name that cannot grow any more runs out of attempts.
    std::string full(63, 'x');
    RangeList* r = static_cast<RangeList*>(std::malloc(3 * sizeof(int32_t)));
    r[0] = r[1] = 0, r[2] = -1;
    drei_add_point_group(b, full.c_str(), 1, r);
    std::strcpy(name, full.c_str());
    EXPECT_EQ(body_unique_name(b, name), 0);
}

TEST_F(BindingTest, OrientFollowsTheFirstTriangleOfEachPart)
{
    // Two triangles sharing edge 1-2, the second wound the same way along it
    // (inconsistent), and a separate third one.
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    geo_set_point_count(b, 7);
    drei_add_triangle(b, 0, 1, 2);
    drei_add_triangle(b, 1, 2, 3);
    drei_add_triangle(b, 4, 5, 6);
    drei_add_triangle(b, 3, 2, 0);  // shares 2-0 with triangle 0 and 3-2 with triangle 1
    RangeList r[3] = {0, 3, -1};
    ASSERT_EQ(body_orient(b, 4, r, 0), 1);
    int a, bb, c, x;
    drei_get_triangle(b, 0, &a, &bb, &c, &x);
    EXPECT_EQ((std::vector<int>{a, bb, c}), (std::vector<int>{0, 1, 2}));
    drei_get_triangle(b, 1, &a, &bb, &c, &x);
    EXPECT_EQ((std::vector<int>{a, bb, c}), (std::vector<int>{1, 3, 2}));
    drei_get_triangle(b, 2, &a, &bb, &c, &x);
    EXPECT_EQ((std::vector<int>{a, bb, c}), (std::vector<int>{4, 5, 6}));
    // Triangle 3 runs 2->0 like triangle 0 does: its last two corners swap.
    drei_get_triangle(b, 3, &a, &bb, &c, &x);
    EXPECT_EQ((std::vector<int>{a, bb, c}), (std::vector<int>{3, 0, 2}));
    // A closed box stays consistent once one face is flipped back.
    GEO_OBJEKT* box = GEO(obj_create(CLS_DREI_OBJEKT));
    Vec3 centre = {0, 0, 0};
    prim_build_box(box, &centre, 1, 1, 1);
    drei_get_triangle(box, 5, &a, &bb, &c, &x);
    drei_set_triangle(box, 5, bb, a, c);
    RangeList all[3] = {0, 11, -1};
    ASSERT_EQ(body_orient(box, 12, all, 0), 1);
    int a2, b2, c2;
    drei_get_triangle(box, 5, &a2, &b2, &c2, &x);
    // (bb, a, c) with its second and third corners swapped: the original turn.
    EXPECT_EQ((std::vector<int>{a2, b2, c2}), (std::vector<int>{bb, c, a}));
}

}  // namespace

// A texture object deleted from outside (a manager, or the world deleted
// in creation order) takes its binding along; the body neither deletes it
// a second time nor keeps a binding without texture object.
TEST_F(BindingTest, DeletingATextureObjectDropsItsBinding)
{
    txm_class_init();
    txo_class_init();
    GEO_OBJEKT* b = strip(4, "Band");
    QVL_OBJEKT* tm = obj_create(CLS_TEXTUR_MAT);
    ASSERT_EQ(bind(b, tm, 0, 1), 1);
    ASSERT_EQ(bind(b, tm, 2, 2), 1);
    DREI_OBJEKT* d = drei_body(b);
    auto* first = reinterpret_cast<MaterialBinding*>(d->bindings->data);
    auto* second = reinterpret_cast<MaterialBinding*>(d->bindings->next->data);
    int second_attr = second->attr;
    QVL_OBJEKT* second_txo = second->texture_object;
    auto users = [&] { return list_count(reinterpret_cast<GRUND_MAT*>(tm)->users); };

    EXPECT_EQ(obj_delete(first->texture_object), 1);
    EXPECT_EQ(d->binding_count, 1);
    EXPECT_EQ(attrs(b), (std::vector<int>{0, 0, second_attr, 0}));
    EXPECT_EQ(reinterpret_cast<TextureHolder*>(d->holders->data)->uses, 1);
    EXPECT_EQ(d->unbound.count, 3);
    EXPECT_EQ(users(), 1);

    EXPECT_EQ(obj_delete(second_txo), 1);
    EXPECT_EQ(d->binding_count, 0);
    EXPECT_EQ(d->holder_count, 0);
    EXPECT_EQ(users(), 0);
    EXPECT_EQ(attrs(b), (std::vector<int>{0, 0, 0, 0}));

    // A body deleted with a live texture binding deletes its texture object
    // inside its own release and still frees all it holds.
    GEO_OBJEKT* other = strip(2, "Kante");
    ASSERT_EQ(bind(other, tm, 0, 1), 1);
    int world = list_count(ObjectWorld);
    EXPECT_EQ(obj_delete(&other->obj), 1);
    EXPECT_EQ(list_count(ObjectWorld), world - 2);
    EXPECT_EQ(users(), 0);

    // A new binding, then the whole world deleted from its front: the
    // texture object, newest, goes before the body that made it.
    ASSERT_EQ(bind(b, tm, 0, 3), 1);
    ASSERT_EQ(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data),
              reinterpret_cast<MaterialBinding*>(d->bindings->data)->texture_object);
    while (ObjectWorld)
        ASSERT_EQ(obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data)), 1);
    EXPECT_EQ(ObjectWorld, nullptr);
}

// A new texture object is laid over the bound triangles; one that is given
// (read from a scene with its own placement) keeps where it stands.
TEST_F(BindingTest, GivenTextureObjectKeepsItsPlace)
{
    txm_class_init();
    txo_class_init();
    GEO_OBJEKT* b = strip(4, "Band");  // points (i, i % 2, 0)
    QVL_OBJEKT* tm = obj_create(CLS_TEXTUR_MAT);
    GEO_OBJEKT* given = GEO(obj_create(CLS_TEXTUR_OBJ));
    geo_add_son(b, given);
    Vec3 at = {5, 6, 7};
    geo_move_by(given, &at);
    geo_set_scale(given, 3.0f);
    PointGroup g{};
    RangeList r[3] = {0, 1, -1};
    g.ranges = r;
    ASSERT_EQ(body_bind_material_ex(b, &g, tm, nullptr, 1, &given->obj), 1);
    ASSERT_EQ(bind(b, tm, 2, 3), 1);
    DREI_OBJEKT* d = drei_body(b);
    auto* first = reinterpret_cast<MaterialBinding*>(d->bindings->data);
    auto* second = reinterpret_cast<MaterialBinding*>(d->bindings->next->data);
    ASSERT_EQ(first->texture_object, &given->obj);
    EXPECT_EQ(given->frame.origin.x, 5.0f);
    EXPECT_EQ(given->frame.origin.z, 7.0f);
    EXPECT_EQ(given->frame.scale, 3.0f);
    EXPECT_EQ(geo_get_father(given), b);
    // Triangles 2 and 3 use points 2 to 5: the box from (2, 0, 0) to (5, 1, 0).
    GEO_OBJEKT* made = GEO(second->texture_object);
    EXPECT_EQ(geo_get_father(made), b);
    EXPECT_FLOAT_EQ(made->frame.origin.x, 3.5f);
    EXPECT_FLOAT_EQ(made->frame.origin.y, 0.5f);
    EXPECT_FLOAT_EQ(made->frame.scale, 3.0f);
}

// Joining a body with a texture binding gives the appended triangles a
// texture binding of their own whose texture object is a copy of the other
// body's, under the joined body and where the other's stood in the world.
TEST_F(BindingTest, JoinCopiesTheTextureObjectInItsPlace)
{
    txm_class_init();
    txo_class_init();
    QVL_OBJEKT* tm = obj_create(CLS_TEXTUR_MAT);
    GEO_OBJEKT* a = strip(2, "A");
    GEO_OBJEKT* b = strip(2, "B");
    Vec3 away = {10, 0, 0};
    geo_move_by(b, &away);
    ASSERT_EQ(bind(b, tm, 0, 1), 1);
    GEO_OBJEKT* theirs = GEO(reinterpret_cast<MaterialBinding*>(drei_body(b)->bindings->data)->texture_object);
    geo_set_scale(theirs, 4.0f);
    Vec3 want;
    geo_get_world_origin(theirs, &want);

    ASSERT_EQ(drei_join(a, b), 1);
    DREI_OBJEKT* d = drei_body(a);
    ASSERT_EQ(d->binding_count, 1);
    auto* mb = reinterpret_cast<MaterialBinding*>(d->bindings->data);
    EXPECT_EQ(mb->kind, BINDING_TEXTURE);
    EXPECT_EQ(attrs(a), (std::vector<int>{0, 0, mb->attr, mb->attr}));
    GEO_OBJEKT* mine = GEO(mb->texture_object);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(geo_get_father(mine), a);
    EXPECT_EQ(txo_get_material(mine), tm);
    Vec3 got;
    geo_get_world_origin(mine, &got);
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(mine->frame.scale, 4.0f);
}

// When no texture object can be made, the texture binding is undone: no
// binding, no holder, the triangles unbound and the material without user.
TEST_F(BindingTest, TextureBindingWithoutTextureObjectIsUndone)
{
    txm_class_init();  // the texture-object class stays unregistered
    GEO_OBJEKT* b = strip(2, "Band");
    QVL_OBJEKT* tm = obj_create(CLS_TEXTUR_MAT);
    char msg[200] = "";
    PointGroup g{};
    RangeList r[3] = {0, 1, -1};
    g.ranges = r;
    EXPECT_EQ(body_bind_material(b, &g, tm, msg, 1), 0);
    EXPECT_STREQ(msg, "Kein Speicher");
    DREI_OBJEKT* d = drei_body(b);
    EXPECT_EQ(d->binding_count, 0);
    EXPECT_EQ(d->holder_count, 0);
    EXPECT_EQ(attrs(b), (std::vector<int>{0, 0}));
    EXPECT_EQ(reinterpret_cast<GRUND_MAT*>(tm)->users, nullptr);
}
