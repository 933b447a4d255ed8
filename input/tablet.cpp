// The touch tablet on the game port: axis timing with timer channel 2, the calibration
// that widens to every reading, the jump filter and the four-reading average, the buttons
// and keys turned into the pointer's event codes, and the waits for a key or a button.
#include "input/tablet.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "display/video.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "machine/pc.h"

TabletState tablet;

namespace {

// pc::GAME_PORT read: bits 0-3 one-shots still running, bits 4-7 buttons (0 while pressed).
constexpr uint8_t TIMER_2_ONE_SHOT = 0xB0; // channel 2, low then high byte, mode 0
constexpr uint8_t TIMER_2_LATCH = 0x80;
constexpr uint8_t TIMER_2_SQUARE_WAVE = 0xB6;
constexpr uint16_t BEEP_COUNT = 1'331; // the square wave channel 2 is left with

// How many port reads a wait for a one-shot may take. A read costs a tick, so a full-scale
// reading (the starting maximum, 1,400 ticks) ends well within the limit, and a tablet
// that never answers gives up after about 2.5 ms. Each wait is one machine call that reads
// the port until the bits fall, read by read in the machine's time.
constexpr uint32_t AXIS_POLL_LIMIT = 3'000;
constexpr uint8_t ONE_SHOT_BITS = 0x0F; // all four axes' one-shots
constexpr uint8_t BUTTON_BITS = 0x30; // buttons 0 and 1, each 1 while up
constexpr uint32_t NO_LIMIT = UINT32_MAX;

// A scaled reading this far from the last one is a jump and is not used.
constexpr int JUMP_LIMIT = 6;

constexpr int16_t LEARNED_MINIMUM_START = 32'767;

constexpr uint8_t ESC = 0x1B;

// A calibration or filter value as it is kept, in signed 16 bits: the low 16 bits of the
// result worked out in int, so that a count past 32,767 wraps negative as the 16-bit
// arithmetic of the tablet's reading does (the readings of a working tablet stay far below).
constexpr int16_t signed_16(int value) { return int16_t(value); }
static_assert(signed_16(32'768) == -32'768 && signed_16(-500) == -500);

// The ticks since timer channel 2 started counting down from 65,536 (written as 0) to
// `latched`: 0 minus the count in 16 bits, which wraps the start's 65,536 to 0.
constexpr uint16_t ticks_since_start(uint16_t latched) { return uint16_t(0 - latched); }
static_assert(ticks_since_start(0xFFFF) == 1 && ticks_since_start(0) == 0);

// The starting values that depend on the program and on the screen size.
void set_starting_calibration(AxisCalibration& axis, int16_t max)
{
    if (running_program->learn_calibration) {
        axis = { .minimum = LEARNED_MINIMUM_START,
            .maximum = 0,
            .margin = 0,
            .span = 0,
            .factor = 0,
            .divisor = 0 };
        return;
    }
    axis.divisor = signed_16((axis.span * axis.factor) / max);
}

// Widens the range to take in `raw` and works out margin, span, factor and divisor again.
void widen(AxisCalibration& axis, int raw, int16_t max)
{
    if (raw >= axis.minimum && raw <= axis.maximum)
        return;
    if (raw < axis.minimum)
        axis.minimum = signed_16(raw);
    else
        axis.maximum = signed_16(raw);
    int range = signed_16(axis.maximum - axis.minimum);
    int margin = range / 66;
    int span = signed_16(range - 2 * margin);
    if (span == 0)
        span = 1;
    int factor = 32'767 / span;
    int divisor = signed_16(span * factor) / max;
    if (divisor == 0)
        divisor = 1;
    axis.margin = signed_16(margin);
    axis.span = signed_16(span);
    axis.factor = signed_16(factor);
    axis.divisor = signed_16(divisor);
}

int scale(const AxisCalibration& axis, int raw, int16_t max)
{
    int v = signed_16(raw - axis.minimum - axis.margin);
    if (v < 0)
        v = 0;
    if (v > axis.span)
        v = axis.span;
    int scaled = signed_16(v * axis.factor) / axis.divisor;
    return scaled > max ? max : scaled;
}

int distance(int a, int b) { return a > b ? a - b : b - a; }

// The average of this reading and the three accepted before it; the reading then becomes
// the newest accepted one.
int16_t average_in(AxisCalibration& axis, int reading)
{
    int sum = reading + axis.accepted[0] + axis.accepted[1] + axis.accepted[2];
    axis.accepted[0] = axis.accepted[1];
    axis.accepted[1] = axis.accepted[2];
    axis.accepted[2] = signed_16(reading);
    return signed_16(sum / 4);
}

} // namespace

uint16_t read_axis(uint16_t n)
{
    uint8_t mask = uint8_t(1 << (n & 3));
    uint8_t saved = pc::port_in(pc::SYSTEM_PORT);
    // Timer 2 counts for the measurement, with the speaker off.
    const uint8_t gate_on = uint8_t(saved | pc::SYSTEM_PORT_TIMER_2_GATE);
    pc::port_out(pc::SYSTEM_PORT, uint8_t(gate_on & ~pc::SYSTEM_PORT_SPEAKER_DATA));
    uint32_t polls = 0;
    uint16_t latched = 0;
    for (;;) {
        // A retry must start from idle one-shots, or it would time the rest of the last one.
        pc::port_wait(pc::GAME_PORT, ONE_SHOT_BITS, 0, AXIS_POLL_LIMIT);
        pc::port_out(pc::TIMER_CONTROL_PORT, TIMER_2_ONE_SHOT);
        pc::disable_interrupts();
        pc::port_out(pc::TIMER_2_PORT, 0);
        raster.interrupt_seen = 0;
        pc::port_out(pc::TIMER_2_PORT, 0);
        pc::enable_interrupts();
        pc::port_out(pc::GAME_PORT, 0);
        polls = pc::port_wait(pc::GAME_PORT, mask, 0, AXIS_POLL_LIMIT);
        pc::disable_interrupts();
        pc::port_out(pc::TIMER_CONTROL_PORT, TIMER_2_LATCH);
        uint8_t low = pc::port_in(pc::TIMER_2_PORT);
        uint8_t high = pc::port_in(pc::TIMER_2_PORT);
        pc::enable_interrupts();
        latched = uint16_t(low | high << 8);
        // A handler ran while the one-shot was timed: the count holds its time too.
        if (!raster.interrupt_seen)
            break;
    }
    uint16_t elapsed = ticks_since_start(latched);
    pc::port_out(pc::SYSTEM_PORT, saved);
    pc::port_out(pc::TIMER_CONTROL_PORT, TIMER_2_SQUARE_WAVE);
    pc::port_out(pc::TIMER_2_PORT, uint8_t(BEEP_COUNT & 0xFF));
    pc::port_out(pc::TIMER_2_PORT, uint8_t(BEEP_COUNT >> 8));
    return polls >= AXIS_POLL_LIMIT ? 0 : elapsed;
}

uint16_t read_button(uint16_t n)
{
    uint8_t bit = uint8_t(0x10 << (n & 3));
    return (pc::port_in(pc::GAME_PORT) & bit) ? 0 : 1;
}

void read_tablet()
{
    if (!tablet.calibration_set) {
        set_starting_calibration(tablet.axis_x, video.max_x);
        set_starting_calibration(tablet.axis_y, video.max_y);
        tablet.calibration_set = 1;
    }
    // A time-out's 0 is a reading like any other.
    int rx = read_axis(0);
    int ry = read_axis(1);
    widen(tablet.axis_x, rx, video.max_x);
    widen(tablet.axis_y, ry, video.max_y);
    int x = scale(tablet.axis_x, rx, video.max_x);
    int y = scale(tablet.axis_y, ry, video.max_y);
    bool jump = distance(x, tablet.axis_x.last) >= JUMP_LIMIT
        || distance(y, tablet.axis_y.last) >= JUMP_LIMIT;
    tablet.axis_x.last = signed_16(x);
    tablet.axis_y.last = signed_16(y);
    if (jump)
        return; // lifted or put down elsewhere: the pointer stays until the readings settle
    tablet.tablet_x = average_in(tablet.axis_x, x);
    tablet.tablet_y = average_in(tablet.axis_y, y);
}

uint16_t poll_key()
{
    if (!key_waiting())
        return 0;
    // The scan code is not used: keys without a character arrive as character 0.
    pointer.event = EVENT_KEY;
    pointer.key = uint8_t(read_key(nullptr) & 0x7F);
    return 1;
}

void poll_buttons()
{
    if (poll_key())
        return;
    uint16_t secondary = read_button(tablet.primary_button ^ 1);
    tablet.secondary_history = uint16_t((tablet.secondary_history * 2 + secondary) & 3);
    if (tablet.secondary_history == 1) {
        pointer.event = EVENT_SECONDARY;
        return;
    }
    // Bit 1: up at the previous poll, bit 0: up now. After a key or secondary event the
    // shift sees the primary button as down before.
    uint16_t up = uint16_t(1 - read_button(tablet.primary_button));
    pointer.event = uint16_t((pointer.event * 2 + up) & 3);
}

uint16_t any_button_down() { return (read_button(0) || read_button(1)) ? 1 : 0; }

uint16_t key_or_button()
{
    if (poll_key())
        return 1;
    return any_button_down();
}

uint16_t wait_key()
{
    for (;;) {
        // A tablet button is the way out of every key wait, and it wins over typed keys.
        if (any_button_down())
            return ESC;
        if (key_waiting()) {
            uint16_t c = uint16_t(read_key(nullptr) & 0x7F);
            if (c >= 0x61)
                c = uint16_t(c - 0x20); // lower case to capitals; 0x7B..0x7F to 0x5B..0x5F
            return c;
        }
    }
}

void learn_primary_button()
{
    tablet.primary_button = 0;
    // Each read looks at the other button. The reads that find both up change nothing else,
    // so they are one counted wait; the read that ends it looked at the button its count
    // gives, and the loop goes on from there as if it had made every read itself.
    uint8_t seen = 0;
    uint32_t both_up = 0;
    do {
        both_up = pc::port_wait_while(pc::GAME_PORT, BUTTON_BITS, BUTTON_BITS, NO_LIMIT, seen);
        tablet.primary_button ^= uint16_t(both_up & 1);
    } while (both_up == NO_LIMIT);
    if (seen & (0x10 << tablet.primary_button)) {
        tablet.primary_button ^= 1; // the read found the other button down: read on
        while (!read_button(tablet.primary_button))
            tablet.primary_button ^= 1;
    }
    // The button is still down as the title gives way, and may stay down while the next
    // screen is drawn: the histories start from the buttons as they are, so that the first
    // poll there sees neither a new press nor a secondary press.
    pointer.event = EVENT_HELD;
    tablet.secondary_history = read_button(tablet.primary_button ^ 1) ? 3 : 0;
}
