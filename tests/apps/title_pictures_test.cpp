// The title pictures: the committed screen dumps are what apps/title_pictures draws, and the
// drawing keeps clear of every letter cell, so each title reads on its own ground.
#include "apps/title_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Names a title in the tests' names and messages.
void PrintTo(const TitlePicture* title, std::ostream* out) { *out << title->file; }

namespace {

using Memory = uint8_t[pc::VIDEO_BYTES];

int pixel(const Memory& m, int x, int y)
{
    const uint8_t b = m[8192 * (y % 4) + 160 * (y / 4) + x / 2];
    return x % 2 ? b & 0x0F : b >> 4;
}

// The cells of a title's letters: every character cell of each line, spaces included, with
// the big words' shadows.
struct Cells {
    bool in[200][320] = {};
    void add(int x0, int y0, int x1, int y1) // half-open
    {
        for (int y = std::max(0, y0); y < std::min(200, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(320, x1); ++x)
                in[y][x] = true;
    }
    // True when (x, y) is in a cell or next to one, diagonals included.
    bool near(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && nx < 320 && ny >= 0 && ny < 200 && in[ny][nx])
                    return true;
            }
        return false;
    }
};

void letter_cells(const TitlePicture& title, Cells& cells)
{
    for (const TitleText& t : title.texts) {
        const int cell = 8 * t.scale, width = cell * int(std::strlen(t.text));
        const int x = (320 - width) / 2;
        cells.add(x, t.y, x + width, t.y + cell);
        if (t.scale > 1)
            cells.add(x + BIG_SHADOW_OFFSET, t.y + BIG_SHADOW_OFFSET, x + width + BIG_SHADOW_OFFSET,
                t.y + cell + BIG_SHADOW_OFFSET);
    }
}

class TitlePicturesTest : public ::testing::TestWithParam<const TitlePicture*> { };

TEST_P(TitlePicturesTest, CommittedScreenDumpIsWhatTheDrawingGives)
{
    const TitlePicture& title = *GetParam();
    static Memory drawn;
    ASSERT_TRUE(render_title(title, TITLE_ALL_LAYERS, drawn));
    std::ifstream file(
        std::string(PICTAVEL_SOURCE_DIR) + "/assets/" + title.file, std::ios::binary);
    const std::vector<uint8_t> dump { std::istreambuf_iterator<char>(file), {} };
    ASSERT_EQ(dump.size(), 7u + pc::VIDEO_BYTES + 1u);
    EXPECT_EQ(std::vector<uint8_t>(dump.begin(), dump.begin() + 7),
        (std::vector<uint8_t> { 0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x80 }));
    EXPECT_EQ(dump.back(), 0x1A);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (pixel(drawn, x, y)
                != pixel(*reinterpret_cast<const Memory*>(dump.data() + 7), x, y)) {
                if (differing++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is "
                                  << pixel(*reinterpret_cast<const Memory*>(dump.data() + 7), x, y)
                                  << " in assets/" << title.file << ", drawn "
                                  << pixel(drawn, x, y);
            }
    EXPECT_EQ(differing, 0) << "build the target `titles` to draw assets/ again";
}

TEST_P(TitlePicturesTest, DrawingLeavesEveryLetterCellFree)
{
    const TitlePicture& title = *GetParam();
    static Memory ground, lettered, whole;
    ASSERT_TRUE(render_title(title, TITLE_BACKGROUND, ground));
    ASSERT_TRUE(render_title(title, TITLE_BACKGROUND | TITLE_LETTERS, lettered));
    ASSERT_TRUE(render_title(title, TITLE_ALL_LAYERS, whole));
    static Cells cells;
    cells = {};
    letter_cells(title, cells);

    // The letters lie in their cells, each line with letters in it.
    int letter_pixels[TITLE_TEXT_LINES] = {};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (pixel(ground, x, y) != pixel(lettered, x, y)) {
                ASSERT_TRUE(cells.in[y][x]) << "a letter pixel at " << x << "," << y;
                for (int i = 0; i < TITLE_TEXT_LINES; ++i) {
                    const TitleText& t = title.texts[i];
                    letter_pixels[i] += y >= t.y && y < t.y + 8 * t.scale + BIG_SHADOW_OFFSET;
                }
            }
    for (int i = 0; i < TITLE_TEXT_LINES; ++i)
        EXPECT_GT(letter_pixels[i], 8 * int(std::strlen(title.texts[i].text)))
            << title.texts[i].text;

    // In and next to the cells the whole picture is the letters on their ground alone.
    int touched = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (cells.near(x, y) && pixel(whole, x, y) != pixel(lettered, x, y))
                if (touched++ < 5)
                    ADD_FAILURE() << "the drawing touches the letters at " << x << "," << y;
    EXPECT_EQ(touched, 0);
}

INSTANTIATE_TEST_SUITE_P(Titles, TitlePicturesTest, ::testing::Values(&PAINT_TITLE, &SHOW_TITLE),
    [](const auto& param_info) { return std::string(param_info.param->file); });

} // namespace
