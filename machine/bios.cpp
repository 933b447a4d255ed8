// The BIOS routines and their data. The handlers end their interrupt with 0x20 to port
// 0x20 as the PC BIOS does, so a program that moves them and calls them through another
// vector gets the same behaviour. Services add their cost to the clock.
#include "machine/bios.h"

#include <array>

#include "machine/core.h"
#include "machine/devices.h"
#include "machine/font.h"

namespace pc {

namespace {

    struct BiosState {
        uint32_t time_of_day = 0; // counts of the 18.2 Hz timer since midnight
        bool midnight = false; // the count rolled over since the last INT 1Ah read
        std::array<uint16_t, KEY_BUFFER_KEYS> keys = {}; // scan code << 8 | character
        uint32_t key_head = 0; // oldest key
        uint32_t key_count = 0;
        uint64_t keyboard_calls = 0; // interrupt 16h since power-on
    };

    BiosState bios;

    void end_of_interrupt() { port_out(0x20, 0x20); }

    void timer_handler(Registers&)
    {
        if (++bios.time_of_day >= TICKS_PER_DAY) {
            bios.time_of_day = 0;
            bios.midnight = true;
        }
        end_of_interrupt();
    }

    void keyboard_handler(Registers&)
    {
        uint8_t scan = 0, character = 0;
        if (keyboard_take(scan, character) && bios.key_count < KEY_BUFFER_KEYS) {
            bios.keys[(bios.key_head + bios.key_count) % KEY_BUFFER_KEYS]
                = uint16_t((scan << 8) | character);
            ++bios.key_count;
        }
        end_of_interrupt(); // a key that found the buffer full is lost
    }

    bool mode_exists(uint8_t mode) { return mode <= 4 || mode == 6 || mode == 9 || mode == 10; }

    uint8_t mode_columns(uint8_t mode)
    {
        switch (mode) {
        case 0:
        case 1:
        case 4:
        case 5:
        case 9:
            return 40;
        default:
            return 80;
        }
    }

    void video_service(Registers& r)
    {
        advance(BIOS_CALL_COST_TICKS);
        switch (r.ah()) {
        case 0x00:
            if (mode_exists(uint8_t(r.al() & 0x7F)))
                video_set_mode(uint8_t(r.al() & 0x7F));
            break;
        case 0x0F: {
            uint8_t mode = video_mode();
            r.ax = uint16_t((mode_columns(mode) << 8) | mode);
            r.bx = uint16_t(r.bx & 0x00FF);
            break;
        }
        default:
            break;
        }
    }

    void equipment_service(Registers& r)
    {
        advance(BIOS_CALL_COST_TICKS);
        r.ax = EQUIPMENT_WORD;
    }

    void memory_size_service(Registers& r)
    {
        advance(BIOS_CALL_COST_TICKS);
        r.ax = machine_config().memory_kb;
    }

    void keyboard_service(Registers& r)
    {
        advance(BIOS_CALL_COST_TICKS);
        ++bios.keyboard_calls;
        switch (r.ah()) {
        case 0x00:
        case 0x10:
            // Waits with interrupts enabled, so the keyboard handler can fill the buffer. Only
            // the host can end the wait: it types a key, or ends the session while parked.
            while (bios.key_count == 0)
                enable_interrupts();
            r.ax = bios.keys[bios.key_head];
            bios.key_head = (bios.key_head + 1) % KEY_BUFFER_KEYS;
            --bios.key_count;
            break;
        case 0x01:
        case 0x11:
            r.zero = bios.key_count == 0;
            if (!r.zero)
                r.ax = bios.keys[bios.key_head];
            break;
        default:
            break;
        }
    }

    void time_service(Registers& r)
    {
        advance(BIOS_CALL_COST_TICKS);
        switch (r.ah()) {
        case 0x00:
            r.cx = uint16_t(bios.time_of_day >> 16);
            r.dx = uint16_t(bios.time_of_day & 0xFFFF);
            r.ax = bios.midnight ? 1 : 0;
            bios.midnight = false;
            break;
        case 0x01:
            bios.time_of_day = ((uint32_t(r.cx) << 16) | r.dx) % TICKS_PER_DAY;
            bios.midnight = false;
            break;
        default:
            break;
        }
    }

} // namespace

void bios_reset(const MachineConfig& config)
{
    bios = {};
    bios.time_of_day = config.time_of_day_ticks % TICKS_PER_DAY;
    set_vector(0x08, { .routine = timer_handler });
    set_vector(0x09, { .routine = keyboard_handler });
    set_vector(0x10, { .routine = video_service });
    set_vector(0x11, { .routine = equipment_service });
    set_vector(0x12, { .routine = memory_size_service });
    set_vector(0x16, { .routine = keyboard_service });
    set_vector(0x1A, { .routine = time_service });
    set_vector(0x44, { .data = graphics_font() });
}

uint64_t bios_keyboard_calls() { return bios.keyboard_calls; }

uint32_t bios_time_of_day() { return bios.time_of_day; }

size_t keyboard_unread() { return keyboard_pending() + bios.key_count; }

bool bios_midnight_passed() { return bios.midnight; }

} // namespace pc
