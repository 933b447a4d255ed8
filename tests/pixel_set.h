// Sets of pixels as the tests expect them, and the circle made from its quarter: the draw
// tests and the session tests compare what was painted with such sets.
#pragma once

#include <initializer_list>
#include <set>
#include <span>
#include <utility>

using PixelSet = std::set<std::pair<int, int>>;

// A quarter of a circle given for x, y >= 0, completed by its four reflections about
// (cx, cy).
inline PixelSet four_ways(int cx, int cy, std::span<const std::pair<int, int>> quarter)
{
    PixelSet r;
    for (auto [x, y] : quarter)
        for (int sx : { 1, -1 })
            for (int sy : { 1, -1 })
                r.insert({ cx + sx * x, cy + sy * y });
    return r;
}
inline PixelSet four_ways(int cx, int cy, std::initializer_list<std::pair<int, int>> quarter)
{
    return four_ways(cx, cy, std::span(quarter.begin(), quarter.size()));
}
