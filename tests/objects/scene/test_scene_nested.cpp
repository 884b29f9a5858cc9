// A scene read or write that starts while another one is under way (here
// from the progress window's hook) keeps to its own state: neither loses
// the links between the objects of its file.
#include <functional>

#include "tests/objects/scene_fixture.h"

namespace {

// Set while the progress hook runs the inner operation once.
std::function<void()> inner_operation;

class SceneNested : public SceneWorld {
protected:
    std::string path3 = scenetest::temp_path("nested3");
    std::string path4 = scenetest::temp_path("nested4");
    ShellServices saved_svc = shell_svc;

    void TearDown() override
    {
        inner_operation = nullptr;
        shell_svc = saved_svc;
        remove(path3.c_str());
        remove(path4.c_str());
        SceneWorld::TearDown();
    }

    // A body with a surface on its triangles and a line under it: the
    // body's binding and the line's father are identifiers in the file.
    std::vector<QVL_OBJEKT*> linked_pair(const std::string& tag)
    {
        // Colours of their own: equal materials would be merged.
        QVL_OBJEKT* m = surface(("Lack" + tag).c_str(), tag == "A" ? 0.7f : 0.2f, 0.4f);
        GEO_OBJEKT* body = strip(3, ("Koerper" + tag).c_str());
        bind(body, m, 0, 2);
        GEO_OBJEKT* line = GEO(named(CLS_POL_OBJEKT, ("Linie" + tag).c_str()));
        for (int i = 0; i < 2; i++) {
            int k = geo_add_point(line);
            Vec3 p = {float(i), 1.0f, 0.0f};
            geo_set_point(line, k, &p);
        }
        geo_add_son(body, line);
        return {m, &body->obj, &line->obj};
    }

    void expect_linked(const std::string& tag)
    {
        GEO_OBJEKT* body = GEO(obj_find_exact(("Koerper" + tag).c_str()));
        GEO_OBJEKT* line = GEO(obj_find_exact(("Linie" + tag).c_str()));
        QVL_OBJEKT* m = obj_find_exact(("Lack" + tag).c_str());
        ASSERT_TRUE(body && line && m) << tag;
        EXPECT_EQ(geo_get_father(line), body) << tag;
        EXPECT_EQ(drei_get_triangle_attr(body, 2), drei_attr_of_material(body, m)) << tag;
        EXPECT_NE(drei_get_triangle_attr(body, 2), 0) << tag;
    }

    // Writes the pair of `tag` to p, with only these objects in the world.
    void write_pair(const std::string& p, const std::string& tag)
    {
        std::vector<QVL_OBJEKT*> pair = linked_pair(tag);
        uint32_t code = 99;
        ASSERT_TRUE(write(p, pair, &code)) << code;
        clear_world(true);
    }
};

void run_inner_once(float)
{
    if (!inner_operation)
        return;
    std::function<void()> once = inner_operation;
    inner_operation = nullptr;
    once();
}

TEST_F(SceneNested, ReadStartedDuringAReadKeepsBothFilesLinked)
{
    write_pair(path, "A");
    write_pair(path2, "B");
    uint32_t inner_code = 99;
    bool inner_ran = false;
    // The inner read starts once the outer one has made its first objects.
    inner_operation = [&] {
        inner_ran = true;
        EXPECT_TRUE(scn_read_scene(path2.c_str(), &inner_code, 1)) << inner_code;
    };
    shell_svc.progress_set = [](float f) {
        if (obj_find_exact("LackA"))
            run_inner_once(f);
    };
    uint32_t code = 99;
    ASSERT_TRUE(scn_read_scene(path.c_str(), &code, 1)) << code;
    ASSERT_TRUE(inner_ran);
    expect_linked("A");
    expect_linked("B");
    EXPECT_TRUE(pkl_contains(pkl_main_id, GEO(obj_find_exact("KoerperA"))));
}

TEST_F(SceneNested, WriteStartedDuringAWriteKeepsBothFilesLinked)
{
    std::vector<QVL_OBJEKT*> a = linked_pair("A");
    std::vector<QVL_OBJEKT*> b = linked_pair("B");
    uint32_t inner_code = 99;
    bool inner_ran = false;
    inner_operation = [&] {
        inner_ran = true;
        ListNode* l = list_of(b);
        EXPECT_TRUE(scn_write_scene(path4.c_str(), &inner_code, l)) << inner_code;
        list_free(l);
    };
    shell_svc.progress_set = run_inner_once;
    uint32_t code = 99;
    ASSERT_TRUE(write(path3, a, &code)) << code;
    ASSERT_TRUE(inner_ran);
    clear_world(true);
    ASSERT_TRUE(scn_read_scene(path3.c_str(), &code, 1)) << code;
    ASSERT_TRUE(scn_read_scene(path4.c_str(), &code, 1)) << code;
    expect_linked("A");
    expect_linked("B");
}

}  // namespace
