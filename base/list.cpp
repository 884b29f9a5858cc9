// Node pool and list routines.
//
// Every node carries a marker word: LIST_NODE_IN_USE while it is handed out,
// LIST_NODE_FREE while it waits in the free chain. Routines that change a
// node refuse one without the in-use marker (freed or foreign); reading
// routines treat such a node as the end of the list.
#include "base/list.h"

#include <climits>
#include <cstdlib>

namespace {

constexpr uint32_t LIST_NODE_IN_USE = 0x4C4E4F44;  // "LNOD"
constexpr uint32_t LIST_NODE_FREE = 0x46524545;    // "FREE"

// One block of the pool: the chain word, then the nodes.
struct ListBlock {
    ListBlock* chain;
    ListNode nodes[LIST_POOL_BLOCK];
};

ListBlock* pool_blocks = nullptr;
ListNode* pool_free_chain = nullptr;
bool pool_initialised = false;

bool head_ok(const ListNode* list) { return list == nullptr || list_node_valid(list); }

// The next node of a walk, or null when the list ends or the next node is not in use.
template <typename Node>
Node* next_valid(Node* node)
{
    Node* next = node->next;
    return next && list_node_valid(next) ? next : nullptr;
}

// The last node of a non-empty list (stops before a node not in use).
ListNode* last_node(ListNode* list)
{
    while (ListNode* next = next_valid(list))
        list = next;
    return list;
}

// Links a fresh node holding data behind `after`.
void link_after(ListNode* after, ListNode* node)
{
    node->previous = after;
    node->next = after->next;
    if (after->next)
        after->next->previous = node;
    after->next = node;
}

// Links a fresh node in front of `before`, updating the owner's pointer when
// `before` was the first node.
void link_before(ListNode** list, ListNode* before, ListNode* node)
{
    node->next = before;
    node->previous = before->previous;
    if (before->previous)
        before->previous->next = node;
    else
        *list = node;
    before->previous = node;
}

ListNode* new_node(intptr_t data)
{
    ListNode* node = list_node_alloc();
    if (node)
        node->data = data;
    return node;
}

ListCompareFn sort_compare = nullptr;

int sort_trampoline(const void* a, const void* b)
{
    return sort_compare(*static_cast<const intptr_t*>(a), *static_cast<const intptr_t*>(b));
}

}  // namespace

// ---- pool ----

int list_pool_init()
{
    if (pool_initialised)
        return 2;
    pool_free_chain = nullptr;
    pool_blocks = nullptr;
    pool_initialised = true;
    return 1;
}

// Every block goes back to the heap. The free chain is emptied too, since
// it points into those blocks.
void list_pool_free()
{
    if (!pool_initialised)
        return;
    pool_initialised = false;
    while (pool_blocks) {
        ListBlock* next = pool_blocks->chain;
        std::free(pool_blocks);
        pool_blocks = next;
    }
    pool_free_chain = nullptr;
}

ListNode* list_node_alloc()
{
    if (!pool_initialised)
        return nullptr;
    if (!pool_free_chain) {
        // A new block: its nodes enter the free chain in address order.
        auto* block = static_cast<ListBlock*>(std::malloc(sizeof(ListBlock)));
        if (!block)
            return nullptr;
        for (int i = 0; i < LIST_POOL_BLOCK; i++) {
            block->nodes[i].next = i + 1 < LIST_POOL_BLOCK ? &block->nodes[i + 1] : nullptr;
            block->nodes[i].previous = nullptr;
            block->nodes[i].data = 0;
            block->nodes[i].marker = LIST_NODE_FREE;
        }
        block->chain = pool_blocks;
        pool_blocks = block;
        pool_free_chain = &block->nodes[0];
    }
    ListNode* node = pool_free_chain;
    pool_free_chain = node->next;
    node->next = nullptr;
    node->previous = nullptr;
    node->data = 0;
    node->marker = LIST_NODE_IN_USE;
    return node;
}

ListNode* list_node_free(ListNode* node)
{
    if (!list_node_valid(node))
        return nullptr;
    node->marker = LIST_NODE_FREE;
    node->previous = nullptr;
    node->data = 0;
    node->next = pool_free_chain;
    pool_free_chain = node;
    return node;
}

int list_node_valid(const ListNode* node) { return node != nullptr && node->marker == LIST_NODE_IN_USE ? 1 : 0; }

// ---- building ----

int list_push_front(ListNode** list, intptr_t data)
{
    if (!list || !head_ok(*list))
        return 0;
    ListNode* node = new_node(data);
    if (!node)
        return 0;
    node->next = *list;
    if (*list)
        (*list)->previous = node;
    *list = node;
    return 1;
}

int list_append(ListNode** list, intptr_t data)
{
    if (!list || !head_ok(*list))
        return 0;
    if (!*list)
        return list_push_front(list, data);
    ListNode* last = last_node(*list);
    if (last->next)  // the walk stopped at a node not in use
        return 0;
    ListNode* node = new_node(data);
    if (!node)
        return 0;
    link_after(last, node);
    return 1;
}

int list_insert_before(ListNode** list, intptr_t data, intptr_t before)
{
    if (!list || !head_ok(*list))
        return 0;
    ListNode* at = list_find(before, *list);
    if (!at)
        return 0;
    ListNode* node = new_node(data);
    if (!node)
        return 0;
    link_before(list, at, node);
    return 1;
}

// Goes in front of the first node that compares below the new data, so it
// ends up behind all nodes that compare equal.
int list_insert_sorted(ListNode** list, intptr_t data, ListCompareFn compare)
{
    if (!list || !head_ok(*list))
        return 0;
    if (!*list)
        return list_push_front(list, data);
    if (!compare)
        return 0;
    ListNode* at = *list;
    ListNode* last = at;
    for (; at; at = next_valid(at)) {
        last = at;
        if (compare(at->data, data) < 0)
            break;
    }
    if (!at && last->next)  // the walk stopped at a node not in use
        return 0;
    ListNode* node = new_node(data);
    if (!node)
        return 0;
    if (at)
        link_before(list, at, node);
    else
        link_after(last, node);
    return 1;
}

int list_insert_after_nth(ListNode** list, intptr_t data, int n)
{
    if (!list || !head_ok(*list))
        return 0;
    if (n <= 0 || !*list)
        return list_push_front(list, data);
    ListNode* after = list_nth_node(*list, n);
    ListNode* node = new_node(data);
    if (!node)
        return 0;
    link_after(after, node);
    return 1;
}

// The second list joins behind the first; its nodes now belong to the first.
// Null when the second list's head is not in use, or when the two lists share
// a node (joining them would close a cycle).
ListNode* list_concat(ListNode** list, ListNode* second)
{
    if (!list || !head_ok(*list) || !head_ok(second))
        return nullptr;
    if (!*list) {
        *list = second;
        if (second)
            second->previous = nullptr;
        return second;
    }
    ListNode* last = *list;
    for (ListNode* at = *list; at; at = next_valid(at)) {
        if (at == second)
            return nullptr;  // would close a cycle
        last = at;
    }
    if (last->next)
        return nullptr;  // the first list runs into a node not in use
    for (ListNode* at = second; at; at = next_valid(at))
        if (at == last)
            return nullptr;  // the first list lies inside the second: a cycle too
    last->next = second;
    if (second)
        second->previous = last;
    return second;
}

// ---- removing and freeing ----

int list_remove(ListNode** list, intptr_t data)
{
    if (!list)
        return 0;
    ListNode* node = list_find(data, *list);
    if (!node)
        return 0;
    if (node == *list)
        *list = node->next;
    return list_unlink_node(node);
}

int list_unlink_node(ListNode* node)
{
    if (!list_node_valid(node))
        return 0;
    if (node->previous)
        node->previous->next = node->next;
    if (node->next)
        node->next->previous = node->previous;
    list_node_free(node);
    return 1;
}

intptr_t list_pop_front(ListNode** list)
{
    if (!list || !list_node_valid(*list))
        return 0;
    ListNode* node = *list;
    intptr_t data = node->data;
    *list = node->next;
    if (*list)
        (*list)->previous = nullptr;
    list_node_free(node);
    return data;
}

int list_free(ListNode* list)
{
    while (list) {
        if (!list_node_valid(list))
            return 0;
        ListNode* next = list->next;
        list_node_free(list);
        list = next;
    }
    return 1;
}

int list_free_with_data(ListNode* list)
{
    while (list) {
        if (!list_node_valid(list))
            return 0;
        ListNode* next = list->next;
        std::free(reinterpret_cast<void*>(list->data));
        list_node_free(list);
        list = next;
    }
    return 1;
}

// ---- reading ----

ListNode* list_find(intptr_t data, ListNode* list)
{
    if (!list_node_valid(list))
        return nullptr;
    for (; list; list = next_valid(list))
        if (list->data == data)
            return list;
    return nullptr;
}

int list_count(const ListNode* list)
{
    if (!list_node_valid(list))
        return 0;
    int count = 0;
    for (; list; list = next_valid(list))
        count++;
    return count;
}

ListNode* list_nth_node(ListNode* list, int n)
{
    if (!list_node_valid(list))
        return nullptr;
    for (int i = 0; i < n; i++) {
        ListNode* next = next_valid(list);
        if (!next)
            break;
        list = next;
    }
    return list;
}

intptr_t list_nth_data(const ListNode* list, int n)
{
    const ListNode* node = list_nth_node(const_cast<ListNode*>(list), n);
    return node ? node->data : 0;
}

intptr_t list_last_data(const ListNode* list) { return list_nth_data(list, INT_MAX); }

int list_node_index(const ListNode* node)
{
    if (!list_node_valid(node))
        return -1;
    int index = 0;
    for (const ListNode* at = node->previous; at && list_node_valid(at); at = at->previous)
        index++;
    return index;
}

// ---- walking ----

// The next node is read after the callback; when the callback gave the
// visited node back to the pool, the next node seen before the call is used.
static ListNode* next_after_call(ListNode* node, ListNode* next_before)
{
    if (list_node_valid(node))
        return next_valid(node);
    return list_node_valid(next_before) ? next_before : nullptr;
}

int list_for_each(ListNode* list, ListDataFn fn)
{
    if (!list_node_valid(list))
        return 1;
    if (!fn)
        return 0;
    int result = 1;
    while (list) {
        ListNode* next_before = list->next;
        result = fn(list->data);
        if (result == 0)
            return 0;
        list = next_after_call(list, next_before);
    }
    return result;
}

int list_for_each_arg(ListNode* list, intptr_t arg, ListDataArgFn fn)
{
    if (!list_node_valid(list))
        return 1;
    if (!fn)
        return 0;
    int result = 1;
    while (list) {
        ListNode* next_before = list->next;
        result = fn(list->data, arg);
        if (result == 0)
            return 0;
        list = next_after_call(list, next_before);
    }
    return result;
}

intptr_t list_find_first(ListNode* list, ListDataFn fn)
{
    if (!list_node_valid(list) || !fn)
        return 0;
    while (list) {
        ListNode* next_before = list->next;
        intptr_t data = list->data;
        int result = fn(data);
        if (result != 0)
            return result == 1 ? data : 0;
        list = next_after_call(list, next_before);
    }
    return 0;
}

// ---- derived lists ----

// Copies nodes 0 .. LIST_COPY_MAX_INDEX by walking back from the last of
// them to the given first node.
ListNode* list_copy(ListNode* list)
{
    if (!list_node_valid(list))
        return nullptr;
    ListNode* copy = nullptr;
    for (ListNode* at = list_nth_node(list, LIST_COPY_MAX_INDEX);; at = at->previous) {
        if (!list_push_front(&copy, at->data)) {
            list_free(copy);
            return nullptr;
        }
        if (at == list)
            break;
    }
    return copy;
}

// The passing data words, in reverse order.
ListNode* list_filter(ListNode* list, ListDataFn fn)
{
    if (!list_node_valid(list) || !fn)
        return nullptr;
    ListNode* kept = nullptr;
    for (ListNode* at = list; at; at = next_valid(at)) {
        if (fn(at->data) && !list_push_front(&kept, at->data)) {
            list_free(kept);
            return nullptr;
        }
    }
    return kept;
}

// Sorts the data words through a heap array and builds a new list of them.
// The old list is freed only when the new one is complete; on any shortage
// the result is 0 and the old list is unchanged.
ListNode* list_sort(ListNode* list, ListCompareFn compare)
{
    int count = list_count(list);
    if (count == 0 || !compare)
        return nullptr;
    auto* items = static_cast<intptr_t*>(std::malloc(sizeof(intptr_t) * static_cast<size_t>(count)));
    if (!items)
        return nullptr;
    int i = 0;
    for (ListNode* at = list; at; at = next_valid(at))
        items[i++] = at->data;

    ListCompareFn saved = sort_compare;
    sort_compare = compare;
    std::qsort(items, static_cast<size_t>(count), sizeof(intptr_t), sort_trampoline);
    sort_compare = saved;

    ListNode* sorted = nullptr;
    for (i = count - 1; i >= 0; i--) {
        if (!list_push_front(&sorted, items[i])) {
            list_free(sorted);
            std::free(items);
            return nullptr;
        }
    }
    std::free(items);
    list_free(list);
    return sorted;
}

// ---- tracked heap blocks ----

void* mem_alloc_tracked(TrackingList* tracking, size_t size)
{
    if (!tracking)
        return nullptr;
    void* block = std::malloc(size);
    if (!block)
        return nullptr;
    if (!list_push_front(tracking, reinterpret_cast<intptr_t>(block))) {
        std::free(block);
        return nullptr;
    }
    return block;
}

// The node for the new entry is taken before the block is moved, so a
// failure leaves the old block and its entry in place.
void* mem_realloc_tracked(TrackingList* tracking, void* block, size_t size)
{
    // Size 0 would free the block through realloc; it is refused.
    if (!tracking || !head_ok(*tracking) || size == 0)
        return nullptr;
    ListNode* old_entry = block ? list_find(reinterpret_cast<intptr_t>(block), *tracking) : nullptr;
    ListNode* entry = list_node_alloc();
    if (!entry)
        return nullptr;
    void* moved = std::realloc(block, size);
    if (!moved) {
        list_node_free(entry);
        return nullptr;
    }
    if (old_entry) {
        if (old_entry == *tracking)
            *tracking = old_entry->next;
        list_unlink_node(old_entry);
    }
    entry->data = reinterpret_cast<intptr_t>(moved);
    entry->next = *tracking;
    if (*tracking)
        (*tracking)->previous = entry;
    *tracking = entry;
    return moved;
}

void mem_free_all_tracked(TrackingList tracking) { list_free_with_data(tracking); }

void mem_keep_tracked(TrackingList tracking) { list_free(tracking); }

void mem_free_and_clear(void** block_address)
{
    if (!block_address || !*block_address)
        return;
    std::free(*block_address);
    *block_address = nullptr;
}
