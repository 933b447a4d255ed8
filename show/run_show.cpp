// The Run entry: the instruction page, the endless loop over the show list, and the waits
// on the DOS clock.
#include "show/run_show.h"

#include "core/program/program.h"
#include "display/video.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "machine/pc.h"
#include "picfile/dos_file.h"
#include "picfile/picture_file.h"
#include "show/show_layout.h"
#include "show/show_list.h"
#include "ui/action_menu.h"
#include "ui/confirmation.h"
#include "ui/text.h"

namespace {

constexpr uint16_t NO_READING = 0xFFFF; // a value the seconds never take
constexpr uint16_t MINUTE_HUNDREDTHS = 6'000;
// Game-port buttons 0 and 1, whichever is the primary one: the right button stops the show,
// the left one only ends a wait.
constexpr uint16_t LEFT_BUTTON = 0;
constexpr uint16_t RIGHT_BUTTON = 1;

// clang-format off
struct InstructionLine {
    int16_t x, y;
    const char* text;
    uint16_t colour;
};
constexpr InstructionLine INSTRUCTIONS[] = {
    {0,  20,  "R) Run Show",                              2},
    {80, 70,  "To Stop Picture Show",                     1},
    {44, 90,  "Press ESC key or Right Button",            3},
    {0,  110, "To Advance to Next Picture Without Delay", 1},
    {48, 130, "Press Any key or Left Button",             3},
};
// clang-format on

void draw_instruction_page()
{
    clear_rows(ENTRIES_Y, pc::SCREEN_HEIGHT);
    for (const InstructionLine& line : INSTRUCTIONS)
        draw_string(line.x, line.y, line.text, line.colour);
    draw_display_time_line();
}

// What ended a wait, as the show answers it: true to stop (Esc, or the right button, which
// is let go first), false to go on (the time ran out, another key, the left button). A key
// is used up here.
bool stop_wanted()
{
    if (pointer.event == EVENT_KEY) {
        pointer.event = 0;
        return pointer.key == KEY_ESC;
    }
    if (read_button(RIGHT_BUTTON)) {
        while (any_button_down()) { }
        return true;
    }
    return false;
}

} // namespace

uint16_t read_seconds()
{
    pc::Registers r;
    r.ax = 0x2C00;
    pc::interrupt(0x21, r);
    return uint16_t(r.dx >> 8);
}

uint16_t read_minute_hundredths()
{
    pc::Registers r;
    r.ax = 0x2C00;
    pc::interrupt(0x21, r);
    return uint16_t((r.dx >> 8) * 100 + (r.dx & 0xFF));
}

uint16_t wait_seconds(uint16_t n)
{
    uint16_t last = NO_READING;
    const uint16_t began = read_minute_hundredths();
    bool held = read_button(LEFT_BUTTON) != 0; // down since before the wait
    while (n > 0) {
        if (poll_key() || read_button(RIGHT_BUTTON))
            return 1;
        if (read_button(LEFT_BUTTON)) {
            const uint16_t passed = uint16_t(
                (read_minute_hundredths() + MINUTE_HUNDREDTHS - began) % MINUTE_HUNDREDTHS);
            if (!held || passed >= HELD_BUTTON_HUNDREDTHS)
                return 1;
        } else {
            held = false;
        }
        const uint16_t seconds = read_seconds();
        if (seconds != last) {
            // The first reading only starts the count: n changes make the wait, the rest of
            // this second and n - 1 whole ones.
            if (last != NO_READING)
                --n;
            last = seconds;
        }
    }
    return key_or_button();
}

void run_show(PanelRecord& button)
{
    mark_entry(&button, 2);
    // The entry keeps colour 1 for the menu drawn after the show, without a redraw now.
    button.flags = uint8_t((button.flags & ~COLOUR_BITS) | 1);
    if (show_list.names[0][0] == 0) {
        show_file_message(NO_PICTURES_IN_SHOW_TEXT, nullptr);
        return;
    }
    draw_instruction_page();
    // The press that touched Run, and the key R, are no request to skip or to stop: the
    // page waits for the button to be let go and for a new key or press.
    while (any_button_down()) { }
    pointer.event = 0;
    wait_seconds(INSTRUCTION_SECONDS);
    if (!stop_wanted()) {
        set_video_mode(program.picture_video_mode);
        uint16_t position = 0;
        for (;;) {
            if (position == SHOW_SLOTS || show_list.names[position][0] == 0)
                position = 0;
            // Over the picture on view: the palette first, then the last picture whole, then
            // the new one decoded over it.
            read_picture(show_list.names[position]);
            wait_seconds(show_list.display_time);
            if (stop_wanted())
                break;
            ++position;
        }
    }
    program.resume_picture = 1;
}
