// pic2png and png2pic as a user runs them from a shell: files converted beside them or into
// -o DIR, one line for each file that fails and exit code 1, names the programs can load, a
// screen dump with --dump, and the command line's own errors.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "apps/picture_convert.h"
#include "tests/apps/png_maker.h"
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

    ToolRun run(const std::string& tool, const std::string& arguments) const
    {
        // The tool starts inside dir, so the arguments can use bare file names. They go to the
        // shell as written: a name with blanks needs its own quotes. Both streams land in files in
        // dir, and a second run overwrites them.
        const std::string command
            = "cd '" + dir.string() + "' && " + tool + " " + arguments + " > out.txt 2> errors.txt";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code; WEXITSTATUS means something only
        // when WIFEXITED holds. The two text files are read after the tool has ended.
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
