// Runs the script fuzz entry over the corpus scripts and pseudo-random changes of them;
// with --write-corpus DIR it writes the seed scripts.
#include "fuzz/corpus_replay.h"
#include "fuzz/script_fuzz.h"

int main(int argc, char** argv)
{
    return run_corpus_replay({ .name = "script fuzz replay",
                                 .one = script_fuzz_one,
                                 .write_corpus = write_script_corpus,
                                 .changes_per_file = 300 },
        argc, argv);
}
