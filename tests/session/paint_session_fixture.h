// The paint program run end to end through the headless runner, on a fresh disk folder,
// with helpers that act as the user does (touch, type, press) and read what the user sees
// (video memory, the rendered frame, the sound, the exit code).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "core/paint/paint_main.h"
#include "host/headless.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "machine/font.h"
#include "tests/picture_page.h"
#include "tests/speaker_edges.h"

class PaintSessionFixture : public ::testing::Test {
protected:
    using Rgb = std::array<uint8_t, 3>;
    using PixelSet = std::set<std::pair<int, int>>;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        disk = std::filesystem::temp_directory_path()
            / (std::string("pictavel_session_") + info->test_suite_name() + "_" + info->name() + "_"
                + std::to_string(getpid()));
        std::filesystem::remove_all(disk);
        std::filesystem::create_directories(disk);
    }
    void TearDown() override
    {
        end_run();
        std::filesystem::remove_all(disk);
    }

    void end_run()
    {
        runner.reset();
        frame_taken = false;
    }
    // Starts the program and lets the title appear. Without the shipped titles the program
    // finds no title picture at all.
    void start(bool shipped_titles = true, bool record_sound = false)
    {
        host::HeadlessOptions options;
        options.screen = screen_options;
        options.machine.disk_dir = disk.string();
        if (shipped_titles)
            options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
        options.next_program = next_program;
        options.undo_key = undo_key;
        runner = std::make_unique<host::HeadlessRunner>(started_program, options);
        if (record_sound)
            runner->start_sound();
        runner->run_ms(1'500);
    }
    // A button on the title, then the menu.
    void start_to_menu(int button = 0)
    {
        start();
        runner->click(button);
        runner->run_ms(1'000);
    }

    void key(const char* name, double then_ms = 400)
    {
        ASSERT_TRUE(runner->key(name)) << name;
        runner->run_ms(then_ms);
    }
    // Glides the stylus until the program's pointer is at (x, y), correcting for where the
    // tablet's filter and calibration put it, as a user's hand would.
    void land(int x, int y)
    {
        int tx = x, ty = y;
        for (int attempt = 0; attempt < 10; ++attempt) {
            runner->glide(tx, ty, 150);
            runner->run_ms(150);
            if (pointer.x == x && pointer.y == y)
                return;
            tx += x - pointer.x;
            ty += y - pointer.y;
        }
        FAIL() << "the pointer does not reach " << x << "," << y << ": it is at " << pointer.x
               << "," << pointer.y;
    }
    // land while the view is magnified, where four tablet units move the pointer one pixel:
    // the stylus glides from where the tablet reads it, off the tablet's edges, which would
    // scroll the pointer instead.
    // The stylus waits out of the way of what the tests look at: right of the Return line
    // on the storage menu, in the swatch strip on the tool menu.
    void wait_aside() { land(305, 184); }
    // From the main menu: Store, then an entry's key.
    void store(const char* entry = nullptr)
    {
        wait_aside();
        key("s", 700);
        if (entry != nullptr)
            key(entry, 500);
    }
    void land_magnified(int x, int y)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (pointer.x == x && pointer.y == y)
                return;
            const int tx = std::clamp(tablet.tablet_x + 4 * (x - pointer.x), 2, 317);
            const int ty = std::clamp(tablet.tablet_y + 4 * (y - pointer.y), 2, 197);
            runner->glide(tx, ty, 150);
            runner->run_ms(150);
        }
        FAIL() << "the magnified pointer does not reach " << x << "," << y << ": it is at "
               << pointer.x << "," << pointer.y;
    }
    void touch(int x, int y, int button = 0)
    {
        land(x, y);
        runner->click(button);
        runner->run_ms(400);
    }
    // From the menu, the Mirror screen and the choice of `choice_key` on it.
    void choose_mirror(const char* choice_key)
    {
        key("m", 800);
        key(choice_key, 800);
    }
    // Out of the way of what the tests look at: the gap between the brush and swatch strips.
    void park() { land(300, 160); }

    std::vector<uint8_t> screen() const
    {
        return { runner->video_memory(), runner->video_memory() + pc::VIDEO_BYTES };
    }
    int pixel(int x, int y) const
    {
        const uint8_t b = runner->video_memory()[8192 * (y % 4) + 160 * (y / 4) + x / 2];
        return x % 2 ? b & 0x0F : b >> 4;
    }
    // The picture on the screen, pixel by pixel.
    PicturePage page() const
    {
        return picture_page([this](int x, int y) { return pixel(x, y); });
    }
    // Whether `text` stands at (x, y) in `colour` on a background of colour 0 (or another),
    // cell by cell.
    bool shows(int x, int y, const std::string& text, int colour, int background = 0) const
    {
        for (size_t i = 0; i < text.size(); ++i)
            for (int gy = 0; gy < 8; ++gy)
                for (int gx = 0; gx < 8; ++gx) {
                    const bool set
                        = (pc::graphics_font()[uint8_t(text[i]) * 8 + gy] >> (7 - gx)) & 1;
                    if (pixel(x + 8 * int(i) + gx, y + gy) != (set ? colour : background))
                        return false;
                }
        return true;
    }
    int count_pixels(int x0, int y0, int x1, int y1, int colour) const
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += pixel(x, y) == colour;
        return n;
    }
    // Pixels of colour 15 on a picture of colour 0, away from the crosshair at the parking
    // spot (the crosshair inverts colour 0 to 15 as well).
    PixelSet white_pixels() const { return drawn_pixels(15); }
    // Pixels of `colour` (any colour but 0 when -1), away from the pointer: the crosshair or
    // a brush up to 3 x 3 inverts the pixels around it (a bigger cursor asks for a bigger
    // box, half_width and half_height pixels on each side of the pointer).
    PixelSet drawn_pixels(int colour = -1, int half_width = 3, int half_height = 5) const
    {
        PixelSet found;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int c = pixel(x, y);
                if ((colour < 0 ? c != 0 : c == colour)
                    && !(std::abs(x - pointer.x) <= half_width
                        && std::abs(y - pointer.y) <= half_height))
                    found.insert({ x, y });
            }
        return found;
    }
    // The pixels of `pixels` 4-connected to `from`.
    static size_t connected_to(const PixelSet& pixels, std::pair<int, int> from)
    {
        PixelSet seen_pixels = { from };
        std::queue<std::pair<int, int>> todo;
        todo.push(from);
        while (!todo.empty()) {
            auto [x, y] = todo.front();
            todo.pop();
            for (auto [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
                const std::pair<int, int> next = { x + dx, y + dy };
                if (pixels.count(next) && seen_pixels.insert(next).second)
                    todo.push(next);
            }
        }
        return seen_pixels.size();
    }
    // A stroke with the primary button from the first point through the others.
    void stroke_through(std::initializer_list<std::pair<int, int>> points)
    {
        auto p = points.begin();
        land(p->first, p->second);
        runner->press(0);
        runner->run_ms(100);
        for (++p; p != points.end(); ++p)
            land(p->first, p->second);
        runner->release(0);
        runner->run_ms(200);
    }
    // A stroke with the primary button from (x0, y0) through (x1, y1) to (x2, y2).
    void stroke(int x0, int y0, int x1, int y1, int x2, int y2)
    {
        stroke_through({ { x0, y0 }, { x1, y1 }, { x2, y2 } });
    }
    // The frame last shown; taken once per point in virtual time.
    Rgb seen(int x, int y)
    {
        if (!frame_taken || frame_ticks != runner->time_ticks()) {
            frame = &runner->frame();
            frame_ticks = runner->time_ticks();
            frame_taken = true;
        }
        return { frame->rgb[y][x][0], frame->rgb[y][x][1], frame->rgb[y][x][2] };
    }
    int count_seen(int x0, int y0, int x1, int y1, Rgb colour)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += seen(x, y) == colour;
        return n;
    }
    // The 16 colours of the monitor.
    static Rgb rgbi(int c)
    {
        static constexpr uint32_t COLOURS[16]
            = { 0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF };
        const uint32_t v = COLOURS[c & 15];
        return { uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) };
    }
    // The menu colours 1, 2 and 3 as they show.
    static Rgb green() { return rgbi(2); }
    static Rgb red() { return rgbi(4); }
    static Rgb brown() { return rgbi(6); }

    // Speaker level changes in the recorded sound: the error tone makes about 500.
    int sound_edges() const
    {
        return level_changes(runner->sound().data(), runner->sound().size());
    }

    std::filesystem::path disk;
    // The program start() runs: the paint program unless a fixture names another, and the
    // launcher's rule for the programs after it.
    host::ProgramEntry started_program = pictavel_entry;
    host::NextProgram next_program = nullptr;
    bool (*undo_key)(bool redo) = nullptr; // the desktop's undo keys, for `undo` and `redo`
    host::ScreenOptions screen_options; // how the runner's framed pictures are laid out
    std::unique_ptr<host::HeadlessRunner> runner;
    const pc::Frame* frame = nullptr;
    uint64_t frame_ticks = 0;
    bool frame_taken = false;
};
