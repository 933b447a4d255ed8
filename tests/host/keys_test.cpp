// Key names and characters become the pairs a PC/XT keyboard with its BIOS delivers.
#include "host/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the two ways to a key, by name and by character, against scan code and character pairs. A
// fixed table pins single pairs for named, shifted and Ctrl keys, and a list of bad names must
// give an empty result. Two sweeps over the printable characters then check what no table lists:
// each character comes back unchanged, and no scan code serves more than two of them.
struct NamedCase {
    const char* name;
    uint8_t scan;
    uint8_t character;
};

TEST(KeysTest, NamesGiveTheirScanCodeAndCharacter)
{
    // clang-format off
    constexpr NamedCase CASES[] = {
        {"a", 0x1E, 0x61},     {"A", 0x1E, 0x41},     {"z", 0x2C, 0x7A},    {"Q", 0x10, 0x51},
        {"1", 0x02, 0x31},     {"!", 0x02, 0x21},     {"0", 0x0B, 0x30},    {")", 0x0B, 0x29},
        {"-", 0x0C, 0x2D},     {"_", 0x0C, 0x5F},     {"=", 0x0D, 0x3D},    {"+", 0x0D, 0x2B},
        {"[", 0x1A, 0x5B},     {"}", 0x1B, 0x7D},     {";", 0x27, 0x3B},    {":", 0x27, 0x3A},
        {"'", 0x28, 0x27},     {"\"", 0x28, 0x22},    {"`", 0x29, 0x60},    {"~", 0x29, 0x7E},
        {"\\", 0x2B, 0x5C},    {"|", 0x2B, 0x7C},     {",", 0x33, 0x2C},    {"<", 0x33, 0x3C},
        {".", 0x34, 0x2E},     {"/", 0x35, 0x2F},     {"?", 0x35, 0x3F},    {" ", 0x39, 0x20},
        {"Enter", 0x1C, 0x0D}, {"Esc", 0x01, 0x1B},   {"Backspace", 0x0E, 0x08},
        {"Tab", 0x0F, 0x09},   {"Space", 0x39, 0x20}, {"space", 0x39, 0x20}, {"ENTER", 0x1C, 0x0D},
        {"Up", 0x48, 0},       {"Down", 0x50, 0},     {"Left", 0x4B, 0},    {"Right", 0x4D, 0},
        {"Home", 0x47, 0},     {"End", 0x4F, 0},      {"PgUp", 0x49, 0},    {"PgDn", 0x51, 0},
        {"Ins", 0x52, 0},      {"Del", 0x53, 0},      {"F1", 0x3B, 0},      {"F5", 0x3F, 0},
        {"F10", 0x44, 0},      {"Ctrl-A", 0x1E, 0x01}, {"Ctrl-C", 0x2E, 0x03},
        {"ctrl-z", 0x2C, 0x1A}, {"Ctrl-M", 0x32, 0x0D},
    };
    // clang-format on
    for (const NamedCase& c : CASES) {
        SCOPED_TRACE(c.name);
        std::optional<host::PcKey> key = host::key_from_name(c.name);
        // Stops this test on an empty result, since the lines below dereference it.
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->scan, c.scan);
        EXPECT_EQ(key->character, c.character);
    }
}

TEST(KeysTest, UnknownNamesAreRefused)
{
    // Near misses: Ctrl with no letter, a digit or two letters, function keys on either side of
    // the accepted range, and a raw tab, which is known by the name Tab instead.
    constexpr const char* NAMES[]
        = { "", "Return", "F11", "F0", "Ctrl-", "Ctrl-1", "Ctrl-AB", "ab", "\x7F", "\t" };
    for (const char* name : NAMES) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(host::key_from_name(name).has_value());
    }
}

TEST(KeysTest, EveryPrintableCharacterTypesItselfAndSharesItsKeyWithItsShiftedTwin)
{
    for (int c = 0x20; c <= 0x7E; ++c) {
        SCOPED_TRACE(c);
        std::optional<host::PcKey> key = host::key_from_character(char(c));
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->character, c);
        EXPECT_GE(key->scan, 0x02);
        EXPECT_LE(key->scan, 0x39);
        // Only letters have their shifted twin exactly 32 below, as 'a' 97 and 'A' 65; '1' and '!'
        // are 16 apart, so the table above covers such pairs.
        if (c >= 'a' && c <= 'z') {
            EXPECT_EQ(host::key_from_character(char(c - 32))->scan, key->scan);
        }
    }
    EXPECT_FALSE(host::key_from_character('\n').has_value());
    // Where char is signed this arrives as -128, so the refusal must hold for negative values too.
    EXPECT_FALSE(host::key_from_character(char(0x80)).has_value());
}

TEST(KeysTest, NoTwoCharactersShareAKeyUnlessShiftedTwins)
{
    // Indexed by scan code; the space is left out of the count, as it has no twin.
    int characters_on_scan[128] = {};
    for (int c = 0x21; c <= 0x7E; ++c)
        ++characters_on_scan[host::key_from_character(char(c))->scan];
    for (int scan = 0; scan < 128; ++scan) {
        SCOPED_TRACE(scan);
        EXPECT_LE(characters_on_scan[scan], 2);
    }
}

} // namespace
