// The paint program as a Linux executable. `pictavel --headless --script FILE [--disk DIR]`
// runs it under the headless runner with the script's input; the process ends with the
// program's exit code, 64 when the script ended while the program still ran, 2 for a bad
// script or bad arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/paint_main.h"
#include "host/headless.h"

#ifndef PICTAVEL_ASSETS_DIR
#define PICTAVEL_ASSETS_DIR "assets"
#endif

namespace {

constexpr const char* USAGE = "usage: pictavel --headless --script FILE [--disk DIR]\n";

int usage_error(const char* why)
{
    std::fprintf(stderr, "pictavel: %s\n%s", why, USAGE);
    return host::EXIT_BAD_SCRIPT;
}

} // namespace

int main(int argc, char** argv)
{
    bool headless = false;
    std::string script;
    host::HeadlessOptions options;
    // The shipped title pictures are read from here when the user's folder has none, so the
    // user's folder never gets a file the user did not save.
    options.machine.fallback_dir = PICTAVEL_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(arg, "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
        } else if (std::strcmp(arg, "--disk") == 0 && i + 1 < argc) {
            options.machine.disk_dir = argv[++i];
        } else if (std::strcmp(arg, "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            return usage_error((std::string("unknown argument ") + arg).c_str());
        }
    }
    if (!headless)
        return usage_error("this build runs the paint program headless only");
    if (script.empty())
        return usage_error("--headless needs --script FILE");

    const host::HeadlessResult result = host::run_headless_file(pictavel_entry, script, options);
    if (!result.message.empty())
        std::fprintf(stderr, "pictavel: %s\n", result.message.c_str());
    return result.exit_code;
}
