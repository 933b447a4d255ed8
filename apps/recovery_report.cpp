// What the terminal is told of the picture saved when the window's session ends early.
#include "apps/recovery.h"

#include <cstdio>

#include "apps/desktop_folders.h"
#include "host/exit_codes.h"

// Prints one line on stderr chosen by the kind of result recover_picture returns, then turns that
// result into an exit code. A blank picture or nothing painted falls to the default case: no
// message, and -1.
int save_picture_on_close(
    const char* program_name, const std::string& disk_dir, const char* what_happened)
{
    const Recovery r = recover_picture(disk_dir, recovery_places_elsewhere());
    const std::string happened = std::string(what_happened) + " with a picture on the easel";
    const char* name = program_name;
    const char* said = happened.c_str();
    switch (r.kind) {
    case Recovery::SAVED:
    case Recovery::ALREADY_SAVED: {
        const char* how = r.kind == Recovery::SAVED ? ": it is saved as" : ", saved already as";
        // keep_recovered_picture keeps the first place's error even when a later place succeeds,
        // so r.error here is the disk folder's own reason.
        if (r.elsewhere)
            std::fprintf(stderr, "%s: %s; it could not be saved in the disk folder (%s)%s %s\n",
                name, said, r.error.c_str(), how, r.path.c_str());
        else
            std::fprintf(stderr, "%s: %s%s %s\n", name, said, how, r.path.c_str());
        break;
    }
    case Recovery::FAILED:
        std::fprintf(
            stderr, "%s: %s, and it could not be saved: %s\n", name, said, r.error.c_str());
        break;
    default:
        break;
    }
    // A picture already held in a later place also gives EXIT_PICTURE_ELSEWHERE.
    return r.kept_where_asked() ? -1 : host::EXIT_PICTURE_ELSEWHERE;
}
