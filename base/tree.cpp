// Tree nodes and their pool.
//
// A node in the free chain carries TREE_FREE_MAGIC in place of TREE_MAGIC,
// so a handle kept after its node was freed fails the magic test.
#include "base/tree.h"

#include <cstdlib>

namespace {

constexpr uint16_t TREE_FREE_MAGIC = 54321;

struct TreeBlock {
    TreeBlock* chain;
    TreeNode nodes[TREE_POOL_BLOCK];
};

TreeBlock* tree_blocks = nullptr;
TreeNode* tree_free_chain = nullptr;  // linked through the parent field

bool node_ok(const TreeNode* node) { return node != nullptr && node->magic == TREE_MAGIC; }

TreeNode* child_of(const ListNode* entry) { return reinterpret_cast<TreeNode*>(entry->data); }

void give_back(TreeNode* node)
{
    node->magic = TREE_FREE_MAGIC;
    node->child_count = 0;
    node->data = 0;
    node->children = nullptr;
    node->parent = tree_free_chain;
    tree_free_chain = node;
}

// Removes the node from its parent's children list.
void unhook(TreeNode* node)
{
    TreeNode* parent = node->parent;
    if (!parent)
        return;
    if (list_remove(&parent->children, reinterpret_cast<intptr_t>(node)))
        parent->child_count--;
    node->parent = nullptr;
}

}  // namespace

// Starts the pool empty; blocks of an earlier pool that was not freed are
// released first.
int tree_pool_init()
{
    tree_pool_free();
    return 1;
}

void tree_pool_free()
{
    while (tree_blocks) {
        TreeBlock* next = tree_blocks->chain;
        std::free(tree_blocks);
        tree_blocks = next;
    }
    tree_free_chain = nullptr;  // it pointed into the blocks just freed
}

TreeNode* tree_new(intptr_t data)
{
    if (!tree_free_chain) {
        auto* block = static_cast<TreeBlock*>(std::malloc(sizeof(TreeBlock)));
        if (!block)
            return nullptr;
        for (int i = 0; i < TREE_POOL_BLOCK; i++) {
            TreeNode& n = block->nodes[i];
            n.magic = TREE_FREE_MAGIC;
            n.child_count = 0;
            n.data = 0;
            n.children = nullptr;
            n.parent = i + 1 < TREE_POOL_BLOCK ? &block->nodes[i + 1] : nullptr;
        }
        block->chain = tree_blocks;
        tree_blocks = block;
        tree_free_chain = &block->nodes[0];
    }
    TreeNode* node = tree_free_chain;
    tree_free_chain = node->parent;
    node->magic = TREE_MAGIC;
    node->child_count = 0;
    node->data = data;
    node->parent = nullptr;
    node->children = nullptr;
    return node;
}

// The child must be a root; it may not be the parent or one of its ancestors.
// A null parent leaves the child a root.
int tree_add_child(TreeNode* parent, TreeNode* child)
{
    if (parent && !node_ok(parent))
        return 0;
    if (!node_ok(child) || child->parent)
        return 0;
    if (!parent)
        return 1;
    for (const TreeNode* up = parent; up; up = up->parent)
        if (up == child)
            return 0;
    if (parent->child_count == INT16_MAX)
        return 0;
    if (!list_append(&parent->children, reinterpret_cast<intptr_t>(child)))
        return 0;
    parent->child_count++;
    child->parent = parent;
    return 1;
}

int tree_detach(TreeNode* node)
{
    if (!node_ok(node))
        return 0;
    unhook(node);
    return 1;
}

TreeNode* tree_parent(const TreeNode* node) { return node_ok(node) ? node->parent : nullptr; }
intptr_t tree_data(const TreeNode* node) { return node_ok(node) ? node->data : 0; }
ListNode* tree_children(const TreeNode* node) { return node_ok(node) ? node->children : nullptr; }
int tree_child_count(const TreeNode* node) { return node_ok(node) ? node->child_count : 0; }

// Children first, each of which removes itself from this node's list, then
// fn with the node's data, then the node itself. When a child cannot be
// freed, this node and its remaining children stay where they are.
int tree_free_subtree(TreeNode* node, TreeDataFn fn)
{
    if (!node_ok(node))
        return 0;
    while (node->children) {
        TreeNode* child = child_of(node->children);
        if (!node_ok(child) || child->parent != node || !tree_free_subtree(child, fn))
            return 0;
    }
    unhook(node);
    if (fn)
        fn(node->data);
    give_back(node);
    return 1;
}

int tree_walk(TreeNode* node, intptr_t level, TreeWalkFn fn)
{
    if (!node_ok(node) || !fn)
        return 0;
    if (!fn(node, level))
        return 0;
    int result = 1;
    for (ListNode* at = node->children; at; at = at->next) {
        result = tree_walk(child_of(at), level + 1, fn);
        if (!result)
            return 0;
    }
    return result;
}

// Each level is a list of copies of the children lists of the level above.
int tree_walk_levels(TreeNode* node, intptr_t level, TreeWalkFn fn)
{
    if (!node_ok(node) || !fn)
        return 0;
    if (!node->children)
        return fn(node, level);
    ListNode* current = list_copy(node->children);
    if (!current)
        return 0;
    if (!fn(node, level)) {
        list_free(current);
        return 0;
    }
    while (current) {
        level++;
        for (ListNode* at = current; at; at = at->next) {
            TreeNode* n = child_of(at);
            if (!node_ok(n) || !fn(n, level)) {
                list_free(current);
                return 0;
            }
        }
        ListNode* next_level = nullptr;
        for (ListNode* at = current; at; at = at->next) {
            TreeNode* n = child_of(at);
            if (!n->children)
                continue;
            ListNode* copy = list_copy(n->children);
            if (!copy) {
                list_free(next_level);
                list_free(current);
                return 0;
            }
            list_concat(&next_level, copy);
        }
        list_free(current);
        current = next_level;
    }
    return 1;
}

static TreeNode* find_in(TreeNode* node, intptr_t data)
{
    if (!node_ok(node))
        return nullptr;
    if (node->data == data)
        return node;
    for (ListNode* at = node->children; at; at = at->next)
        if (TreeNode* found = find_in(child_of(at), data))
            return found;
    return nullptr;
}

TreeNode* tree_find(TreeNode* node, intptr_t data) { return find_in(node, data); }
