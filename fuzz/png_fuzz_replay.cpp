// Runs the PNG fuzz entry over the corpus files and pseudo-random changes of them, the
// options byte and the PNG's header more often; with --write-corpus DIR it writes the seeds.
#include "fuzz/corpus_replay.h"
#include "fuzz/png_fuzz.h"

int main(int argc, char** argv)
{
    return run_corpus_replay({ .name = "png fuzz replay",
                                 .one = png_fuzz_one,
                                 .write_corpus = write_png_corpus,
                                 .changes_per_file = 60,
                                 .hot_bytes = 34 }, // the options and the signature and IHDR
        argc, argv);
}
