// The service tables: every slot holds a function after a reset, and
// objects_reset leaves nothing of the object model's global state behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/list.h"
#include "objects/classes.h"
#include "objects/pkl.h"
#include "objects/qvl_objekt.h"
#include "objects/register.h"
#include "objects/services.h"
#include "objects/tool_regs.h"

namespace {

// The slots of a table, read as the function pointers they all are.
template <typename Table>
std::vector<void (*)()> slots_of(const Table& t)
{
    // The slot count below comes from a division, so a table whose size is no multiple of a
    // pointer's must not compile.
    static_assert(sizeof(Table) % sizeof(void (*)()) == 0, "a table holds function pointers only");
    std::vector<void (*)()> out(sizeof(Table) / sizeof(void (*)()));
    // Copying the bytes reads the table without accessing it through a pointer of an unrelated
    // type, which the language does not allow.
    std::memcpy(out.data(), &t, sizeof(Table));
    return out;
}

template <typename Table>
void expect_every_slot_filled(const Table& t, const char* name)
{
    std::vector<void (*)()> slots = slots_of(t);
    // The loop uses EXPECT so that one run names every empty slot, and the count follows the table
    // when a slot is added.
    for (size_t i = 0; i < slots.size(); i++)
        EXPECT_NE(slots[i], nullptr) << name << " slot " << i;
}

TEST(ServiceTables, EverySlotHoldsAFunctionAfterItsReset)
{
    // The tables are emptied first. Otherwise a slot that its reset forgets would keep an earlier
    // function and pass unnoticed.
    shell_svc = {};
    tovak_svc = {};
    tool_svc = {};
    anim_svc = {};
    shell_services_reset();
    tovak_services_reset();
    tool_services_reset();
    anim_services_reset();
    expect_every_slot_filled(shell_svc, "shell_svc");
    expect_every_slot_filled(tovak_svc, "tovak_svc");
    expect_every_slot_filled(tool_svc, "tool_svc");
    expect_every_slot_filled(anim_svc, "anim_svc");

    // The second round empties the tables again to show that objects_reset fills all four by
    // itself.
    shell_svc = {};
    tovak_svc = {};
    tool_svc = {};
    anim_svc = {};
    objects_reset();
    expect_every_slot_filled(shell_svc, "shell_svc");
    expect_every_slot_filled(tovak_svc, "tovak_svc");
    expect_every_slot_filled(tool_svc, "tool_svc");
    expect_every_slot_filled(anim_svc, "anim_svc");
}

int fake_seq_available() { return 1; }
// The record is global because fake_find hands out its address.
ViewRecord fake_view;
ViewRecord* fake_find(int) { return &fake_view; }
int fake_box(GEO_OBJEKT*, const Vec3*, float, float, float) { return 1; }
void fake_line(TwinWindow*, int, int, int, int) {}
void no_tool_help(TwinWindow*) {}
intptr_t no_tool_begin() { return 0; }
int no_tool_check(intptr_t, ListNode*, QVL_OBJEKT*, char*) { return 1; }
int no_tool_run(ListNode*, intptr_t, char*) { return 1; }
int deleted = 0;
void count_deleted(QVL_OBJEKT*) { deleted++; }

TEST(ServiceTables, ObjectsResetLeavesAnEmptyObjectModel)
{
    objects_reset();
    ASSERT_EQ(obj_register_classes(), 1);
    // The new object goes into ObjectWorld, where the deletion further down picks it up as the
    // head of the list.
    ASSERT_NE(obj_create(CLS_QVL_OBJEKT), nullptr);
    ASSERT_EQ(tman_register_tool("Probe", CLS_QVL_OBJEKT, no_tool_help, no_tool_begin, no_tool_check, no_tool_run), 1);
    ASSERT_EQ(mgr_add_delete_hook(count_deleted), 1);
    int list = pkl_new();
    ASSERT_NE(pkl_find(list), nullptr);
    // One slot in each of the four tables is replaced, so a table that the reset passes over shows
    // up below.
    shell_svc.view_find = fake_find;
    tovak_svc.tdraw_line = fake_line;
    tool_svc.prim_build_box = fake_box;
    anim_svc.seq_available = fake_seq_available;
    int margin = shell_settings.left_margin;
    // The change is relative to the value after a reset, so the test does not depend on what the
    // default margin is.
    shell_settings.left_margin = margin + 5;
    // The object is deleted first: the reset forgets the world, it frees nothing.
    deleted = 0;
    obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    EXPECT_EQ(deleted, 1);

    objects_reset();
    EXPECT_EQ(ObjectWorld, nullptr);
    EXPECT_EQ(obj_create(CLS_QVL_OBJEKT), nullptr) << "no class is registered";
    EXPECT_EQ(toolreg_count(), 0);
    EXPECT_EQ(toolreg_find("Probe"), nullptr);
    EXPECT_EQ(pkl_find(list), nullptr);
    EXPECT_EQ(svc_view_find(1), nullptr);
    // This slot returns nothing that could be checked, so the pointer itself is compared with the
    // fake.
    EXPECT_NE(tovak_svc.tdraw_line, fake_line);
    Vec3 c = {0, 0, 0};
    EXPECT_EQ(svc_prim_build_box(nullptr, &c, 1, 1, 1), 0);
    EXPECT_EQ(svc_seq_available(), 0);
    EXPECT_EQ(shell_settings.left_margin, margin);
    // The delete hooks are gone too: without the shell's managers a deleted
    // object runs only the hooks registered since.
    ASSERT_EQ(obj_register_classes(), 1);
    QVL_OBJEKT* o = obj_create(CLS_QVL_OBJEKT);
    ASSERT_NE(o, nullptr);
    // The counter is cleared again because the first deletion left it at 1; it stays 0 only if the
    // old hook is gone.
    deleted = 0;
    obj_delete(o);
    EXPECT_EQ(deleted, 0);
    // The classes registered for this last check are taken out again, so they do not carry over
    // into other tests.
    obj_classes_reset();
}

}  // namespace
