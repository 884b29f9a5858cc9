// Command tables: hashing, probing, adding, full tables.
#include "base/cmdtable.h"

#include <gtest/gtest.h>

#include "base/list.h"

namespace {

int noop(void**, intptr_t, int, int*, char*) { return 1; }

// The tables are kept on a list of the node pool: a fresh pool per test, and
// every table freed at the end.
class CommandTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_free();
        ASSERT_EQ(list_pool_init(), 1);
    }
    void TearDown() override
    {
        cmd_free_all_tables();
        list_pool_free();
    }
};

TEST_F(CommandTableTest, HashAndLinearProbing)
{
    CommandTable* t = cmd_table_new(43);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size, 57);
    unsigned h = 0;
    for (const char* p = "PKL_ADD"; *p; p++)
        h ^= static_cast<unsigned char>(*p);
    EXPECT_EQ(cmd_hash(t, "PKL_ADD"), h % 57);
    // "AB" and "BA" hash alike: the second goes to the next slot
    EXPECT_EQ(cmd_table_add(t, "AB", "S", "", 1, 1, 0, noop), 1);
    EXPECT_EQ(cmd_table_add(t, "BA", "S", "", 1, 1, 0, noop), 1);
    int first = cmd_find_slot(t, "AB");
    EXPECT_EQ(cmd_find_slot(t, "BA"), (first + 1) % 57);
    EXPECT_EQ(cmd_table_add(t, "AB", "I", "", 1, 1, 0, nullptr), -1);
    EXPECT_EQ(t->slots[first].types[0], 'S');
    EXPECT_EQ(t->count, 2);
    EXPECT_EQ(cmd_table_add(t, "LONG", "SSSSSSSSSSS", "", 0, 11, 0, noop), 0);
}

TEST_F(CommandTableTest, FullTablesRefuseAndKeepAnEmptySlot)
{
    CommandTable* three = cmd_table_new(3);
    EXPECT_EQ(three->size, 4);
    for (const char* n : {"A", "B", "C"})
        EXPECT_EQ(cmd_table_add(three, n, "", "", 0, 0, 0, noop), 1);
    EXPECT_EQ(cmd_table_add(three, "D", "", "", 0, 0, 0, noop), 0);
    for (int n : {1, 2}) {
        CommandTable* t = cmd_table_new(n);
        EXPECT_GT(t->size, n);
        for (int i = 0; i < n; i++)
            cmd_table_add(t, i ? "Y" : "X", "", "", 0, 0, 0, noop);
        EXPECT_GE(cmd_find_slot(t, "Z"), 0);  // the probe ends at the empty slot
        EXPECT_EQ(t->slots[cmd_find_slot(t, "Z")].name, nullptr);
    }
    cmd_free_all_tables();
}

}  // namespace
