// String routines shared by the screens.
#include "ui/strings.h"

char* string_copy(char* dest, const char* src)
{
    while ((*dest = *src) != 0) {
        ++dest;
        ++src;
    }
    return dest;
}

char* number_to_text(uint16_t n, char* dest)
{
    // Digits come out least significant first; collect them, then write them reversed.
    char digits[5];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n = uint16_t(n / 10);
    } while (n != 0);
    while (count > 0)
        *dest++ = digits[--count];
    *dest = 0;
    return dest;
}
