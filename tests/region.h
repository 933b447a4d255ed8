// The region a flood fill should paint, found the plain way: a breadth-first search of the
// pixels of the start pixel's colour that are 4-connected to it.
#pragma once

#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

constexpr int REGION_WIDTH = 320, REGION_HEIGHT = 200;

// A 320 x 200 map, row by row, of 1 for the pixels of (x, y)'s colour 4-connected to it
// and 0 elsewhere; `pixel(x, y)` gives a pixel's colour.
template <class PixelAt> std::vector<uint8_t> four_connected_region(int x, int y, PixelAt pixel)
{
    std::vector<uint8_t> in(REGION_WIDTH * REGION_HEIGHT);
    const int target = pixel(x, y);
    std::queue<std::pair<int, int>> todo;
    in[size_t(y * REGION_WIDTH + x)] = 1;
    todo.push({ x, y });
    while (!todo.empty()) {
        auto [px, py] = todo.front();
        todo.pop();
        for (auto [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || nx >= REGION_WIDTH || ny < 0 || ny >= REGION_HEIGHT)
                continue;
            uint8_t& seen = in[size_t(ny * REGION_WIDTH + nx)];
            if (!seen && pixel(nx, ny) == target) {
                seen = 1;
                todo.push({ nx, ny });
            }
        }
    }
    return in;
}
