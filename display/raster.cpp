// The raster split: palette loads into the gate array, the timer handler that walks the
// current schedule, and the keyboard hook. The schedules themselves are tables in the
// header; which one runs is up to the screens.
#include "display/raster.h"

#include <cstddef>

#include "display/video.h"

RasterState raster;

namespace {

constexpr uint8_t END_OF_INTERRUPT = 0x20; // to the interrupt controller
constexpr uint8_t TIMER_0_ONE_SHOT = 0x30; // channel 0, low then high byte, mode 0
constexpr uint8_t TIMER_0_SQUARE_WAVE = 0x36; // channel 0, low then high byte, mode 3

// The waits poll the status port without a limit: the display always gets there.
constexpr uint32_t NO_LIMIT = UINT32_MAX;

void wait_for_retrace_start()
{
    pc::port_wait(pc::STATUS_PORT, STATUS_VERTICAL_RETRACE, STATUS_VERTICAL_RETRACE, NO_LIMIT);
}

void wait_for_retrace_end()
{
    pc::port_wait(pc::STATUS_PORT, STATUS_VERTICAL_RETRACE, 0, NO_LIMIT);
}

// The start of a line blanking: the status bit's change from 0 to 1.
void wait_for_line_blanking()
{
    pc::port_wait(pc::STATUS_PORT, STATUS_LINE_BLANKING, 0, NO_LIMIT);
    pc::port_wait(pc::STATUS_PORT, STATUS_LINE_BLANKING, STATUS_LINE_BLANKING, NO_LIMIT);
}

void write_register(uint8_t number, uint8_t value)
{
    pc::port_out(pc::GATE_ARRAY_ADDRESS_PORT, number);
    pc::port_out(pc::GATE_ARRAY_DATA_PORT, value);
}

// The border, then the first `entries` palette registers; each group is closed by writing
// 0 to the address port.
void load_gate_array(uint8_t border, const Palette& palette, int entries)
{
    write_register(BORDER_REGISTER, border);
    pc::port_out(pc::GATE_ARRAY_ADDRESS_PORT, 0);
    for (int i = 0; i < entries; ++i)
        write_register(uint8_t(PALETTE_REGISTER_0 + i), palette[std::size_t(i)]);
    pc::port_out(pc::GATE_ARRAY_ADDRESS_PORT, 0);
}

// Loads at a line blanking with the video signal off, so that no line shows half of the
// old palette and half of the new: the line drawn during the load stays blank.
void load_during_blank_line(const Palette& palette, int entries)
{
    wait_for_line_blanking();
    display_off();
    load_gate_array(palette[0], palette, entries);
    wait_for_line_blanking();
    display_on();
}

} // namespace

void no_palette_change() { }

void write_picture_palette() { load_during_blank_line(raster.picture_palette, 16); }

void write_menu_palette() { load_during_blank_line(menu_palette, MENU_PALETTE_ENTRIES); }

void write_menu_palette_at_retrace()
{
    wait_for_retrace_start();
    load_gate_array(menu_palette[0], menu_palette, MENU_PALETTE_ENTRIES);
    wait_for_retrace_end();
}

void write_standard_palette_at_retrace()
{
    wait_for_retrace_start();
    load_gate_array(0, standard_palette, 16);
    wait_for_retrace_end();
}

void install_interrupts()
{
    pc::disable_interrupts();
    pc::set_vector(OLD_TIMER_VECTOR, pc::get_vector(8));
    pc::set_vector(8, { .routine = timer_isr });
    pc::set_vector(OLD_KEYBOARD_VECTOR, pc::get_vector(9));
    pc::set_vector(9, { .routine = key_isr });
    pc::set_vector(DATA_SEGMENT_VECTOR, { .offset = pc::data_segment_paragraph() });
    raster.schedule = schedule_plain;
    raster.next_step = schedule_plain;
    pc::enable_interrupts();
}

void remove_interrupts()
{
    pc::disable_interrupts();
    pc::set_vector(8, pc::get_vector(OLD_TIMER_VECTOR));
    pc::set_vector(9, pc::get_vector(OLD_KEYBOARD_VECTOR));
    pc::port_out(pc::TIMER_CONTROL_PORT, TIMER_0_SQUARE_WAVE);
    pc::port_out(pc::TIMER_0_PORT, 0);
    pc::port_out(pc::TIMER_0_PORT, 0);
    pc::enable_interrupts();
}

void timer_isr(pc::Registers& r)
{
    // The controller keeps every other interrupt back until the end of interrupt, so
    // enabling here only lets the step's own waits run.
    pc::enable_interrupts();
    raster.interrupt_seen = 1;
    RasterSchedule step = raster.next_step;
    step->routine();
    // The count runs from here: the routine's own time lengthens its step, which the
    // retrace wait of the next pass takes back.
    pc::port_out(pc::TIMER_CONTROL_PORT, TIMER_0_ONE_SHOT);
    pc::port_out(pc::TIMER_0_PORT, uint8_t(step->count & 0xFF));
    pc::port_out(pc::TIMER_0_PORT, uint8_t(step->count >> 8));
    ++step;
    if (step->routine) {
        raster.next_step = step;
        pc::port_out(pc::INTERRUPT_CONTROLLER_PORT, END_OF_INTERRUPT);
        return;
    }
    raster.next_step = raster.schedule;
    raster.frame_started = 1;
    uint32_t credit = uint32_t(raster.clock_credit) + step->count;
    raster.clock_credit = uint16_t(credit);
    if (credit > 0xFFFF)
        pc::call_vector(OLD_TIMER_VECTOR, r); // time of day; it ends the interrupt itself
    else
        pc::port_out(pc::INTERRUPT_CONTROLLER_PORT, END_OF_INTERRUPT);
}

void key_isr(pc::Registers& r)
{
    pc::call_vector(OLD_KEYBOARD_VECTOR, r);
    raster.interrupt_seen = 1;
}

void select_schedule(RasterSchedule schedule)
{
    raster.schedule = schedule;
    pc::enable_interrupts();
    raster.frame_started = 0;
    // The handler switches at its next wrap; each turn of this loop is a few CPU cycles.
    while (!raster.frame_started)
        pc::cpu_delay(1);
}
