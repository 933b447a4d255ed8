// The pictures folder a desktop names (a German one's Bilder through user-dirs.dirs, the
// environment's, the suite's own variable), what is wrong with a folder named for --disk,
// and a folder that cannot be written.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "apps/desktop_folders.h"
#include "tests/output_faults.h"

namespace {

// Sets an environment variable for the test's length.
class EnvironmentVariable {
public:
    // An empty value means the variable is removed, not set to an empty string. Objects for the
    // same name may be nested: they are destroyed in reverse order, so each puts back what the one
    // before it had set.
    EnvironmentVariable(const char* name, const std::string& value)
        : name_(name)
    {
        // The old value is copied because the pointer from getenv may no longer hold it once
        // setenv or unsetenv has run.
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable()
    {
        // had_ keeps a variable that was set but empty apart from one that was not set at all;
        // old_ is empty in both cases.
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace

TEST(DesktopFoldersTest, UserDirsNamesThePicturesFolderWithHomeOrAbsolute)
{
    struct Case {
        const char* text;
        const char* folder;
    };
    // The second text has a comment line first and blanks before the name, and still counts. An
    // empty folder stands for no answer: the line is commented out, the path is relative, or
    // another folder is named.
    const Case cases[] = {
        { "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
            "/home/anna/Bilder" },
        { "# written by xdg-user-dirs-update\n  XDG_PICTURES_DIR=\"/data/photos\"\n",
            "/data/photos" },
        { "#XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "" },
        { "XDG_PICTURES_DIR=\"Bilder\"\n", "" }, // neither absolute nor from $HOME
        { "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pictures_folder_in_user_dirs(c.text, "/home/anna"), c.folder);
    }
}

TEST(DesktopFoldersTest, ThePicturesFolderComesFromTheDesktopAndIsMade)
{
    const std::filesystem::path home
        = std::filesystem::temp_directory_path() / ("pictavel_home_" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / ".config");
    std::ofstream(home / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const EnvironmentVariable h("HOME", home.string());
    const EnvironmentVariable config("XDG_CONFIG_HOME", "");
    std::string error;
    {
        const EnvironmentVariable own("PICTAVEL_PICTURES", "");
        const EnvironmentVariable xdg("XDG_PICTURES_DIR", "");
        EXPECT_EQ(pictures_folder(error), (home / "Bilder/Pictavel").string()) << error;
        EXPECT_TRUE(std::filesystem::is_directory(home / "Bilder/Pictavel"));
        std::filesystem::remove(home / ".config/user-dirs.dirs");
        EXPECT_EQ(pictures_folder(error), (home / "Pictures/Pictavel").string()) << error;
        const EnvironmentVariable xdg_set("XDG_PICTURES_DIR", (home / "Fotos").string());
        EXPECT_EQ(pictures_folder(error), (home / "Fotos/Pictavel").string()) << error;
        const EnvironmentVariable own_set("PICTAVEL_PICTURES", (home / "mine").string());
        EXPECT_EQ(pictures_folder(error), (home / "mine").string()) << error;
        // A file where the folder should be.
        std::ofstream(home / "taken") << "x";
        const EnvironmentVariable own_file("PICTAVEL_PICTURES", (home / "taken").string());
        EXPECT_EQ(pictures_folder(error), "");
        EXPECT_NE(error.find("taken"), std::string::npos) << error;
    }

    EXPECT_EQ(folder_problem(home.string()), "");
    EXPECT_EQ(folder_problem((home / "taken").string()), "a file, not a folder");
    EXPECT_EQ(folder_problem((home / "none").string()), "no such folder");
    EXPECT_EQ(folder_problem((home / "taken" / "sub").string()),
        "no such folder (a file stands in its path)");
    EXPECT_EQ(write_problem(home.string()), "");
    EXPECT_NE(write_problem("/proc"), "");
    EXPECT_TRUE(std::filesystem::is_empty(home / "mine")) << "the write test leaves nothing";
    std::filesystem::remove_all(home);
}

// The write test of a folder leaves no name in it, even for an instant: a run killed in the
// middle of it leaves nothing behind. It clears what a killed writer left.
TEST(DesktopFoldersTest, TheWriteTestMakesNoNameInTheFolderAndClearsAKilledWritersFile)
{
    const std::filesystem::path dir
        = std::filesystem::temp_directory_path() / ("pictavel_probe_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    leave_a_killed_writers_temporary((dir / "SHOT0001.PNG").string());
    ASSERT_FALSE(std::filesystem::is_empty(dir)) << "the killed writer's temporary";
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    EXPECT_EQ(write_problem(dir.string()), "");
    alignas(inotify_event) char events[4'096];
    EXPECT_LE(read(watch, events, sizeof events), 0) << "a name was made in the folder";
    close(watch);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

// The places after the disk folder for a picture saved at the end: the state folder the
// desktop names (an absolute one only), else ~/.local/state, then the home folder.
TEST(DesktopFoldersTest, APictureTheDiskCannotTakeGoesToTheStateFolderThenHome)
{
    struct Case {
        const char* home;
        const char* state;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        { "/home/anna", "", { "/home/anna/.local/state/pictavel", "/home/anna" } },
        { "/home/anna", "/var/anna", { "/var/anna/pictavel", "/home/anna" } },
        { "/home/anna", "relative/state", { "/home/anna/.local/state/pictavel", "/home/anna" } },
        { "", "/var/anna", { "/var/anna/pictavel" } },
        { "", "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.home) + " " + c.state);
        const EnvironmentVariable home("HOME", c.home);
        const EnvironmentVariable state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(recovery_places_elsewhere(), c.places);
    }
}
