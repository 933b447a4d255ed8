// Runs the DOS fuzz entry over fixed seeds and a few thousand pseudo-random inputs, so
// that every build exercises it without a fuzzing compiler. Exit code 0: all held.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "fuzz/dos_fuzz.h"

namespace {

// Hand-made inputs: create, write and close a file; unsafe names; a fault mid-write with
// each answer of the critical-error routine; a full disk; a session ending mid-save.
// clang-format off
const std::vector<std::vector<uint8_t>> SEEDS = {
    {0, 2, 0, 'P', 0, 'X', 0, 4, 1, 5, 9, 1, 2, 3, 4, 5, 6, 7, 8, 2, 5},
    {0, 1, 0x80 + 17, 1, 2, 0x80 + 17, 1, 3, 0x80, 0x80 + 3, 0x80 + 13, 5, 1, 0x80 + 6},
    {14, 0x10, 0, 1, 0, 'A', 9, 10, 2, 4, 1, 5, 9, 1, 2, 3, 4, 5, 6, 7, 8, 2, 5},
    {14, 0x01, 9, 2, 1, 0, 1, 0, 'B', 4, 1, 5, 9},
    {14, 0x02, 9, 0, 0, 0, 1, 0, 'C', 0, 1, 0, 'D'},
    {10, 1, 0, 1, 0, 'F', 4, 1, 5, 200, 1, 2, 3, 4, 5, 6, 7, 8, 2, 5},
    {0, 1, 0, 'G', 4, 1, 5, 9, 1, 2, 3, 4, 5, 6, 7, 8, 12, 0, 1, 0, 'G', 4, 1, 5, 9, 1, 2, 3, 4, 5, 6, 7, 8, 13},
    {8, 0, 6, 1, 0x80 + 10, 7, 7, 8, 2, 7, 6, 0},
    {15, 0, 0x1B, 15, 0, 'C', 15, 0, 'P', 15, 0, 0xFF, 15, 2, 0},
};
// clang-format on

constexpr int RANDOM_INPUTS = 3'000;

} // namespace

int main()
{
    for (const auto& seed : SEEDS)
        dos_fuzz_one(seed.data(), seed.size());
    std::mt19937 random(20'240'601);
    std::vector<uint8_t> input;
    for (int i = 0; i < RANDOM_INPUTS; ++i) {
        input.resize(random() % 160);
        for (uint8_t& b : input)
            b = uint8_t(random());
        dos_fuzz_one(input.data(), input.size());
    }
    std::printf(
        "dos fuzz replay: %zu seeds and %d random inputs held\n", SEEDS.size(), RANDOM_INPUTS);
    return 0;
}
