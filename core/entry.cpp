// The entry code shared by both programs.
#include "core/entry.h"

#include <cstddef>
#include <cstring>

#include "core/title_screen.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "machine/pc.h"
#include "picfile/dos_file.h"
#include "picfile/pic_codec.h"
#include "picfile/picture_file.h"
#include "ui/action_menu.h"
#include "ui/confirmation.h"
#include "ui/text.h"

EntryState entry_state;

namespace {

constexpr size_t PSP_MEMORY_TOP = 2; // word: the segment just past the program's memory

void exit_to_dos(uint8_t code)
{
    pc::Registers r;
    r.ax = uint16_t(0x4C00 | code);
    pc::interrupt(0x21, r);
}

// DOS function 09h: the text up to '$'.
void say_not_enough_memory()
{
    constexpr char TAIL[]
        = " cannot start: it needs 64 KB of free memory below the video memory.\r\n$";
    char text[128] = {};
    size_t name_length = std::strlen(running_program->name);
    if (name_length > sizeof text - sizeof TAIL)
        name_length = sizeof text - sizeof TAIL;
    std::memcpy(text, running_program->name, name_length);
    std::memcpy(text + name_length, TAIL, sizeof TAIL);
    pc::Registers r;
    r.ax = 0x0900;
    r.pointer = reinterpret_cast<uint8_t*>(text);
    pc::interrupt(0x21, r);
}

} // namespace

void reset_program_state(const ProgramInfo& info)
{
    running_program = &info;
    program = {};
    entry_state = {};
    // Each shared subsystem's state, one assignment or reset each, lowest library first.
    data_segment = {};
    video = {};
    raster = {};
    reset_drawing();
    tablet = {};
    pointer = {};
    text_state = {};
    reset_confirmation_screens();
    action_menu = {};
    dos_file = {};
    pic_codec = {};
    pic_file = {};
    reset_title_screen();
    // The program's own: the paint program's tool menu, the show's menu and list.
    if (info.reset_own_state != nullptr)
        info.reset_own_state();
}

void program_entry(const ProgramInfo& info, MainRoutine main_routine)
{
    reset_program_state(info);

    pc::Registers r;
    r.ax = 0x0F00; // get the video mode
    pc::interrupt(0x10, r);
    program.startup_video_mode = r.al();

    // Mode 9 takes its page from the top of RAM: the program's memory ends 16 KB below it.
    pc::Registers memory;
    pc::interrupt(0x12, memory);
    uint16_t cap = uint16_t((memory.ax - VIDEO_RESERVE_KB) * 64);
    uint8_t* psp = pc::program_segment_prefix();
    uint16_t top = uint16_t(psp[PSP_MEMORY_TOP] | psp[PSP_MEMORY_TOP + 1] << 8);
    if (top > cap) {
        top = cap;
        psp[PSP_MEMORY_TOP] = uint8_t(top & 0xFF);
        psp[PSP_MEMORY_TOP + 1] = uint8_t(top >> 8);
    }
    entry_state.memory_top = top;

    // The stack shares the data segment and takes its top.
    pc::disable_interrupts();
    int below_cap = int(top) - int(pc::data_segment_paragraph());
    bool whole_segment = below_cap >= int(DATA_SEGMENT_BYTES / 16);
    entry_state.stack_pointer
        = whole_segment ? uint16_t(STACK_TOP) : uint16_t(below_cap > 0 ? below_cap * 16 : 0);
    pc::enable_interrupts();

    // picture_copy, menu_copy and the stack need the whole segment: rather than let the
    // stack run into the video memory, say so and stop.
    if (!whole_segment) {
        say_not_enough_memory();
        exit_to_dos(EXIT_NOT_ENOUGH_MEMORY);
        return;
    }

    main_routine();
    exit_to_dos(uint8_t(program.exit_request - 1));
}
