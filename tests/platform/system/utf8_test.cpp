// The UTF-8 helpers of the system layer: where a text may be cut, and how
// many bytes a number of characters takes, with invalid bytes counted as
// characters of their own.
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

TEST(Utf8CutTest, CutsOnlyAtCharacterBoundaries) {
    struct Case {
        std::string text;
        size_t limit;
        size_t expected;
    };
    const Case cases[] = {
        {"abc", 5, 3},
        {"abc", 2, 2},
        {"a\xC3\xA9", 2, 1},  // é needs both bytes
        {"a\xC3\xA9", 3, 3},
        {"\xE2\x82\xAC", 2, 0},       // €
        {"\xF0\x9F\x98\x80!", 3, 0},  // an emoji of four bytes
        {"\xF0\x9F\x98\x80!", 4, 4},
        {"\xFF\xFE\xFD", 2, 2},   // invalid bytes are one character each
        {"a\xE2\x82", 2, 2},      // a sequence cut short is not one character
        {"\xC0\x80z", 1, 1},      // overlong form
        {"\xED\xA0\x80z", 2, 2},  // surrogate
        {"\x80\x80\x80z", 2, 2},  // stray continuation bytes
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Utf8CutBytes(test.text.data(), test.text.size(), test.limit), test.expected)
            << testing::PrintToString(test.text) << " limit " << test.limit;
    }
}

TEST(Utf8, CountsInvalidBytesAsCharactersOfTheirOwn) {
    const char text[] = "a\xC3\xA9\xFF\xE2\x82z";  // a, é, a stray byte, a cut euro sign, z
    size_t length = sizeof text - 1;
    EXPECT_EQ(Utf8PrefixBytes(text, length, 1), 1u);
    EXPECT_EQ(Utf8PrefixBytes(text, length, 2), 3u);
    EXPECT_EQ(Utf8PrefixBytes(text, length, 3), 4u);
    EXPECT_EQ(Utf8PrefixBytes(text, length, 5), 6u);
    EXPECT_EQ(Utf8PrefixBytes(text, length, 9), length);
    EXPECT_EQ(Utf8CutBytes(text, length, 2), 1u);
    EXPECT_EQ(Utf8CutBytes(text, length, 3), 3u);
}

}  // namespace
