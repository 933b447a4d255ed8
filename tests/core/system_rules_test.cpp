// The system folders keep to plain structures and tables: no virtual operations, no
// exceptions, no allocation, no std::vector, and nothing of SDL, libpng or the hosts.
// A line that breaks a rule fails here with its file and line number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Rule {
    const char* what;
    std::regex pattern;
};

std::string strip_line_comment(const std::string& line)
{
    size_t at = line.find("//");
    return at == std::string::npos ? line : line.substr(0, at);
}

TEST(SystemRulesTest, SystemFoldersUseOnlyPlainStructuresAndTheStandardLibrary)
{
    const Rule rules[] = {
        { "a virtual operation", std::regex(R"(\bvirtual\b)") },
        { "an exception", std::regex(R"(\bthrow\b|\btry\s*\{|\bcatch\s*\()") },
        { "an allocation", std::regex(R"((^|[=(,\s])new\s+[A-Za-z_:]|\bmalloc\s*\(|make_unique|make_shared)") },
        { "std::vector", std::regex(R"(std::vector)") },
        { "a host or library header", std::regex(R"(#include\s*[<"](SDL|png|host/|machine/machine\.h|machine/core\.h|machine/devices\.h))") },
        { "a function-level static", std::regex(R"(^\s{4,}static\s+(?!_assert|constexpr|cast))") },
    };
    const fs::path root = PICTAVEL_SOURCE_DIR;
    int files = 0;
    for (const char* folder : { "core", "display", "input", "ui", "draw", "tools", "picfile", "print", "show" }) {
        if (!fs::exists(root / folder))
            continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            ++files;
            std::ifstream in(e.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string code = strip_line_comment(line);
                for (const Rule& rule : rules)
                    EXPECT_FALSE(std::regex_search(code, rule.pattern))
                        << e.path().string() << ":" << number << " has " << rule.what << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 20) << "the system's sources were not found";
}

} // namespace
