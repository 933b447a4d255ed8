// A whole picture as 320 x 200 colour indices, row by row, read through any pixel reader,
// and the comparison of two of them that names the first pixel which differs.
#pragma once

#include <gtest/gtest.h>

#include <vector>

using PicturePage = std::vector<int>;

template <class PixelAt> PicturePage picture_page(PixelAt pixel)
{
    PicturePage page(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            page[size_t(y * 320 + x)] = pixel(x, y);
    return page;
}

// Every pixel of rows 0 to last_row alike, except where ignore(x, y) says so (around the
// pointer, say).
template <class Ignore>
void expect_same_page(
    const PicturePage& seen, const PicturePage& expected, int last_row, Ignore ignore)
{
    for (int y = 0; y <= last_row; ++y)
        for (int x = 0; x < 320; ++x)
            if (!ignore(x, y)) {
                ASSERT_EQ(seen[size_t(y * 320 + x)], expected[size_t(y * 320 + x)])
                    << "at " << x << "," << y;
            }
}
inline void expect_same_page(const PicturePage& seen, const PicturePage& expected)
{
    expect_same_page(seen, expected, 199, [](int, int) { return false; });
}
