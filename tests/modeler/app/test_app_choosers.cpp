// The object choosers on a headless desktop: a list of more than one object
// opens where the caller asks, one or more chosen.
#include <gtest/gtest.h>

#include <vector>

#include "base/list.h"
#include "modeler/state/app_state.h"
#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "tests/modeler/list_answers.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/treq.h"

namespace {

// Written by the idle hook while a chooser waits and read after it returns; -1, -1 means no list
// was noted.
POINT g_list_at{-1, -1};

// Notes where the waiting list stands and escapes it.
int note_and_escape()
{
    TgadListView* lv = list_answers::running();
    if (!lv)
        return 0;
    // The place is read before the escape goes out, while the list's window is sure to exist.
    g_list_at = {lv->head.window->x, lv->head.window->y};
    plat_test_key(VK_ESCAPE, 27);
    return 1;
}

class ObjectChoosers : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        ASSERT_EQ(treq_init(), 1);
        objects_reset();
        obj_register_classes();
        app = AppState{};
        app.screen = screen;
        // With the window at 0, 0, a place counted from it and one counted from the screen have
        // the same numbers.
        app.main_window = open_window(0, 0, 1000, 700);
        for (const char* name : {"Kugel", "Quader"}) {
            QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
            ASSERT_TRUE(o);
            obj_set_name(o, name);
            list_append(&objects, reinterpret_cast<intptr_t>(o));
        }
        g_list_at = {-1, -1};
        // Set before the test body runs, because a chooser returns only once its list is answered,
        // and this hook does that.
        plat_test_set_idle_hook(note_and_escape);
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        // The nodes hold bare pointers, so the objects go first, while the nodes can still be
        // walked.
        for (ListNode* n = objects; n; n = n->next)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(n->data));
        list_free(objects);
        app = AppState{};
        obj_classes_reset();
        treq_exit();
        TovakTest::TearDown();
    }
    ListNode* objects = nullptr;
};

TEST_F(ObjectChoosers, ListOpensWhereTheCallerAsks)
{
    EXPECT_EQ(app_choose_object("Welches", objects, 120, 310), nullptr);
    EXPECT_EQ(g_list_at.x, 120);
    EXPECT_EQ(g_list_at.y, 310);

    // Cleared so that a second list that never opens shows as -1, not as 120, 310.
    g_list_at = {-1, -1};
    EXPECT_EQ(app_choose_objects("Welche", objects, 140, 330), nullptr);
    EXPECT_EQ(g_list_at.x, 140);
    EXPECT_EQ(g_list_at.y, 330);
}

}  // namespace
