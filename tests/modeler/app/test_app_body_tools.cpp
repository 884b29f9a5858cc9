// The running modeler with the body tools: the set stands on the
// TOOL-Manager (pair tools as pair tools), the window "Koerper-Funktionen"
// is made hidden at start and goes at the end, and "Dup" reaches the
// managers' duplication.
#include "tests/modeler/app_fixture.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "geometry/body_functions.h"
#include "modeler/tools/body_tools.h"
#include "modeler/tools/body_window.h"

namespace shell_test {
namespace {

const ToolRecord* tool(int kind, const char* name)
{
    for (int i = 0; i < tman_tool_count(kind); i++)
        if (std::strcmp(tman_tool_at(kind, i)->name, name) == 0)
            return tman_tool_at(kind, i);
    return nullptr;
}

TEST_F(App, BodyToolsAndTheBodyWindow)
{
    step([] {
        for (const char* name : {"Bewege auf", "Bool A - B", "Bool A * B", "Bool A + B", "Bool A(*)B", "Bool A(-)B",
                                 "Bool Schnitt-polygon", "Ziele auf", "Verschmelze", "schmelze_Hira"}) {
            EXPECT_NE(tool(1, name), nullptr) << name;
            EXPECT_EQ(tool(0, name), nullptr) << name;
        }
        for (const char* name : {"Unterteilen", "Dup", "Knittern-hoch", "Knittern-aussen", "Bezier->Drei"})
            EXPECT_NE(tool(0, name), nullptr) << name;
        // The window is there, hidden.
        ASSERT_TRUE(body_window_window());
        EXPECT_FALSE(body_window_window()->open);

        // "Dup" of a shown body: the copy joins the main list under a new name.
        GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
        ASSERT_TRUE(body);
        obj_set_name(OBJ(body), "Koerper");
        pkl_add_object(app.main_pkl, body);
        char msg[200] = "";
        ASSERT_EQ(bodytool_duplicate(OBJ(body), msg), 1) << msg;
        QVL_OBJEKT* copy = obj_find_exact("Koerper1");
        ASSERT_TRUE(copy);
        EXPECT_TRUE(pkl_contains(app.main_pkl, GEO(copy)));
        // The camera is refused with the managers' own message.
        EXPECT_EQ(bodytool_duplicate(app.camera, msg), 0);
        EXPECT_STREQ(msg, "Kamera kann nicht verdoppelt werden");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(body_window_window(), nullptr);
}

}  // namespace
}  // namespace shell_test
