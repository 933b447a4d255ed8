// Whole screens compared pixel for pixel with reviewed pictures in tests/data/: the title,
// the main menu, Help and Exit, every brush, and every layer of the 24 menu icons. The
// scripts there make their pictures through the headless runner as a user would; the icon
// layers are stamped by a routine. With PICTAVEL_WRITE_GOLDENS=1 the tests write the
// pictures into tests/data/ instead of comparing: look at every one before committing it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "host/headless.h"
#include "host/png_file.h"
#include "host/png_read.h"
#include "machine/pc.h"

namespace fs = std::filesystem;

namespace {

const fs::path DATA = fs::path(PICTAVEL_SOURCE_DIR) / "tests" / "data";

class GoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        made = fs::temp_directory_path()
            / (std::string("pictavel_golden_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(made);
        fs::create_directories(made / "disk");
    }
    // The made pictures stay behind when one differs, to be looked at.
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(made);
    }

    static bool writing_goldens()
    {
        const char* v = std::getenv("PICTAVEL_WRITE_GOLDENS");
        return v != nullptr && *v != 0 && std::string(v) != "0";
    }

    // The picture `name` made in `made` against tests/data/`name`, pixel for pixel.
    void expect_golden(const std::string& name)
    {
        SCOPED_TRACE(name);
        if (writing_goldens()) {
            fs::copy_file(made / name, DATA / name, fs::copy_options::overwrite_existing);
            std::printf("wrote tests/data/%s: look at it before committing it\n", name.c_str());
            return;
        }
        static pc::Frame golden, got;
        std::string error;
        ASSERT_TRUE(host::read_frame_png((DATA / name).string(), golden, &error)) << error;
        ASSERT_TRUE(host::read_frame_png((made / name).string(), got, &error)) << error;
        const size_t differing = host::frame_pixels_differing(golden, got);
        if (differing == 0)
            return;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (std::memcmp(golden.rgb[y][x], got.rgb[y][x], 3) != 0) {
                    ADD_FAILURE() << differing << " pixels differ from tests/data/" << name
                                  << ", the first at " << x << "," << y << "; the picture made is "
                                  << (made / name).string();
                    return;
                }
    }

    // Runs a script of tests/data/ on the paint program with the shipped titles; its shots
    // go to `made`.
    void run_script(const std::string& script)
    {
        host::HeadlessOptions options;
        options.machine.disk_dir = (made / "disk").string();
        options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
        options.output_dir = made.string();
        const host::HeadlessResult result
            = host::run_headless_file(pictavel_entry, (DATA / script).string(), options);
        ASSERT_EQ(result.exit_code, host::EXIT_STILL_RUNNING) << result.message;
    }

    fs::path made;
};

TEST_F(GoldenTest, TitleMenuHelpAndExitScreens)
{
    run_script("screens.txt");
    for (const char* name : { "title.png", "menu.png", "help.png", "exit.png" })
        expect_golden(name);
}

TEST_F(GoldenTest, EveryBrushAsADotAndAStroke)
{
    run_script("brushes.txt");
    expect_golden("brushes.png");
}

// The 72 layers of the menu icons, one a slot of 40 x 22 pixels in order of their entries,
// eight slots a row: each stamped at the same place relative to its slot as to its menu cell
// (the icon area from 4, 10 in a cell), in colours 10, 12 and 14 for a cell's first, second
// and third layer, between dark grey slot lines. An empty layer leaves its slot empty.
constexpr int SLOT_WIDTH = 40;
constexpr int SLOT_HEIGHT = 22;
constexpr int SLOTS_PER_ROW = 8;

void stamp_icon_layers()
{
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    select_pattern(8);
    for (int k = 1; k < SLOTS_PER_ROW; ++k)
        vspan(int16_t(k * SLOT_WIDTH - 1), 0, 199);
    for (int k = 1; k * SLOT_HEIGHT <= 199; ++k)
        hspan(0, int16_t(k * SLOT_HEIGHT - 1), 319);
    const uint16_t colours[3] = { 10, 12, 14 };
    for (int i = 0; i < 72; ++i) {
        select_pattern(colours[i % 3]);
        const int slot_x = SLOT_WIDTH * (i % SLOTS_PER_ROW),
                  slot_y = SLOT_HEIGHT * (i / SLOTS_PER_ROW);
        draw_shape(uint16_t(FIRST_ICON_SHAPE + i), int16_t(slot_x - 4), int16_t(slot_y - 10));
    }
    // Shown until the runner ends the session, so that frames of it are rendered.
    for (;;)
        pc::port_in(0x3DA);
}

TEST_F(GoldenTest, EveryLayerOfTheMenuIcons)
{
    host::HeadlessOptions options;
    options.entry_is_routine = true;
    host::HeadlessRunner runner(stamp_icon_layers, options);
    runner.run_ms(100);
    ASSERT_TRUE(runner.running());
    ASSERT_TRUE(host::write_frame_png((made / "icon_layers.png").string(), runner.frame()));
    expect_golden("icon_layers.png");
}

} // namespace
