// The paint program as a user meets it: the title, the main menu, Draw and Point, the keys
// of picture mode, Erase, Help and Exit.
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "core/program/program.h"
#include "draw/icon_data.h"
#include "machine/devices.h"
#include "machine/font.h"
#include "tests/session/paint_session_fixture.h"
#include "tools/tool_menu.h"

namespace {

struct Cell {
    int x0, y0, x1, y1;
};
Cell cell(int row)
{
    const int x0 = 1 + 53 * (row % 6), y0 = 10 + 30 * (row / 6);
    return { x0, y0, x0 + 53, y0 + 30 };
}

// clang-format off
constexpr const char* LABELS[24] = {
    "Draw", "Point ", "Line", "K-line", "Rays", "Curve",
    "Frame", "Box", "Circle", "Disc", "Copy", "Fill",
    "Text", "Mirror", "Zoom", "Spray", "Color", "P-Edit",
    "Erase", "Store", "Brush", "Help", "Print", "Exit",
};
// The first key of each cell, drawn in its bottom right corner.
constexpr char KEYS[25] = "DPLKR~VXOQ=FTMZAC-ESB?+I";
// The first of each cell's three shape entries.
constexpr int FIRST_ICON[24] = {
    19, 22, 25, 28, 31, 79,
    34, 37, 40, 43, 73, 46,
    49, 52, 55, 82, 58, 61,
    64, 67, 85, 76, 88, 70,
};
// clang-format on

} // namespace

class PaintSessionTest : public PaintSessionFixture { };

TEST_F(PaintSessionTest, TitleShowsTheShippedPictureUntilATabletButton)
{
    start();
    std::ifstream file(std::string(PICTAVEL_SOURCE_DIR) + "/assets/pvtitle", std::ios::binary);
    const std::vector<uint8_t> dump { std::istreambuf_iterator<char>(file), {} };
    ASSERT_EQ(dump.size(), 32'776u);
    EXPECT_EQ(screen(), std::vector<uint8_t>(dump.begin() + 7, dump.end() - 1));
    EXPECT_TRUE(std::filesystem::is_empty(disk)) << "the user's folder gets no title file";

    // Keys do nothing on the title, neither there nor later on the menu: Space would start
    // picture mode and "l" would choose Line.
    for (const char* name : { "Space", "Enter", "l", "Esc" })
        key(name);
    EXPECT_EQ(screen(), std::vector<uint8_t>(dump.begin() + 7, dump.end() - 1));
    EXPECT_EQ(program.menu_shown, 0);

    // Button 1 ends the title and is the primary button from then on: it selects on the
    // menu, and button 0 acts as the Space key.
    runner->click(1);
    runner->run_ms(1'000);
    EXPECT_EQ(program.menu_shown, 1);
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_DRAW]);
    touch(cell(ROW_POINT).x0 + 20, cell(ROW_POINT).y0 + 25, 1);
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_POINT]);
    runner->click(0);
    runner->run_ms(500);
    EXPECT_EQ(program.menu_shown, 0) << "button 0 started picture mode";
    EXPECT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING);
}

// A click on the title is a press and a release a user makes at once; the menu comes up
// while the button may still be down. The menu must not take that press for a new one: no
// click sounds, nothing is chosen, and the other button held as well is no Space.
TEST_F(PaintSessionTest, AButtonStillDownFromTheTitleIsNoPressOnTheMenu)
{
    struct Case {
        double hold_ms;
        bool other_held; // button 1 goes down with button 0 and stays down as long
    };
    for (const Case c :
        { Case { 30, false }, Case { 150, false }, Case { 600, false }, Case { 600, true } }) {
        SCOPED_TRACE(std::to_string(c.hold_ms) + (c.other_held ? " ms, both buttons" : " ms"));
        start(true, true);
        runner->press(0);
        if (c.other_held)
            runner->press(1);
        runner->run_ms(c.hold_ms);
        runner->release(0);
        runner->release(1);
        runner->run_ms(1'000);
        EXPECT_EQ(program.menu_shown, 1) << "the menu, not picture mode";
        EXPECT_EQ(tools.current_tool, &tool_menu[ROW_DRAW]);
        EXPECT_EQ(sound_edges(), 0) << "no click sounded";
        // The next press is a press: it clicks.
        runner->click(0);
        runner->run_ms(200);
        EXPECT_GT(sound_edges(), 10) << "a later press clicks";
        end_run();
    }
}

TEST_F(PaintSessionTest, WithoutATitlePictureSixCentredLinesShowWithTheErrorTone)
{
    start(false, true);
    EXPECT_GT(sound_edges(), 300) << "the error tone";
    struct Line {
        int y, x0, width, height;
        Rgb colour;
    };
    // clang-format off
    const Line lines[] = {
        {10,  148, 24,  8,  brown()},   // "The"
        {38,  96,  128, 16, green()},   // "Pictavel", double size
        {74,  148, 24,  8,  brown()},   // "For"
        {102, 96,  128, 16, brown()},   // the computer, double size
        {138, 56,  208, 8,  red()},     // the notice
        {166, 40,  240, 8,  red()},     // the second notice
    };
    // clang-format on
    int lit_in_lines = 0;
    for (const Line& l : lines) {
        SCOPED_TRACE(l.y);
        int lit = 0, left = 320, right = -1;
        for (int y = l.y; y < l.y + l.height; ++y)
            for (int x = 0; x < 320; ++x)
                if (seen(x, y) != rgbi(0)) {
                    EXPECT_EQ(seen(x, y), l.colour) << x << "," << y;
                    ++lit;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GT(lit, 10);
        // Centred: the strokes stay in the line's cells, touching both ends' glyphs.
        EXPECT_GE(left, l.x0);
        EXPECT_LT(left, l.x0 + l.width / 8);
        EXPECT_LT(right, l.x0 + l.width);
        EXPECT_GE(right, l.x0 + l.width - l.width / 4);
        lit_in_lines += lit;
    }
    EXPECT_EQ(count_seen(0, 0, 319, 199, rgbi(0)), 320 * 200 - lit_in_lines)
        << "nothing outside the six lines";
}

TEST_F(PaintSessionTest, MenuShowsGridLabelsKeysAndSwatchesInTheirPalettes)
{
    start_to_menu();
    park();
    EXPECT_GT(count_seen(8, 0, 319, 7, green()), 80) << "the heading";
    for (int y : { 10, 40, 70, 100, 130 })
        for (int x : { 5, 100, 200, 300 })
            EXPECT_EQ(seen(x, y), brown()) << "grid line at " << x << "," << y;
    for (int x : { 1, 54, 107, 160, 213, 266, 319 })
        EXPECT_EQ(seen(x, 25), brown()) << "grid line at x " << x;

    for (int row = 0; row < 24; ++row) {
        SCOPED_TRACE(LABELS[row]);
        const Cell c = cell(row);
        const int label_right = c.x0 + 2 + 8 * int(std::string(LABELS[row]).size()) - 1;
        // The current tool, Draw, is highlighted in colour 2; the others are in colour 1.
        const Rgb label_colour = row == ROW_DRAW ? red() : green();
        const Rgb other_colour = row == ROW_DRAW ? green() : red();
        EXPECT_GT(count_seen(c.x0 + 2, c.y0 + 2, label_right, c.y0 + 9, label_colour), 8);
        EXPECT_EQ(count_seen(c.x0 + 2, c.y0 + 2, label_right, c.y0 + 9, other_colour), 0);
        EXPECT_GT(count_seen(c.x1 - 9, c.y1 - 9, c.x1 - 2, c.y1 - 2, brown()), 3) << "key letter";
        // The icon's three layers are stamped in the menu colours 1, 2 and 3 at their place
        // in the cell, each over the ones before; the highlighted label goes over them.
        for (int y = c.y0 + 1; y < c.y1; ++y)
            for (int x = c.x0 + 1; x < c.x1; ++x)
                ASSERT_LE(pixel(x, y), 3) << x << "," << y;
        int icon[30][53] = {};
        for (int layer = 0; layer < 3; ++layer) {
            const IconLayer& l = ICON_LAYERS[FIRST_ICON[row] + layer - FIRST_ICON_SHAPE];
            int col = 0, line = 0;
            for (const char* p = l.rows; *p != 0; ++p) {
                if (*p == '/') {
                    ++line;
                    col = 0;
                } else if (*p == 'X' || *p == '.') {
                    if (*p == 'X')
                        icon[l.top + line][l.left + col] = layer + 1;
                    ++col;
                }
            }
        }
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 53; ++x) {
                const bool under_label = row == ROW_DRAW && y >= 2 && y < 10 && x >= 2 && x < 34;
                if (icon[y][x] != 0 && !under_label) {
                    ASSERT_EQ(pixel(c.x0 + x, c.y0 + y), icon[y][x])
                        << "icon pixel " << x << "," << y;
                }
            }
        // The label at (2, 2) and the first key at (44, 21) of the cell, glyph by glyph,
        // wherever no icon pixel lies over them; the highlighted label lies over the icon.
        const auto expect_text = [&](int left, int top, const std::string& text, int colour,
                                     bool over_icon) {
            for (size_t i = 0; i < text.size(); ++i)
                for (int gy = 0; gy < 8; ++gy)
                    for (int gx = 0; gx < 8; ++gx) {
                        const int x = left + 8 * int(i) + gx, y = top + gy;
                        const bool set
                            = (pc::graphics_font()[uint8_t(text[i]) * 8 + gy] >> (7 - gx)) & 1;
                        if (icon[y][x] != 0 && !(set && over_icon))
                            continue;
                        ASSERT_EQ(pixel(c.x0 + x, c.y0 + y), set ? colour : 0)
                            << "'" << text[i] << "' at " << x << "," << y;
                    }
        };
        expect_text(2, 2, LABELS[row], row == ROW_DRAW ? 2 : 1, row == ROW_DRAW);
        expect_text(44, 21, std::string(1, KEYS[row]), 3, false);
    }

    // The swatch strip shows the picture's colours: index 1 is blue there, green above.
    for (int k = 0; k < 16; ++k) {
        const int left = 8 + 19 * k;
        EXPECT_EQ(pixel(left + 5, 180), k);
        EXPECT_EQ(seen(left + 5, 180), rgbi(k)) << "swatch " << k;
    }
    for (int k = 16; k < 32; ++k) {
        const int left = 8 + 19 * (k - 16);
        for (int x = left + 2; x < left + 6; ++x)
            EXPECT_EQ(seen(x, 192), rgbi(pixel(x, 192))) << "pattern swatch " << k;
    }
    EXPECT_EQ(seen(8, 176), rgbi(3)) << "strip lines in colour 3 of the picture";
}

TEST_F(PaintSessionTest, LaterMenuScreensAreIdenticalToTheFirst)
{
    start_to_menu();
    park();
    const std::vector<uint8_t> first = screen();
    const pc::Frame first_frame = runner->frame();
    frame_taken = false;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        key("Space");
        EXPECT_EQ(program.menu_shown, 0);
        key("Space", 1'000);
        EXPECT_EQ(program.menu_shown, 1);
        EXPECT_EQ(screen(), first);
        EXPECT_EQ(std::memcmp(runner->frame().rgb, first_frame.rgb, sizeof first_frame.rgb), 0);
    }
}

TEST_F(PaintSessionTest, DrawLeavesAConnectedTrailThatOutlivesTheMenu)
{
    start_to_menu();
    key("Space"); // Draw on a blank picture
    EXPECT_EQ(program.menu_shown, 0);
    land(70, 185);
    EXPECT_TRUE(white_pixels().empty()) << "a blank picture";
    land(100, 100);
    EXPECT_TRUE(white_pixels().empty()) << "moving with the button up draws nothing";

    stroke(100, 100, 160, 130, 220, 70);
    land(70, 45);
    const std::set<std::pair<int, int>> trail = white_pixels();
    EXPECT_GT(trail.size(), 150u);
    EXPECT_EQ(connected_to(trail, { 100, 100 }), trail.size()) << "one connected trail";
    EXPECT_TRUE(trail.count({ 160, 130 }));
    EXPECT_TRUE(trail.count({ 220, 70 }));

    key("Space", 1'000);
    EXPECT_EQ(program.menu_shown, 1);
    key("Space", 1'000);
    EXPECT_EQ(white_pixels(), trail) << "the trail is still there";
}

TEST_F(PaintSessionTest, PointLeavesOneDotPerPressAndPointsModeToggles)
{
    start_to_menu();
    park();
    key("p");
    const std::vector<uint8_t> point_menu = screen();
    key("Space");
    touch(50, 50);
    touch(150, 120);
    land(250, 45);
    EXPECT_EQ(white_pixels(), (std::set<std::pair<int, int>> { { 50, 50 }, { 150, 120 } }));

    // Points mode: a dot at every position passed while the button is held.
    key(";");
    EXPECT_EQ(std::string(tool_menu[ROW_POINT].label), "Points");
    stroke(70, 150, 110, 150, 130, 160);
    land(250, 45);
    EXPECT_GT(white_pixels().size(), 10u);

    // ";" again gives back single dots and the "Point " label on the menu.
    key(";");
    const size_t before = white_pixels().size();
    stroke(200, 150, 260, 150, 280, 170);
    land(250, 45);
    EXPECT_EQ(white_pixels().size(), before + 1);
    key("Space", 1'000);
    park();
    EXPECT_EQ(std::string(tool_menu[ROW_POINT].label), "Point ");
    const Cell c = cell(ROW_POINT);
    for (int y = c.y0; y < c.y1; ++y)
        for (int x = c.x0; x < c.x1; ++x)
            ASSERT_EQ(pixel(x, y),
                point_menu[8192 * (y % 4) + 160 * (y / 4) + x / 2] >> (x % 2 ? 0 : 4) & 15)
                << x << "," << y;
}

TEST_F(PaintSessionTest, KeysInPictureModeSwitchToolsRunCommandsOrReturn)
{
    start_to_menu();
    key("Space");
    stroke(60, 60, 100, 80, 140, 60);
    land(70, 185);
    const std::set<std::pair<int, int>> trail = white_pixels();
    ASSERT_FALSE(trail.empty());

    // A tool's key switches tools without the menu: "l" to Line (which waits for the first
    // press of a line), then "p" to Point.
    key("l", 400);
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_LINE]);
    EXPECT_EQ(program.menu_shown, 0);
    EXPECT_EQ(white_pixels(), trail);
    key("p");
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_POINT]);
    EXPECT_EQ(program.menu_shown, 0);
    EXPECT_EQ(white_pixels(), trail);
    touch(200, 150);
    land(70, 185);
    EXPECT_EQ(white_pixels().size(), trail.size() + 1) << "Point runs now";

    // "I" opens Exit; anything else there returns to the picture and the tool.
    key("I", 800);
    EXPECT_EQ(program.menu_shown, 1);
    EXPECT_GT(count_seen(96, 52, 223, 59, red()), 30) << "- EXIT -";
    key("Esc", 800);
    EXPECT_EQ(program.menu_shown, 0);
    land(70, 185);
    EXPECT_EQ(white_pixels().size(), trail.size() + 1) << "the picture is back";

    // A key that no row has returns to the menu.
    key(",", 1'000);
    EXPECT_EQ(program.menu_shown, 1);
    park();
    EXPECT_EQ(seen(5, 10), brown());
    EXPECT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING);
}

TEST_F(PaintSessionTest, EraseAsksAndOnlyYesClearsThePicture)
{
    struct Case {
        const char* answer; // a key, or nullptr for a touch at (x, y)
        int x, y;
        bool cleared;
    };
    // clang-format off
    const Case cases[] = {
        {"y", 0, 0, true}, {"Y", 0, 0, true}, {"n", 0, 0, false}, {"Enter", 0, 0, false},
        {nullptr, 150, 118, true},    // inside the YES frame
        {nullptr, 150, 155, false},   // on the word NO
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "touch");
        start_to_menu();
        key("Space");
        stroke(60, 60, 100, 80, 140, 60);
        land(70, 185);
        const std::set<std::pair<int, int>> trail = white_pixels();
        key("Space", 1'000);
        key("e", 800);
        EXPECT_GT(count_seen(32, 52, 287, 59, red()), 40) << "- ERASE SCREEN -";
        EXPECT_GT(count_seen(52, 140, 267, 147, brown()), 40) << "Anything else cancels Erase";
        if (c.answer != nullptr) {
            key(c.answer, 1'000);
        } else {
            touch(c.x, c.y);
            runner->run_ms(600);
        }
        EXPECT_EQ(program.menu_shown, 1) << "the menu is back";
        key("Space", 1'000);
        land(70, 185);
        EXPECT_EQ(white_pixels().empty(), c.cleared);
        if (!c.cleared) {
            EXPECT_EQ(white_pixels(), trail);
        }
        end_run();
    }
}

TEST_F(PaintSessionTest, HelpShowsItsTwelveLinesUntilAnyEvent)
{
    start_to_menu();
    park();
    key("?", 800);
    struct Line {
        int x, y;
        Rgb colour;
    };
    // clang-format off
    const Line lines[] = {
        {24, 44, green()}, {40, 54, green()}, {28, 68, brown()}, {8, 78, brown()},
        {32, 92, green()}, {68, 106, brown()}, {16, 116, brown()}, {12, 126, brown()},
        {32, 140, green()}, {12, 150, green()}, {20, 164, brown()}, {48, 174, brown()},
    };
    // clang-format on
    for (const Line& l : lines) {
        SCOPED_TRACE(l.y);
        EXPECT_GT(count_seen(l.x, l.y, 319, l.y + 7, l.colour), 60);
        EXPECT_EQ(count_seen(0, l.y, l.x - 1, l.y + 7, l.colour), 0);
    }
    EXPECT_GT(count_seen(96, 26, 223, 33, red()), 30) << "- HELP -";
    EXPECT_GT(count_seen(96, 0, 223, 15, brown()), 60) << "the title";
    runner->click(0);
    runner->run_ms(1'000);
    EXPECT_EQ(program.menu_shown, 1);
    EXPECT_EQ(seen(5, 10), brown()) << "the menu is back";

    // Any other event returns as well: a key of no row, a key of a tool, the secondary
    // button. None of them is dispatched: the current tool stays Draw.
    for (const char* way : { "x", "l", "button 1" }) {
        SCOPED_TRACE(way);
        key("/", 800);
        EXPECT_EQ(seen(5, 10), rgbi(0)) << "the Help screen";
        if (std::strcmp(way, "button 1") == 0)
            runner->click(1);
        else
            ASSERT_TRUE(runner->key(way));
        runner->run_ms(1'000);
        EXPECT_EQ(program.menu_shown, 1);
        EXPECT_EQ(seen(5, 10), brown()) << "the menu is back";
        EXPECT_EQ(tools.current_tool, &tool_menu[ROW_DRAW]);
    }
}

TEST_F(PaintSessionTest, ExitEndsWithTheChosenCodeAfterTheStartUpModeIsBack)
{
    struct Case {
        const char* answer;
        int exit_code;
    };
    for (const Case c : { Case { "D", 0 }, Case { "d", 0 }, Case { "P", 1 }, Case { "p", 1 },
             Case { "Esc", -1 }, Case { "n", -1 } }) {
        SCOPED_TRACE(c.answer);
        start_to_menu();
        key("i", 800);
        EXPECT_GT(count_seen(47, 102, 270, 118, red()), 100) << "the Picture Show button";
        key(c.answer, 1'000);
        if (c.exit_code < 0) {
            EXPECT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING);
            EXPECT_EQ(program.menu_shown, 1);
            park();
            EXPECT_EQ(seen(5, 10), brown()) << "the menu is back";
        } else {
            EXPECT_EQ(runner->exit_code(), c.exit_code);
            EXPECT_EQ(pc::video_mode(), 3) << "the start-up video mode";
        }
        end_run();
    }
}

TEST_F(PaintSessionTest, ExitButtonsAnswerTouchesInsideThem)
{
    struct Case {
        int x, y, exit_code;
    };
    for (const Case c : { Case { 100, 140, 0 }, Case { 47, 132, 0 }, Case { 150, 110, 1 },
             Case { 269, 117, 1 }, Case { 270, 110, -1 }, Case { 100, 162, -1 } }) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        start_to_menu();
        key("I", 800);
        touch(c.x, c.y);
        runner->run_ms(600);
        EXPECT_EQ(runner->exit_code(), c.exit_code < 0 ? host::EXIT_STILL_RUNNING : c.exit_code);
        end_run();
    }
}

TEST_F(PaintSessionTest, ExitChosenFromPictureModeEndsWithoutTheMenu)
{
    start_to_menu();
    key("Space");
    stroke(60, 60, 100, 80, 140, 60);
    ASSERT_EQ(program.menu_shown, 0);
    key("i", 800);
    EXPECT_GT(count_seen(88, 137, 231, 144, brown()), 40) << "Touch here for DOS";
    key("P", 1'000);
    EXPECT_EQ(runner->exit_code(), 1);
}
