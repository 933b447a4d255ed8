// Runs the screen-dump fuzz entry over the corpus files and pseudo-random changes of them,
// the fault byte more often than the file; with --write-corpus DIR it writes the seed files.
#include <string>

#include "fuzz/corpus_replay.h"
#include "fuzz/dump_fuzz.h"

namespace {

int write_corpus(const std::string& dir)
{
    return write_dump_corpus(dir, std::string(PICTAVEL_SOURCE_DIR) + "/assets/pvtitle");
}

} // namespace

int main(int argc, char** argv)
{
    return run_corpus_replay({ .name = "dump fuzz replay",
                                 .one = dump_fuzz_one,
                                 .write_corpus = write_corpus,
                                 .changes_per_file = 60,
                                 .hot_bytes = 1 },
        argc, argv);
}
