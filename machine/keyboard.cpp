// The keyboard queue. One key at a time is offered to the BIOS: the next one raises IRQ 1
// only after the handler has taken the previous one, as the controller's single output
// buffer does on the PC.
#include "machine/keyboard.h"

#include <cstdint>
#include <deque>

#include "machine/core.h"
#include "machine/devices.h"

namespace pc {

namespace {

    struct Key {
        uint8_t scan = 0;
        uint8_t character = 0;
    };

    struct KeyboardState {
        std::deque<Key> queue; // typed and not yet taken; the front is in the output buffer
        bool offered = false; // the front key has raised IRQ 1 and waits for the handler
        uint8_t last_scan = 0; // what port 0x60 reads when the buffer is empty
    };

    KeyboardState keyboard;

} // namespace

void keyboard_reset() { keyboard = {}; }

void keyboard_press(uint8_t scan, uint8_t character)
{
    keyboard.queue.push_back({ scan, character });
    if (!keyboard.offered)
        event_at(Event::KEYBOARD, now());
}

size_t keyboard_pending() { return keyboard.queue.size(); }

void keyboard_event()
{
    if (keyboard.offered || keyboard.queue.empty())
        return;
    keyboard.offered = true;
    keyboard.last_scan = keyboard.queue.front().scan;
    pic_raise(1);
}

uint8_t keyboard_read(uint16_t)
{
    return keyboard.offered ? keyboard.queue.front().scan : keyboard.last_scan;
}

bool keyboard_take(uint8_t& scan, uint8_t& character)
{
    if (!keyboard.offered)
        return false;
    scan = keyboard.queue.front().scan;
    character = keyboard.queue.front().character;
    keyboard.queue.pop_front();
    keyboard.offered = false;
    if (!keyboard.queue.empty())
        event_at(Event::KEYBOARD, now());
    return true;
}

} // namespace pc
