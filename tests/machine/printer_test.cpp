// The printer behind interrupt 17h: a test page becomes a picture whose dots are the
// planes sent, and the status shows the faults asked for.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "host/png_file.h"
#include "machine/devices.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "machine/printer.h"
#include "tests/host_files.h"
#include "tests/output_faults.h"

namespace {

namespace fs = std::filesystem;

// Rows run from the top with three bytes per dot and no padding. Dot (5, 1) of a 640-wide page
// starts at (640 + 5) * 3 = 1,935; coordinates are not checked, so they must lie inside the
// picture.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::array<uint8_t, 3> at(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        return { p[0], p[1], p[2] };
    }
};

bool read_png(const std::string& path, Picture& out)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Asks libpng to convert to 8-bit RGB whatever the file stores. It must be set before
    // PNG_IMAGE_SIZE, which works out the buffer size from it: 640 by 400 dots need 768,000 bytes.
    image.format = PNG_FORMAT_RGB;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, as Picture::at expects.
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// What a dot of these planes looks like on paper: a set bit lets its primary show, plane 0
// red, plane 1 green, plane 2 blue, as the monitor mixes them.
std::array<uint8_t, 3> ink(int planes)
{
    // Planes 5, for example, has bits 0 and 2 set and gives red and blue at 255 with green at 0.
    return { uint8_t(planes & 1 ? 255 : 0), uint8_t(planes & 2 ? 255 : 0),
        uint8_t(planes & 4 ? 255 : 0) };
}
const std::array<uint8_t, 3> PAPER = { 255, 255, 255 };

class PrinterTest : public ::testing::Test {
protected:
    fs::path dir;
    // Holds the bytes the printer accepted, in order, for comparison with the raw file it writes.
    std::string sent;

    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / ("pictavel-print-" + std::to_string(std::random_device {}()));
        fs::create_directories(dir / "disk");
        pc::machine_power_on({ .time_of_day_ticks = 0,
            .disk_dir = (dir / "disk").string(),
            .print_dir = (dir / "prints").string() });
        pc::set_print_picture_hook(host::print_picture_png);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Sends bytes as the print routine does, one INT 17h call each; the status of the last.
    uint8_t send(const std::vector<uint8_t>& bytes, uint16_t printer = 0)
    {
        uint8_t status = 0;
        for (uint8_t b : bytes) {
            pc::Registers r;
            r.set_ah(0x00);
            r.set_al(b);
            r.dx = printer;
            pc::interrupt(0x17, r);
            status = r.ah();
            // 0x29 joins the fault bits 0x20 (no paper), 0x08 (I/O error) and 0x01 (time-out).
            // Leaving before the push keeps a refused byte out of the sent bytes.
            if (status & 0x29)
                break;
            sent.push_back(char(b));
        }
        return status;
    }
    static uint8_t status(uint16_t printer = 0)
    {
        pc::Registers r;
        // Function 02h asks for the status without sending a byte, so it can be called between
        // lines.
        r.set_ah(0x02);
        r.dx = printer;
        pc::interrupt(0x17, r);
        return r.ah();
    }
    static std::vector<uint8_t> line(const std::array<std::array<uint8_t, 80>, 3>& planes)
    {
        std::vector<uint8_t> l = { 0x1B, 'C', 'P' };
        for (const auto& p : planes)
            l.insert(l.end(), p.begin(), p.end());
        return l;
    }
    // As long as a full line but without its header, this block of zeros ends the page. A line
    // with the header and empty planes is different: it prints as black.
    static std::vector<uint8_t> closing() { return std::vector<uint8_t>(243, 0); }
};

TEST_F(PrinterTest, TestPageBecomesPictureOfThePlanesSent)
{
    // Line y, plane p: byte b is a pattern of y, p and b, so every dot is known.
    auto plane_byte
        = [](int y, int p, int b) { return uint8_t((y * 37 + p * 101 + b * 13) ^ (b << p)); };
    const int lines = 12;
    for (int y = 0; y < lines; ++y) {
        std::array<std::array<uint8_t, 80>, 3> planes;
        for (int p = 0; p < 3; ++p)
            for (int b = 0; b < 80; ++b)
                planes[p][b] = plane_byte(y, p, b);
        // The exact value is wanted, not just the absence of fault bits, so a printer that is busy
        // or not selected fails here too.
        ASSERT_EQ(send(line(planes)), 0x90);
    }
    EXPECT_EQ(pc::printer_prints_written(), 0u) << "no print before the closing line";
    ASSERT_EQ(send(closing()), 0x90);
    ASSERT_EQ(pc::printer_prints_written(), 1u);

    Picture page;
    ASSERT_TRUE(read_png(pc::printer_print_path(0), page));
    ASSERT_EQ(page.width, 640u);
    ASSERT_EQ(page.height, 400u);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            // Rebuilds the dot from the pattern, with the highest bit leftmost: x = 10 lies in
            // byte 1 under the mask 0x80 >> 2 = 0x20.
            int planes = 0;
            for (int p = 0; p < 3; ++p)
                if (plane_byte(y, p, x / 8) & (0x80 >> (x % 8)))
                    planes |= 1 << p;
            ASSERT_EQ(page.at(x, y), y < lines ? ink(planes) : PAPER)
                << "dot " << x << ", line " << y;
        }
    EXPECT_EQ(ink(0), (std::array<uint8_t, 3> { 0, 0, 0 })) << "no dot: all three inks, black";
    EXPECT_EQ(ink(7), PAPER) << "all three dots: bare paper";
    EXPECT_EQ(fs::path(pc::printer_print_path(0)).filename(), "PRINT001.PNG");
    // The closing line belongs to the raw bytes as well, so the file holds 13 * 243 = 3,159 bytes.
    EXPECT_EQ(read_host(dir / "prints" / "PRINT001.PRN"), sent)
        << "the raw bytes beside the picture";
}

TEST_F(PrinterTest, PrintsAreNumberedAndNeverOverwrite)
{
    fs::create_directories(dir / "prints");
    // Occupies number 1 before the first print, so the two prints must move on to 2 and 3 and
    // leave this file alone.
    std::ofstream(dir / "prints" / "PRINT001.PNG") << "someone's earlier print";
    std::array<std::array<uint8_t, 80>, 3> planes = {};
    planes[1].fill(0xFF);
    for (int i = 0; i < 2; ++i) {
        send(line(planes));
        send(closing());
    }
    ASSERT_EQ(pc::printer_prints_written(), 2u);
    EXPECT_EQ(fs::path(pc::printer_print_path(0)).filename(), "PRINT002.PNG");
    EXPECT_EQ(fs::path(pc::printer_print_path(1)).filename(), "PRINT003.PNG");
    EXPECT_EQ(read_host(dir / "prints" / "PRINT001.PNG"), "someone's earlier print");
    Picture page;
    ASSERT_TRUE(read_png(pc::printer_print_path(1), page));
    EXPECT_EQ(page.at(5, 0), ink(2)) << "plane 1 alone: green";
    EXPECT_EQ(page.at(5, 1), PAPER);
}

// A print is written whole or not at all: on a full disk no fragment of its picture or its
// bytes stays, and the next print takes the number it would have had. Numbers are taken
// case aside, as the disk's names are.
TEST_F(PrinterTest, APrintThatCannotBeWrittenWholeLeavesNoFragment)
{
    fs::create_directories(dir / "prints");
    std::ofstream(dir / "prints" / "print001.prn") << "someone's earlier bytes";
    std::array<std::array<uint8_t, 80>, 3> planes = {};
    planes[0].fill(0xFF);
    {
        // Room for the picture (a few hundred bytes) but not for the 486 bytes sent: the
        // picture written first goes again.
        FileSizeLimit full_disk(400);
        send(line(planes));
        send(closing());
    }
    EXPECT_EQ(pc::printer_prints_written(), 0u);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "prints"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string> { "print001.prn" })
        << "no fragment, no temporary file";

    send(line(planes));
    send(closing());
    ASSERT_EQ(pc::printer_prints_written(), 1u);
    EXPECT_EQ(fs::path(pc::printer_print_path(0)).filename(), "PRINT002.PNG");
    Picture page;
    ASSERT_TRUE(read_png(pc::printer_print_path(0), page));
    EXPECT_EQ(page.at(5, 0), ink(1)) << "plane 0 alone: red";
    EXPECT_EQ(read_host(dir / "prints" / "print001.prn"), "someone's earlier bytes");
}

TEST_F(PrinterTest, UnfinishedPrintIsWrittenAtSessionEnd)
{
    std::array<std::array<uint8_t, 80>, 3> planes = {};
    // Sets just the leftmost dot of plane 0, so its neighbour has no bit in any plane and prints
    // black.
    planes[0][0] = 0x80;
    for (int i = 0; i < 3; ++i)
        send(line(planes));
    // No closing line was sent, so the end of the session has to write out the three lines
    // received so far.
    pc::printer_end_session();
    ASSERT_EQ(pc::printer_prints_written(), 1u);
    Picture page;
    ASSERT_TRUE(read_png(pc::printer_print_path(0), page));
    EXPECT_EQ(page.at(0, 2), ink(1)) << "plane 0 alone: red";
    EXPECT_EQ(page.at(1, 2), ink(0));
    EXPECT_EQ(page.at(0, 3), PAPER);
    pc::printer_end_session();
    EXPECT_EQ(pc::printer_prints_written(), 1u) << "nothing more to write";
}

// The machine hands its pages out as dots and makes no picture of its own: without the
// host's hook a print keeps its bytes alone.
TEST_F(PrinterTest, WithoutAPictureHookAPrintSavesItsBytesAlone)
{
    pc::set_print_picture_hook(nullptr);
    std::array<std::array<uint8_t, 80>, 3> planes = {};
    planes[2].fill(0x0F);
    send(line(planes));
    send(closing());
    ASSERT_EQ(pc::printer_prints_written(), 1u);
    EXPECT_EQ(fs::path(pc::printer_print_path(0)).filename(), "PRINT001.PRN");
    EXPECT_EQ(read_host(dir / "prints" / "PRINT001.PRN"), sent);
    EXPECT_FALSE(fs::exists(dir / "prints" / "PRINT001.PNG"));
}

TEST_F(PrinterTest, StatusShowsFaults)
{
    struct Case {
        pc::PrinterFault fault;
        uint8_t bit;
    };
    const Case cases[] = {
        { pc::PrinterFault::NO_PAPER, 0x20 },
        { pc::PrinterFault::IO_ERROR, 0x08 },
        { pc::PrinterFault::TIMEOUT, 0x01 },
    };
    EXPECT_EQ(status(), 0x90) << "not busy and selected";
    EXPECT_EQ(status(1) & 0x01, 0x01) << "no second printer: time-out";
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault));
        // Without a byte count the fault shows at once, before anything is sent.
        pc::printer_set_fault(c.fault);
        EXPECT_EQ(status() & 0x29, c.bit) << "before printing";
        pc::printer_set_fault(pc::PrinterFault::READY);
        EXPECT_EQ(status(), 0x90);

        // After 100 bytes the printer fails: the 101st byte is refused.
        pc::printer_set_fault(c.fault, 100);
        // Drops the bytes of the previous case, so the size below counts this case alone.
        sent.clear();
        std::vector<uint8_t> page;
        // Three lines are 729 bytes, far more than the 100 allowed, so the fault strikes in the
        // middle of the first line.
        for (int i = 0; i < 3; ++i) {
            auto l = line({});
            page.insert(page.end(), l.begin(), l.end());
        }
        // Refusals add up over the cases, so the test compares with the value before sending. The
        // increase is exactly one because send stops at the first refused byte.
        const uint64_t refused = pc::printer_bytes_refused();
        EXPECT_EQ(send(page) & 0x29, c.bit);
        EXPECT_EQ(sent.size(), 100u);
        EXPECT_EQ(pc::printer_bytes_refused(), refused + 1) << "the 101st, counted";
        EXPECT_EQ(status() & 0x29, c.bit);
        pc::printer_set_fault(pc::PrinterFault::READY);
    }
}

} // namespace
