// Pictures opened the desktop's way: files named on the command line or dropped on the window
// become pictures of the disk folder (left, found, copied or converted, never over a file),
// the first goes onto the easel as the storage menu loads it, and the picture show takes the
// .PIC files of one folder as its list.
#include "apps/open_pictures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "apps/picture_convert.h"
#include "core/paint/paint_main.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "host/easel.h"
#include "host/headless.h"
#include "host/png_read.h"
#include "input/pointer.h"
#include "machine/font.h"
#include "tests/apps/png_maker.h"

namespace fs = std::filesystem;

namespace {

class OpenPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path()
            / ("pictavel_open_"
                + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_"
                + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "disk");
        fs::create_directories(root / "elsewhere");
    }
    void TearDown() override
    {
        host::easel_stop();
        fs::remove_all(root);
    }

    fs::path write(const fs::path& path, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    static std::vector<uint8_t> read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }
    std::set<std::string> disk_names() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(root / "disk"))
            names.insert(e.path().filename().string());
        return names;
    }
    // A picture of stripes in colours 1 to 15 with a palette of its own and a text block.
    static std::vector<uint8_t> striped_pic(int shift = 0)
    {
        PcPicture p;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                set_picture_index(p, x, y, 1 + (x / 8 + y / 10 + shift) % 15);
        for (int i = 0; i < 16; ++i)
            p.palette[size_t(i)] = uint8_t((i * 7) % 16);
        PicFileState kept;
        std::snprintf(reinterpret_cast<char*>(kept.text_block), sizeof kept.text_block, "stripes");
        kept.header.reserved_end[0] = 0xAB;
        return pic_file_bytes(p, kept);
    }
    static std::vector<uint8_t> photo_png()
    {
        return png_maker::make_png({ .width = 64, .height = 48 }, [](int x, int y) {
            return png_maker::Rgba { uint16_t(x * 4), uint16_t(y * 5), uint16_t(128), 0xFFFF };
        });
    }

    fs::path root;
};

// Each kind of file, and where it ends up.
TEST_F(OpenPicturesTest, EachFileBecomesAPictureOfTheFolderNeverOverAFile)
{
    const std::string disk = (root / "disk").string();
    write(root / "disk" / "photo.PIC", striped_pic(5)); // a name PHOTO.PIC takes, in any case
    write(root / "disk" / "INSIDE.PIC", striped_pic(7));
    write(root / "disk" / "my house.pic", striped_pic(8)); // a name DOS cannot give
    PcPicture dumped;
    set_picture_index(dumped, 10, 10, 12);
    // png2pic's own conversion of the PNG, for comparison.
    const fs::path png = write(root / "elsewhere" / "photo.png", photo_png());
    fs::create_directories(root / "by_png2pic");
    ASSERT_EQ(std::system((std::string(PNG2PIC_APP) + " -o " + (root / "by_png2pic").string() + " "
                  + png.string() + " > /dev/null 2>&1")
                              .c_str()),
        0);
    const std::vector<uint8_t> converted = read(root / "by_png2pic" / "PHOTO.PIC");
    ASSERT_FALSE(converted.empty());

    // A device's name is no file's: CON becomes CON_.
    const std::vector<uint8_t> small_png
        = png_maker::make_png({ .width = 32, .height = 20 }, [](int x, int) {
              return png_maker::Rgba { uint16_t(x * 8), 0, 0, 0xFFFF };
          });
    PcPicture small;
    std::string png_error;
    ASSERT_TRUE(picture_from_png(small_png, {}, small, png_error)) << png_error;
    const std::vector<uint8_t> small_pic = pic_file_bytes(small);
    struct Case {
        fs::path file;
        std::vector<uint8_t> bytes; // written there first, unless empty
        PlacedPicture::How how;
        std::string name; // the file of the disk folder
        std::vector<uint8_t> expected; // its bytes
    };
    const std::vector<Case> cases = {
        { root / "elsewhere" / "house.pic", striped_pic(), PlacedPicture::COPIED, "HOUSE.PIC",
            striped_pic() },
        { root / "elsewhere" / "house.pic", {}, PlacedPicture::FOUND, "HOUSE.PIC", striped_pic() },
        { root / "elsewhere" / "sub.pic", striped_pic(), PlacedPicture::FOUND, "HOUSE.PIC",
            striped_pic() },
        { root / "elsewhere" / "HOUSE.PIC", striped_pic(1), PlacedPicture::COPIED, "HOUSE1.PIC",
            striped_pic(1) },
        { root / "elsewhere" / "unsigned.pic", {}, PlacedPicture::COPIED, "UNSIGNED.PIC", {} },
        { png, {}, PlacedPicture::CONVERTED, "PHOTO1.PIC", converted },
        { root / "elsewhere" / "title", screen_dump_bytes(dumped), PlacedPicture::CONVERTED,
            "TITLE.PIC", pic_file_bytes(dumped) },
        { root / "elsewhere" / "con.png", small_png, PlacedPicture::CONVERTED, "CON_.PIC",
            small_pic },
        { root / "disk" / "INSIDE.PIC", {}, PlacedPicture::IN_FOLDER, "INSIDE.PIC",
            striped_pic(7) },
        { root / "disk" / "my house.pic", {}, PlacedPicture::COPIED, "MYHOUSE.PIC",
            striped_pic(8) },
    };
    // A .PIC file of another program that left the signature out: taken for its extension.
    std::vector<uint8_t> unsigned_pic = striped_pic(2);
    std::fill(unsigned_pic.begin(), unsigned_pic.begin() + 4, 0);
    write(root / "elsewhere" / "unsigned.pic", unsigned_pic);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        if (!c.bytes.empty())
            write(c.file, c.bytes);
        const std::set<std::string> before = disk_names();
        PlacedPicture placed;
        std::string error;
        ASSERT_TRUE(place_picture(c.file.string(), disk, placed, error)) << error;
        EXPECT_EQ(placed.how, c.how);
        EXPECT_EQ(fs::path(placed.path).filename().string(), c.name);
        const std::vector<uint8_t> expected = c.expected.empty() ? unsigned_pic : c.expected;
        EXPECT_EQ(read(placed.path), expected);
        EXPECT_EQ(placed.file, expected);
        std::set<std::string> after = disk_names();
        if (c.how == PlacedPicture::COPIED || c.how == PlacedPicture::CONVERTED) {
            EXPECT_EQ(after.erase(c.name), 1u) << "one new file";
        }
        EXPECT_EQ(after, before) << "and no other";
    }
    EXPECT_EQ(read(root / "disk" / "photo.PIC"), striped_pic(5)) << "never over a file";
}

TEST_F(OpenPicturesTest, WhatIsNoPictureIsRefusedWithItsReason)
{
    std::vector<uint8_t> unsigned_pic = striped_pic();
    std::fill(unsigned_pic.begin(), unsigned_pic.begin() + 4, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason; // how the message starts
    };
    const std::vector<Case> cases = {
        { "notes.txt", { 'h', 'e', 'l', 'l', 'o' }, "not a picture the suite opens" },
        { "picture.dat", unsigned_pic, "not a picture the suite opens" },
        { "broken.png", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0 }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(root / "elsewhere" / c.name, c.bytes);
        PlacedPicture placed;
        std::string error;
        EXPECT_FALSE(place_picture(
            (root / "elsewhere" / c.name).string(), (root / "disk").string(), placed, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    }
    PlacedPicture placed;
    std::string error;
    EXPECT_FALSE(
        place_picture((root / "nothing.pic").string(), (root / "disk").string(), placed, error));
    EXPECT_EQ(error, "no such file");
    EXPECT_TRUE(disk_names().empty()) << "nothing was written";
}

struct AppRun {
    int exit_code = -1;
    std::string errors;
};

AppRun run_app(const char* app, const fs::path& dir, const std::string& script,
    const std::string& arguments, bool with_disk = true)
{
    std::ofstream(dir / "script.txt") << script;
    const std::string command = std::string("timeout 60 ") + app + " --headless --script "
        + (dir / "script.txt").string() + (with_disk ? " --disk " + (dir / "disk").string() : "")
        + " " + arguments + " 2> " + (dir / "errors.txt").string();
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "errors.txt");
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1,
        std::string(std::istreambuf_iterator<char>(in), {}) };
}

// `pictavel FILE...`: each file into the folder with a line that says so, the first on the
// easel once the title is touched, shown as after Load, with its palette and text block, so
// that Save writes it back as it was; the load is undone like any other change.
TEST_F(OpenPicturesTest, TheFirstFileIsOnTheEaselOnceTheTitleIsTouched)
{
    const fs::path house = write(root / "elsewhere" / "house.pic", striped_pic());
    const fs::path png = write(root / "elsewhere" / "photo.png", photo_png());
    const std::string script = "wait 1500\nclick\nwait 1000\nshot shown.png\n"
                               "key s\nwait 700\nkey s\nwait 500\ntype AGAIN\nkey Enter\n"
                               "wait 1500\nundo\nwait 300\nkey Esc\nwait 500\nkey s\nwait 700\n"
                               "key s\nwait 500\ntype BLANK\nkey Enter\nwait 1500\n";
    const AppRun r = run_app(PICTAVEL_APP, root, script, house.string() + " " + png.string());
    EXPECT_EQ(r.exit_code, host::EXIT_STILL_RUNNING) << r.errors;
    const std::string disk = (root / "disk").string();
    EXPECT_EQ(r.errors,
        "pictavel: " + house.string() + ": copied into the disk folder " + disk
            + " as HOUSE.PIC\n"
              "pictavel: "
            + png.string() + ": converted into the disk folder " + disk + " as PHOTO.PIC\n"
            + "pictavel: the script ended while the program still ran (exit code 64)\n");
    // After the title, the picture in its own colours: the first stripe's colour 1 shows
    // hardware colour 7.
    pc::Frame shown;
    std::string error;
    ASSERT_TRUE(host::read_frame_png((root / "shown.png").string(), shown, &error)) << error;
    EXPECT_EQ(shown.rgb[5][2][0], 0xAA);
    EXPECT_EQ(shown.rgb[5][2][1], 0xAA);
    EXPECT_EQ(shown.rgb[5][2][2], 0xAA);
    EXPECT_EQ(read(root / "disk" / "AGAIN.PIC"), striped_pic()) << "saved as it was loaded";
    PcPicture blank;
    EXPECT_EQ(read(root / "disk" / "BLANK.PIC"), pic_file_bytes(blank))
        << "the load undone: the blank picture, its palette and an empty text block";
}

// A file dropped on the window, on the main menu and in picture mode, as the window hands it
// over: the picture is on the easel at the program's next rest, shown.
TEST_F(OpenPicturesTest, AFileDroppedGoesOntoTheEaselOnTheMenuAndOnThePicture)
{
    AppOptions options;
    options.machine.disk_dir = (root / "disk").string();
    ASSERT_TRUE(paint_takes_files("pictavel", {}, options));
    host::HeadlessOptions headless;
    headless.machine = options.machine;
    headless.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
    headless.undo_key = host::easel_undo_key;
    host::HeadlessRunner runner(pictavel_entry, headless);
    runner.run_ms(1'500);
    runner.click();
    runner.run_ms(1'000);
    ASSERT_EQ(program.menu_shown, 1);
    write(root / "elsewhere" / "house.pic", striped_pic());
    EXPECT_EQ(paint_file_dropped((root / "elsewhere" / "house.pic").string()), "");
    runner.run_ms(1'000);
    EXPECT_EQ(program.menu_shown, 0) << "shown in picture mode, as after Load";
    EXPECT_EQ(host::easel_take_note(), "HOUSE.PIC");
    PcPicture expected;
    std::string error;
    ASSERT_TRUE(read_picture_file(striped_pic(), expected, error)) << error;
    const auto shows = [&](const PcPicture& p) {
        int differ = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t b = runner.video_memory()[8192 * (y % 4) + 160 * (y / 4) + x / 2];
                const int index = x % 2 ? b & 0x0F : b >> 4;
                // The crosshair inverts the pixels around the pointer.
                if (std::abs(x - pointer.x) > 3 || std::abs(y - pointer.y) > 5)
                    differ += index != picture_index(p, x, y);
            }
        return differ == 0 && raster.picture_palette == p.palette;
    };
    EXPECT_TRUE(shows(expected));

    write(root / "elsewhere" / "other.pic", striped_pic(3));
    EXPECT_EQ(paint_file_dropped((root / "elsewhere" / "other.pic").string()), "");
    runner.run_ms(500);
    ASSERT_TRUE(read_picture_file(striped_pic(3), expected, error)) << error;
    EXPECT_TRUE(shows(expected)) << "in picture mode at once";
    EXPECT_EQ(host::easel_take_note(), "OTHER.PIC");
    EXPECT_EQ(disk_names(), (std::set<std::string> { "HOUSE.PIC", "OTHER.PIC" }));

    write(root / "elsewhere" / "notes.txt", { 'h', 'i' });
    EXPECT_EQ(paint_file_dropped((root / "elsewhere" / "notes.txt").string())
                  .rfind("notes.txt not opened: not a picture", 0),
        0u);
}

// `slidora FILE...`: the folder of the files is the disk and they are the show list, in the
// order given, whatever else the folder holds; nothing is written there.
TEST_F(OpenPicturesTest, TheShowTakesTheFilesGivenAsItsListAndWritesNothing)
{
    const fs::path folder = root / "elsewhere";
    for (const char* name : { "AAA.PIC", "BBB.PIC", "CCC.PIC", "DDD.PIC", "long name.pic" })
        write(folder / name, striped_pic(name[0] - 'A'));
    const std::set<std::string> before = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }();
    // The title, then the menu with the list: its slots 1 and 2 hold DDD and BBB.
    const AppRun r
        = run_app(SLIDORA_APP, root, "wait 1500\nclick\nwait 1000\nshot menu.png\ndump menu.bin\n",
            (folder / "DDD.PIC").string() + " " + (folder / "BBB.PIC").string() + " "
                + (root / "disk" / "none.pic").string() + " '" + (folder / "long name.pic").string()
                + "'",
            false);
    EXPECT_EQ(r.exit_code, host::EXIT_STILL_RUNNING) << r.errors;
    EXPECT_NE(r.errors.find((root / "disk" / "none.pic").string() + ": no such picture"),
        std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find("long name.pic: a show takes .PIC files"), std::string::npos)
        << r.errors;
    const std::vector<uint8_t> menu = read(root / "menu.bin");
    ASSERT_EQ(menu.size(), 32'768u);
    // The list's names in colour 3, 16 pixels right of each slot's number: slot 1 at x 0,
    // slot 2 at x 79, on row 120; slot 3 holds none.
    const auto shows = [&](int x0, int y0, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i)
            for (int gy = 0; gy < 8; ++gy)
                for (int gx = 0; gx < 8; ++gx) {
                    const int x = x0 + 8 * int(i) + gx, y = y0 + gy;
                    const uint8_t b = menu[size_t(8192 * (y % 4) + 160 * (y / 4) + x / 2)];
                    const int colour = x % 2 ? b & 0x0F : b >> 4;
                    const bool set
                        = (pc::graphics_font()[uint8_t(text[i]) * 8 + gy] >> (7 - gx)) & 1;
                    if (colour != (set ? 3 : 0))
                        return false;
                }
        return true;
    };
    EXPECT_TRUE(shows(16, 120, "DDD")) << "slot 1";
    EXPECT_TRUE(shows(79 + 16, 120, "BBB")) << "slot 2";
    EXPECT_TRUE(shows(158 + 16, 120, "   ")) << "no slot 3";
    std::set<std::string> after;
    for (const auto& e : fs::directory_iterator(folder))
        after.insert(e.path().filename().string());
    EXPECT_EQ(after, before) << "nothing written";
}

} // namespace
