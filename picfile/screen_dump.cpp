// Reading and writing screen dumps through the DOS layer, with the critical-error handler
// in place for each.
#include "picfile/screen_dump.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "display/video.h"
#include "input/keyboard.h"
#include "picfile/dos_file.h"

uint16_t read_screen_dump(const char* name)
{
    hook_critical_errors();
    uint16_t result = 1;
    const uint16_t handle = file_open(name, 0);
    if (handle == FILE_FAILED) {
        result = 0;
    } else {
        // The header is not checked: any 7 bytes will do.
        uint8_t header[SCREEN_DUMP_HEADER_BYTES];
        if (file_read(handle, header, SCREEN_DUMP_HEADER_BYTES) != SCREEN_DUMP_HEADER_BYTES)
            result = 0;
        else if (file_read(handle, 0, video.screen_bytes, video.display_segment)
            != video.screen_bytes)
            result = 0;
    }
    // Also after a failed open: that close only sets last_dos_error.
    file_close(handle);
    unhook_critical_errors();
    return result;
}

void write_screen_dump()
{
    select_schedule(schedule_plain);
    enter_picture_display();

    const uint8_t header[SCREEN_DUMP_HEADER_BYTES] = {
        SCREEN_DUMP_MARKER,
        uint8_t(video.display_segment & 0xFF),
        uint8_t(video.display_segment >> 8),
        0,
        0,
        uint8_t(video.screen_bytes & 0xFF),
        uint8_t(video.screen_bytes >> 8),
    };
    const uint8_t end[1] = { SCREEN_DUMP_END };

    hook_critical_errors();
    bool ok = false;
    const uint16_t handle = file_create(SCRATCH_PICTURE_NAME, 0);
    if (handle != FILE_FAILED) {
        // The first refused or short write ends the sequence.
        ok = file_write(handle, header, SCREEN_DUMP_HEADER_BYTES) == SCREEN_DUMP_HEADER_BYTES
            && file_write(handle, 0, video.screen_bytes, video.display_segment)
                == video.screen_bytes
            && file_write(handle, end, 1) == 1;
    }
    // The disk keeps the earlier PICTURE until the new one is closed complete: a close that
    // fails is a failed write too (also the close of a refused create, which only fails).
    if (file_close(handle) == FILE_FAILED)
        ok = false;
    if (ok)
        click_sound();
    else
        error_tone();
    unhook_critical_errors();
    program.menu_stale = 1;
    program.resume_picture = 1;
}
