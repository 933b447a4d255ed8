// The custom brush made from a frame of the picture: trimming, the hot spot in the middle,
// the holes kept, and the brush drawing afterwards.
#include "tools/brush_capture.h"

#include "draw/brush.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "tests/draw/draw_fixture.h"

class BrushCaptureTest : public DrawFixture {
protected:
    // Sets the pixels one by one, without a brush, so the picture to capture does not depend on
    // the shape drawing that the tests check.
    static void put_picture(const std::string& rows, int left, int top, int colour)
    {
        for (auto [x, y] : picture_pixels(rows, left, top))
            set_screen_pixel(x, y, colour);
    }
};

TEST_F(BrushCaptureTest, TheBrushIsTheFramedPixelsTrimmedAroundItsMiddle)
{
    // The frame includes its edges: the cut case has columns 100 to 104 and rows 50 to 52, and a
    // frame from x 102 down to y 51 keeps 3 columns and 2 rows. The hot spot is (size - 1) / 2
    // rounded down on each axis, counted after trimming: 5 by 4 gives (2, 1), and the full 27 by
    // 13 frame gives (13, 6).
    struct Case {
        const char* name;
        std::string rows; // placed at (100, 50)
        int colour;
        int x0, y0, x1, y1; // the frame
        std::string brush; // what the brush stamps, trimmed
        int hot_x, hot_y;
    };
    // clang-format off
    const Case cases[] = {
        {"one pixel of colour 5", "X", 5, 87, 44, 113, 56, "X", 0, 0},
        {"an L with a dot in its corner", "X..../X..../X.X../XXXXX", 8, 90, 45, 116, 57,
         "X..../X..../X.X../XXXXX", 2, 1},
        {"a diagonal: holes at both ends of its rows", "X.../.X../..X./...X", 1, 99, 49, 110, 60,
         "X.../.X../..X./...X", 1, 1},
        {"cut by the frame on the left and at the bottom", "XXXXX/XXXXX/XXXXX", 3, 102, 40, 120, 51,
         "XXX/XXX", 1, 0},
        {"a frame full of a checkerboard",
         "X.X.X.X.X.X.X.X.X.X.X.X.X.X/.X.X.X.X.X.X.X.X.X.X.X.X.X./X.X.X.X.X.X.X.X.X.X.X.X.X.X/"
         ".X.X.X.X.X.X.X.X.X.X.X.X.X./X.X.X.X.X.X.X.X.X.X.X.X.X.X/.X.X.X.X.X.X.X.X.X.X.X.X.X./"
         "X.X.X.X.X.X.X.X.X.X.X.X.X.X/.X.X.X.X.X.X.X.X.X.X.X.X.X./X.X.X.X.X.X.X.X.X.X.X.X.X.X/"
         ".X.X.X.X.X.X.X.X.X.X.X.X.X./X.X.X.X.X.X.X.X.X.X.X.X.X.X/.X.X.X.X.X.X.X.X.X.X.X.X.X./"
         "X.X.X.X.X.X.X.X.X.X.X.X.X.X", 15, 100, 50, 126, 62,
         "X.X.X.X.X.X.X.X.X.X.X.X.X.X/.X.X.X.X.X.X.X.X.X.X.X.X.X./X.X.X.X.X.X.X.X.X.X.X.X.X.X/"
         ".X.X.X.X.X.X.X.X.X.X.X.X.X./X.X.X.X.X.X.X.X.X.X.X.X.X.X/.X.X.X.X.X.X.X.X.X.X.X.X.X./"
         "X.X.X.X.X.X.X.X.X.X.X.X.X.X/.X.X.X.X.X.X.X.X.X.X.X.X.X./X.X.X.X.X.X.X.X.X.X.X.X.X.X/"
         ".X.X.X.X.X.X.X.X.X.X.X.X.X./X.X.X.X.X.X.X.X.X.X.X.X.X.X/.X.X.X.X.X.X.X.X.X.X.X.X.X./"
         "X.X.X.X.X.X.X.X.X.X.X.X.X.X", 13, 6},
        {"colour 0 only: an empty brush", "", 0, 100, 50, 126, 62, "", 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the mode blanks the screen, so nothing of the case before lies inside this
        // frame.
        set_video_mode(9);
        put_picture(c.rows, 100, 50, c.colour);
        capture_brush(int16_t(c.x0), int16_t(c.y0), int16_t(c.x1), int16_t(c.y1));
        EXPECT_EQ(brush.selected_brush, CUSTOM_BRUSH);
        // Capturing selects the custom slot but leaves no brush active; a caller that wants to
        // draw with it has to activate it, as the next test does.
        EXPECT_EQ(brush.active_brush, 0);
        const BrushShape custom = shape_entry(CUSTOM_BRUSH);
        EXPECT_EQ(custom.length, 260) << "the record keeps its length";
        EXPECT_EQ(custom.hot_x, c.hot_x);
        EXPECT_EQ(custom.hot_y, c.hot_y);
        // The following record must stay where it was however small the captured brush is.
        EXPECT_EQ(shape_entry_offset(CUSTOM_BRUSH + 1), shape_entry_offset(CUSTOM_BRUSH) + 260);

        // Stamped in colour 15 elsewhere, with its hot spot on (200, 120).
        set_video_mode(9);
        select_pattern(15);
        draw_shape(CUSTOM_BRUSH, 200, 120);
        // Stamping puts the hot spot on the given point, so the top-left corner lies that far up
        // and left: (198, 119) for the L with hot spot (2, 1). The empty brush must leave the
        // screen blank.
        EXPECT_EQ(pixels_not(0), picture_pixels(c.brush, 200 - c.hot_x, 120 - c.hot_y));
    }
}

TEST_F(BrushCaptureTest, TheCapturedBrushDrawsLinesAsAnyBrush)
{
    put_picture("XX/.X", 50, 50, 6);
    capture_brush(37, 44, 63, 56);
    brush.active_brush = CUSTOM_BRUSH;
    brush.brush_on = 1;
    select_brush();
    // Blanked after the capture, so that only the line's pixels are left to compare.
    set_video_mode(9);
    draw_line(100, 100, 110, 100);
    // The hot spot (0, 0) is the top-left pixel: the top row is a line from 100 to 111,
    // the bottom one from 101 to 111.
    Pixels expected;
    for (int x = 100; x <= 111; ++x)
        expected.emplace_back(x, 100);
    // The hole at the brush's lower left shows only at (100, 101), under the first stamp; further
    // on, the right column of the stamp before fills it. The pixels are listed row by row because
    // the comparison depends on order.
    for (int x = 101; x <= 111; ++x)
        expected.emplace_back(x, 101);
    EXPECT_EQ(pixels_not(0), expected);
}
