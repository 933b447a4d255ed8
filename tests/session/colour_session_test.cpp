// The colour menu and the pattern editor as a user meets them: the palette bands of their
// screens in every frame, choosing colours and resetting them, painting and replacing a
// pattern and drawing and filling with it, the ways out; and the border the monitor shows
// around the picture in the colour of palette entry 0.
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/program/program.h"
#include "host/screen_layout.h"
#include "tests/session/paint_session_fixture.h"

namespace {

using Palette16 = std::array<int, 16>;
constexpr Palette16 IDENTITY = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
// The menu colours: black, green, red, brown for indices 0 to 3.
constexpr Palette16 MENU = { 0, 2, 4, 6, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };

int swatch_left(int k) { return 8 + 19 * (k % 16); }
int swatch_top(int k) { return k < 16 ? 175 : 187; }
int block_left(int c) { return c % 4 * 80; }
int block_top(int c) { return c / 4 * 21; }

// The pattern editor's cell n: 12 x 12 pixels inside the lines of a 15-pixel grid at (129, 107).
int cell_left(int n) { return 131 + 15 * (n % 4); }
int cell_top(int n) { return 109 + 15 * (n / 4); }

} // namespace

class ColourSessionTest : public PaintSessionFixture {
protected:
    // Runs to the end of the frame under way: the runner's frame is then the one just ended.
    void next_frame()
    {
        runner->run_until((runner->time_ticks() / pc::FRAME_TICKS + 1) * pc::FRAME_TICKS);
    }
    // Pixels of rows y0 to y1 that the frame does not show in their index's colour under
    // `palette` (indices 0 to 3 only where `menu_only`).
    int band_mismatches(int y0, int y1, const Palette16& palette)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < 320; ++x)
                n += seen(x, y) != rgbi(palette[size_t(pixel(x, y))]);
        return n;
    }
    void touch_swatch(int k) { touch(swatch_left(k) + 9, swatch_top(k) + 6); }
    void touch_block(int c) { touch(block_left(c) + 40, block_top(c) + 9); }
    // The marker, a triangle in exclusive-or at the top-right corner of a block or a swatch.
    bool block_marked(int c) const { return pixel(block_left(c) + 78, block_top(c) + 1) == 15 - c; }
    bool swatch_marked(int k) const { return pixel(swatch_left(k) + 18, swatch_top(k) + 1) != 0; }
    int marked_swatches() const
    {
        int n = 0;
        for (int k = 0; k < 32; ++k)
            n += swatch_marked(k);
        return n;
    }
    // Between the colour menu's texts and its swatch strip, and between the pattern editor's
    // Esc line and its grid: the crosshair stays off what the tests look at.
    void park_in_colour_menu() { land(300, 167); }
    void park_in_pattern_editor() { land(40, 94); }
    // Colour index c gets hardware colour h, chosen as the user does.
    void give_colour(int c, int h)
    {
        touch_swatch(c);
        touch_block(h);
    }
    // Whether the phase texts of the pattern editor show: "Select Initial Pattern or Color"
    // begins at x 36 of row 44, "Select Solid Colors to Change Pattern" at x 12.
    bool phase_one_texts() const { return count_pixels(12, 44, 35, 51, 1) == 0; }
    bool phase_two_texts() const { return count_pixels(12, 44, 35, 51, 1) > 10; }
    // The Esc line's rows 72 to 77: the second phase's last text ends at row 71.
    bool esc_line_shown() const { return count_pixels(40, 72, 279, 77, 1) > 40; }
};

TEST_F(ColourSessionTest, ColourMenuShowsItsThreePalettesInEveryFrame)
{
    start_to_menu();
    key("c", 800);
    give_colour(0, 1); // blue
    give_colour(3, 12); // light red: the swatch strip's lines
    park_in_colour_menu();
    Palette16 picture = IDENTITY;
    picture[0] = 1;
    picture[3] = 12;
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE(n);
        next_frame();
        // The grid in the 16 hardware colours, the texts in the menu's, the strip in the picture's.
        ASSERT_EQ(band_mismatches(0, 83, IDENTITY), 0);
        ASSERT_EQ(band_mismatches(92, 159, MENU), 0);
        ASSERT_EQ(band_mismatches(175, 199, picture), 0);
    }
    // Not trivially so: each band has what it is checked for.
    for (int c = 1; c < 16; ++c)
        EXPECT_EQ(seen(block_left(c) + 20, block_top(c) + 9), rgbi(c)) << "block " << c;
    EXPECT_EQ(seen(block_left(0) + 20, block_top(0) + 9), rgbi(0)) << "block 0: the screen";
    EXPECT_GT(count_seen(0, 92, 319, 99, red()), 300) << "Color Selection Menu";
    EXPECT_GT(count_seen(40, 151, 279, 158, brown()), 100) << "Press Esc to Return to Picture";
    EXPECT_EQ(seen(swatch_left(0) + 5, 180), rgbi(1)) << "swatch 0 in its new blue";
    EXPECT_EQ(seen(8, 180), rgbi(12)) << "the strip's lines in index 3's new colour";
}

TEST_F(ColourSessionTest, TouchingABlockColoursTheCurrentIndexFromTheNextFrame)
{
    start_to_menu();
    key("c", 800);
    park_in_colour_menu();
    EXPECT_TRUE(block_marked(15)) << "index 15, current at start, shows hardware colour 15";
    EXPECT_TRUE(swatch_marked(15));

    touch_swatch(2);
    park_in_colour_menu();
    EXPECT_TRUE(swatch_marked(2));
    EXPECT_EQ(marked_swatches(), 1);
    EXPECT_TRUE(block_marked(2)) << "the grid marker follows the index";
    EXPECT_FALSE(block_marked(15));

    // A press on block 9 (light blue): the grid marker moves in the frame in which the press
    // is taken, swatch 2 shows light blue then or in the next frame, and the grid keeps its
    // colours throughout, block 2 included.
    land(block_left(9) + 40, block_top(9) + 9);
    runner->press(0);
    int frames = 0;
    const auto grid_unchanged = [&] {
        return band_mismatches(0, 83, IDENTITY) == 0
            && seen(block_left(2) + 20, block_top(2) + 9) == rgbi(2);
    };
    while (!block_marked(9) && frames < 20) {
        next_frame();
        ++frames;
        ASSERT_TRUE(grid_unchanged()) << "frame " << frames;
    }
    ASSERT_TRUE(block_marked(9)) << "the press was taken";
    EXPECT_FALSE(block_marked(2));
    if (seen(swatch_left(2) + 5, 180) != rgbi(9)) {
        EXPECT_EQ(seen(swatch_left(2) + 5, 180), rgbi(2)) << "the old colour up to the change";
        next_frame();
        EXPECT_TRUE(grid_unchanged());
    }
    EXPECT_EQ(seen(swatch_left(2) + 5, 180), rgbi(9)) << "the next frame at the latest";
    runner->release(0);
    runner->run_ms(300);
    park_in_colour_menu();
    EXPECT_TRUE(grid_unchanged());
    EXPECT_EQ(pixel(swatch_left(2) + 5, 180), 2) << "the swatch keeps its index";
}

TEST_F(ColourSessionTest, TouchesGiveTheBlockUnderThemOrNothingOffTheGrid)
{
    struct Case {
        int x, y;
        int colour; // hardware colour index 6 shows afterwards
    };
    // clang-format off
    const Case cases[] = {
        {0,   0,   0},  {79,  17,  0},   // the top-left block: black
        {80,  0,   1},  {40,  19,  0},   // the gap below a block belongs to it
        {319, 83,  15}, {200, 70,  14},
        {150, 86,  6},  {150, 100, 6},   // between the grid and the texts, on the texts
        {150, 130, 6},  {100, 192, 6},   // "- OR -", the pattern swatches
    };
    // clang-format on
    start_to_menu();
    key("c", 800);
    touch_swatch(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        touch_block(6); // back to brown
        touch(c.x, c.y);
        park_in_colour_menu();
        EXPECT_EQ(seen(swatch_left(6) + 5, 180), rgbi(c.colour));
        EXPECT_TRUE(block_marked(c.colour));
        EXPECT_TRUE(swatch_marked(6)) << "index 6 stays the current one";
        EXPECT_EQ(marked_swatches(), 1);
    }
    // Two indices may show one colour and stay two indices.
    touch_swatch(7);
    touch_block(6);
    park_in_colour_menu();
    EXPECT_EQ(seen(swatch_left(7) + 5, 180), rgbi(6));
    EXPECT_EQ(seen(swatch_left(6) + 5, 180), rgbi(6));
    EXPECT_EQ(pixel(swatch_left(7) + 5, 180), 7);
}

TEST_F(ColourSessionTest, ResetGivesBackTheStartColoursAndTheNumberKeysDoNothing)
{
    start_to_menu();
    key("c", 800);
    give_colour(0, 14);
    give_colour(5, 0);
    give_colour(12, 3);
    park_in_colour_menu();
    EXPECT_EQ(seen(swatch_left(5) + 5, 180), rgbi(0));
    for (const char* ignored : { "1", "8", "!", "x" }) {
        SCOPED_TRACE(ignored);
        key(ignored);
        EXPECT_EQ(program.menu_shown, 1) << "still the colour menu";
        EXPECT_TRUE(swatch_marked(12)) << "the index stays";
    }
    key("r");
    next_frame();
    park_in_colour_menu();
    EXPECT_EQ(band_mismatches(175, 199, IDENTITY), 0) << "the strip in its start colours";
    EXPECT_TRUE(block_marked(12));
    EXPECT_EQ(marked_swatches(), 1);
    give_colour(4, 1);
    touch(100, 142); // the reset line
    park_in_colour_menu();
    EXPECT_EQ(band_mismatches(175, 199, IDENTITY), 0) << "a touch on its line resets too";

    // The picture comes back in the start colours: a stroke of index 4 is red again.
    key("Esc", 800);
    EXPECT_EQ(program.menu_shown, 0) << "Esc leaves for the picture, not the menu";
    stroke(100, 100, 130, 100, 160, 100);
    land(100, 50);
    EXPECT_GT(count_seen(100, 99, 160, 101, rgbi(4)), 50);
}

TEST_F(ColourSessionTest, EveryWayOutReturnsToThePictureWhichShowsTheNewColours)
{
    start_to_menu();
    touch_swatch(20); // a two-colour pattern: entering makes its solid index 4 current
    key("c", 800);
    park_in_colour_menu();
    EXPECT_TRUE(swatch_marked(4));
    EXPECT_EQ(marked_swatches(), 1);
    EXPECT_TRUE(block_marked(4));
    touch_block(13); // index 4 shows light magenta

    // Esc from the menu: straight to picture mode, drawing in index 4, shown light magenta.
    key("Esc", 800);
    EXPECT_EQ(program.menu_shown, 0);
    stroke(60, 60, 130, 60, 200, 60);
    land(100, 150);
    int index_4 = 0;
    for (int x = 60; x <= 200; ++x)
        index_4 += pixel(x, 60) == 4;
    EXPECT_GT(index_4, 130);
    EXPECT_GT(count_seen(60, 59, 200, 61, rgbi(13)), 130);

    // From picture mode by its key, every way out goes back to the picture and the tool.
    for (const char* way : { "Space", "button 1", "Esc line", "Esc" }) {
        SCOPED_TRACE(way);
        key("c", 800);
        EXPECT_EQ(program.menu_shown, 1);
        EXPECT_EQ(seen(block_left(9) + 20, block_top(9) + 9), rgbi(9)) << "the colour menu";
        if (std::string(way) == "button 1") {
            runner->click(1);
            runner->run_ms(800);
        } else if (std::string(way) == "Esc line") {
            touch(150, 155);
            runner->run_ms(400);
        } else {
            key(way, 800);
        }
        EXPECT_EQ(program.menu_shown, 0);
        land(100, 150);
        EXPECT_GT(count_seen(60, 59, 200, 61, rgbi(13)), 130) << "the picture is back";
    }
    EXPECT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING);
}

TEST_F(ColourSessionTest, PatternEditorShowsItsTwoPalettesInEveryFrame)
{
    start_to_menu();
    key("c", 800);
    give_colour(0, 8); // dark grey: the picture band's background
    give_colour(3, 5); // magenta: the grid's lines
    key("Esc", 800);
    key("-", 800);
    Palette16 picture = IDENTITY;
    picture[0] = 8;
    picture[3] = 5;
    for (const char* phase : { "choosing", "painting" }) {
        SCOPED_TRACE(phase);
        park_in_pattern_editor();
        for (int n = 0; n < 60; ++n) {
            SCOPED_TRACE(n);
            next_frame();
            ASSERT_EQ(band_mismatches(0, 80, MENU), 0) << "the texts in the menu's colours";
            ASSERT_EQ(band_mismatches(107, 199, picture), 0) << "grid and strip in the picture's";
        }
        EXPECT_GT(count_seen(0, 0, 319, 15, brown()), 300) << "the title";
        EXPECT_GT(count_seen(32, 26, 287, 33, red()), 200) << "- Pattern Edit -";
        EXPECT_EQ(seen(129, 130), rgbi(5)) << "a grid line";
        EXPECT_EQ(seen(100, 130), rgbi(8)) << "beside the grid";
        key("1"); // colour 0 starts the second phase
    }
}

TEST_F(ColourSessionTest, APaintedPatternReplacesTheTouchedOneAndDrawsAndFillsFromThenOn)
{
    start_to_menu();
    key("-", 800);
    park_in_pattern_editor();
    EXPECT_TRUE(phase_one_texts());
    EXPECT_TRUE(esc_line_shown());
    touch(150, 130); // the grid does nothing in the first phase
    park_in_pattern_editor();
    EXPECT_TRUE(phase_one_texts());

    // Starting from colour 2: the grid shows 16 cells of it, and it is the painting colour.
    touch_swatch(2);
    park_in_pattern_editor();
    EXPECT_TRUE(phase_two_texts());
    EXPECT_FALSE(esc_line_shown()) << "the second phase has no way out but Space";
    for (int n = 0; n < 16; ++n)
        ASSERT_EQ(
            count_pixels(cell_left(n), cell_top(n), cell_left(n) + 11, cell_top(n) + 11, 2), 144)
            << "cell " << n;
    EXPECT_TRUE(swatch_marked(2));

    // Colour 5 paints the diagonal; touching pattern 20 puts the grid in its place.
    touch_swatch(5);
    for (int n : { 0, 5, 10, 15 })
        touch(cell_left(n) + 6, cell_top(n) + 6);
    park_in_pattern_editor();
    EXPECT_TRUE(swatch_marked(5));
    EXPECT_EQ(marked_swatches(), 1);
    for (int n = 0; n < 16; ++n) {
        const int want = n % 5 == 0 ? 5 : 2;
        ASSERT_EQ(
            count_pixels(cell_left(n), cell_top(n), cell_left(n) + 11, cell_top(n) + 11, want), 144)
            << "cell " << n;
    }
    const auto painted = [](int x, int y) { return x % 4 == y % 4 ? 5 : 2; };
    touch_swatch(20);
    park_in_pattern_editor();
    EXPECT_TRUE(phase_one_texts()) << "back to the first phase";
    EXPECT_TRUE(esc_line_shown());
    EXPECT_TRUE(swatch_marked(20));
    EXPECT_EQ(marked_swatches(), 1);
    for (int y = swatch_top(20) + 2; y <= swatch_top(20) + 10; ++y)
        for (int x = swatch_left(20) + 2; x <= swatch_left(20) + 12; ++x)
            ASSERT_EQ(pixel(x, y), painted(x, y)) << "swatch 20 at " << x << "," << y;

    // Esc leaves for the menu, which shows the new pattern too; a stroke paints with it.
    key("Esc", 1'000);
    EXPECT_EQ(program.menu_shown, 1);
    park();
    EXPECT_EQ(seen(5, 10), brown()) << "the main menu";
    for (int y = swatch_top(20) + 2; y <= swatch_top(20) + 10; ++y)
        for (int x = swatch_left(20) + 2; x <= swatch_left(20) + 12; ++x)
            ASSERT_EQ(pixel(x, y), painted(x, y)) << "swatch 20 at " << x << "," << y;
    key("Space");
    stroke(60, 60, 200, 90, 250, 150);
    land(30, 180);
    int fives = 0, twos = 0;
    for (int y = 0; y < 170; ++y)
        for (int x = 40; x < 320; ++x)
            if (pixel(x, y) != 0) {
                ASSERT_EQ(pixel(x, y), painted(x, y)) << x << "," << y;
                (pixel(x, y) == 5 ? fives : twos) += 1;
            }
    EXPECT_GT(fives, 20);
    EXPECT_GT(twos, 60);

    // Fill, by its key: the blank picture around the stroke takes the new pattern too.
    key("f");
    touch(20, 20);
    land(300, 180);
    int filled = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (std::abs(x - 300) <= 28 && std::abs(y - 180) <= 24)
                continue; // the fill cursor
            ASSERT_EQ(pixel(x, y), painted(x, y)) << x << "," << y;
            ++filled;
        }
    EXPECT_GT(filled, 60'000);
}

TEST_F(ColourSessionTest, SpaceAbandonsAnEditAndEscLeavesOnlyFromTheFirstPhase)
{
    start_to_menu();
    key("-", 800);
    park_in_pattern_editor();
    const std::vector<uint8_t> strip(
        runner->video_memory(), runner->video_memory() + pc::VIDEO_BYTES);
    key("4"); // colour 3, by its key
    park_in_pattern_editor();
    EXPECT_TRUE(phase_two_texts());
    key("Esc"); // nothing answers it here
    park_in_pattern_editor();
    EXPECT_TRUE(phase_two_texts());
    EXPECT_EQ(program.menu_shown, 1);
    land(swatch_left(25) + 9, swatch_top(25) + 6); // the pointer on a pattern ...
    key("7"); // ... and a key: the key's colour 6 paints
    touch(cell_left(6) + 6, cell_top(6) + 6);
    park_in_pattern_editor();
    EXPECT_EQ(count_pixels(cell_left(6), cell_top(6), cell_left(6) + 11, cell_top(6) + 11, 6), 144);
    EXPECT_TRUE(phase_two_texts()) << "no pattern replaced";

    key("Space");
    park_in_pattern_editor();
    EXPECT_TRUE(phase_one_texts());
    EXPECT_TRUE(esc_line_shown());
    for (int y = 187; y < 200; ++y)
        for (int x = 8; x <= 312; ++x)
            ASSERT_EQ(pixel(x, y),
                strip[size_t(8192 * (y % 4) + 160 * (y / 4) + x / 2)] >> (x % 2 ? 0 : 4) & 15)
                << "the patterns are as they were, at " << x << "," << y;

    // Esc in the first phase leaves the editor; from the menu the menu comes back.
    key("Esc", 1'000);
    EXPECT_EQ(program.menu_shown, 1);
    park();
    EXPECT_EQ(seen(5, 10), brown()) << "the main menu";
    // So do Space and the secondary button, and a touch on the Esc line.
    for (const char* way : { "Space", "button 1", "Esc line" }) {
        SCOPED_TRACE(way);
        key("-", 800);
        EXPECT_EQ(seen(5, 10), rgbi(0)) << "the pattern editor";
        if (std::string(way) == "button 1") {
            runner->click(1);
            runner->run_ms(1'000);
        } else if (std::string(way) == "Esc line") {
            touch(150, 74);
            runner->run_ms(600);
        } else {
            key(way, 1'000);
        }
        EXPECT_EQ(program.menu_shown, 1);
        park();
        EXPECT_EQ(seen(5, 10), brown()) << "the main menu";
    }
}

// The monitor's border shows palette entry 0 of the palette in force on each line: after
// entry 0 becomes blue, the colour menu's border is blue from its picture band down, and the
// picture's border is blue all round. Without the border the framed picture is the picture.
TEST_F(ColourSessionTest, BorderShowsPaletteEntryZeroAroundThePictureUnlessLeftOut)
{
    // At scale 1 the window shows the 320 x 240 picture at (29, 14) on a 378 x 282 screen;
    // line L of the picture is on row 14 + ceil(1.2 L).
    const auto row_of_line = [](int line) { return 14 + (line * 6 + 4) / 5; };
    const auto border_pixels = [](const host::RgbImage& image, Rgb colour) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const bool picture = x >= 29 && x < 349 && y >= 14 && y < 254;
                const uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
                n += !picture && Rgb { p[0], p[1], p[2] } == colour;
            }
        return n;
    };
    const auto at = [](const host::RgbImage& image, int x, int y) {
        const uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
        return Rgb { p[0], p[1], p[2] };
    };
    constexpr int BORDER_PIXELS = 378 * 282 - 320 * 240;
    start_to_menu();
    host::RgbImage image;
    runner->framed(1, image);
    ASSERT_EQ(image.width, 378);
    ASSERT_EQ(image.height, 282);
    EXPECT_EQ(border_pixels(image, rgbi(0)), BORDER_PIXELS) << "black at start";

    key("c", 800);
    give_colour(0, 1);
    park_in_colour_menu();
    next_frame();
    runner->framed(1, image);
    for (int x : { 0, 28, 349, 377 }) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(image, x, 0), rgbi(0)) << "above: the grid's palette loaded at the retrace";
        EXPECT_EQ(at(image, x, row_of_line(40)), rgbi(0)) << "beside the grid";
        EXPECT_EQ(at(image, x, row_of_line(120)), rgbi(0)) << "beside the texts";
        EXPECT_EQ(at(image, x, row_of_line(180)), rgbi(1)) << "beside the swatch strip";
        EXPECT_EQ(at(image, x, 281), rgbi(1)) << "below";
    }

    key("Esc", 800);
    next_frame();
    runner->framed(1, image);
    EXPECT_EQ(border_pixels(image, rgbi(1)), BORDER_PIXELS) << "blue all round the picture";
    end_run();

    screen_options.border = false;
    start_to_menu();
    key("c", 800);
    give_colour(0, 1);
    key("Esc", 800);
    next_frame();
    runner->framed(1, image);
    ASSERT_EQ(image.width, 320) << "the picture alone, 4:3";
    ASSERT_EQ(image.height, 240);
    const pc::Frame& shown = runner->frame();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* p = shown.rgb[y * 5 / 6][x];
            ASSERT_EQ(at(image, x, y), (Rgb { p[0], p[1], p[2] })) << x << "," << y;
        }
}

// The palette chosen in the colour menu is the picture's: saved with it, and back in force
// with the picture when it is loaded after the colours were reset.
TEST_F(ColourSessionTest, AChangedPaletteIsSavedWithThePictureAndComesBackWhenLoaded)
{
    start_to_menu();
    key("Space", 500);
    stroke(60, 60, 130, 60, 200, 60); // Draw in index 15
    land(100, 150);
    key("Space", 800);

    // Index 15 shows red, index 0 blue; Esc goes to the picture, Space to the menu.
    key("c", 800);
    give_colour(15, 4);
    give_colour(0, 1);
    key("Esc", 800);
    key("Space", 800);
    Palette16 changed = IDENTITY;
    changed[0] = 1;
    changed[15] = 4;

    // Store, Save, "PAL": the file's header holds the 16 entries at byte 18.
    key("s", 700);
    key("S", 500);
    runner->type("PAL");
    runner->run_ms(100);
    key("Enter", 1'500);
    std::ifstream in(disk / "PAL.PIC", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(file.size(), 38u) << "PAL.PIC saved";
    EXPECT_EQ(file[17], 1) << "all 16 entries";
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(file[18 + i], changed[i]) << "entry " << i;

    // The colours reset and the picture erased, then the picture loaded again by name.
    key("Space", 800);
    key("c", 800);
    key("r", 400);
    key("Esc", 800);
    key("Space", 800);
    key("e", 700);
    key("y", 800);
    key("s", 700);
    key("L", 500);
    runner->type("PAL");
    runner->run_ms(100);
    key("Enter", 1'500);
    land(100, 150);
    EXPECT_EQ(program.menu_shown, 0) << "the loaded picture, in picture mode";
    EXPECT_GT(count_pixels(60, 60, 200, 60, 15), 130) << "the stroke";
    EXPECT_GT(count_seen(60, 59, 200, 61, rgbi(4)), 130) << "shown red again";
    EXPECT_EQ(seen(20, 20), rgbi(1)) << "the background shown blue again";
}
