// General trees of pool nodes carrying one data word each. Every handle
// carries a magic number that each operation tests before touching anything;
// a freed node no longer carries it. Children lists take nodes from the list
// pool, which must be initialised.
#pragma once

#include <cstdint>

#include "base/list.h"

constexpr uint16_t TREE_MAGIC = 12345;  // a node handed out by the pool
constexpr int TREE_POOL_BLOCK = 1000;

struct TreeNode {
    uint16_t magic;  // TREE_MAGIC while the node is in use
    int16_t child_count;
    intptr_t data;       // one pointer-sized word; the tree never looks into it
    TreeNode* parent;    // null for a root
    ListNode* children;  // data words are the child nodes, in the order added
};

// fn(node, level) of the walks: 0 stops the walk. A walk without fn fails.
using TreeWalkFn = int (*)(TreeNode* node, intptr_t level);
// Called with the data of each node a subtree free gives back.
using TreeDataFn = void (*)(intptr_t data);

int tree_pool_init();   // 1
void tree_pool_free();  // every tree node is gone

TreeNode* tree_new(intptr_t data);                      // null when the heap is exhausted
int tree_add_child(TreeNode* parent, TreeNode* child);  // 1, or 0
int tree_detach(TreeNode* node);                        // 1 (also for a root), 0 on a bad node

TreeNode* tree_parent(const TreeNode* node);
intptr_t tree_data(const TreeNode* node);
ListNode* tree_children(const TreeNode* node);
int tree_child_count(const TreeNode* node);

int tree_free_subtree(TreeNode* node, TreeDataFn fn);                 // 1 when all was freed
int tree_walk(TreeNode* node, intptr_t level, TreeWalkFn fn);         // depth-first, pre-order
int tree_walk_levels(TreeNode* node, intptr_t level, TreeWalkFn fn);  // breadth-first
TreeNode* tree_find(TreeNode* node, intptr_t data);                   // first match in pre-order, or null
