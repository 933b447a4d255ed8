// The string routines the screens share: copying, measuring and writing a number as
// decimal digits, all on zero-ended strings in fixed buffers.
#pragma once

#include <cstdint>

// Copies src with its terminating zero to dest; returns the position of that zero in dest,
// so the next copy can continue there.
char* string_copy(char* dest, const char* src);
// Number of characters before the terminating zero; also while compiling, for tables.
constexpr uint16_t string_length(const char* s)
{
    uint16_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}
// Writes the decimal digits of n (most significant first, no leading zeros, "0" for 0) and a
// zero to dest; returns the position of that zero. dest needs room for 6 bytes.
char* number_to_text(uint16_t n, char* dest);
