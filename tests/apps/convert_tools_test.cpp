// pic2png and png2pic as a user runs them from a shell: files converted beside them or into
// -o DIR, one line for each file that fails and exit code 1, names the programs can load, a
// screen dump with --dump, and the command line's own errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "apps/picture_convert.h"
#include "tests/apps/png_maker.h"
#include "tests/output_faults.h"
#include "tests/picfile/independent_pic_coder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The exit code stays -1 when the shell did not end by exiting, so it can match none of the codes
// 0, 1 and 2 that the tests ask for.
struct ToolRun {
    int exit_code = -1;
    std::string out, errors;
};

std::string text_of(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a missing output shows up as a
    // failed comparison and not as an exception.
    return { std::istreambuf_iterator<char>(in), {} };
}

Bytes bytes_of(const std::filesystem::path& path)
{
    const std::string s = text_of(path);
    return { s.begin(), s.end() };
}

void write(const std::filesystem::path& path, const Bytes& bytes)
{
    // The stream is a temporary: it is closed, and its bytes written out, at the end of the
    // statement, before a tool is started on the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Counts line ends, so a last line without one does not count.
int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// A PNG chunk: its length, type, data and CRC.
Bytes chunk(const char (&type)[5], const Bytes& data)
{
    Bytes out;
    const uint32_t n = uint32_t(data.size());
    for (const int shift : { 24, 16, 8, 0 })
        out.push_back(uint8_t(n >> shift));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) // zlib's crc32 of no buffer is its starting value
        crc = crc32(crc, data.data(), uInt(data.size()));
    for (const int shift : { 24, 16, 8, 0 })
        out.push_back(uint8_t(crc >> shift));
    return out;
}

// The signature and the header of a PNG of w x h pixels, not interlaced.
Bytes png_head(uint32_t w, uint32_t h, uint8_t bit_depth, uint8_t colour_type)
{
    Bytes out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    const Bytes ihdr
        = { uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24),
              uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), bit_depth, colour_type, 0, 0, 0 };
    const Bytes c = chunk("IHDR", ihdr);
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

// A whole PNG of w x h grey pixels of one bit, all black: a few kilobytes for any size.
Bytes black_png(uint32_t w, uint32_t h)
{
    const Bytes raw(size_t(h) * ((w + 7) / 8 + 1), 0);
    uLongf packed_size = compressBound(uLong(raw.size()));
    Bytes packed(packed_size);
    EXPECT_EQ(compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9), Z_OK);
    packed.resize(packed_size);
    Bytes out = png_head(w, h, 1, 0);
    for (const Bytes& c : { chunk("IDAT", packed), chunk("IEND", {}) })
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Builds without AddressSanitizer, whose shadow memory no address-space limit leaves room for.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_LIMITS_WORK = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_LIMITS_WORK = false;
#else
constexpr bool ADDRESS_LIMITS_WORK = true;
#endif
#else
constexpr bool ADDRESS_LIMITS_WORK = true;
#endif

class ConvertToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path()
            / ("pictavel_convert_tools_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The tool run in the test's folder; with `memory_kb`, in that much address space.
    ToolRun run(const std::string& tool, const std::string& arguments, long memory_kb = 0) const
    {
        const std::string limit
            = memory_kb ? "ulimit -v " + std::to_string(memory_kb) + " && " : "";
        const std::string command = "cd '" + dir.string() + "' && " + limit + tool + " " + arguments
            + " > out.txt 2> errors.txt";
        const int status = std::system(command.c_str());
        return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, text_of(dir / "out.txt"),
            text_of(dir / "errors.txt") };
    }

    std::filesystem::path dir;
};

} // namespace

TEST_F(ConvertToolsTest, Pic2pngConvertsEachPictureAndNamesEveryFileItCannot)
{
    // The palette is a permutation of the 16 colours and not the standard order, so losing it on
    // the way would show in the PNG.
    const Bytes cat
        = independent::write_file(1, 9, 160, 200, [](int c, int r) { return uint8_t(c + r); },
            { 0, 4, 2, 14, 1, 5, 3, 7, 8, 9, 10, 11, 12, 13, 6, 15 }, { 0, 0, 0, 0 });
    write(dir / "CAT.PIC", cat);
    Bytes damaged = cat;
    // The last 100 bytes go, so the picture's data stops too early.
    damaged.resize(damaged.size() - 100);
    write(dir / "BROKEN.PIC", damaged);
    // 32,776 bytes are 7 in front, a page of 32,768 and one at the end. The name has no extension,
    // so the content has to tell the tool what the file is.
    Bytes dump(32'776, 0x12);
    dump[0] = 0xFD;
    write(dir / "PICTURE", dump);

    // The two files that cannot be converted stand among good ones: a failure sets the exit code
    // to 1 but must not stop the rest. The folder pngs does not exist yet, so the tool has to make
    // it.
    const ToolRun r = run(PIC2PNG_APP, "CAT.PIC BROKEN.PIC PICTURE missing.pic -o pngs");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(lines(r.errors), 2) << r.errors;
    EXPECT_NE(r.errors.find("pic2png: BROKEN.PIC: "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("pic2png: missing.pic: "), std::string::npos) << r.errors;
    // The good ones are there, as the reader sees them.
    PcPicture expected;
    std::string error;
    // The expected PNG comes from the same functions called directly with their default scale and
    // aspect, which is what the tool must use without options.
    ASSERT_TRUE(read_picture_file(cat, expected, error));
    EXPECT_EQ(bytes_of(dir / "pngs/CAT.png"), picture_png_bytes(expected));
    ASSERT_TRUE(read_picture_file(dump, expected, error));
    EXPECT_EQ(bytes_of(dir / "pngs/PICTURE.png"), picture_png_bytes(expected));
    EXPECT_FALSE(std::filesystem::exists(dir / "pngs/BROKEN.png"));

    // Beside the picture, 4:3 at twice the width.
    EXPECT_EQ(run(PIC2PNG_APP, "--aspect --scale 2 CAT.PIC").exit_code, 0);
    const png_maker::Decoded wide = png_maker::decode(bytes_of(dir / "CAT.png"));
    // 320 pixels at scale 2 are 640, and 4:3 makes that 640 * 3 / 4 = 480 rows instead of 400.
    EXPECT_EQ(wide.width, 640);
    EXPECT_EQ(wide.height, 480);
}

TEST_F(ConvertToolsTest, Png2picWritesNamesTheProgramsLoadAndScreenDumpsOnRequest)
{
    // The largest samples are 4 * 63 = 252 and 5 * 47 = 235, so they fit in 8 bits.
    const Bytes photo = png_maker::make_png({ .width = 64, .height = 48 }, [](int x, int y) {
        return png_maker::Rgba { uint16_t(4 * x), uint16_t(5 * y), 90 };
    });
    write(dir / "my holiday photo.png", photo);
    write(dir / "con.png", photo);
    // The eight bytes of the PNG signature and two more: it starts as a PNG but holds no whole
    // chunk.
    write(dir / "bad.png", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0 });

    ToolRun r = run(PNG2PIC_APP, "'my holiday photo.png' con.png bad.png -o disk");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(lines(r.errors), 1) << r.errors;
    // rfind with position 0 looks only at the start, so the message must begin with the tool and
    // the file.
    EXPECT_EQ(r.errors.rfind("png2pic: bad.png: ", 0), 0u) << r.errors;
    // Without blanks and in capitals the name is MYHOLIDAYPHOTO; its first eight letters remain.
    EXPECT_NE(r.out.find("written as MYHOLIDA.PIC"), std::string::npos) << r.out;
    // The file is the one Save Picture writes for the picture.
    PcPicture expected;
    std::string error;
    ASSERT_TRUE(picture_from_png(photo, {}, expected, error));
    EXPECT_EQ(bytes_of(dir / "disk/MYHOLIDA.PIC"), pic_file_bytes(expected));
    EXPECT_TRUE(std::filesystem::exists(dir / "disk/CON_.PIC")) << "no device name";

    // A screen dump without dithering, which pic2png reads back.
    r = run(PNG2PIC_APP, "--dump --no-dither con.png");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    ASSERT_TRUE(picture_from_png(photo, { .dither = false }, expected, error));
    // Without -o the dump is put beside the PNG, under the changed name and with no extension.
    EXPECT_EQ(bytes_of(dir / "CON_"), screen_dump_bytes(expected));
    EXPECT_EQ(run(PIC2PNG_APP, "CON_").exit_code, 0);

    // The command line's own errors: code 2 and the way to --help.
    for (const char* arguments : { "", "--sharpen con.png", "-o" }) {
        SCOPED_TRACE(arguments);
        r = run(PNG2PIC_APP, arguments);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.errors.find("(see png2pic --help)"), std::string::npos) << r.errors;
    }
    // CAT.PIC does not exist in this test's folder. Code 2 and not 1 shows that the scale is
    // refused as an error of the command line, not as a file that failed.
    EXPECT_EQ(run(PIC2PNG_APP, "--scale 11 CAT.PIC").exit_code, 2);
    r = run(PNG2PIC_APP, "--help");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind("usage: png2pic ", 0), 0u);
}

// A picture of 10,000 x 10,000 pixels in a file of a few kilobytes is decoded a band of rows
// at a time, in far less memory than its pixels would take; a file whose decoding still runs
// out of memory is that file's failure: it is named, the files after it are converted, and
// the run ends with the code of out of memory.
TEST_F(ConvertToolsTest, Png2picDecodesInBandsAndMemoryThatRunsOutFailsThatFileAlone)
{
    if (!ADDRESS_LIMITS_WORK)
        GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room";
    write(dir / "huge.png", black_png(10'000, 10'000));
    write(dir / "tiny.png", black_png(8, 5));
    // A million pixels wide: its rows alone take tens of megabytes.
    write(dir / "wide.png", black_png(1'000'000, 20));

    ToolRun r = run(PNG2PIC_APP, "huge.png -o out", 400'000);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    // Square on the 4:3 screen, black on black: the blank picture.
    EXPECT_EQ(bytes_of(dir / "out/HUGE.PIC"), pic_file_bytes(PcPicture {}));

    // The least address space in which a tiny picture converts, to within a megabyte; 16 MB
    // more leave room for a picture of ordinary size but not for the wide one.
    long fits = 256 * 1'024, fails = 1'024;
    while (fits - fails > 1'024) {
        const long middle = (fits + fails) / 2;
        (run(PNG2PIC_APP, "tiny.png -o least", middle).exit_code == 0 ? fits : fails) = middle;
        std::filesystem::remove_all(dir / "least");
    }
    r = run(PNG2PIC_APP, "wide.png tiny.png -o out", fits + 16 * 1'024);
    EXPECT_EQ(r.exit_code, 71) << r.errors;
    EXPECT_EQ(r.errors, "png2pic: wide.png: out of memory\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "out/TINY.PIC"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out/WIDE.PIC"));
    // Given room, it converts.
    r = run(PNG2PIC_APP, "wide.png -o out");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

// A PNG is read no further than a PNG of its picture can go: an endless device is refused
// at once, and a file that runs on without end before its image data or in it is refused
// after the largest PNG of its size, never read into memory.
TEST_F(ConvertToolsTest, Png2picReadsAPngNoFurtherThanItsPictureGoes)
{
    const auto zero_length_idat = chunk("IDAT", {});
    const auto private_chunk = chunk("prVt", Bytes(4'096, 0x55));
    struct Case {
        const char* what;
        Bytes head; // what comes first
        Bytes again; // then this, over and over
        uint64_t most_bytes; // what it may read at most
    };
    // A 1000 x 1000 RGB picture takes 3 MB uncompressed.
    const Case cases[] = {
        { "chunks of its own before the image data, without end", png_head(1'000, 1'000, 8, 2),
            private_chunk, uint64_t(66) << 20 },
        { "empty image data chunks without end", png_head(1'000, 1'000, 8, 2), zero_length_idat,
            uint64_t(10) << 20 },
    };
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path fifo = dir / "endless.png";
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::atomic<uint64_t> written = 0;
        std::thread writer([&] {
            // The reader first: the tool opens the pipe at once, or has failed.
            int fd = -1;
            for (int i = 0; i < 2'000 && fd < 0; ++i) {
                fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (fd < 0)
                return;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            const auto send = [&](const Bytes& b) {
                if (::write(fd, b.data(), b.size()) != ssize_t(b.size()))
                    return false;
                written += b.size();
                return true;
            };
            // Gives up at 1.5 GB, past what it ever read.
            if (send(c.head))
                while (written < (uint64_t(3) << 29) && send(c.again)) { }
            close(fd);
        });
        const ToolRun r = run(PNG2PIC_APP, "endless.png -o out");
        writer.join();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.errors,
            "png2pic: endless.png: not a PNG picture libpng can read: the file runs on past the "
            "largest PNG of its size\n");
        // What the pipe held when the tool let go is counted too.
        EXPECT_LT(written.load(), c.most_bytes + (1 << 20));
    }
    sigaction(SIGPIPE, &before, nullptr);

    const ToolRun r = run(PNG2PIC_APP, "/dev/zero -o out");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.errors, "png2pic: /dev/zero: not a PNG picture libpng can read: Not a PNG file\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out/ZERO.PIC"));
}

namespace {

// A 320 x 200 PNG in the 16 hardware colours whose first row tells `n` in its first seven
// pixels (white for a one bit, black for a zero), so that png2pic keeps its pixels.
Bytes numbered_png(int n)
{
    png_maker::PngLayout layout { .colour_type = PNG_COLOR_TYPE_PALETTE, .bit_depth = 4 };
    for (int i = 0; i < 16; ++i) {
        const uint32_t rgb = hardware_rgb(uint8_t(i));
        layout.palette.push_back({ png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb) });
    }
    return png_maker::make_png(layout, [n](int x, int y) {
        return png_maker::Rgba { uint16_t(y == 0 && x < 7 && (n >> x & 1) ? 15 : 1) };
    });
}

// The number numbered_png put into the picture of a .PIC file; -1 when it reads as none.
int number_in(const Bytes& pic)
{
    PcPicture p;
    std::string error;
    if (!read_picture_file(pic, p, error))
        return -1;
    int n = 0;
    for (int x = 0; x < 7; ++x)
        n |= (picture_index(p, x, 0) == 15) << x;
    return n;
}

} // namespace

// Inputs of one name from several folders each get a file of their own, numbered and named
// on the terminal; a file that was there before the run (a case twin of the name, for the
// programs' disk, included) stays as it was unless --force is given, and that input fails
// with a line that says so; a folder or a link under the name is never written through.
TEST_F(ConvertToolsTest, NoTwoInputsShareANameAndNoEarlierFileIsReplacedWithoutForce)
{
    // 105 photos called photo.png: PHOTO.PIC, PHOTO2.PIC ... PHOTO99.PIC, PHOTO100.PIC ...
    std::string inputs;
    for (int n = 1; n <= 105; ++n) {
        const std::filesystem::path d = dir / ("d" + std::to_string(n));
        std::filesystem::create_directories(d);
        write(d / "photo.png", numbered_png(n));
        inputs += " d" + std::to_string(n) + "/photo.png";
    }
    ToolRun r = run(PNG2PIC_APP, "-o out" + inputs);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(lines(r.out), 104) << r.out;
    EXPECT_NE(r.out.find("png2pic: d105/photo.png: written as PHOTO105.PIC, since PHOTO.PIC is "
                         "d1/photo.png's\n"),
        std::string::npos)
        << r.out;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 105);
    for (int n = 1; n <= 105; ++n) {
        const std::string name = n == 1 ? "PHOTO.PIC" : "PHOTO" + std::to_string(n) + ".PIC";
        EXPECT_EQ(number_in(bytes_of(dir / "out" / name)), n) << name;
    }

    // Again: every one of them is there already, and stays.
    const Bytes first = bytes_of(dir / "out/PHOTO.PIC");
    r = run(PNG2PIC_APP, "-o out d7/photo.png");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.errors,
        "png2pic: d7/photo.png: not written: out/PHOTO.PIC is there already (--force replaces "
        "it)\n");
    EXPECT_EQ(bytes_of(dir / "out/PHOTO.PIC"), first);
    r = run(PNG2PIC_APP, "--force -o out d7/photo.png");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(number_in(bytes_of(dir / "out/PHOTO.PIC")), 7);

    // A case twin is the file the programs load under that name: kept, or with --force the
    // one replaced; no second file appears beside it.
    std::filesystem::create_directories(dir / "twin");
    write(dir / "twin/photo.pic", { 'm', 'i', 'n', 'e' });
    r = run(PNG2PIC_APP, "-o twin d3/photo.png");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.errors.find("twin/photo.pic is there already"), std::string::npos) << r.errors;
    EXPECT_EQ(bytes_of(dir / "twin/photo.pic"), Bytes({ 'm', 'i', 'n', 'e' }));
    write(dir / "twin/PHOTO.PIC", { 't', 'w', 'o' }); // both: read-only to the programs
    r = run(PNG2PIC_APP, "-o twin d3/photo.png");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.errors.find("twin/PHOTO.PIC is there already"), std::string::npos) << r.errors;
    EXPECT_EQ(bytes_of(dir / "twin/PHOTO.PIC"), Bytes({ 't', 'w', 'o' }));
    std::filesystem::remove(dir / "twin/PHOTO.PIC");
    r = run(PNG2PIC_APP, "-f -o twin d3/photo.png");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(number_in(bytes_of(dir / "twin/photo.pic")), 3);
    EXPECT_FALSE(std::filesystem::exists(dir / "twin/PHOTO.PIC"));

    // A folder or a link under the name: never written, not even with --force.
    std::filesystem::create_directories(dir / "other/PHOTO.PIC");
    std::filesystem::create_directories(dir / "link");
    std::filesystem::create_symlink("../elsewhere.pic", dir / "link/photo.pic");
    for (const char* folder : { "other", "link" }) {
        SCOPED_TRACE(folder);
        r = run(PNG2PIC_APP, std::string("--force -o ") + folder + " d3/photo.png");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.errors.find("is there already, and is no file"), std::string::npos) << r.errors;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.pic"));

    // COM2.PIC to COM4.PIC would be devices to the programs: the second com.png takes COM5.
    write(dir / "d1/com.png", numbered_png(1));
    write(dir / "d2/com.png", numbered_png(2));
    r = run(PNG2PIC_APP, "-o com d1/com.png d2/com.png");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(number_in(bytes_of(dir / "com/COM.PIC")), 1);
    EXPECT_EQ(number_in(bytes_of(dir / "com/COM5.PIC")), 2);

    // pic2png: two X.PIC of one run, then again beside them.
    std::filesystem::create_directories(dir / "p1");
    std::filesystem::create_directories(dir / "p2");
    write(dir / "p1/X.PIC", bytes_of(dir / "out/PHOTO4.PIC"));
    write(dir / "p2/X.PIC", bytes_of(dir / "out/PHOTO5.PIC"));
    r = run(PIC2PNG_APP, "-o pngs p1/X.PIC p2/X.PIC");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(r.out, "pic2png: p2/X.PIC: written as X-2.png, since X.png is p1/X.PIC's\n");
    PcPicture expected;
    std::string error;
    ASSERT_TRUE(read_picture_file(bytes_of(dir / "p1/X.PIC"), expected, error));
    EXPECT_EQ(bytes_of(dir / "pngs/X.png"), picture_png_bytes(expected));
    ASSERT_TRUE(read_picture_file(bytes_of(dir / "p2/X.PIC"), expected, error));
    EXPECT_EQ(bytes_of(dir / "pngs/X-2.png"), picture_png_bytes(expected));
    write(dir / "p1/X.png", { 'o', 'l', 'd' });
    r = run(PIC2PNG_APP, "p1/X.PIC");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.errors,
        "pic2png: p1/X.PIC: not written: p1/X.png is there already (--force replaces it)\n");
    EXPECT_EQ(bytes_of(dir / "p1/X.png"), Bytes({ 'o', 'l', 'd' }));
    EXPECT_EQ(run(PIC2PNG_APP, "--force p1/X.PIC").exit_code, 0);
    EXPECT_EQ(bytes_of(dir / "p1/X.png"), bytes_of(dir / "pngs/X.png"));
}

// A run killed while it wrote leaves its temporary file; the next run of a tool that
// places a file in that folder takes it away, even when it writes nothing there.
TEST_F(ConvertToolsTest, TheNextRunInAFolderClearsWhatAKilledRunLeft)
{
    std::filesystem::create_directories(dir / "out");
    write(dir / "photo.png", numbered_png(9));
    ASSERT_EQ(run(PNG2PIC_APP, "photo.png -o out").exit_code, 0);
    leave_a_killed_writers_temporary((dir / "out/PHOTO2.PIC").string());
    const auto names = [&] {
        std::vector<std::string> n;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "out"))
            n.push_back(entry.path().filename().string());
        return n;
    };
    ASSERT_EQ(names().size(), 2u) << "the killed run's temporary";
    const ToolRun r = run(PNG2PIC_APP, "photo.png -o out");
    EXPECT_EQ(r.exit_code, 1) << "PHOTO.PIC is there already";
    EXPECT_EQ(names(), std::vector<std::string> { "PHOTO.PIC" });
}
