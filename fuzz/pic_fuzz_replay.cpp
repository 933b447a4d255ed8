// Runs the .PIC fuzz entry over the corpus files and pseudo-random changes of them, the
// header more often than the body; with --write-corpus DIR it writes the seed files.
#include "fuzz/corpus_replay.h"
#include "fuzz/pic_fuzz.h"
#include "picfile/pic_codec.h"

int main(int argc, char** argv)
{
    return run_corpus_replay({ .name = "pic fuzz replay",
                                 .one = pic_fuzz_one,
                                 .write_corpus = write_pic_corpus,
                                 .changes_per_file = 150,
                                 .hot_bytes = PIC_HEADER_BYTES },
        argc, argv);
}
