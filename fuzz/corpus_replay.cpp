// Runs a fuzz entry over its corpus and changes of it; see corpus_replay.h.
#include "fuzz/corpus_replay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

// A file that cannot be opened yields an empty vector, which is then replayed as an empty input.
std::vector<uint8_t> read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace

int run_corpus_replay(const CorpusReplay& replay, int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-corpus") == 0) {
        std::filesystem::create_directories(argv[2]);
        std::printf("%d seed files written\n", replay.write_corpus(argv[2]));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR | --write-corpus DIR\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(argv[1]))
        files.push_back(e.path());
    // Directory order is unspecified, and all files draw from one random stream, so sorting keeps
    // each file's changes the same from run to run.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files in %s\n", argv[1]);
        return 1;
    }
    // The fixed seed makes a failing input come up again at the same run.
    std::mt19937 random(19'860'101);
    int runs = 0;
    for (const auto& path : files) {
        const std::vector<uint8_t> seed = read_all(path);
        replay.one(seed.data(), seed.size());
        ++runs;
        for (int i = 0; i < replay.changes_per_file; ++i) {
            // Each round starts from the untouched seed, so changes do not pile up across rounds.
            std::vector<uint8_t> input = seed;
            const int changes = 1 + int(random() % 4);
            // One to four changes; a cut at 0 empties the input and ends the loop, as the modulo
            // below needs a nonzero size.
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
            // About half of the inputs longer than hot_bytes get one more byte set at the front:
            // with hot_bytes 16, a 17-byte input qualifies and a 16-byte one does not.
            if (replay.hot_bytes > 0 && input.size() > replay.hot_bytes && random() % 2)
                input[random() % replay.hot_bytes] = uint8_t(random());
            replay.one(input.data(), input.size());
            ++runs;
        }
    }
    // The count includes the unchanged seeds: 2 files with 150 changes each give 302.
    std::printf("%s: %zu corpus files and %d inputs held\n", replay.name, files.size(), runs);
    return 0;
}
