// The character ROM as the programs see it: the glyph rows of a few letters, the shade and
// block characters of the text font, and which codes have pictures at all.
#include "machine/font.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

std::array<uint8_t, 8> glyph(int code)
{
    std::array<uint8_t, 8> rows = {};
    for (int row = 0; row < 8; ++row)
        rows[row] = pc::TEXT_FONT[code * 8 + row];
    return rows;
}

bool glyph_is_empty(int code)
{
    for (uint8_t row : glyph(code))
        if (row != 0)
            return false;
    return true;
}

TEST(FontTest, LettersAreDrawnWithBitSevenLeftmost)
{
    struct Case {
        char letter;
        std::array<uint8_t, 8> rows;
    };
    // clang-format off
    const Case cases[] = {
        {'A', {0x10, 0x28, 0x44, 0x82, 0xFE, 0x82, 0x82, 0x00}},
        {'L', {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFC, 0x00}},
        {'T', {0xFE, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x00}},
        {'g', {0x00, 0x00, 0x7C, 0x84, 0x84, 0x7C, 0x04, 0x78}},
        {'1', {0x20, 0x60, 0xA0, 0x20, 0x20, 0x20, 0xF8, 0x00}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("letter ") + c.letter);
        EXPECT_EQ(glyph(c.letter), c.rows);
    }
}

TEST(FontTest, GraphicsFontIsTheFirstHalfOfTheTextFont)
{
    EXPECT_EQ(pc::graphics_font(), pc::TEXT_FONT.data());
    EXPECT_EQ(pc::graphics_font()['A' * 8 + 4], 0xFE); // the crossbar of A
}

TEST(FontTest, CapitalsAndDigitsStandOnTheBaselineAndOnlyDescendersGoBelow)
{
    const std::string descenders = "gjpqy";
    for (int code = 0x21; code <= 0x7E; ++code) {
        SCOPED_TRACE(std::string("character ") + char(code));
        bool below_baseline = pc::TEXT_FONT[code * 8 + 7] != 0;
        bool expected = descenders.find(char(code)) != std::string::npos || code == ','
            || code == ';' || code == '_';
        EXPECT_EQ(below_baseline, expected);
        bool capital_or_digit = (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
        if (capital_or_digit) {
            EXPECT_NE(pc::TEXT_FONT[code * 8], 0) << "reaches the top row";
            EXPECT_NE(pc::TEXT_FONT[code * 8 + 6], 0) << "reaches the baseline";
        }
    }
}

TEST(FontTest, PrintableCharactersAreDrawnDistinctAndSpaceIsEmpty)
{
    EXPECT_TRUE(glyph_is_empty(' '));
    for (int code = 0x21; code <= 0x7E; ++code) {
        SCOPED_TRACE(std::string("character ") + char(code));
        EXPECT_FALSE(glyph_is_empty(code));
        for (int other = 0x21; other < code; ++other)
            EXPECT_NE(glyph(code), glyph(other)) << "looks like " << char(other);
    }
}

TEST(FontTest, ArrowsPointTheirWay)
{
    // The tip of an arrow is its narrowest lit row or column, at the far end.
    EXPECT_EQ(glyph(0x18)[0], 0x10); // up: the tip in the top row
    EXPECT_EQ(glyph(0x19)[6], 0x10); // down: the tip in the bottom row
    EXPECT_EQ(glyph(0x1A)[3] & 0x02, 0x02); // right: the shaft reaches the right
    EXPECT_EQ(glyph(0x1A)[2] & 0x80, 0x00); // ... and the head sits there
    EXPECT_EQ(glyph(0x1B)[2] & 0x40, 0x40); // left: the head sits at the left
    EXPECT_NE(glyph(0x1A), glyph(0x1B));
}

TEST(FontTest, ShadesAndBlocksFillTheirShareOfTheCell)
{
    struct Case {
        int code;
        std::array<uint8_t, 8> rows;
    };
    // clang-format off
    const Case cases[] = {
        {0xB1, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},   // medium shade: a checkerboard
        {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},   // full block
        {0xDC, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},   // lower half
        {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},   // left half
        {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},   // right half
        {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},   // upper half
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_EQ(glyph(c.code), c.rows);
    }
    auto lit = [](int code) {
        int count = 0;
        for (uint8_t row : glyph(code))
            count += std::popcount(row);
        return count;
    };
    EXPECT_EQ(lit(0xB0), 16); // light shade: a quarter
    EXPECT_EQ(lit(0xB2), 48); // dark shade: three quarters
}

TEST(FontTest, BoxLinesJoinAtTheCellEdges)
{
    // Every line of a box character that leaves the cell does so in the middle column or
    // row, so that neighbouring characters join into one frame.
    struct Case {
        int code;
        bool up, down, left, right;
    };
    // clang-format off
    const Case cases[] = {
        {0xB3, true,  true,  false, false}, {0xC4, false, false, true,  true},
        {0xDA, false, true,  false, true},  {0xBF, false, true,  true,  false},
        {0xC0, true,  false, false, true},  {0xD9, true,  false, true,  false},
        {0xC3, true,  true,  false, true},  {0xB4, true,  true,  true,  false},
        {0xC2, false, true,  true,  true},  {0xC1, true,  false, true,  true},
        {0xC5, true,  true,  true,  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        std::array<uint8_t, 8> rows = glyph(c.code);
        EXPECT_EQ(rows[0] == 0x10, c.up);
        EXPECT_EQ(rows[7] == 0x10, c.down);
        EXPECT_EQ((rows[3] & 0x80) != 0, c.left);
        EXPECT_EQ((rows[3] & 0x01) != 0, c.right);
        EXPECT_EQ(rows[0] == 0x00, !c.up);
        EXPECT_EQ(rows[7] == 0x00, !c.down);
    }
}

} // namespace
