// The US PC/XT keyboard layout: each main-block scan code with its plain and shifted
// character, and the named keys with the pairs the BIOS hands to INT 16h for them.
#include "host/keys.h"

#include <array>
#include <cctype>

namespace host {

namespace {

    struct KeyRow {
        uint8_t first_scan;
        std::string_view plain;
        std::string_view shifted;
    };

    // Scan codes run consecutively along each row of the main block.
    // clang-format off
constexpr KeyRow KEY_ROWS[] = {
    {0x02, "1234567890-=",  "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]",  "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`",  "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./",  "|ZXCVBNM<>?"},
    {0x39, " ",             " "},
};
    // clang-format on

    using CharacterTable = std::array<PcKey, 128>;

    constexpr CharacterTable make_character_table()
    {
        CharacterTable table = {};
        for (const KeyRow& row : KEY_ROWS)
            for (size_t i = 0; i < row.plain.size(); ++i) {
                uint8_t scan = uint8_t(row.first_scan + i);
                table[uint8_t(row.plain[i])] = { scan, uint8_t(row.plain[i]) };
                table[uint8_t(row.shifted[i])] = { scan, uint8_t(row.shifted[i]) };
            }
        return table;
    }
    constexpr CharacterTable CHARACTER_KEYS = make_character_table();

    struct NamedKey {
        std::string_view name;
        PcKey key;
    };

    // clang-format off
constexpr NamedKey NAMED_KEYS[] = {
    {"Enter",     {0x1C, 0x0D}}, {"Esc",   {0x01, 0x1B}}, {"Backspace", {0x0E, 0x08}},
    {"Tab",       {0x0F, 0x09}}, {"Space", {0x39, 0x20}},
    {"Up",        {0x48, 0}},    {"Down",  {0x50, 0}},    {"Left",      {0x4B, 0}},
    {"Right",     {0x4D, 0}},    {"Home",  {0x47, 0}},    {"End",       {0x4F, 0}},
    {"PgUp",      {0x49, 0}},    {"PgDn",  {0x51, 0}},    {"Ins",       {0x52, 0}},
    {"Del",       {0x53, 0}},
    {"F1", {0x3B, 0}}, {"F2", {0x3C, 0}}, {"F3", {0x3D, 0}}, {"F4", {0x3E, 0}}, {"F5", {0x3F, 0}},
    {"F6", {0x40, 0}}, {"F7", {0x41, 0}}, {"F8", {0x42, 0}}, {"F9", {0x43, 0}}, {"F10", {0x44, 0}},
};
    // clang-format on

    bool same_name(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i])))
                return false;
        return true;
    }

} // namespace

std::optional<PcKey> key_from_character(char c)
{
    uint8_t code = uint8_t(c);
    if (code < 0x20 || code > 0x7E)
        return std::nullopt;
    return CHARACTER_KEYS[code];
}

std::optional<PcKey> key_from_name(std::string_view name)
{
    if (name.size() == 1)
        return key_from_character(name[0]);
    for (const NamedKey& named : NAMED_KEYS)
        if (same_name(name, named.name))
            return named.key;
    // Ctrl with a letter: the letter's scan code and its control character 1 to 26.
    if (name.size() == 6 && same_name(name.substr(0, 5), "Ctrl-")
        && std::isalpha(uint8_t(name[5]))) {
        char letter = char(std::tolower(uint8_t(name[5])));
        return PcKey { CHARACTER_KEYS[uint8_t(letter)].scan, uint8_t(letter - 'a' + 1) };
    }
    return std::nullopt;
}

} // namespace host
