// The desktop's Trash as a file manager reads it: the file in files/, its .trashinfo in
// info/ with the escaped original path and the deletion date, names that clash numbered,
// the Trash of the file's own file system where the home Trash is on another, and the file
// left where it was when no Trash can be had. Every Trash here is a folder of the test's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "host/trash.h"
#include "tests/host_files.h"

namespace {

namespace fs = std::filesystem;

std::string fresh_name() { return "pictavel-trash-" + std::to_string(std::random_device {}()); }

// 5 March 2026, 14:07:09 local time.
std::tm deletion_time()
{
    std::tm at = {};
    at.tm_year = 2026 - 1900;
    at.tm_mon = 2;
    at.tm_mday = 5;
    at.tm_hour = 14;
    at.tm_min = 7;
    at.tm_sec = 9;
    return at;
}

std::string info_text(const std::string& escaped_path)
{
    return "[Trash Info]\nPath=" + escaped_path + "\nDeletionDate=2026-03-05T14:07:09\n";
}

mode_t mode_of(const fs::path& p)
{
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class TrashTest : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / fresh_name();
    fs::path other_volume; // a folder on another file system than `root`, where there is one
    host::TrashPlaces places;

    void SetUp() override
    {
        fs::create_directories(root);
        places.home_trash = root / "data" / "Trash";
        places.uid = ::getuid();
        // Tests build expected paths by hand: the temporary folder must need no escapes.
        ASSERT_EQ(host::trash_path_escape(root.string()), root.string());
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
        if (!other_volume.empty())
            fs::remove_all(other_volume, ec);
    }

    // A folder of the test's own on /dev/shm when that is a file system of its own.
    bool make_other_volume()
    {
        struct stat shm, here;
        if (::stat("/dev/shm", &shm) != 0 || ::stat(root.c_str(), &here) != 0
            || shm.st_dev == here.st_dev || ::access("/dev/shm", W_OK) != 0)
            return false;
        other_volume = fs::path("/dev/shm") / fresh_name();
        return fs::create_directory(other_volume);
    }
};

TEST_F(TrashTest, HomeTrashTakesTheFileWithWhereAndWhen)
{
    const fs::path folder = root / "my pictures %\xC3\xA9";
    write_host(folder / "HOUSE.PIC", "a house");
    const host::TrashResult r = host::move_to_trash(folder / "HOUSE.PIC", places, deletion_time());

    ASSERT_EQ(r.outcome, host::TrashOutcome::TRASHED) << r.problem;
    EXPECT_FALSE(fs::exists(folder / "HOUSE.PIC"));
    EXPECT_EQ(r.trashed_as, places.home_trash / "files" / "HOUSE.PIC");
    EXPECT_EQ(read_host(places.home_trash / "files" / "HOUSE.PIC"), "a house");
    EXPECT_EQ(read_host(places.home_trash / "info" / "HOUSE.PIC.trashinfo"),
        info_text(root.string() + "/my%20pictures%20%25%C3%A9/HOUSE.PIC"));
    // The home Trash did not exist: it is made for this user alone.
    EXPECT_EQ(mode_of(places.home_trash), 0700u);
    EXPECT_EQ(mode_of(places.home_trash / "files"), 0700u);
    EXPECT_EQ(mode_of(places.home_trash / "info"), 0700u);
}

TEST_F(TrashTest, NamesTheTrashHoldsGetANumberBeforeTheExtension)
{
    // Left over from others: a file whose .trashinfo is gone, a .trashinfo whose file is.
    write_host(places.home_trash / "files" / "HOUSE.4.PIC", "orphan");
    write_host(places.home_trash / "info" / "NOEXT.trashinfo", "orphan info");
    fs::create_directories(places.home_trash / "files");
    struct Case {
        const char* folder;
        const char* name;
        const char* trashed_as;
    };
    const Case cases[] = {
        { "a", "HOUSE.PIC", "HOUSE.PIC" },
        { "b", "HOUSE.PIC", "HOUSE.2.PIC" },
        { "a", "HOUSE.PIC", "HOUSE.3.PIC" },
        { "c", "HOUSE.PIC", "HOUSE.5.PIC" },
        { "a", "NOEXT", "NOEXT.2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trashed_as);
        const fs::path file = root / c.folder / c.name;
        write_host(file, std::string("from ") + c.folder + " as " + c.trashed_as);
        const host::TrashResult r = host::move_to_trash(file, places, deletion_time());
        ASSERT_EQ(r.outcome, host::TrashOutcome::TRASHED) << r.problem;
        EXPECT_EQ(r.trashed_as.filename(), c.trashed_as);
        EXPECT_EQ(read_host(places.home_trash / "files" / c.trashed_as),
            std::string("from ") + c.folder + " as " + c.trashed_as);
        EXPECT_EQ(
            read_host(places.home_trash / "info" / (std::string(c.trashed_as) + ".trashinfo")),
            info_text(root.string() + "/" + c.folder + "/" + c.name));
    }
    EXPECT_EQ(read_host(places.home_trash / "files" / "HOUSE.4.PIC"), "orphan");
    EXPECT_EQ(read_host(places.home_trash / "info" / "NOEXT.trashinfo"), "orphan info");
    EXPECT_FALSE(fs::exists(places.home_trash / "info" / "HOUSE.4.PIC.trashinfo"));
}

TEST_F(TrashTest, AFileOfAnotherFileSystemGoesToThatOnesTrash)
{
    if (!make_other_volume())
        GTEST_SKIP() << "no /dev/shm of its own to hold the home Trash";
    // The home Trash on another file system than the pictures; `root` plays the top of the
    // pictures' file system.
    places.home_trash = other_volume / "Trash";
    places.volume_top = root;
    const std::string uid = std::to_string(places.uid);
    const fs::path file = root / "pictures" / "HOUSE.PIC";
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& top, const std::string& uid);
        const char* trash; // below the top; "" for the home Trash
    };
    const Case cases[] = {
        { "nothing there: the user's own .Trash-uid", [](const fs::path&, const std::string&) {},
            ".Trash-" },
        { "the administrator's sticky .Trash: the user's folder in it",
            [](const fs::path& top, const std::string&) {
                fs::create_directory(top / ".Trash");
                ::chmod((top / ".Trash").c_str(), 01777);
            },
            ".Trash/" },
        { "a .Trash that is not sticky is not used",
            [](const fs::path& top, const std::string&) {
                fs::create_directory(top / ".Trash");
                ::chmod((top / ".Trash").c_str(), 0777);
            },
            ".Trash-" },
        { "a .Trash that is a link is not used",
            [](const fs::path& top, const std::string&) {
                fs::create_directory(top / "elsewhere");
                ::chmod((top / "elsewhere").c_str(), 01777);
                fs::create_directory_symlink(top / "elsewhere", top / ".Trash");
            },
            ".Trash-" },
        { "no Trash can be made there: copied into the home Trash",
            [](const fs::path& top, const std::string& user) {
                write_host(top / (".Trash-" + user), "a file in the way");
            },
            "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* leftover : { ".Trash", "elsewhere" })
            fs::remove_all(root / leftover);
        fs::remove_all(root / (".Trash-" + uid));
        fs::remove_all(places.home_trash);
        c.prepare(root, uid);
        write_host(file, "a house on another disk");
        const fs::file_time_type written = fs::last_write_time(file) - std::chrono::hours(30);
        fs::last_write_time(file, written);

        const host::TrashResult r = host::move_to_trash(file, places, deletion_time());
        ASSERT_EQ(r.outcome, host::TrashOutcome::TRASHED) << r.problem;
        EXPECT_FALSE(fs::exists(file));
        const std::string below = c.trash;
        const fs::path trash = below.empty() ? places.home_trash : root / (below + uid);
        EXPECT_EQ(read_host(trash / "files" / "HOUSE.PIC"), "a house on another disk");
        // A volume's Trash names the path from its top; the home Trash the whole path.
        EXPECT_EQ(read_host(trash / "info" / "HOUSE.PIC.trashinfo"),
            info_text(below.empty() ? file.string() : "pictures/HOUSE.PIC"));
        EXPECT_EQ(fs::last_write_time(trash / "files" / "HOUSE.PIC"), written);
        if (!below.empty()) {
            EXPECT_EQ(mode_of(trash), 0700u);
        }
    }
}

TEST_F(TrashTest, WithoutATrashTheFileStaysAndTheReasonIsGiven)
{
    write_host(root / "data", "a file where the data folder should be");
    places.volume_top = root;
    write_host(root / (".Trash-" + std::to_string(places.uid)), "a file in the way");
    const fs::path file = root / "pictures" / "HOUSE.PIC";
    write_host(file, "a house");

    const host::TrashResult r = host::move_to_trash(file, places, deletion_time());
    EXPECT_EQ(r.outcome, host::TrashOutcome::NO_TRASH);
    EXPECT_NE(r.problem.find((root / "data").string()), std::string::npos) << r.problem;
    EXPECT_EQ(read_host(file), "a house");

    const host::TrashResult gone
        = host::move_to_trash(root / "pictures" / "NONE.PIC", places, deletion_time());
    EXPECT_EQ(gone.outcome, host::TrashOutcome::NOT_MOVED);
}

TEST_F(TrashTest, TopOfAFileSystemIsWhereItsDeviceEnds)
{
    EXPECT_EQ(host::volume_top_of("/"), fs::path("/"));
    // The top holds the folder, and the folder above the top is on another device.
    const fs::path top = host::volume_top_of(root);
    const fs::path real_root = fs::canonical(root);
    EXPECT_EQ(real_root.string().rfind(top.string(), 0), 0u) << top;
    struct stat in, above;
    ASSERT_EQ(::stat(top.c_str(), &in), 0);
    if (top != "/") {
        ASSERT_EQ(::stat(top.parent_path().c_str(), &above), 0);
        EXPECT_NE(in.st_dev, above.st_dev);
    }
    if (make_other_volume()) {
        EXPECT_EQ(host::volume_top_of(other_volume / "."), fs::path("/dev/shm"));
    }
}

TEST(TrashPathTest, EscapesAllButUnreservedCharactersAndSlashes)
{
    const std::pair<std::string, std::string> cases[] = {
        { "/home/anna/Pictures/Pictavel/HOUSE.PIC", "/home/anna/Pictures/Pictavel/HOUSE.PIC" },
        { "/a b/c%d", "/a%20b/c%25d" },
        { "/Bilder/M\xC3\xBCll~_-.PIC", "/Bilder/M%C3%BCll~_-.PIC" },
        { "rel/#?&=+'\n", "rel/%23%3F%26%3D%2B%27%0A" },
    };
    for (const auto& [path, escaped] : cases)
        EXPECT_EQ(host::trash_path_escape(path), escaped) << path;
}

} // namespace
