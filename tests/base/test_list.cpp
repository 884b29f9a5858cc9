// Lists, the node pool and tracked heap blocks.
#include "base/list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Every test starts with a fresh, empty pool and frees it at the end.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_free();
        ASSERT_EQ(list_pool_init(), 1);
    }
    void TearDown() override { list_pool_free(); }

    static ListNode* make(const std::vector<intptr_t>& values)
    {
        ListNode* list = nullptr;
        for (intptr_t v : values)
            EXPECT_EQ(list_append(&list, v), 1);
        return list;
    }

    // The data words, checking the back links on the way.
    static std::vector<intptr_t> items(const ListNode* list)
    {
        std::vector<intptr_t> out;
        const ListNode* previous = nullptr;
        for (; list; list = list->next) {
            EXPECT_EQ(list->previous, previous);
            out.push_back(list->data);
            previous = list;
        }
        return out;
    }
};

using V = std::vector<intptr_t>;

int calls = 0;
int count_and_continue(intptr_t) { return ++calls, 1; }
int even(intptr_t v) { return v % 2 == 0; }
int descending_by_tens(intptr_t a, intptr_t b) { return static_cast<int>(a / 10 - b / 10); }
int descending(intptr_t a, intptr_t b) { return static_cast<int>(b - a); }
int ascending_qsort(intptr_t a, intptr_t b) { return static_cast<int>(a - b); }

TEST_F(ListTest, EmptyListIsAcceptedByEveryReader)
{
    ListNode* empty = nullptr;
    calls = 0;
    EXPECT_EQ(list_count(empty), 0);
    EXPECT_EQ(list_for_each(empty, count_and_continue), 1);
    EXPECT_EQ(list_for_each_arg(empty, 7, [](intptr_t, intptr_t) { return 0; }), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(list_nth_node(empty, 0), nullptr);
    EXPECT_EQ(list_nth_data(empty, 0), 0);
    EXPECT_EQ(list_last_data(empty), 0);
    EXPECT_EQ(list_pop_front(&empty), 0);
    EXPECT_EQ(list_find(1, empty), nullptr);
    EXPECT_EQ(list_find_first(empty, count_and_continue), 0);
    EXPECT_EQ(list_copy(empty), nullptr);
    EXPECT_EQ(list_filter(empty, even), nullptr);
    EXPECT_EQ(list_sort(empty, ascending_qsort), nullptr);
    EXPECT_EQ(list_remove(&empty, 1), 0);
    EXPECT_EQ(list_free(empty), 1);
}

TEST_F(ListTest, BuildingRoutinesPlaceTheNewNode)
{
    ListNode* list = nullptr;
    ASSERT_EQ(list_append(&list, 2), 1);  // on empty: as push_front
    ASSERT_EQ(list_push_front(&list, 1), 1);
    ASSERT_EQ(list_append(&list, 4), 1);
    ASSERT_EQ(list_insert_before(&list, 3, 4), 1);
    ASSERT_EQ(list_insert_before(&list, 0, 1), 1);   // before the head: new head
    EXPECT_EQ(list_insert_before(&list, 9, 42), 0);  // no such node
    EXPECT_EQ(items(list), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(list_count(list), 5);
    list_free(list);
}

TEST_F(ListTest, InsertAfterNth)
{
    struct Case {
        int n;
        V expected;
    } cases[] = {
        {0, {99, 1, 2, 3}}, {-3, {99, 1, 2, 3}}, {1, {1, 2, 99, 3}}, {2, {1, 2, 3, 99}}, {9, {1, 2, 3, 99}},
    };
    for (const Case& c : cases) {
        ListNode* list = make({1, 2, 3});
        ASSERT_EQ(list_insert_after_nth(&list, 99, c.n), 1);
        EXPECT_EQ(items(list), c.expected) << "n = " << c.n;
        list_free(list);
    }
    ListNode* empty = nullptr;
    ASSERT_EQ(list_insert_after_nth(&empty, 5, 3), 1);
    EXPECT_EQ(items(empty), V{5});
    list_free(empty);
}

TEST_F(ListTest, InsertSortedKeepsEqualValuesInInsertionOrder)
{
    // Tens digit is the key, the unit digit tells equal keys apart.
    ListNode* list = nullptr;
    calls = 0;
    ASSERT_EQ(list_insert_sorted(&list, 51, [](intptr_t, intptr_t) { return ++calls, 0; }), 1);
    EXPECT_EQ(calls, 0);  // no comparison into an empty list
    for (intptr_t v : {30, 52, 70, 53, 10})
        ASSERT_EQ(list_insert_sorted(&list, v, descending_by_tens), 1);
    EXPECT_EQ(items(list), (V{70, 51, 52, 53, 30, 10}));
    list_free(list);
}

TEST_F(ListTest, RemoveAndPop)
{
    ListNode* list = make({1, 2, 1, 3});
    EXPECT_EQ(list_remove(&list, 1), 1);  // the first 1 only
    EXPECT_EQ(items(list), (V{2, 1, 3}));
    EXPECT_EQ(list_remove(&list, 3), 1);
    EXPECT_EQ(list_remove(&list, 7), 0);
    EXPECT_EQ(items(list), (V{2, 1}));
    EXPECT_EQ(list_pop_front(&list), 2);
    EXPECT_EQ(list_pop_front(&list), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(list_pop_front(&list), 0);
}

TEST_F(ListTest, ReadingByPosition)
{
    ListNode* list = make({10, 20, 30});
    EXPECT_EQ(list_nth_data(list, 0), 10);
    EXPECT_EQ(list_nth_data(list, 2), 30);
    EXPECT_EQ(list_nth_data(list, 5), 30);  // beyond the end: the last node
    EXPECT_EQ(list_last_data(list), 30);
    EXPECT_EQ(list_node_index(list_nth_node(list, 2)), 2);
    EXPECT_EQ(list_node_index(list), 0);
    EXPECT_EQ(list_find(20, list), list->next);
    list_free(list);
}

TEST_F(ListTest, ConcatJoinsWithoutCopying)
{
    ListNode* first = nullptr;
    ListNode* second = make({3, 4});
    EXPECT_EQ(list_concat(&first, second), second);  // onto an empty list
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->previous, nullptr);

    ListNode* list = make({1, 2});
    ListNode* tail = list_nth_node(list, 1);
    EXPECT_EQ(list_concat(&list, first), first);
    EXPECT_EQ(first->previous, tail);
    EXPECT_EQ(items(list), (V{1, 2, 3, 4}));
    EXPECT_EQ(list_concat(&list, tail), nullptr);  // would make a cycle
    EXPECT_EQ(items(list), (V{1, 2, 3, 4}));
    // The other way round: the first list is an inner part of the second.
    ListNode* inner = list_nth_node(list, 2);
    ASSERT_EQ(list_concat(&inner, list), nullptr);
    EXPECT_EQ(items(list), (V{1, 2, 3, 4}));
    EXPECT_EQ(list_count(list), 4);
    list_free(list);
}

TEST_F(ListTest, WalkingResults)
{
    ListNode* list = make({1, 2, 3, 4});
    calls = 0;
    EXPECT_EQ(list_for_each(list, count_and_continue), 1);
    EXPECT_EQ(calls, 4);
    // Stops at the first 0; otherwise the last result comes back.
    calls = 0;
    EXPECT_EQ(list_for_each(list, [](intptr_t v) { return ++calls, v == 2 ? 0 : 1; }), 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(list_for_each(list, [](intptr_t v) { return static_cast<int>(v) + 10; }), 14);
    EXPECT_EQ(list_for_each_arg(list, 3, [](intptr_t v, intptr_t arg) { return v < arg ? 1 : 0; }), 0);

    EXPECT_EQ(list_find_first(list, [](intptr_t v) { return v == 3 ? 1 : 0; }), 3);
    EXPECT_EQ(list_find_first(list, [](intptr_t v) { return v == 3 ? 2 : 0; }), 0);  // not exactly 1
    EXPECT_EQ(list_find_first(list, [](intptr_t) { return 0; }), 0);
    list_free(list);
}

TEST_F(ListTest, MissingCallbackFailsAndLeavesTheList)
{
    ListNode* list = make({1, 2});
    EXPECT_EQ(list_insert_sorted(&list, 3, nullptr), 0);
    EXPECT_EQ(list_for_each(list, nullptr), 0);
    EXPECT_EQ(list_for_each_arg(list, 1, nullptr), 0);
    EXPECT_EQ(list_find_first(list, nullptr), 0);
    EXPECT_EQ(list_filter(list, nullptr), nullptr);
    EXPECT_EQ(list_sort(list, nullptr), nullptr);
    EXPECT_EQ(items(list), (V{1, 2}));
    list_free(list);

    ListNode* empty = nullptr;  // no call is made into an empty list
    EXPECT_EQ(list_for_each(empty, nullptr), 1);
    EXPECT_EQ(list_insert_sorted(&empty, 3, nullptr), 1);
    EXPECT_EQ(items(empty), V{3});
    list_free(empty);
}

TEST_F(ListTest, DerivedLists)
{
    ListNode* list = make({1, 2, 3, 4});
    ListNode* evens = list_filter(list, even);
    EXPECT_EQ(items(evens), (V{4, 2}));
    EXPECT_EQ(list_filter(list, [](intptr_t) { return 0; }), nullptr);

    ListNode* copy = list_copy(list);
    EXPECT_EQ(items(copy), (V{1, 2, 3, 4}));
    EXPECT_NE(copy, list);
    // A copy from an inner node starts there, not at the real head.
    ListNode* tail_copy = list_copy(list->next->next);
    EXPECT_EQ(items(tail_copy), (V{3, 4}));
    EXPECT_EQ(items(list), (V{1, 2, 3, 4}));
    list_free(evens);
    list_free(copy);
    list_free(tail_copy);
    list_free(list);
}

TEST_F(ListTest, SortBuildsNewListAndFreesOld)
{
    ListNode* list = make({5, 1, 4, 2, 3});
    ListNode* sorted = list_sort(list, ascending_qsort);
    EXPECT_EQ(items(sorted), (V{1, 2, 3, 4, 5}));
    EXPECT_FALSE(list_node_valid(list));  // the old nodes went back to the pool
    ListNode* reversed = list_sort(sorted, descending);
    EXPECT_EQ(items(reversed), (V{5, 4, 3, 2, 1}));
    list_free(reversed);
}

TEST_F(ListTest, PoolGrowsByBlocksAndRefusesUninitialisedUse)
{
    EXPECT_EQ(list_pool_init(), 2);
    std::vector<ListNode*> nodes;
    for (int i = 0; i < LIST_POOL_BLOCK + 1; i++) {
        ListNode* node = list_node_alloc();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->next, nullptr);
        EXPECT_EQ(node->previous, nullptr);
        EXPECT_EQ(node->data, 0);
        nodes.push_back(node);
    }
    for (int i = 1; i < LIST_POOL_BLOCK; i++)
        ASSERT_EQ(nodes[i], nodes[i - 1] + 1);  // one block, in address order
    EXPECT_NE(nodes[LIST_POOL_BLOCK], nodes[LIST_POOL_BLOCK - 1] + 1);

    // A freed node is the next one handed out, zeroed again.
    nodes[5]->data = 77;
    EXPECT_EQ(list_node_free(nodes[5]), nodes[5]);
    ListNode* again = list_node_alloc();
    EXPECT_EQ(again, nodes[5]);
    EXPECT_EQ(again->data, 0);

    list_pool_free();
    EXPECT_EQ(list_node_alloc(), nullptr);  // no nodes between free and init
    ListNode* list = nullptr;
    EXPECT_EQ(list_push_front(&list, 1), 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(ListTest, FreedAndForeignNodesAreRefused)
{
    ListNode foreign = {nullptr, nullptr, 5, 0};
    ListNode* list = make({1, 2, 3});
    ListNode* middle = list->next;
    ASSERT_EQ(list_remove(&list, 2), 1);

    EXPECT_EQ(list_unlink_node(middle), 0);      // already free
    EXPECT_EQ(list_node_free(middle), nullptr);  // no double free
    EXPECT_EQ(list_node_index(middle), -1);
    EXPECT_EQ(list_unlink_node(&foreign), 0);
    EXPECT_EQ(list_node_free(&foreign), nullptr);
    EXPECT_EQ(list_free(&foreign), 0);
    EXPECT_EQ(list_count(&foreign), 0);
    ListNode* foreign_head = &foreign;
    EXPECT_EQ(list_push_front(&foreign_head, 1), 0);
    EXPECT_EQ(list_append(&foreign_head, 1), 0);
    EXPECT_EQ(list_pop_front(&foreign_head), 0);
    EXPECT_EQ(list_concat(&list, &foreign), nullptr);
    EXPECT_EQ(items(list), (V{1, 3}));

    // The freed node must not be handed out twice.
    ListNode* a = list_node_alloc();
    ListNode* b = list_node_alloc();
    EXPECT_NE(a, b);
    list_node_free(a);
    list_node_free(b);

    // A stale list pointer: its head was freed with the list.
    ListNode* stale = list;
    list_free(list);
    EXPECT_EQ(list_free(stale), 0);
    EXPECT_EQ(list_count(stale), 0);
    EXPECT_EQ(list_copy(stale), nullptr);
}

TEST_F(ListTest, WalkSurvivesCallbackRemovingTheVisitedEntry)
{
    static ListNode* walked;
    walked = make({1, 2, 3, 4});
    calls = 0;
    EXPECT_EQ(list_for_each(walked, [](intptr_t v) { return ++calls, list_remove(&walked, v); }), 1);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(walked, nullptr);
}

TEST_F(ListTest, TrackedBlocks)
{
    TrackingList tracking = nullptr;
    void* blocks[3];
    for (void*& block : blocks) {
        block = mem_alloc_tracked(&tracking, 16);
        ASSERT_NE(block, nullptr);
    }
    EXPECT_EQ(items(tracking), (V{reinterpret_cast<intptr_t>(blocks[2]), reinterpret_cast<intptr_t>(blocks[1]),
                                  reinterpret_cast<intptr_t>(blocks[0])}));
    ListNode* nodes[3] = {tracking, tracking->next, tracking->next->next};

    // Reallocation replaces the entry of the old block.
    void* moved = mem_realloc_tracked(&tracking, blocks[1], 4096);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(list_count(tracking), 3);
    EXPECT_EQ(tracking->data, reinterpret_cast<intptr_t>(moved));
    EXPECT_NE(list_find(reinterpret_cast<intptr_t>(blocks[0]), tracking), nullptr);
    EXPECT_EQ(mem_realloc_tracked(&tracking, moved, 0), nullptr);  // would free it
    EXPECT_EQ(tracking->data, reinterpret_cast<intptr_t>(moved));

    // Freeing all gives the nodes back (the sanitizer build checks the blocks).
    mem_free_all_tracked(tracking);
    for (ListNode* node : nodes)
        EXPECT_FALSE(list_node_valid(node));

    // Keeping frees only the nodes: the block stays usable.
    tracking = nullptr;
    auto* kept = static_cast<char*>(mem_alloc_tracked(&tracking, 8));
    ListNode* node = tracking;
    mem_keep_tracked(tracking);
    EXPECT_FALSE(list_node_valid(node));
    kept[7] = 'x';
    mem_free_and_clear(&kept);
    EXPECT_EQ(kept, nullptr);
    mem_free_and_clear(&kept);  // nothing to free

    // Without a node the block is not handed out.
    list_pool_free();
    tracking = nullptr;
    EXPECT_EQ(mem_alloc_tracked(&tracking, 8), nullptr);
    EXPECT_EQ(tracking, nullptr);
}

}  // namespace
