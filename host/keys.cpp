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

std::optional<PcKey> key_from_unicode(uint32_t code_point)
{
    // Code page 437 from 0x80 on, as the Unicode characters it shows.
    // clang-format off
    static constexpr uint16_t CODE_PAGE_437[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
    };
    // clang-format on
    if (code_point < 0x80)
        return key_from_character(char(code_point));
    for (int i = 0; i < 128; ++i)
        if (CODE_PAGE_437[i] == code_point)
            return PcKey { 0, uint8_t(0x80 + i) }; // no US key: scan code 0, as Alt+keypad gives
    return std::nullopt;
}

} // namespace host
