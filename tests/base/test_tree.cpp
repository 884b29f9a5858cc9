// Tree nodes: building, freeing, walks, search and handle checks.
#include "base/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks tree nodes on a small fixture tree: its links, both walk orders, search, detaching,
// freeing and the refusal of stale handles. Callbacks are plain functions without a context
// pointer, so they log into the globals visited and freed, which SetUp clears and tests clear
// again between walks. Child lists are made of list pool nodes holding tree node pointers, which
// is why both pools must be initialised before the first node is linked.
std::vector<std::string> visited;  // "data@level" per callback

int record(TreeNode* node, intptr_t level)
{
    visited.push_back(std::string(1, static_cast<char>(tree_data(node))) + "@" + std::to_string(level));
    // A nonzero result lets the walk go on.
    return 1;
}

// Records before deciding, so the node that stops the walk still appears in visited.
int record_stop_at_a(TreeNode* node, intptr_t level)
{
    record(node, level);
    return tree_data(node) == 'a' ? 0 : 1;
}

std::vector<intptr_t> freed;
void record_free(intptr_t data) { freed.push_back(data); }

// Fresh pools per test; the tree r with children a (child 1) and b.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Freeing first makes the following init start from nothing and return 1; on a live list
        // pool it would return 2.
        list_pool_free();
        ASSERT_EQ(list_pool_init(), 1);
        ASSERT_EQ(tree_pool_init(), 1);
        visited.clear();
        freed.clear();
        root = tree_new('r');
        a = tree_new('a');
        a1 = tree_new('1');
        b = tree_new('b');
        ASSERT_TRUE(root && a && a1 && b);
        // a is linked before b, and the expected walk orders below depend on that.
        ASSERT_EQ(tree_add_child(root, a), 1);
        ASSERT_EQ(tree_add_child(a, a1), 1);
        ASSERT_EQ(tree_add_child(root, b), 1);
    }
    void TearDown() override
    {
        tree_pool_free();
        list_pool_free();
    }
    TreeNode *root = nullptr, *a = nullptr, *a1 = nullptr, *b = nullptr;
};

using S = std::vector<std::string>;

TEST_F(TreeTest, FieldsAfterBuilding)
{
    EXPECT_EQ(root->magic, TREE_MAGIC);
    EXPECT_EQ(tree_child_count(root), 2);
    EXPECT_EQ(tree_parent(a), root);
    EXPECT_EQ(tree_parent(root), nullptr);
    // Children are kept in the order they were added, each as a node pointer stored in the list's
    // data word.
    EXPECT_EQ(list_nth_data(tree_children(root), 0), reinterpret_cast<intptr_t>(a));
    EXPECT_EQ(list_nth_data(tree_children(root), 1), reinterpret_cast<intptr_t>(b));
    EXPECT_EQ(tree_data(a1), '1');
}

TEST_F(TreeTest, WalksInPreOrderAndByLevels)
{
    EXPECT_EQ(tree_walk(root, 0, record), 1);
    EXPECT_EQ(visited, (S{"r@0", "a@1", "1@2", "b@1"}));

    visited.clear();
    // A 0 from the callback ends the whole walk, not just the branch: b is skipped as well as a's
    // child.
    EXPECT_EQ(tree_walk(root, 0, record_stop_at_a), 0);
    EXPECT_EQ(visited, (S{"r@0", "a@1"}));

    visited.clear();
    EXPECT_EQ(tree_walk_levels(root, 0, record), 1);
    EXPECT_EQ(visited, (S{"r@0", "a@1", "b@1", "1@2"}));

    visited.clear();
    EXPECT_EQ(tree_walk_levels(root, 0, record_stop_at_a), 0);
    // Stopping at a also drops b, although both are on the same level.
    EXPECT_EQ(visited, (S{"r@0", "a@1"}));

    visited.clear();
    // The level argument is the number given to the start node, so counting need not begin at 0.
    EXPECT_EQ(tree_walk_levels(a1, 5, record), 1);  // a leaf: just the callback
    EXPECT_EQ(visited, S{"1@5"});

    EXPECT_EQ(tree_walk(root, 0, nullptr), 0);  // no callback: nothing to walk with
    EXPECT_EQ(tree_walk_levels(root, 0, nullptr), 0);
    // A leaf is tried separately because it has no child level to descend into, and the null
    // callback must be refused there too.
    EXPECT_EQ(tree_walk_levels(a1, 0, nullptr), 0);
}

TEST_F(TreeTest, FindReturnsFirstMatchInPreOrder)
{
    // Carries the same data as a1 but comes later in pre-order, so a search from root meets a1
    // first and a search from b can reach just this one.
    TreeNode* twin = tree_new('1');
    ASSERT_EQ(tree_add_child(b, twin), 1);
    EXPECT_EQ(tree_find(root, '1'), a1);
    EXPECT_EQ(tree_find(b, '1'), twin);
    EXPECT_EQ(tree_find(root, 'z'), nullptr);
}

TEST_F(TreeTest, DetachAndAddChildRules)
{
    // Detaching a root counts as success, while an invalid handle gives 0.
    EXPECT_EQ(tree_detach(root), 1);  // a root: nothing changes
    EXPECT_EQ(tree_child_count(root), 2);

    EXPECT_EQ(tree_add_child(b, a), 0);      // a still has a parent
    // root has no parent, so the rule above doesn't stop this; it is refused because a1 lies below
    // root.
    EXPECT_EQ(tree_add_child(a1, root), 0);  // would make a cycle
    EXPECT_EQ(tree_add_child(a, a), 0);
    EXPECT_EQ(tree_detach(a), 1);
    EXPECT_EQ(tree_child_count(root), 1);
    EXPECT_EQ(tree_parent(a), nullptr);
    EXPECT_EQ(list_count(tree_children(root)), 1);
    // A null parent is accepted and links nothing, so a can still be added to b afterwards.
    EXPECT_EQ(tree_add_child(nullptr, a), 1);  // stays a root
    EXPECT_EQ(tree_add_child(b, a), 1);
    EXPECT_EQ(tree_parent(a), b);
    tree_free_subtree(a, nullptr);
}

TEST_F(TreeTest, FreeSubtreeCallsChildrenFirstThenNode)
{
    TreeNode* leaves[3];
    TreeNode* top = tree_new('t');
    for (int i = 0; i < 3; i++) {
        // 'x' + i gives x, y and z, making the order of the free callbacks visible.
        leaves[i] = tree_new('x' + i);
        ASSERT_EQ(tree_add_child(top, leaves[i]), 1);
    }
    EXPECT_EQ(tree_free_subtree(top, record_free), 1);
    EXPECT_EQ(freed, (std::vector<intptr_t>{'x', 'y', 'z', 't'}));

    // Freeing an inner node detaches it from its parent.
    freed.clear();
    EXPECT_EQ(tree_free_subtree(a, record_free), 1);
    EXPECT_EQ(freed, (std::vector<intptr_t>{'1', 'a'}));
    EXPECT_EQ(tree_child_count(root), 1);
    EXPECT_EQ(list_nth_data(tree_children(root), 0), reinterpret_cast<intptr_t>(b));
}

TEST_F(TreeTest, FreedAndForeignHandlesFailTheMagicCheck)
{
    // Frees a1 along with a, so both pointers are stale in the loop below. Their memory still
    // belongs to the pool, which lets the magic field be read.
    ASSERT_EQ(tree_free_subtree(a, nullptr), 1);
    for (TreeNode* stale : {a, a1}) {
        EXPECT_EQ(tree_detach(stale), 0);
        EXPECT_EQ(tree_add_child(stale, b), 0);
        EXPECT_EQ(tree_add_child(root, stale), 0);
        EXPECT_EQ(tree_walk(stale, 0, record), 0);
        EXPECT_EQ(tree_walk_levels(stale, 0, record), 0);
        EXPECT_EQ(tree_free_subtree(stale, nullptr), 0);
        EXPECT_EQ(tree_find(stale, 'a'), nullptr);
        EXPECT_EQ(tree_data(stale), 0);
        EXPECT_EQ(tree_parent(stale), nullptr);
    }
    // record must not have run for a stale start node, and the refused add must have left root
    // with b alone.
    EXPECT_TRUE(visited.empty());
    EXPECT_EQ(tree_child_count(root), 1);

    TreeNode foreign = {1, 0, 'f', nullptr, nullptr};
    EXPECT_EQ(tree_add_child(&foreign, b), 0);
    EXPECT_EQ(tree_detach(&foreign), 0);
    EXPECT_EQ(tree_child_count(&foreign), 0);

    // A node handed out again is valid again.
    TreeNode* reused = tree_new('n');
    EXPECT_EQ(reused->magic, TREE_MAGIC);
    EXPECT_EQ(tree_data(reused), 'n');
    EXPECT_EQ(tree_free_subtree(reused, nullptr), 1);
}

TEST_F(TreeTest, PoolGrowsBeyondOneBlock)
{
    std::vector<TreeNode*> nodes;
    // Together with the four fixture nodes this needs more than one block.
    for (int i = 0; i < TREE_POOL_BLOCK + 10; i++) {
        TreeNode* n = tree_new(i);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(tree_add_child(b, n), 1);
        nodes.push_back(n);
    }
    EXPECT_EQ(tree_child_count(b), TREE_POOL_BLOCK + 10);
    EXPECT_EQ(tree_free_subtree(root, nullptr), 1);
    // The last node was reached through root and b. Its block stays allocated until TearDown, so
    // the stale handle can be queried and yields 0.
    EXPECT_EQ(tree_data(nodes.back()), 0);
}

}  // namespace
