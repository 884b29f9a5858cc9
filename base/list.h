// Doubly linked lists of pool nodes, the node pool, and tracked heap blocks.
//
// A list is held by its owner as a pointer to its first node (null = empty).
// Routines that may change the first node take the address of that pointer.
// Building routines answer 1 on success and 0 when no node could be had
// (the list is unchanged then).
//
// Nodes come only from an initialised pool. A freed or foreign node is
// refused by every routine that would change it (result 0 / null), and
// reading routines treat it as the end of the list.
//
// A missing callback on a non-empty list is a failure (0 / null), the list
// unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

struct ListNode {
    ListNode* next;      // following node, or null
    ListNode* previous;  // preceding node, or null
    intptr_t data;       // one pointer-sized word; the list never looks into it
    uint32_t marker;     // in-memory state of the node: in use or free
};

// Callback types: the walking routines hand data words, never nodes.
using ListCompareFn = int (*)(intptr_t a, intptr_t b);
using ListDataFn = int (*)(intptr_t data);
using ListDataArgFn = int (*)(intptr_t data, intptr_t arg);

// Node pool (one per program, blocks of LIST_POOL_BLOCK nodes).
constexpr int LIST_POOL_BLOCK = 1000;
int list_pool_init();                       // 1, or 2 when already initialised
void list_pool_free();                      // frees every block; every node is gone
ListNode* list_node_alloc();                // zeroed node, or null (heap exhausted, pool not initialised)
ListNode* list_node_free(ListNode* node);   // the node, or null when it is not a node in use
int list_node_valid(const ListNode* node);  // 1 when the node is a pool node in use

// Building.
int list_push_front(ListNode** list, intptr_t data);
int list_append(ListNode** list, intptr_t data);
int list_insert_before(ListNode** list, intptr_t data, intptr_t before);
int list_insert_sorted(ListNode** list, intptr_t data, ListCompareFn compare);
int list_insert_after_nth(ListNode** list, intptr_t data, int n);
ListNode* list_concat(ListNode** list, ListNode* second);

// Removing and freeing.
int list_remove(ListNode** list, intptr_t data);
int list_unlink_node(ListNode* node);      // 1, or 0 for a node not in use
intptr_t list_pop_front(ListNode** list);  // data of the first node; 0 when empty
int list_free(ListNode* list);             // 1, or 0 when a bad node stopped it
int list_free_with_data(ListNode* list);   // also free()s each data word

// Reading.
ListNode* list_find(intptr_t data, ListNode* list);
int list_count(const ListNode* list);
ListNode* list_nth_node(ListNode* list, int n);
intptr_t list_nth_data(const ListNode* list, int n);
intptr_t list_last_data(const ListNode* list);
int list_node_index(const ListNode* node);  // -1 for a node not in use

// Walking.
int list_for_each(ListNode* list, ListDataFn fn);
int list_for_each_arg(ListNode* list, intptr_t arg, ListDataArgFn fn);
intptr_t list_find_first(ListNode* list, ListDataFn fn);

// Derived lists.
constexpr int LIST_COPY_MAX_INDEX = 1000000;  // list_copy copies nodes 0..this
ListNode* list_copy(ListNode* list);
ListNode* list_filter(ListNode* list, ListDataFn fn);
ListNode* list_sort(ListNode* list, ListCompareFn compare);

// Tracked heap blocks: a list whose data words are malloc()ed blocks.
using TrackingList = ListNode*;
void* mem_alloc_tracked(TrackingList* tracking, size_t size);
// The moved block, or 0 with the old block and its entry untouched (size 0 is refused).
void* mem_realloc_tracked(TrackingList* tracking, void* block, size_t size);
void mem_free_all_tracked(TrackingList tracking);  // frees the blocks and the nodes
void mem_keep_tracked(TrackingList tracking);      // frees only the nodes
void mem_free_and_clear(void** block_address);

template <typename T>
inline void mem_free_and_clear(T** block_address)
{
    void* block = *block_address;
    mem_free_and_clear(&block);
    *block_address = nullptr;
}
