// Tablet reading: the game port's two axes timed with timer channel 2, the self-widening
// calibration, the jump filter and the average; the buttons and typed keys as event codes,
// and the waits for a key or a button that the screens build on (wait_key).
// Screens and tools rarely call this directly: input/pointer.h turns it into the pointer.
#pragma once

#include <cstdint>

// The pointer's event codes (PointerState::event). The two low bits are a two-poll history
// of the primary button, each bit 1 for "up": bit 1 at the previous poll, bit 0 at this one.
//   EVENT_UP        3  11  up then, up now: nothing happens
//   EVENT_PRESSED   2  10  up then, down now: the press, seen at exactly one poll
//   EVENT_HELD      0  00  down then, down now: dragging
//   EVENT_RELEASED  1  01  down then, up now: the release
// The other codes are no history: EVENT_KEY (bit 3) for a typed key, whose character is
// PointerState::key, and EVENT_SECONDARY (bit 4 with 2) for a press of the secondary button,
// which the waits turn into the Space key. Because each poll shifts the last event, the poll
// after a key or secondary event sees the primary button as down before: EVENT_RELEASED
// (or EVENT_HELD while it is down), then EVENT_UP.
constexpr uint16_t EVENT_UP = 3;
constexpr uint16_t EVENT_PRESSED = 2;
constexpr uint16_t EVENT_HELD = 0;
constexpr uint16_t EVENT_RELEASED = 1;
constexpr uint16_t EVENT_KEY = 8;
constexpr uint16_t SECONDARY_FLAG = 0x10;
constexpr uint16_t EVENT_SECONDARY = SECONDARY_FLAG + 2;

// One axis's calibration, in raw counts of timer channel 2, and its filter. The calibration
// only widens; margin, span, factor and divisor follow from the range seen so far.
struct AxisCalibration {
    int16_t minimum = 200; // lowest raw count seen
    int16_t maximum = 1'400; // highest raw count seen
    int16_t margin = 18; // dead band at each end of the range
    int16_t span = 1'164; // the range between the margins
    int16_t factor = 28; // 32,767 div span
    int16_t divisor = 0; // set from max_x or max_y on the first reading
    int16_t last = 0; // last scaled reading
    int16_t accepted[3] = {}; // the three last accepted scaled readings, oldest first
};

// The tablet's state for the whole run; only the title's learn_primary_button and the
// readings change it.
struct TabletState {
    uint16_t primary_button = 0; // 0 or 1: the button that selects and draws
    uint16_t secondary_history = 0; // the other button: bit 1 pressed before, bit 0 now
    uint8_t calibration_set = 0; // the starting values have been set
    AxisCalibration axis_x, axis_y;
    int16_t tablet_x = 0; // the filtered position in picture pixels
    int16_t tablet_y = 0;
};
extern TabletState tablet;

// Times axis n & 3 (0 is x, 1 is y): the one-shot's length in timer ticks, or 0 when it
// does not end within the poll limit (no tablet). Repeats the measurement until no
// interrupt disturbed it; takes about the stylus position's one-shot time, and gives up
// after about 2.5 ms on a silent port. read_tablet calls it for both axes.
uint16_t read_axis(uint16_t n);
// 1 while tablet button n & 3 is down, else 0: its raw state, one port read.
uint16_t read_button(uint16_t n);
// Reads both axes and widens the calibration to them, then moves tablet_x and tablet_y by
// the four-reading average, unless either axis jumped by 6 pixels or more (the stylus was
// lifted or put down elsewhere): then the position stays until the readings settle.
// poll_input calls it after poll_buttons.
void read_tablet();
// One poll of the buttons and the keyboard into PointerState::event: a waiting key gives
// EVENT_KEY (poll_key), else a new press of the secondary button EVENT_SECONDARY, else the
// primary button's history shifts by one poll. Returns at once.
void poll_buttons();
// If a key waits in the BIOS buffer, takes it: PointerState::event becomes EVENT_KEY and
// PointerState::key its character & 0x7F (0 for keys without one, such as the cursor keys),
// and the answer is 1. Otherwise nothing changes and the answer is 0.
uint16_t poll_key();
// 1 while either tablet button is down, else 0: raw state, no history, no event.
uint16_t any_button_down();
// For long operations that stop when the user wants them to: 1 if a key waited (taken by
// poll_key, so the event is EVENT_KEY) or a button is down, else 0.
uint16_t key_or_button();
// The key wait of text entry and of the message line. Returns Esc (0x1B) while a tablet
// button is down, whatever keys wait (they stay in the buffer); otherwise waits for a key and
// returns its character & 0x7F, lower case made upper case (0x61 to 0x7F less 0x20).
uint16_t wait_key();
// The title screens' wait: returns when a tablet button is pressed, and that button is the
// primary one from then on. Keys do not end it. Both button histories then start from the
// buttons as they are, so the press that ended the title is not seen again as a new one.
void learn_primary_button();
