// Bit sets, range lists and the global work set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/list.h"
#include "base/util.h"

namespace {

// Owns a bit set for one test.
struct Set {
    BitSet* s;
    // bits_create can return null; the initial bits are then skipped. The result of bits_set is
    // ignored here, so an index outside min..max would go unnoticed.
    explicit Set(int32_t min, int32_t max, std::initializer_list<int32_t> bits = {}) : s(bits_create(min, max))
    {
        if (s)
            for (int32_t i : bits)
                bits_set(s, i);
    }
    ~Set() { bits_free(s); }
    // A copy would hold the same pointer, and both destructors would free it.
    Set(const Set&) = delete;
    Set& operator=(const Set&) = delete;
};

// Copies the start and end pairs together with the closing -1. A null list gives an empty vector,
// so a comparison can tell "no list" from a list that holds just the terminator.
std::vector<int32_t> entries(const RangeList* r)
{
    std::vector<int32_t> v;
    if (!r)
        return v;
    for (int k = 0;; k++) {
        v.push_back(r[k]);
        if (r[k] == -1)
            break;
    }
    return v;
}

// A range list, freed with the heap as its owner does.
std::vector<int32_t> take(RangeList* r)
{
    // The entries must be copied out before the array is released.
    std::vector<int32_t> v = entries(r);
    std::free(r);
    return v;
}

TEST(BitsBasic, CreateSetTestClear)
{
    Set a(0, 100);
    ASSERT_NE(a.s, nullptr);
    // (100 + 16) / 8 gives 14 bytes, which is room for indices 0 to 111.
    EXPECT_EQ(a.s->byte_count, 14);
    EXPECT_EQ(bits_set(a.s, 0), 1);
    EXPECT_EQ(bits_set(a.s, 100), 1);
    EXPECT_EQ(bits_set(a.s, 101), 0);  // the byte exists, but outside the range
    EXPECT_EQ(bits_test(a.s, 101), 0);
    EXPECT_NE(bits_test(a.s, 100), 0);
    EXPECT_EQ(bits_clear(a.s, 100), 1);
    EXPECT_EQ(bits_test(a.s, 100), 0);
    EXPECT_EQ(bits_clear(a.s, -1), 0);
    // Bit 0 alone is left: 100 was cleared again and 101 was refused.
    EXPECT_EQ(bits_count_range(a.s, 0, 100), 1);

    // With a minimum of 10, index 5 is refused although storage starts at index 0.
    Set lifted(10, 20);
    EXPECT_EQ(bits_set(lifted.s, 5), 0);
    EXPECT_EQ(bits_test(lifted.s, 5), 0);

    EXPECT_EQ(bits_create(0, -17), nullptr);  // max + 16 negative
    // -16 + 16 leaves 0 bytes: the smallest maximum that still gives a set. Filling, counting and
    // encoding must all cope with storage that has no byte.
    Set tiny(0, -16);
    ASSERT_NE(tiny.s, nullptr);
    EXPECT_EQ(tiny.s->byte_count, 0);
    bits_set_all(tiny.s);
    EXPECT_EQ(bits_count_range(tiny.s, -100, 100), 0);
    EXPECT_EQ(bits_to_ranges(tiny.s), nullptr);
}

TEST(BitsBasic, WholeSetOperationsAndCopy)
{
    Set a(0, 100);
    EXPECT_EQ(bits_set_all(a.s), 1);
    EXPECT_EQ(bits_count_range(a.s, 0, 100), 101);
    EXPECT_EQ(bits_count_range(a.s, 0, 200), 101);  // bits beyond max are not counted
    EXPECT_EQ(bits_count_range(a.s, 50, 49), 0);
    EXPECT_EQ(bits_clear_all(a.s), 1);
    EXPECT_EQ(bits_count_range(a.s, 0, 100), 0);
    bits_set(a.s, 7);
    EXPECT_EQ(bits_invert(a.s), 1);
    // Inverting a set that held just bit 7 leaves 101 - 1 bits within the range.
    EXPECT_EQ(bits_count_range(a.s, 0, 100), 100);
    EXPECT_EQ(bits_test(a.s, 7), 0);

    BitSet* c = bits_copy(a.s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->min, 0);
    EXPECT_EQ(c->max, 100);
    bits_set(c, 7);
    EXPECT_EQ(bits_test(a.s, 7), 0);  // independent storage
    EXPECT_EQ(bits_count_range(c, 0, 100), 101);
    bits_free(c);
    bits_free(nullptr);
}

// A negative minimum: storage starts at index 0, so indices below 0 are
// outside; counting and searching never touch bytes before the first.
TEST(BitsBasic, NegativeMinimumStaysInsideStorage)
{
    Set a(-10, 20);
    ASSERT_NE(a.s, nullptr);
    EXPECT_EQ(bits_set(a.s, -3), 0);
    EXPECT_EQ(bits_test(a.s, -3), 0);
    EXPECT_EQ(bits_clear(a.s, -9), 0);
    bits_set_all(a.s);
    EXPECT_EQ(bits_count_range(a.s, -10, 20), 21);
    EXPECT_EQ(bits_find_first(a.s, -10, 20), 0);
    EXPECT_EQ(take(bits_to_ranges(a.s)), (std::vector<int32_t>{0, 20, -1}));
    // Starts at -1 so that the 0 expected below proves the count was written even though no list
    // came back.
    int count = -1;
    ListNode* none = bits_to_list(a.s, -10, -1, &count);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(BitsBasic, FindFirst)
{
    Set a(0, 100, {5, 9});
    struct Case {
        int32_t from, to, found;
    } cases[] = {{0, 100, 5}, {6, 100, 9}, {10, 100, -1}, {9, 5, -1}, {-50, 5, 5}, {9, 9, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(bits_find_first(a.s, c.from, c.to), c.found) << c.from;

    bits_set_all(a.s);
    EXPECT_EQ(bits_find_first(a.s, 101, 111), -1);  // set bytes beyond max are not found
}

TEST(BitsBasic, GrowKeepsBitsAndClearsBeyondOldMax)
{
    Set a(0, 100, {50, 100});
    EXPECT_EQ(bits_grow(a.s, 50), 1);  // already large enough
    EXPECT_EQ(a.s->max, 100);
    EXPECT_EQ(bits_grow(a.s, 300), 1);
    EXPECT_EQ(a.s->max, 300);
    // (300 + 16) / 8 gives 39 bytes.
    EXPECT_EQ(a.s->byte_count, 39);
    EXPECT_NE(bits_test(a.s, 50), 0);
    EXPECT_NE(bits_test(a.s, 100), 0);
    EXPECT_EQ(bits_set(a.s, 300), 1);
    EXPECT_EQ(bits_count_range(a.s, 0, 300), 3);

    // Filling sets whole bytes, so bits 101 to 111 may be set past the old maximum. Once the
    // maximum is 200 they would count, giving 112 instead of 101, unless growing clears them.
    Set all(0, 100);
    bits_set_all(all.s);
    ASSERT_EQ(bits_grow(all.s, 200), 1);
    EXPECT_EQ(bits_count_range(all.s, 0, 200), 101);

    // -2 is above the current maximum of -5, so this is a real request to grow, and it is refused.
    Set neg(0, -5);
    EXPECT_EQ(bits_grow(neg.s, -2), 0);
}

// List nodes come from the pool, so it is set up before each test, and the list is freed before
// the pool. A list kept in the member is released even when an ASSERT leaves the test early; other
// lists are freed by the test itself.
class BitsList : public ::testing::Test {
protected:
    void SetUp() override { list_pool_init(); }
    void TearDown() override
    {
        list_free(list);
        list_pool_free();
    }
    std::vector<intptr_t> items(ListNode* l)
    {
        std::vector<intptr_t> v;
        for (ListNode* n = l; n; n = n->next)
            v.push_back(n->data);
        return v;
    }
    ListNode* list = nullptr;
};

TEST_F(BitsList, ToListAscending)
{
    Set a(0, 10, {2, 3, 4, 7});
    int count = 0;
    list = bits_to_list(a.s, 0, 10, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(items(list), (std::vector<intptr_t>{2, 3, 4, 7}));
    ListNode* part = bits_to_list(a.s, 3, 4, &count);
    EXPECT_EQ(items(part), (std::vector<intptr_t>{3, 4}));
    EXPECT_EQ(count, 2);
    list_free(part);

    bits_set_all(a.s);
    // The stretch is cut to 0..10, hence 11 nodes.
    ListNode* all = bits_to_list(a.s, -5, 1000, &count);
    EXPECT_EQ(count, 11);
    list_free(all);
}

TEST_F(BitsList, SetListedSkipsIndicesOutsideTheStorage)
{
    for (intptr_t i : {5, 200, -3, 105, 40})
        ASSERT_EQ(list_push_front(&list, i), 1);
    // In a, 5 and 40 count. In b, whose minimum is 10, the ranged variant must also drop 5, which
    // leaves 40.
    Set a(0, 100), b(10, 100);
    bits_set_listed(a.s, list);
    EXPECT_EQ(bits_count_range(a.s, 0, 100), 2);
    bits_set_listed_in_range(b.s, list);
    EXPECT_EQ(bits_count_range(b.s, 0, 100), 1);
    EXPECT_NE(bits_test(b.s, 40), 0);
}

TEST(BitsPair, OverlapAndOrAndNot)
{
    // Bits 10 and 11 share a byte, so the overlap test has to compare bits and not just find two
    // bytes in use. After the OR, a holds 3, 10, 11 and 80; taking b away removes 10.
    Set a(0, 100, {10, 80}), b(0, 50, {10}), c(0, 50, {11, 3});
    EXPECT_EQ(bits_overlap(a.s, b.s), 1);
    EXPECT_EQ(bits_overlap(a.s, c.s), 0);
    bits_or(a.s, c.s);
    EXPECT_EQ(bits_count_range(a.s, 0, 100), 4);
    bits_and_not(a.s, b.s);
    EXPECT_EQ(bits_test(a.s, 10), 0);
    EXPECT_EQ(bits_count_range(a.s, 0, 100), 3);

    // Only the common bytes take part; a larger second set is not read past
    // the first set's bytes.
    Set small(0, 20), big(0, 200, {5, 150});
    bits_set_all(small.s);
    bits_clear(small.s, 5);
    EXPECT_EQ(bits_overlap(small.s, big.s), 0);
    bits_or(small.s, big.s);
    EXPECT_NE(bits_test(small.s, 5), 0);
    // Here the second set is the shorter one: bit 150 lies past its bytes and must survive.
    bits_and_not(big.s, small.s);
    EXPECT_EQ(bits_test(big.s, 5), 0);
    EXPECT_NE(bits_test(big.s, 150), 0);
}

TEST(BitsRanges, Encode)
{
    // Each case encodes the bits within from..to. Runs are cut at both ends: bits 2, 3, 4, 9, 10
    // within 3..9 give 3-4 and 9-9.
    struct Case {
        std::initializer_list<int32_t> bits;
        int32_t from, to;
        std::vector<int32_t> ranges;
    } cases[] = {
        {{2, 3, 4, 7}, 0, 10, {2, 4, 7, 7, -1}},
        {{9, 10}, 0, 10, {9, 10, -1}},
        {{2, 3, 4, 9, 10}, 3, 9, {3, 4, 9, 9, -1}},
        {{0, 10}, 0, 10, {0, 0, 10, 10, -1}},
        {{2}, 5, 10, {-1}},  // bits exist, none within the stretch
        {{2}, 20, 3, {-1}},
    };
    for (const Case& c : cases) {
        Set a(0, 10, c.bits);
        EXPECT_EQ(take(bits_to_ranges_in(a.s, c.from, c.to)), c.ranges) << c.from << ".." << c.to;
    }
    // A set without bits gives null, unlike the cases above, where bits exist outside the stretch
    // and the list is just -1.
    Set empty(0, 10);
    EXPECT_EQ(bits_to_ranges(empty.s), nullptr);
}

// Many short runs need more room than twice the set bits in bytes.
TEST(BitsRanges, ManyShortRunsFitTheirArray)
{
    Set a(0, 999);
    for (int32_t i = 0; i <= 999; i += 2)
        bits_set(a.s, i);
    // 500 runs of one bit take two entries each, plus the terminator: 1001 entries.
    RangeList* r = bits_to_ranges(a.s);
    ASSERT_NE(r, nullptr);
    int covered = 0;
    EXPECT_EQ(bits_ranges_count(r, &covered), 1000);
    EXPECT_EQ(covered, 500);
    EXPECT_EQ(r[998], 998);
    EXPECT_EQ(r[999], 998);
    EXPECT_EQ(r[1000], -1);

    Set back(0, 999);
    bits_from_ranges(back.s, r);
    EXPECT_EQ(bits_count_range(back.s, 0, 999), 500);
    EXPECT_NE(bits_test(back.s, 998), 0);
    EXPECT_EQ(bits_test(back.s, 999), 0);
    std::free(r);
}

TEST(BitsRanges, CountAndDecode)
{
    // The return value counts entries, two per run, while covered counts indices: 2, 3, 4 and 7.
    // Both happen to be 4 here.
    const RangeList r[] = {2, 4, 7, 7, -1};
    int covered = 0;
    EXPECT_EQ(bits_ranges_count(r, &covered), 4);
    EXPECT_EQ(covered, 4);
    EXPECT_EQ(bits_ranges_count(nullptr, &covered), 0);
    EXPECT_EQ(covered, 0);

    Set a(0, 100);
    // Clipped to 0..1 and 90..100, so 2 + 11 bits. A negative start other than -1 does not end the
    // list.
    const RangeList clipped[] = {-5, 1, 90, 2000000000, -1};
    bits_from_ranges(a.s, clipped);
    EXPECT_EQ(bits_count_range(a.s, 0, 100), 2 + 11);
}

// Begin, add and end share one hidden set. Ending hands the list to the caller, who frees it, and
// closes the set, so later adds do nothing until the next begin.
TEST(BitsRanges, GlobalWorkSet)
{
    EXPECT_EQ(bits_global_end(), nullptr);  // none begun
    ASSERT_EQ(bits_global_begin(50), 1);
    bits_global_add_range(3, 5);
    bits_global_add_range(10, 10);
    bits_global_add_range(45, 80);
    bits_global_add_range(-7, -2);
    // 45..80 is cut at the maximum of 50, and -7..-2 adds nothing.
    EXPECT_EQ(take(bits_global_end()), (std::vector<int32_t>{3, 5, 10, 10, 45, 50, -1}));
    bits_global_add_range(1, 2);  // nothing: no work set
    EXPECT_EQ(bits_global_end(), nullptr);

    ASSERT_EQ(bits_global_begin(10), 1);
    EXPECT_EQ(bits_global_end(), nullptr);  // nothing set
}

}  // namespace
