// 3D text typed by the user: lines until an empty entry, the body joining
// the main list, and an empty first entry that builds nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "tests/tovak/tovak_fixture.h"
#include "geometry/body_functions.h"
#include "modeler/tools/text3d_entry.h"
#include "tovak/treq.h"

namespace {

std::vector<std::string> g_typed;
size_t g_next = 0;

// Each time the requester waits, the next line is typed and entered. The
// field ignores Enter while it is empty, so an empty entry is given by
// closing the requester.
int type_next()
{
    if (g_next >= g_typed.size())
        return 0;
    const std::string& line = g_typed[g_next++];
    if (line.empty()) {
        for (ListNode* n = twin_open_windows; n; n = n->next) {
            auto* w = reinterpret_cast<TwinWindow*>(n->data);
            if (w->data && w->data->requester) {
                plat_test_click(w->x + w->w - 1 - 10, w->y + 10, 0);
                return 1;
            }
        }
        return 0;
    }
    plat_test_type((line + "\r").c_str());
    return 1;
}

class Text3dEntry : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        ASSERT_EQ(treq_init(), 1);
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        tool_services_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        drei_class_init();
        body_tools_install();
        win = open_window(100, 100, 400, 300);
        shell_settings.main_window = win;
        pkl_main_id = pkl_new();
        plat_test_set_idle_hook(type_next);
        g_next = 0;
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        shell_settings.main_window = nullptr;
        pkl_free_all();
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        treq_exit();
        twin_dispose_window(win);
        TovakTest::TearDown();
    }
    TwinWindow* win = nullptr;
};

const std::string kSans = std::string(QVL3_FONT_DIR) + "/sans";  // the extension is added

TEST_F(Text3dEntry, TypedLinesUntilAnEmptyEntry)
{
    if (!file_exists((kSans + ".alp").c_str()))
        GTEST_SKIP() << "no vector font built";
    g_typed = {"HIL", "L", ""};
    GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
    ASSERT_NE(text3d_ask((kSans + ".ttf").c_str(), body), 0);
    EXPECT_EQ(g_next, 3u);
    EXPECT_EQ(drei_get_triangle_count(body), 76 + 20);
    EXPECT_NE(drei_find_point_group(body, "L"), nullptr);
    EXPECT_TRUE(pkl_contains(pkl_main_id, body));

    g_typed = {""};
    g_next = 0;
    GEO_OBJEKT* none = GEO(obj_create(CLS_DREI_OBJEKT));
    EXPECT_EQ(text3d_ask((kSans + ".alp").c_str(), none), 0);
    EXPECT_EQ(drei_get_triangle_count(none), 0);
    EXPECT_FALSE(pkl_contains(pkl_main_id, none));
}

}  // namespace
