// Bounded copies that keep the last character whole, and character counts.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

// "aäb€" is 1 + 2 + 1 + 3 bytes: a buffer that ends inside ä or € holds
// the text up to the character before it.
TEST(Utf8, CopiesCutBeforeAnIncompleteCharacter)
{
    const char* text = "aäb€";
    struct Case {
        size_t size;
        const char* want;
    } cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "aä"}, {5, "aäb"}, {6, "aäb"}, {7, "aäb"}, {8, "aäb€"}, {20, "aäb€"}};
    for (const Case& c : cases) {
        char buffer[20];
        std::string(sizeof buffer, 'x').copy(buffer, sizeof buffer);
        utf8_copy_text(buffer, c.size, text);
        EXPECT_EQ(std::string(buffer), c.want) << c.size;
    }
    EXPECT_EQ(utf8_text_chars(text), 4u);
    EXPECT_EQ(utf8_text_chars(nullptr), 0u);
}
