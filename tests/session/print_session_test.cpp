// Printing as a user meets it: "+" or the Print cell, the confirmation, the bytes the
// printer receives for a picture and palette, the picture the printer makes of them, and
// the ways a print ends early: a key or a button, a printer error, a printer not ready.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "host/png_file.h"
#include "host/png_read.h"
#include "machine/printer.h"
#include "tests/session/paint_session_fixture.h"
#include "tools/settings/tool_settings.h"
#include "tools/tool_menu.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Hardware = std::array<uint8_t, 16>;

constexpr size_t LINE_BYTES = 243;

// The dot table as printed for the user: by cell position upper left, upper right, lower
// left, lower right, the masks of planes 0, 1 and 2.
// clang-format off
constexpr uint16_t MASKS[4][3] = {
    {0xF8F0, 0xCECE, 0xAAAA},
    {0xF538, 0xFF4C, 0xBF28},
    {0xFDF8, 0xFF8C, 0xBFA8},
    {0xF8F0, 0xCECE, 0xAAAA},
};
// clang-format on

constexpr Hardware IDENTITY = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
// Every index shows another colour: black becomes white, white becomes red, and so on.
constexpr Hardware CHANGED = { 15, 9, 4, 14, 2, 0, 11, 5, 1, 12, 3, 10, 7, 8, 6, 13 };

// A picture of every colour index that differs from each neighbour and from its mirror
// images, so a print turned, flipped or shifted by one dot shows as wrong bytes.
int test_colour(int x, int y) { return (x * 7 + y * 3 + x / 8 + y / 5) & 15; }

// What the printer must get for the test picture under `palette`: `rows` picture rows of two
// print lines each, worked out dot by dot from the table.
Bytes expected_lines(const Hardware& palette, int rows)
{
    Bytes out;
    for (int y = 0; y < rows; ++y)
        for (int lower = 0; lower < 2; ++lower) {
            std::array<uint8_t, LINE_BYTES> line = { 0x1B, 'C', 'P' };
            for (int x = 0; x < 320; ++x) {
                const int h = palette[size_t(test_colour(x, y))];
                for (int side = 0; side < 2; ++side)
                    for (int plane = 0; plane < 3; ++plane)
                        if (MASKS[2 * lower + side][plane] & (1 << h)) {
                            const int dot = 2 * x + side;
                            line[size_t(3 + 80 * plane + dot / 8)] |= uint8_t(0x80 >> (dot % 8));
                        }
            }
            out.insert(out.end(), line.begin(), line.end());
        }
    return out;
}
Bytes with_closing_line(Bytes lines)
{
    lines.insert(lines.end(), LINE_BYTES, 0);
    return lines;
}

Bytes read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

} // namespace

class PrintSessionTest : public PaintSessionFixture {
protected:
    // The menu, the test picture in picture_copy under `palette`, and picture mode with
    // Point, whose single dots show whether the tool goes on after a print.
    void start_in_picture_mode(const Hardware& palette = IDENTITY)
    {
        start_to_menu();
        put_test_picture(palette);
        key("Space", 600);
        key("p", 400);
        park();
    }
    void put_test_picture(const Hardware& palette)
    {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                uint8_t& b = picture_copy()[8192 * (y % 4) + 160 * (y / 4) + x / 2];
                const int c = test_colour(x, y);
                b = x % 2 ? uint8_t((b & 0xF0) | c) : uint8_t((b & 0x0F) | (c << 4));
            }
        std::copy(palette.begin(), palette.end(), raster.picture_palette.begin());
    }
    // Whether the screen and picture_copy both hold the test picture, away from the crosshair.
    bool test_picture_everywhere() const
    {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int c = test_colour(x, y);
                const uint8_t b = picture_copy()[8192 * (y % 4) + 160 * (y / 4) + x / 2];
                if ((x % 2 ? b & 0x0F : b >> 4) != c)
                    return false;
                if (pixel(x, y) != c
                    && !(std::abs(x - pointer.x) <= 3 && std::abs(y - pointer.y) <= 5))
                    return false;
            }
        return true;
    }
    // The print the printer made: its bytes, or none when nothing came out.
    Bytes printed(size_t index = 0) const
    {
        const std::string png = pc::printer_print_path(index);
        if (png.empty())
            return {};
        return read_file(std::filesystem::path(png).replace_extension(".PRN"));
    }
    // A Point dot at (x, y) in colour 15 shows that the tool runs.
    void expect_point_tool_goes_on(int x, int y)
    {
        ASSERT_NE(test_colour(x, y), 15);
        EXPECT_EQ(program.menu_shown, 0) << "still in picture mode";
        EXPECT_EQ(tools.current_tool, &tool_menu[ROW_POINT]);
        touch(x, y);
        park();
        EXPECT_EQ(pixel(x, y), 15) << "Point goes on";
    }
};

TEST_F(PrintSessionTest, PrintSendsThePictureAsTheDotTableGivesItForThePalette)
{
    struct Case {
        const char* what;
        const Hardware* palette;
        bool from_menu; // touch Print on the menu and YES, instead of "+" and "y"
    };
    const Case cases[] = {
        { "identity palette, + and y", &IDENTITY, false },
        { "changed palette, + and y", &CHANGED, false },
        { "Print cell and YES touched", &IDENTITY, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.from_menu) {
            start_to_menu();
            put_test_picture(*c.palette);
            touch(239, 115);
        } else {
            start_in_picture_mode(*c.palette);
            key("+", 600);
        }
        EXPECT_EQ(program.menu_shown, 1) << "the confirmation";
        EXPECT_GT(count_seen(32, 52, 287, 59, red()), 40) << "- PRINT SCREEN -";
        EXPECT_GT(count_seen(52, 140, 267, 147, brown()), 40) << "Anything else cancels Print";
        if (c.from_menu)
            touch(150, 118); // the button stays down a while: the print waits for it
        else
            key("y", 0);
        runner->run_ms(2'000);

        ASSERT_EQ(pc::printer_prints_written(), 1u);
        EXPECT_EQ(printed(), with_closing_line(expected_lines(*c.palette, 200)));
        EXPECT_EQ(pc::printer_bytes_refused(), 0u);
        if (c.from_menu) {
            EXPECT_EQ(program.menu_shown, 1) << "back to the menu";
        } else {
            EXPECT_TRUE(test_picture_everywhere()) << "the picture stays as it was";
            expect_point_tool_goes_on(100, 60);
        }
        end_run();
    }
}

// A picture saved under a changed palette and loaded again after the colours went back to the
// start: the print follows the palette the file brought.
TEST_F(PrintSessionTest, APictureLoadedFromItsFilePrintsInThePaletteItWasSavedWith)
{
    start_to_menu();
    put_test_picture(CHANGED);
    key("s", 700);
    key("S", 500);
    runner->type("T");
    runner->run_ms(100);
    key("Enter", 1'500);
    ASSERT_TRUE(std::filesystem::exists(disk / "T.PIC"));
    key("Space", 800);

    // The start colours and an empty picture, then Store, Load, "T".
    std::fill_n(picture_copy(), PICTURE_COPY_BYTES, uint8_t(0));
    std::copy(IDENTITY.begin(), IDENTITY.end(), raster.picture_palette.begin());
    key("s", 700);
    key("L", 500);
    runner->type("T");
    runner->run_ms(100);
    key("Enter", 1'500);
    ASSERT_EQ(program.menu_shown, 0) << "the loaded picture, in picture mode";
    key("+", 600);
    key("y", 2'000);
    ASSERT_EQ(pc::printer_prints_written(), 1u);
    EXPECT_EQ(printed(), with_closing_line(expected_lines(CHANGED, 200)));
}

TEST_F(PrintSessionTest, ThePrintedPageShowsThePictureUprightTwoByTwoDotsAPixel)
{
    start_in_picture_mode(CHANGED);
    key("+", 600);
    key("y", 2'000);
    host::RgbImage page;
    ASSERT_TRUE(host::read_png(pc::printer_print_path(0), page));
    ASSERT_EQ(page.width, 640);
    ASSERT_EQ(page.height, 400);
    // A set dot lets its plane's primary show: plane 0 red, 1 green, 2 blue.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            const int h = CHANGED[size_t(test_colour(x / 2, y / 2))];
            const uint16_t* masks = MASKS[2 * (y % 2) + x % 2];
            const Rgb dot = { uint8_t(masks[0] & (1 << h) ? 255 : 0),
                uint8_t(masks[1] & (1 << h) ? 255 : 0), uint8_t(masks[2] & (1 << h) ? 255 : 0) };
            const uint8_t* p = &page.rgb[(size_t(y) * 640 + size_t(x)) * 3];
            ASSERT_EQ((Rgb { p[0], p[1], p[2] }), dot) << "dot " << x << ", line " << y;
        }
}

TEST_F(PrintSessionTest, AKeyOrAButtonStopsAfterTheRowInPrintWithTheClosingLine)
{
    // A row takes about 5.3 ms to print, half of it each raster line: stops 1.8 ms apart
    // land at least once in each line of a row.
    struct Case {
        double after_ms; // from YES to the stop
        bool key; // "," (which would otherwise end picture mode), or button 0 held
    };
    const Case cases[] = { { 400, true }, { 401.8, true }, { 403.6, true }, { 300, false } };
    start_in_picture_mode();
    size_t print = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after_ms);
        key("+", 600);
        key("y", c.after_ms);
        if (c.key) {
            key(",", 1'000);
        } else {
            runner->press(0);
            runner->run_ms(200);
            runner->release(0);
            runner->run_ms(800);
        }
        const Bytes bytes = printed(print++);
        ASSERT_EQ(bytes.size() % (2 * LINE_BYTES), LINE_BYTES) << "whole rows and one line more";
        const int rows = int(bytes.size() / (2 * LINE_BYTES));
        EXPECT_GT(rows, 0);
        EXPECT_LT(rows, 200) << "stopped early";
        EXPECT_EQ(bytes, with_closing_line(expected_lines(IDENTITY, rows)));
        EXPECT_EQ(program.menu_shown, 0) << "the key was taken: it did not end picture mode";
        EXPECT_TRUE(test_picture_everywhere());
    }
    expect_point_tool_goes_on(100, 60);
}

TEST_F(PrintSessionTest, CancellingTheConfirmationSendsNothing)
{
    struct Case {
        const char* answer; // a key, or nullptr for a touch on the word NO
    };
    for (const Case c : { Case { "n" }, Case { nullptr } }) {
        SCOPED_TRACE(c.answer ? c.answer : "touch on NO");
        start_in_picture_mode();
        key("+", 600);
        if (c.answer)
            key(c.answer, 1'000);
        else
            touch(150, 155);
        park();
        EXPECT_TRUE(test_picture_everywhere());
        expect_point_tool_goes_on(100, 60);
        end_run(); // a print in progress would come out now
        EXPECT_EQ(pc::printer_prints_written(), 0u);
        EXPECT_EQ(pc::printer_bytes_refused(), 0u);
    }
}

TEST_F(PrintSessionTest, APrinterNotReadyGivesOnlyTheErrorTone)
{
    for (const pc::PrinterFault fault :
        { pc::PrinterFault::NO_PAPER, pc::PrinterFault::IO_ERROR }) {
        SCOPED_TRACE(int(fault));
        start_in_picture_mode();
        pc::printer_set_fault(fault);
        runner->start_sound();
        key("+", 1'000);
        EXPECT_GT(sound_edges(), 300) << "the error tone";
        EXPECT_EQ(program.menu_shown, 0) << "no confirmation";
        EXPECT_TRUE(test_picture_everywhere());
        EXPECT_EQ(pc::printer_bytes_refused(), 0u) << "nothing sent";
        expect_point_tool_goes_on(100, 60);
        end_run();
        EXPECT_EQ(pc::printer_prints_written(), 0u);
    }
}

TEST_F(PrintSessionTest, APrinterErrorStopsAtOnceWithTheErrorToneAndNoClosingLine)
{
    struct Case {
        pc::PrinterFault fault;
        uint64_t after_bytes; // 0: a time-out from the start, which the status check lets by
    };
    const Case cases[] = {
        { pc::PrinterFault::IO_ERROR, 1'000 },
        { pc::PrinterFault::NO_PAPER, 40'000 },
        { pc::PrinterFault::TIMEOUT, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after_bytes);
        start_in_picture_mode();
        pc::printer_set_fault(c.fault, c.after_bytes);
        key("+", 600);
        EXPECT_EQ(program.menu_shown, 1) << "the confirmation";
        runner->start_sound();
        key("y", 2'000);
        EXPECT_GT(sound_edges(), 300) << "the error tone";
        EXPECT_EQ(pc::printer_bytes_refused(), 1u) << "nothing after the failing byte";
        EXPECT_TRUE(test_picture_everywhere());
        expect_point_tool_goes_on(100, 60);
        end_run();
        const Bytes lines = expected_lines(IDENTITY, 200);
        EXPECT_EQ(printed(), Bytes(lines.begin(), lines.begin() + long(c.after_bytes)));
        EXPECT_EQ(pc::printer_prints_written(), c.after_bytes ? 1u : 0u);
    }
}
