// The pictures folder a desktop names (a German one's Bilder through user-dirs.dirs, the
// environment's, the suite's own variable), what is wrong with a folder named for --disk,
// and a folder that cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "apps/desktop_folders.h"

namespace {

// Sets an environment variable for the test's length.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::string& value)
        : name_(name)
    {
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
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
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
