// The replay of a fuzz entry that starts from a corpus: every corpus file and pseudo-random
// changes of each (bytes flipped, set, cut, inserted), so that every build exercises the
// entry without a fuzzing compiler; or, with --write-corpus DIR, the seed files written anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct CorpusReplay {
    const char* name; // for messages: "pic fuzz replay"
    void (*one)(const uint8_t* data, size_t size);
    int (*write_corpus)(const std::string& dir); // returns how many files it wrote
    int changes_per_file = 150;
    size_t hot_bytes = 0; // an input's first bytes, where the reader decides, are changed
                          // more often than the rest
};

// main() of a replay: `replay CORPUS_DIR` or `replay --write-corpus DIR`. Exit code 0 when
// every input held (an input that breaks a check aborts), 1 for an empty corpus, 2 for
// wrong arguments.
int run_corpus_replay(const CorpusReplay& replay, int argc, char** argv);
