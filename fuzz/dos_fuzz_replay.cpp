// Runs the DOS fuzz entry over fixed seeds and a few thousand pseudo-random inputs, so
// that every build exercises it without a fuzzing compiler. Exit code 0: all held.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "fuzz/dos_fuzz.h"

namespace {

// Hand-made inputs: create, write and close a
// file; unsafe names; a fault mid-write with each answer of the critical-error routine; a
// full disk; a session ending mid-save.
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
    {15, 0xF0, 0x1B, 15, 0xF0, 'C', 15, 0xF0, 'P', 15, 0xF0, 0xFF, 15, 2, 0},
};
// clang-format on

constexpr int RANDOM_INPUTS = 3'000;

// The first byte of an input picks what the folder holds at the start: any of four groups.
constexpr int FOLDER_STARTS = 16;

// For each name a planted entry has: create it, write and close; open it for writing, write
// and close; search for it; delete it.
std::vector<std::vector<uint8_t>> planted_name_seeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* name :
        { "UPPER.PIC", "upper", "Upper.Pic", "lower.pic", "LINK.PIC", "UP", "DANGLE", "LOOP.PIC",
            "KEEP", "FOLDER.PIC", "SUB", "INSIDE.PIC", "LOCKED.PIC", "TWO.DOTS", "PICTURE" }) {
        const uint8_t p = dos_fuzz_name_piece(name);
        const uint8_t pic = dos_fuzz_name_piece(".PIC");
        // clang-format off
        seeds.push_back({
            0, 1, p, 0,                        // create NAME
            4, 1, 5, 1, 1, 2, 3, 4, 5, 6, 7, 8, // write 16 bytes to handle 5
            2, 5,                               // close it
            0, 2, p, pic, 0,                    // create NAME.PIC
            2, 5,
            1, 2, 1, p, 0,                      // open NAME for reading and writing
            4, 1, 5, 2, 9, 9, 9, 9, 9, 9, 9, 9,
            2, 5,
            8, 0, 6, 1, p, 0, 7,                // search for NAME, then on
            5, 1, p, 0,                         // delete NAME
            5, 2, p, pic, 0,                    // delete NAME.PIC
        });
        // clang-format on
    }
    return seeds;
}

} // namespace

int main()
{
    std::vector<std::vector<uint8_t>> all = SEEDS;
    for (auto& seed : planted_name_seeds())
        all.push_back(seed);
    int seeds = 0;
    // Each seed from an empty folder and from one that holds everything planted; the random
    // inputs' first bytes pick among all the starts.
    for (int start : { 0, FOLDER_STARTS - 1 })
        for (const auto& seed : all) {
            std::vector<uint8_t> input = { uint8_t(start) };
            input.insert(input.end(), seed.begin(), seed.end());
            dos_fuzz_one(input.data(), input.size());
            ++seeds;
        }
    std::mt19937 random(20'240'601);
    std::vector<uint8_t> input;
    for (int i = 0; i < RANDOM_INPUTS; ++i) {
        input.resize(random() % 160);
        for (uint8_t& b : input)
            b = uint8_t(random());
        dos_fuzz_one(input.data(), input.size());
    }
    std::printf(
        "dos fuzz replay: %d seeded inputs and %d random inputs held\n", seeds, RANDOM_INPUTS);
    return 0;
}
