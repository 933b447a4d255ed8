// Files written on the host for the user: a target is replaced whole when the new file is
// complete and never otherwise, through a link the file it names is replaced (a link that
// names nothing is replaced itself), a folder or a device is never replaced, a numbered name
// is only ever taken when it is free, and the temporaries a killed run left are cleared.
#include "machine/output_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host_files.h"
#include "tests/output_faults.h"

namespace {

namespace fs = std::filesystem;

// The span points into the string and copies nothing. A temporary passed here lives until the end
// of the calling statement, so the span must not be kept longer.
std::span<const uint8_t> bytes_of(const std::string& s)
{
    return { reinterpret_cast<const uint8_t*>(s.data()), s.size() };
}

// Directory order is unspecified, so the names are sorted for comparison. Temporary files left
// beside a target would show up here too.
std::vector<std::string> names_in(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test's name keep parallel runs apart, and the removal clears
        // what an earlier run with the same number may have left.
        dir = fs::temp_directory_path()
            / ("pictavel_output_file_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(OutputFileTest, TheTargetChangesOnlyWhenTheWholeFileIsThere)
{
    const fs::path target = dir / "picture.png";
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // next step.
    std::ofstream(target) << "earlier";
    fs::permissions(target, fs::perms(0640));
    pc::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(target.string(), error)) << error;
    ASSERT_TRUE(file.write(bytes_of("new "), error));
    ASSERT_TRUE(file.write(bytes_of("picture"), error));
    EXPECT_EQ(read_host(target), "earlier") << "unchanged while the new one is written";
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(read_host(target), "new picture");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640)) << "its permissions kept";
    EXPECT_EQ(names_in(dir), std::vector<std::string> { "picture.png" });

    {
        // Leaving this block destroys the file without a commit, which must discard the
        // half-written data and any temporary file.
        pc::OutputFile abandoned;
        ASSERT_TRUE(abandoned.open(target.string(), error));
        abandoned.write(bytes_of("half"), error);
    }
    EXPECT_EQ(read_host(target), "new picture") << "a file never committed changes nothing";
    EXPECT_EQ(names_in(dir), std::vector<std::string> { "picture.png" });
}

TEST_F(OutputFileTest, ALinkKeepsPointingAtTheFileItNamesAndAFolderIsRefused)
{
    fs::create_directories(dir / "real");
    std::ofstream(dir / "real" / "sound.wav") << "earlier";
    fs::create_symlink(dir / "real" / "sound.wav", dir / "link.wav");
    std::string error;
    ASSERT_TRUE(pc::write_file_whole((dir / "link.wav").string(), bytes_of("new"), error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
    EXPECT_EQ(read_host(dir / "real" / "sound.wav"), "new");

    EXPECT_FALSE(pc::write_file_whole((dir / "real").string(), bytes_of("x"), error));
    EXPECT_EQ(error, (dir / "real").string() + ": is a folder");
    EXPECT_FALSE(pc::write_file_whole((dir / "none" / "x").string(), bytes_of("x"), error));
    EXPECT_EQ(error, (dir / "none" / "x").string() + ": No such file or directory");
    EXPECT_EQ(names_in(dir), (std::vector<std::string> { "link.wav", "real" }));
    EXPECT_EQ(names_in(dir / "real"), std::vector<std::string> { "sound.wav" });

    // A link that names nothing is replaced by the file itself: nothing is made where it
    // points.
    fs::create_symlink(dir / "real" / "missing.wav", dir / "dangling.wav");
    ASSERT_TRUE(pc::write_file_whole((dir / "dangling.wav").string(), bytes_of("mine"), error))
        << error;
    EXPECT_FALSE(fs::is_symlink(dir / "dangling.wav"));
    EXPECT_EQ(read_host(dir / "dangling.wav"), "mine");
    EXPECT_EQ(names_in(dir / "real"), std::vector<std::string> { "sound.wav" });
}

// A temporary of a run that was killed while it wrote (its process gone, its lock free) is
// cleared away the first time another run writes into that folder; one whose maker still
// runs or that someone holds locked, and every file of another kind, stays.
TEST_F(OutputFileTest, TheTemporariesOfAKilledRunAreClearedByTheNext)
{
    // A run killed in the middle of writing a file: its temporary stays behind.
    const pid_t killed = leave_a_killed_writers_temporary((dir / "B.png").string());
    std::vector<std::string> left = names_in(dir);
    ASSERT_EQ(left.size(), 1u);
    const std::string stale = left[0];
    EXPECT_EQ(stale.rfind(".pictavel-output-" + std::to_string(killed) + "-", 0), 0u) << stale;
    EXPECT_NE(stale.find(".B.png.tmp"), std::string::npos) << stale;
    // The same kind, but its maker is alive (this very test's parent), and one that a live
    // process holds locked though its maker is gone; another program's files, DOS's save
    // temporaries, and a folder of that kind's name.
    const std::string alive = ".pictavel-output-" + std::to_string(getppid()) + "-1.C.png.tmp";
    const std::string locked = ".pictavel-output-" + std::to_string(killed) + "-2.D.png.tmp";
    for (const std::string& name : { alive, locked, std::string(".B.png.123-456.tmp"),
             std::string(".pictavel-save-1-2.tmp"), std::string("photo.png") })
        std::ofstream(dir / name) << "keep";
    fs::create_directory(dir / (".pictavel-output-" + std::to_string(killed) + "-3.E.tmp"));
    const int holder = open((dir / locked).c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    std::string error;
    ASSERT_TRUE(pc::write_file_whole((dir / "B.png").string(), bytes_of("whole"), error)) << error;
    close(holder);
    EXPECT_EQ(read_host(dir / "B.png"), "whole");
    left = names_in(dir);
    EXPECT_EQ(std::count(left.begin(), left.end(), stale), 0) << "the stale temporary";
    EXPECT_EQ(left.size(), 7u);
    for (const std::string& name : { alive, locked, std::string(".B.png.123-456.tmp"),
             std::string(".pictavel-save-1-2.tmp"), std::string("photo.png") })
        EXPECT_EQ(read_host(dir / name), "keep") << name;
}

TEST_F(OutputFileTest, ANewNameIsTakenOnlyWhileItIsFree)
{
    std::ofstream(dir / "SHOT0001.PNG") << "someone else's";
    pc::OutputFile file;
    std::string error;
    // Opening succeeds although the name is in use, because the name is claimed at commit_new and
    // not here.
    ASSERT_TRUE(file.open((dir / "SHOT0001.PNG").string(), error));
    ASSERT_TRUE(file.write(bytes_of("mine"), error));
    EXPECT_EQ(file.commit_new(error), pc::OutputFile::Claim::NAME_TAKEN);
    // A refused claim keeps the bytes already written, so a caller can try the next name without
    // writing them again.
    file.retarget((dir / "SHOT0002.PNG").string());
    EXPECT_EQ(file.commit_new(error), pc::OutputFile::Claim::DONE) << error;
    EXPECT_EQ(read_host(dir / "SHOT0001.PNG"), "someone else's");
    EXPECT_EQ(read_host(dir / "SHOT0002.PNG"), "mine");
    EXPECT_EQ(names_in(dir), (std::vector<std::string> { "SHOT0001.PNG", "SHOT0002.PNG" }));
}

} // namespace
