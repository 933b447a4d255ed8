// The system folders keep to plain structures and tables: no virtual operations, no
// exceptions, no allocation, no std::vector; they include only the system's own headers,
// machine/pc.h and a few standard headers that allocate nothing and read no host state.
// Each folder is one library of the stacks, as its CMakeLists.txt says, and includes only
// its own headers and those of the libraries below it. A line that breaks a rule fails here
// with its file and line number.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path ROOT = PICTAVEL_SOURCE_DIR;
constexpr const char* SYSTEM_FOLDERS[]
    = { "core", "display", "input", "ui", "draw", "tools", "picfile", "print", "show" };

// Standard headers that allocate nothing and read nothing of the host: no clock, thread,
// stream, file, environment or locale. A header joins this list only on those terms.
const std::set<std::string> STANDARD_HEADERS = { "array", "cstdarg", "cstddef", "cstdint",
    "cstring", "limits", "span", "string_view", "type_traits", "utility" };
// The one machine header the system sees: the PC's ports, vectors, memory and services.
constexpr const char* MACHINE_HEADER = "machine/pc.h";

struct Rule {
    const char* what;
    std::regex pattern;
};

std::string strip_line_comment(const std::string& line, const char* marker = "//")
{
    size_t at = line.find(marker);
    return at == std::string::npos ? line : line.substr(0, at);
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A CMake file without its comments, for the few commands read below.
std::string read_cmake(const fs::path& path)
{
    std::istringstream in(read_file(path));
    std::string out, line;
    while (std::getline(in, line))
        out += strip_line_comment(line, "#") + "\n";
    return out;
}

std::vector<std::string> words_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Every system source (.h, .cpp) by its path from the root, such as "ui/panel.h", in the
// subsystem folders and the folders inside them.
std::vector<std::string> system_files()
{
    std::vector<std::string> files;
    for (const char* folder : SYSTEM_FOLDERS) {
        if (!fs::exists(ROOT / folder))
            continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(ROOT / folder)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".cpp" || ext == ".h")
                files.push_back(fs::relative(e.path(), ROOT).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The system's libraries as the CMakeLists.txt files make them: the stacks of the top file
// and each folder's system_sources(<library> <files>), one library a folder.
struct Layout {
    std::vector<std::string> shared, paint, show; // lowest first
    std::map<std::string, std::string> library_of; // "ui/panel.h" -> "ui"
    std::map<std::string, std::string> folder_library; // "ui/paint" -> "ui_paint"
    std::vector<std::string> problems;

    // The libraries a file of `library` may include from: its own, and those below it.
    std::set<std::string> reachable_from(const std::string& library) const
    {
        std::set<std::string> out;
        for (const std::vector<std::string>* stack : { &paint, &show }) {
            auto at = std::find(stack->begin(), stack->end(), library);
            if (at != stack->end()) {
                out.insert(stack->begin(), at + 1);
                out.insert(shared.begin(), shared.end());
                return out;
            }
        }
        auto at = std::find(shared.begin(), shared.end(), library);
        out.insert(shared.begin(), at == shared.end() ? at : at + 1);
        return out;
    }
};

// Every folder of the system that has a CMakeLists.txt, such as "ui" and "ui/paint".
std::vector<std::string> system_cmake_folders()
{
    std::vector<std::string> folders;
    for (const char* folder : SYSTEM_FOLDERS) {
        folders.push_back(folder);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(ROOT / folder))
            if (e.is_directory() && fs::exists(e.path() / "CMakeLists.txt"))
                folders.push_back(fs::relative(e.path(), ROOT).generic_string());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

Layout read_layout()
{
    Layout layout;
    const std::string top = read_cmake(ROOT / "CMakeLists.txt");
    const std::pair<const char*, std::vector<std::string>*> stacks[] = {
        { "SYSTEM_SHARED_LIBRARIES", &layout.shared },
        { "SYSTEM_PAINT_LIBRARIES", &layout.paint },
        { "SYSTEM_SHOW_LIBRARIES", &layout.show },
    };
    for (const auto& [name, stack] : stacks) {
        std::smatch m;
        if (std::regex_search(
                top, m, std::regex(std::string(R"(set\()") + name + R"(\s([^)]*)\))")))
            *stack = words_of(m[1]);
        else
            layout.problems.push_back(std::string("CMakeLists.txt sets no ") + name);
    }
    const std::regex call(R"(system_sources\(\s*(\w+)([^)]*)\))");
    for (const std::string& folder : system_cmake_folders()) {
        const std::string text = read_cmake(ROOT / folder / "CMakeLists.txt");
        for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
            const std::string library = (*m)[1];
            auto [named, first] = layout.folder_library.emplace(folder, library);
            if (!first && named->second != library)
                layout.problems.push_back(folder + "/CMakeLists.txt names two libraries, "
                    + named->second + " and " + library + ": give each a folder of its own");
            for (const std::string& file : words_of((*m)[2])) {
                const std::string path = folder + "/" + file;
                if (file.find('/') != std::string::npos)
                    layout.problems.push_back(path + " is listed outside its own folder");
                else if (!fs::exists(ROOT / path))
                    layout.problems.push_back(path + " is listed but does not exist");
                else if (!layout.library_of.emplace(path, library).second)
                    layout.problems.push_back(path + " is listed in two libraries");
            }
        }
    }
    return layout;
}

TEST(SystemRulesTest, SystemFoldersUseOnlyPlainStructuresAndTheStandardLibrary)
{
    const Rule rules[] = {
        { "a virtual operation", std::regex(R"(\bvirtual\b)") },
        { "an exception", std::regex(R"(\bthrow\b|\btry\s*\{|\bcatch\s*\()") },
        { "an allocation",
            std::regex(R"((^|[=(,\s])new\s+[A-Za-z_:]|\bmalloc\s*\(|make_unique|make_shared)") },
        { "std::vector", std::regex(R"(std::vector)") },
        { "a function-level static", std::regex(R"(^\s{4,}static\s+(?!_assert|constexpr|cast))") },
    };
    const std::regex standard_include(R"(^\s*#\s*include\s*<([^>]+)>)");
    const std::regex project_include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const std::set<std::string> files = [] {
        std::vector<std::string> all = system_files();
        return std::set<std::string>(all.begin(), all.end());
    }();
    for (const std::string& file : files) {
        std::ifstream in(ROOT / file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string code = strip_line_comment(line);
            const std::string where = file + ":" + std::to_string(number) + " ";
            for (const Rule& rule : rules)
                EXPECT_FALSE(std::regex_search(code, rule.pattern))
                    << where << "has " << rule.what << ": " << line;
            std::smatch m;
            if (std::regex_search(code, m, standard_include))
                EXPECT_TRUE(STANDARD_HEADERS.count(m[1]))
                    << where << "includes <" << m[1] << ">, which is not on the list of "
                    << "standard headers that allocate nothing and read no host state";
            else if (std::regex_search(code, m, project_include))
                EXPECT_TRUE(m[1] == MACHINE_HEADER || files.count(m[1]))
                    << where << "includes \"" << m[1] << "\": the system sees only its own "
                    << "headers and " << MACHINE_HEADER;
            else
                EXPECT_FALSE(std::regex_search(code, std::regex(R"(^\s*#\s*include)")))
                    << where << "includes something that is neither <...> nor \"...\"";
        }
    }
    EXPECT_GT(files.size(), 20u) << "the system's sources were not found";
}

TEST(SystemRulesTest, EverySystemFileBelongsToOneLibraryOfTheStacks)
{
    const Layout layout = read_layout();
    for (const std::string& problem : layout.problems)
        ADD_FAILURE() << problem;
    std::set<std::string> stacked(layout.shared.begin(), layout.shared.end());
    stacked.insert(layout.paint.begin(), layout.paint.end());
    stacked.insert(layout.show.begin(), layout.show.end());
    EXPECT_EQ(stacked.size(), layout.shared.size() + layout.paint.size() + layout.show.size())
        << "a library stands in two stacks, or twice in one";
    for (const std::string& file : system_files()) {
        auto at = layout.library_of.find(file);
        if (at == layout.library_of.end())
            ADD_FAILURE() << file << " belongs to no library: list it in its folder's "
                          << "CMakeLists.txt with system_sources(<library> ...)";
        else
            EXPECT_TRUE(stacked.count(at->second))
                << file << " is in " << at->second << ", which stands in no stack";
    }
    EXPECT_GT(layout.library_of.size(), 20u) << "the system's libraries were not found";
}

TEST(SystemRulesTest, EachFolderIsOneLibraryAndEachLibraryOneFolder)
{
    // A reader who goes by folders then sees the stacks: an include from one folder to
    // another is an include from one library to another, and points down.
    const Layout layout = read_layout();
    for (const std::string& problem : layout.problems)
        ADD_FAILURE() << problem;
    std::map<std::string, std::string> folder_of;
    for (const auto& [folder, library] : layout.folder_library)
        if (!folder_of.emplace(library, folder).second)
            ADD_FAILURE() << library << " has files in " << folder_of[library] << " and in "
                          << folder;
    for (const std::string& folder : system_cmake_folders())
        EXPECT_TRUE(layout.folder_library.count(folder))
            << folder << "/CMakeLists.txt names no library";
    EXPECT_EQ(folder_of.size(), layout.shared.size() + layout.paint.size() + layout.show.size())
        << "a library of the stacks has no folder";
}

TEST(SystemRulesTest, EachLibraryIncludesOnlyItselfAndTheLibrariesBelowIt)
{
    // A shared file that includes a header of the paint program (or the show's) fails
    // here, and so does a library that reaches up its own stack.
    const Layout layout = read_layout();
    const std::regex project_include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    int includes = 0;
    for (const auto& [file, library] : layout.library_of) {
        const std::set<std::string> reachable = layout.reachable_from(library);
        std::ifstream in(ROOT / file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            const std::string code = strip_line_comment(line);
            if (!std::regex_search(code, m, project_include))
                continue;
            auto target = layout.library_of.find(m[1]);
            if (target == layout.library_of.end())
                continue;
            ++includes;
            EXPECT_TRUE(reachable.count(target->second))
                << file << ":" << number << " in " << library << " includes " << m[1] << " of "
                << target->second << ", which does not stand below it";
        }
    }
    EXPECT_GT(includes, 50) << "the system's includes were not found";
}

} // namespace
