// The pictavel executable run headless from a script, as a shell script would run it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct ScriptRun {
    int exit_code;
    std::string errors;
};

ScriptRun run_pictavel(const std::filesystem::path& dir, const std::string& script,
    const std::string& extra_arguments = "")
{
    std::ofstream(dir / "script.txt") << script;
    const std::filesystem::path errors = dir / "errors.txt";
    const std::string command = std::string(PICTAVEL_APP) + " --headless --script "
        + (dir / "script.txt").string() + " --disk " + (dir / "disk").string() + " "
        + extra_arguments + " 2> " + errors.string();
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1,
        std::string(std::istreambuf_iterator<char>(in), {}) };
}

} // namespace

TEST(PictavelAppTest, ExitCodeIsTheProgramsOrTellsHowTheScriptEnded)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("pictavel_app_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "disk");
    struct Case {
        const char* what;
        std::string script;
        int exit_code;
        const char* error; // part of what stderr says, or ""
    };
    const std::string to_menu = "wait 1500\nclick\nwait 1000\n";
    const Case cases[] = {
        { "Exit to DOS", to_menu + "key I\nwait 800\nkey D\nwait 500\n", 0, "" },
        { "Exit to the show", to_menu + "key i\nwait 800\nkey p\nwait 500\n", 1, "" },
        { "still running", to_menu + "key Space\nwait 500\nshot shot.png\n", 64, "" },
        { "bad script", "wait 100\nglide 10 20\n", 2, "line 2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptRun run = run_pictavel(dir, c.script);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "disk")) << "nothing saved, nothing written";
    EXPECT_EQ(run_pictavel(dir, "wait 10\n", "--colour").exit_code, 2);
    std::filesystem::remove_all(dir);
}
