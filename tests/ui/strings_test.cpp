/*
 * Checks that number_to_text and string_copy end their text with a zero and return its address, so
 * that calls can be chained.
 */
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringsTest, NumberToTextWritesDigitsWithoutLeadingZeros)
{
    struct Case {
        uint16_t n;
        const char* text;
    };
    for (const Case c : { Case { 0, "0" }, Case { 7, "7" }, Case { 10, "10" }, Case { 123, "123" },
             Case { 140, "140" }, Case { 65'535, "65535" } }) {
        SCOPED_TRACE(c.n);
        // Filled with x so that a missing end zero shows up as extra characters.
        char buffer[8] = "xxxxxxx";
        char* end = number_to_text(c.n, buffer);
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(end - buffer, long(std::string(c.text).size()));
        EXPECT_EQ(*end, 0);
    }
}

TEST(StringsTest, CopiesChainAtTheReturnedZero)
{
    char buffer[32] = {};
    char* end = string_copy(buffer, "2");
    end = string_copy(end, " - ");
    end = string_copy(end, "Read Fault");
    EXPECT_EQ(std::string(buffer), "2 - Read Fault");
    // 1 + 3 + 10 characters: each copy overwrote the zero before it.
    EXPECT_EQ(end, buffer + 14);
    EXPECT_EQ(string_length(buffer), 14);
    EXPECT_EQ(string_length(""), 0);
}
