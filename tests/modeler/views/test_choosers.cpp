// The choosers without a window: an empty list gives nothing, one entry is
// taken without asking.
#include <gtest/gtest.h>

#include "base/list.h"
#include "modeler/state/app_state.h"

namespace {

const char* label(intptr_t data) { return data == 7 ? "sieben" : "acht"; }

TEST(Choosers, EmptyAndSingleLists)
{
    list_pool_init();
    EXPECT_EQ(app_choose_from_list("Titel", nullptr, label, 0, 0), 0);
    EXPECT_EQ(app_choose_many("Titel", nullptr, label, 0, 0), nullptr);
    ListNode* one = nullptr;
    ASSERT_TRUE(list_append(&one, 7));
    EXPECT_EQ(app_choose_from_list("Titel", one, label, 0, 0), 7);
    ListNode* many = app_choose_many("Titel", one, label, 0, 0);
    ASSERT_NE(many, nullptr);
    EXPECT_NE(many, one);  // a new list the caller frees
    EXPECT_EQ(list_count(many), 1);
    EXPECT_EQ(many->data, 7);
    list_free(many);
    list_free(one);
}

}  // namespace
