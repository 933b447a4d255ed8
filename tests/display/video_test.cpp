// Video modes and pages as a user gets them: which modes reach the BIOS, the page layout
// of mode 9, clears and fills, the picture's trip to picture_copy and back, the packed
// menu area, blanking, and the switches into and out of the picture display.
#include "display/video.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/paint/picture_pages.h"
#include "display/raster.h"
#include "draw/brush.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "show/show_main.h"
#include "tools/settings/tool_settings.h"

namespace {

// Counts the mode sets that reach the BIOS, then passes them on.
struct BiosWatch {
    int mode_sets = 0;
};
BiosWatch bios_watch;
// The BIOS's own video handler is parked at this vector in SetUp, so the counting routine can sit
// on 0x10 and still pass calls on.
constexpr uint8_t MOVED_VIDEO_VECTOR = 0x71;

void counting_video_service(pc::Registers& r)
{
    // AH holds the BIOS function number and 0 is "set mode". Other calls, such as the mode query
    // in bios_video_mode, pass through uncounted.
    if (r.ah() == 0x00)
        ++bios_watch.mode_sets;
    // The same registers go on by reference, so whatever the BIOS returns in them reaches the
    // original caller.
    pc::call_vector(MOVED_VIDEO_VECTOR, r);
}

// Asks the BIOS itself through function 0x0F, which returns the mode in AL. This checks the
// machine independently of video.current_video_mode.
uint8_t bios_video_mode()
{
    pc::Registers r;
    r.ax = 0x0F00;
    pc::interrupt(0x10, r);
    return r.al();
}

class VideoPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc::machine_power_on({ .time_of_day_ticks = 0 });
        reset_program_state(PAINT_PROGRAM);
        bios_watch = {};
        // Copy the old vector before replacing it. In the other order 0x71 would lead back to
        // counting_video_service, which would then call itself without end.
        pc::set_vector(MOVED_VIDEO_VECTOR, pc::get_vector(0x10));
        pc::set_vector(0x10, { .routine = counting_video_service });
    }
    // Runs even when a failed ASSERT leaves a test early, so frame capture doesn't stay on for the
    // next test.
    void TearDown() override { pc::video_capture_frames(false); }

    // Lets simulated time pass in small steps until the given number of frame times has gone by;
    // the last step may end a little past the mark.
    static void run_frames(int frames)
    {
        uint64_t end = pc::now() + uint64_t(frames) * pc::FRAME_TICKS;
        while (pc::now() < end)
            pc::cpu_delay(1'000);
    }
};

TEST_F(VideoPageTest, SameModeAgainOnlyClearsTheScreen)
{
    set_video_mode(9);
    ASSERT_EQ(bios_watch.mode_sets, 1);
    EXPECT_EQ(bios_video_mode(), 9);
    // A non-zero fill makes the clear visible: the second call must zero all of it while the BIOS
    // count stays at 1.
    std::memset(screen(), 0x5A, 32'768);
    set_video_mode(9);
    EXPECT_EQ(bios_watch.mode_sets, 1);
    for (int i = 0; i < 32'768; ++i)
        ASSERT_EQ(screen()[i], 0) << "byte " << i;
}

TEST_F(VideoPageTest, OnlyKnownModesAreSetAndRecorded)
{
    struct Case {
        uint16_t mode;
        bool set;
    };
    const Case cases[] = { { 1, true }, { 3, true }, { 4, true }, { 9, true }, { 10, true },
        { 5, false }, { 7, false }, { 8, false }, { 11, false }, { 0x13, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // Mode 6 is in none of the cases, so no case asks for the mode already set, and a refused
        // mode is recognised by the 6 left in current_video_mode.
        set_video_mode(6);
        // Zeroed after the switch to mode 6, so only the case's own mode set is counted.
        bios_watch = {};
        set_video_mode(c.mode);
        EXPECT_EQ(bios_watch.mode_sets, c.set ? 1 : 0);
        EXPECT_EQ(video.current_video_mode, c.set ? c.mode : 6);
    }
}

TEST_F(VideoPageTest, ModeNinePixelsLieWhereThePageLayoutPutsThem)
{
    set_video_mode(9);
    struct Case {
        int x, y;
        uint32_t byte;
        uint8_t mask;
    };
    // Line y lies in bank y % 4, banks 0x2000 apart, at 160 bytes for each earlier line of that
    // bank. Two pixels share a byte, the even x in the high half. For (319, 199): 199 = 4 * 49 +
    // 3, so bank 3 at 0x6000, plus 49 * 160, plus 319 / 2 = 159, with the low half 0x0F.
    const Case cases[] = {
        { 0, 0, 0, 0xF0 },
        { 1, 0, 0, 0x0F },
        { 318, 0, 159, 0xF0 },
        { 319, 0, 159, 0x0F },
        { 0, 4, 160, 0xF0 },
        { 0, 5, 0x2000 + 160, 0xF0 },
        { 7, 3, 0x6000 + 3, 0x0F },
        { 319, 199, 0x6000 + 49 * 160 + 159, 0x0F },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << ", " << c.y);
        EXPECT_EQ(uint32_t(video.row_offset[c.y] + video.byte_of_x[c.x]), c.byte);
        EXPECT_EQ(video.pixel_mask[c.x & video.parity_mask], c.mask);
    }
    EXPECT_EQ(video.max_x, 319);
    EXPECT_EQ(video.max_y, 199);
}

TEST_F(VideoPageTest, FillScreenWritesWordsLowByteFirst)
{
    set_video_mode(9);
    fill_screen(0x12AB);
    for (int i = 0; i < 32'768; i += 2) {
        ASSERT_EQ(screen()[i], 0xAB) << "byte " << i;
        ASSERT_EQ(screen()[i + 1], 0x12) << "byte " << i + 1;
    }
}

TEST_F(VideoPageTest, PictureCopyTakesAndGivesBackTheWholePage)
{
    set_video_mode(9);
    // i * 7 alone repeats every 256 bytes; adding i >> 8 makes each 256-byte block differ, so a
    // block copied to the wrong place shows up.
    for (int i = 0; i < 32'768; ++i)
        screen()[i] = uint8_t(i * 7 + (i >> 8));
    save_screen();
    // Wipes the screen so that the bytes found afterwards can only come from picture_copy.
    fill_screen(0);
    restore_screen();
    for (int i = 0; i < 32'768; ++i)
        ASSERT_EQ(screen()[i], uint8_t(i * 7 + (i >> 8))) << "byte " << i;
    clear_picture_copy();
    restore_screen();
    for (int i = 0; i < 32'768; ++i)
        ASSERT_EQ(screen()[i], 0) << "byte " << i;
}

TEST_F(VideoPageTest, MenuAreaComesBackFromItsPackedCopy)
{
    set_video_mode(9);
    // Colours 0 to 3 in every pixel, different in every line.
    for (int y = 0; y < 200; ++y)
        for (int b = 0; b < 160; ++b)
            screen()[video.row_offset[y] + b] = uint8_t(((y + b) & 3) << 4 | ((y * 3 + b) & 3));
    auto before = std::make_unique<uint8_t[]>(32'768);
    std::memcpy(before.get(), screen(), 32'768);
    save_menu_area();
    EXPECT_EQ(video.menu_copy_end, MENU_COPY_END);
    // Colour 15 can't come out of a copy with two bits a pixel, so 0xFF marks the lines that
    // restore_menu_area left alone.
    fill_screen(0xFFFF);
    restore_menu_area();
    for (int y = 0; y < 200; ++y)
        for (int b = 0; b < 160; ++b) {
            uint32_t i = video.row_offset[y] + b;
            bool in_menu = y >= 10 && y <= 130;
            ASSERT_EQ(screen()[i], in_menu ? before[i] : 0xFF) << "line " << y << " byte " << b;
        }
}

TEST_F(VideoPageTest, MenuAreaPacksFourPixelsToAByte)
{
    set_video_mode(9);
    uint8_t* line = screen() + video.row_offset[10];
    line[0] = 0x12; // pixels 1, 2
    line[1] = 0x30; // pixels 3, 0
    line[2] = 0x7F; // pixels 7, 15: only the low two bits are kept
    line[3] = 0xC1;
    save_menu_area();
    EXPECT_EQ(menu_copy()[0], 0x6C); // 1 * 64 + 2 * 16 + 3 * 4 + 0
    EXPECT_EQ(menu_copy()[1], 0xF1); // 3, 3, 0, 1
    restore_menu_area();
    // Packing loses the high two bits of each pixel: 7 and 15 both return as 3, and 12 and 1
    // return as 0 and 1.
    EXPECT_EQ(line[2], 0x33);
    EXPECT_EQ(line[3], 0x01);
}

TEST_F(VideoPageTest, DisplayOffBlanksTheFrameAndKeepsTheVideoMemory)
{
    set_video_mode(9);
    write_picture_palette();
    fill_screen(0xFFFF);
    pc::video_capture_frames(true);
    display_off();
    // Several frame times pass so that the last captured frame was drawn after the display went
    // off.
    run_frames(3);
    auto frame = std::make_unique<pc::Frame>();
    ASSERT_TRUE(pc::video_last_frame(*frame));
    for (int y : { 0, 100, 199 })
        for (int x : { 0, 319 })
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(frame->rgb[y][x][c], 0) << y << ", " << x;
    // Only the output is black; the fill is still in video memory, which is why display_on needs
    // no redraw.
    EXPECT_EQ(screen()[100], 0xFF);
    display_on();
    run_frames(3);
    ASSERT_TRUE(pc::video_last_frame(*frame));
    EXPECT_EQ(frame->rgb[100][100][0], 0xFF); // white
    EXPECT_EQ(frame->rgb[100][100][1], 0xFF);
    EXPECT_EQ(frame->rgb[100][100][2], 0xFF);
}

TEST_F(VideoPageTest, ShowPictureBringsBackThePictureWhenTheMenuCoveredIt)
{
    install_interrupts();
    set_video_mode(9);
    for (int i = 0; i < 32'768; ++i)
        picture_copy()[i] = uint8_t(i);
    fill_screen(0x2222); // a menu screen
    // Tells show_picture that a menu has covered the picture, so it must be fetched from
    // picture_copy.
    program.menu_stale = 1;
    bios_watch = {};
    show_picture();
    EXPECT_EQ(raster.schedule, schedule_plain);
    EXPECT_EQ(bios_watch.mode_sets, 0); // mode 9 already set: a clear
    EXPECT_EQ(video.zoom_active, 0);
    for (int i = 0; i < 32'768; ++i)
        ASSERT_EQ(screen()[i], uint8_t(i)) << "byte " << i;

    // A second pass with the picture still on the screen leaves it alone.
    program.menu_stale = 0;
    // picture_copy holds 0 at this byte, so a repeated copy would overwrite the 0x99.
    screen()[0] = 0x99;
    show_picture();
    EXPECT_EQ(screen()[0], 0x99);
}

TEST_F(VideoPageTest, PictureDisplaySetsTheModeOnlyInThePaintProgram)
{
    struct Case {
        const ProgramInfo* program;
        int mode_sets;
    };
    const Case cases[] = { { &PAINT_PROGRAM, 1 }, { &SHOW_PROGRAM, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program->name);
        // SetUp selected the paint program; each case resets the state for its own.
        reset_program_state(*c.program);
        set_video_mode(1); // the magnified view's text mode
        picture_copy()[5] = 0x42;
        // Cleared after the switch to mode 1, which would otherwise count as a mode set of
        // enter_picture_display.
        bios_watch = {};
        enter_picture_display();
        EXPECT_EQ(bios_watch.mode_sets, c.mode_sets);
        // The picture reaches the screen in both programs, whether or not the mode was set.
        EXPECT_EQ(screen()[5], 0x42);
    }
}

TEST_F(VideoPageTest, LeavePictureSavesTheScreenUnlessTheMagnifiedViewIsOn)
{
    struct Case {
        uint8_t zoom_active;
        uint8_t copy_after;
    };
    const Case cases[] = { { 0, 0x77 }, { 0xFF, 0x11 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom_active " << int(c.zoom_active));
        set_video_mode(9);
        // The copy starts as 0x11 and the screen as 0x77, so the copy's bytes afterwards tell
        // whether leave_picture saved the screen.
        std::memset(picture_copy(), 0x11, PICTURE_COPY_BYTES);
        fill_screen(0x7777);
        video.zoom_active = c.zoom_active;
        // Drawing state that leave_picture must switch off in both cases, with or without the
        // magnified view.
        draw.xor_mode = 1;
        draw.spray_active = 0xFF;
        draw.mirror_active = MIRROR_HORIZONTAL | MIRROR_VERTICAL;
        brush.active_brush = 3;
        brush.brush_on = 1;
        leave_picture();
        EXPECT_EQ(picture_copy()[0], c.copy_after);
        EXPECT_EQ(picture_copy()[PICTURE_COPY_BYTES - 1], c.copy_after);
        EXPECT_EQ(video.zoom_active, 0);
        EXPECT_EQ(draw.xor_mode, 0);
        EXPECT_EQ(draw.spray_active, 0);
        EXPECT_EQ(draw.mirror_active, 0);
        EXPECT_EQ(brush.active_brush, 0);
        EXPECT_EQ(brush.brush_on, 0);
    }
}

TEST_F(VideoPageTest, ZoomOnShowsTheMagnifiedViewAndZoomOffBringsThePictureBack)
{
    install_interrupts();
    set_video_mode(9);
    // The picture: colour 4 everywhere but colour 9 at (150, 90); 4 shows black, 9 white.
    std::memset(picture_copy(), 0x44, PICTURE_COPY_BYTES);
    // Byte 75 of the line holds pixels 150 and 151: the high half 9 is the pointer's pixel, the
    // low half 4 its right neighbour.
    picture_copy()[video.row_offset[90] + 75] = 0x94;
    raster.picture_palette[4] = 0;
    raster.picture_palette[9] = 15;
    pointer.x = pointer.prev_x = 150;
    pointer.y = pointer.prev_y = 90;
    // Differs from the pointer's position, so the reference values below can only come from the
    // stylus.
    tablet.tablet_x = 210;
    tablet.tablet_y = 120;

    // Zoom on from the menu: text mode 1, the pointer's pixel in column 20, row 12, and the
    // stylus's place the reference of the relative movement.
    program.menu_stale = 1;
    tools.zoom_setting = 0xFF;
    bios_watch = {};
    show_picture();
    EXPECT_EQ(bios_watch.mode_sets, 1);
    EXPECT_EQ(bios_video_mode(), 1);
    EXPECT_EQ(video.zoom_active, 0xFF);
    EXPECT_EQ(pointer.ref_x, 210);
    EXPECT_EQ(pointer.ref_y, 120);
    // A 40-column text row takes 80 bytes, a character and an attribute for each cell, so this is
    // offset 960 + 40 = 1000.
    const uint8_t* pointer_cell = screen() + 80 * 12 + 2 * 20;
    EXPECT_EQ(pointer_cell[0], 0xDB);
    // The full block 0xDB shows only its foreground colour, here picture_palette[9] = 15; the cell
    // to the left shows picture_palette[4] = 0.
    EXPECT_EQ(pointer_cell[1], 15);
    EXPECT_EQ(pointer_cell[-2], 0xDB);
    EXPECT_EQ(pointer_cell[-1], 0);

    // The tool ends and Zoom is switched off by key: the next pass sets mode 9 again, loads
    // the picture palette and puts the picture back from picture_copy.
    leave_picture();
    // The screen holds text cells at this point, so saving it would have destroyed the picture in
    // the copy.
    EXPECT_EQ(picture_copy()[video.row_offset[90] + 75], 0x94);
    // With no stale menu, the return to mode 9 has to follow from the zoom change alone.
    program.menu_stale = 0;
    tools.zoom_setting = 0;
    bios_watch = {};
    show_picture();
    EXPECT_EQ(bios_watch.mode_sets, 1);
    EXPECT_EQ(bios_video_mode(), 9);
    EXPECT_EQ(video.zoom_active, 0);
    for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
        ASSERT_EQ(screen()[i], picture_copy()[i]) << "byte " << i;
    pc::video_capture_frames(true);
    run_frames(3);
    auto frame = std::make_unique<pc::Frame>();
    ASSERT_TRUE(pc::video_last_frame(*frame));
    for (int channel = 0; channel < 3; ++channel) {
        // Pixel 150 has colour 9, shown white, and pixel 151 colour 4, shown black, which proves
        // that the picture palette is loaded.
        EXPECT_EQ(frame->rgb[90][150][channel], 0xFF) << channel;
        EXPECT_EQ(frame->rgb[90][151][channel], 0x00) << channel;
    }
}

} // namespace
