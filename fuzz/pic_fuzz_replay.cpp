// Runs the .PIC fuzz entry over the corpus files and pseudo-random changes of them (bytes
// flipped, cut, inserted), so that every build exercises it without a fuzzing compiler.
// With --write-corpus DIR it writes the seed files instead. Exit code 0: all held.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/pic_fuzz.h"

namespace {

constexpr int CHANGES_PER_FILE = 150;

std::vector<uint8_t> read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-corpus") == 0) {
        std::filesystem::create_directories(argv[2]);
        std::printf("%d seed files written\n", write_pic_corpus(argv[2]));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: pic_fuzz_replay CORPUS_DIR | --write-corpus DIR\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(argv[1]))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files in %s\n", argv[1]);
        return 1;
    }
    std::mt19937 random(19'860'101);
    int runs = 0;
    for (const auto& path : files) {
        const std::vector<uint8_t> seed = read_all(path);
        pic_fuzz_one(seed.data(), seed.size());
        ++runs;
        for (int i = 0; i < CHANGES_PER_FILE; ++i) {
            std::vector<uint8_t> input = seed;
            const int changes = 1 + int(random() % 4);
            for (int k = 0; k < changes && !input.empty(); ++k) {
                const size_t at = random() % input.size();
                switch (random() % 4) {
                case 0:
                    input[at] = uint8_t(input[at] ^ (1u << (random() % 8)));
                    break;
                case 1:
                    input[at] = uint8_t(random());
                    break;
                case 2:
                    input.resize(at);
                    break;
                default:
                    input.insert(input.begin() + long(at), uint8_t(random()));
                    break;
                }
            }
            // The header more often than the body: that is where the reader decides.
            if (input.size() > 38 && random() % 2)
                input[random() % 38] = uint8_t(random());
            pic_fuzz_one(input.data(), input.size());
            ++runs;
        }
    }
    std::printf("pic fuzz replay: %zu corpus files and %d inputs held\n", files.size(), runs);
    return 0;
}
