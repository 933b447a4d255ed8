// Program descriptions and the whole-program reset.
#include "core/program.h"

#include "core/entry.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/fill.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "core/title_screen.h"
#include "picfile/dos_file.h"
#include "tools/mirror_menu.h"
#include "tools/rubber_band.h"
#include "tools/tool_menu.h"
#include "ui/confirmation.h"
#include "ui/text.h"

// clang-format off
const ProgramInfo PAINT_PROGRAM = {
    .name = "Pictavel", .title_file = "pvtitle", .learn_calibration = false,
    .picture_display_sets_mode = true, .click_on_picture_read = true, .message_row = 168,
};
const ProgramInfo SHOW_PROGRAM = {
    .name = "Slidora", .title_file = "pstitle", .learn_calibration = true,
    .picture_display_sets_mode = false, .click_on_picture_read = false, .message_row = 170,
};
// clang-format on

const ProgramInfo* running_program = &PAINT_PROGRAM;
ProgramFlags program;
DataSegment data_segment;

void reset_program_state(const ProgramInfo& info)
{
    // Set before the resets below, because reset_title_screen takes the product line's text and
    // centring from running_program->name.
    running_program = &info;
    program = {};
    // Zeroes the whole segment, picture_copy and menu_copy included. The fresh flags agree with
    // that: menu_first_draw starts at 1, which marks menu_copy as holding no menu yet.
    data_segment = {};
    // Each subsystem's state is reset here, one assignment each.
    entry_state = {};
    video = {};
    // Both schedule pointers return to the plain schedule and picture_palette to the standard
    // colours; the interrupt vectors and the palette loaded in the hardware are not touched here.
    raster = {};
    tablet = {};
    pointer = {};
    reset_drawing();
    text_state = {};
    dos_file = {};
    reset_tool_menu();
    band = {};
    reset_mirror_panel();
    fill = {};
    reset_confirmation_screens();
    reset_title_screen();
}
