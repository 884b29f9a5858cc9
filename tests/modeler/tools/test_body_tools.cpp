// The body tool set: the registration, the move tool's lock check and the
// duplication through the managers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objects/system/tool_regs.h"
#include "tests/geometry/tools_fixture.h"
#include "tests/modeler/help_pages.h"
#include "tests/modeler/tools/screen_fixture.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "modeler/tools/body_tools.h"

namespace {

class BodyTools : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        toolreg_reset();
    }
    void TearDown() override
    {
        help_exit();
        app.screen = nullptr;
        BodyToolTest::TearDown();
        // The window library goes last: it takes the list pool with it.
        if (screen)
            tools_close_test_screen();
    }
    // The program's screen, for the help viewer.
    void open_screen()
    {
        screen = app.screen = tools_open_test_screen();
        ASSERT_TRUE(screen);
    }
    TwinScreen* screen = nullptr;
};

// The registered tool of that name and kind, or none.
const ToolRecord* tool(int kind, const char* name)
{
    for (int i = 0; i < tman_tool_count(kind); i++)
        if (std::strcmp(tman_tool_at(kind, i)->name, name) == 0)
            return tman_tool_at(kind, i);
    return nullptr;
}

TEST_F(BodyTools, RegistersTheSetWithKindsTypesAndHelp)
{
    // Each tool's help opens its page in the help viewer on the program's screen.
    open_screen();
    help_pages_start();
    ASSERT_EQ(bodytool_register_tools(), 1);
    struct Row {
        const char* name;
        int kind, first, second;
        const char* topic;
    } rows[] = {
        {"Bewege auf", 1, CLS_GEO_OBJEKT, CLS_GEO_OBJEKT, "TOOLMOVETO"},
        {"Unterteilen", 0, CLS_DREI_OBJEKT, 0, "TOOLSUBDIVDREI"},
        {"Dup", 0, CLS_QVL_OBJEKT, 0, "TL_GEO_DBL"},
        {"Knittern-hoch", 0, CLS_DREI_OBJEKT, 0, "TOOLKNITTERDREI"},
        {"Knittern-aussen", 0, CLS_DREI_OBJEKT, 0, "TOOLKNITTERDREI"},
        {"Bool A - B", 1, CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, "BOOLAMIB"},
        {"Bool A * B", 1, CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, "BOOLAMAB"},
        {"Bool A + B", 1, CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, "BOOLAPLUB"},
        {"Bool A(*)B", 1, CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, "BOOLASCHNB"},
        {"Bool A(-)B", 1, CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, "BOOLAWENB"},
        {"Bool Schnitt-polygon", 1, CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, "BOOLASCHNPOL"},
        {"Ziele auf", 1, CLS_GEO_OBJEKT, CLS_GEO_OBJEKT, "TOOLAIMTO"},
        {"Verschmelze", 1, CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, "TOOLDREIMERGE"},
        {"schmelze_Hira", 1, CLS_GEO_OBJEKT, CLS_DREI_OBJEKT, "TOOLDREIMERGEHIRA"},
    };
    // The set comes first, in this order; the generator tools follow.
    int index[2] = {0, 0};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ToolRecord* t = tool(r.kind, r.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t, tman_tool_at(r.kind, index[r.kind]++));
        EXPECT_EQ(tool(1 - r.kind, r.name), nullptr);
        EXPECT_EQ(t->object_type, static_cast<uint32_t>(r.first));
        if (r.kind == 1) {
            EXPECT_EQ(t->second_type, static_cast<uint32_t>(r.second));
        }
        help_close_all();
        ASSERT_TRUE(t->help);
        t->help(nullptr);
        EXPECT_EQ(help_pages_shown(), std::vector<std::string>{r.topic});
    }
}

TEST_F(BodyTools, MoveRefusesLockedObjects)
{
    ASSERT_EQ(bodytool_register_tools(), 1);
    const ToolRecord* move = tool(1, "Bewege auf");
    ASSERT_TRUE(move);
    GEO_OBJEKT* target = box("T", 3);
    GEO_OBJEKT* moved = box("M");
    ListNode* list = nullptr;
    list_append(&list, reinterpret_cast<intptr_t>(target));
    list_append(&list, reinterpret_cast<intptr_t>(moved));
    char msg[200] = "";
    obj_lock(OBJ(moved), 5, 256);
    EXPECT_EQ(move->check(0, list, nullptr, msg), 0);
    EXPECT_STREQ(msg, "Nicht erlaubt");
    obj_unlock(OBJ(moved), 5);
    EXPECT_EQ(move->check(0, list, nullptr, msg), 1);
    EXPECT_EQ(move->run(list, 0, msg), 1);
    Vec3 o;
    geo_get_world_origin(moved, &o);
    EXPECT_NEAR(o.x, 3, 1e-5);
    list_free(list);
}

// "Dup" goes through the managers' duplication: a refusal (the camera)
// reaches the bench's message, a geometric copy of a shown object under the
// managers' free name joins the main list.
TEST_F(BodyTools, DuplicateThroughTheManagers)
{
    GEO_OBJEKT* shown = box("Q");
    GEO_OBJEKT* hidden = box("R");
    pkl_main_id = pkl_new();
    pkl_add_object(pkl_main_id, shown);
    char msg[200] = "";
    char free_name[32] = "";
    mgr_duplicate_name("Q", free_name);
    ASSERT_EQ(bodytool_duplicate(OBJ(shown), msg), 1);
    ASSERT_EQ(list_count(pkl_get_objects(pkl_main_id)), 2);
    GEO_OBJEKT* copy = nullptr;
    for (ListNode* n = pkl_get_objects(pkl_main_id); n; n = n->next)
        if (GEO(reinterpret_cast<QVL_OBJEKT*>(n->data)) != shown)
            copy = GEO(reinterpret_cast<QVL_OBJEKT*>(n->data));
    ASSERT_TRUE(copy);
    EXPECT_STRNE(free_name, "Q");
    EXPECT_STREQ(OBJ(copy)->name, free_name);
    EXPECT_EQ(drei_get_triangle_count(copy), 12);
    ASSERT_EQ(bodytool_duplicate(OBJ(hidden), msg), 1);
    EXPECT_EQ(list_count(pkl_get_objects(pkl_main_id)), 2);
    QVL_OBJEKT* saved_camera = app.camera;
    app.camera = OBJ(hidden);
    EXPECT_EQ(bodytool_duplicate(OBJ(hidden), msg), 0);
    app.camera = saved_camera;
    EXPECT_STREQ(msg, "Kamera kann nicht verdoppelt werden");
}

}  // namespace
