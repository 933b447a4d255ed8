// The keyboard through the BIOS keyboard service, and the two speaker signals driven
// straight through port 0x61.
#include "input/keyboard.h"

#include "machine/pc.h"

namespace {

// Speaker low (gate off too, so channel 2's output stays high) then high, `cycles` times;
// each half cycle is a delay loop of `turns`.
void sound_square(int cycles, uint32_t turns)
{
    uint8_t saved = pc::port_in(pc::SYSTEM_PORT);
    uint8_t low = uint8_t(saved & ~(pc::SYSTEM_PORT_TIMER_2_GATE | pc::SYSTEM_PORT_SPEAKER_DATA));
    for (int i = 0; i < cycles; ++i) {
        pc::port_out(pc::SYSTEM_PORT, low);
        pc::cpu_delay(turns);
        pc::port_out(pc::SYSTEM_PORT, uint8_t(low | pc::SYSTEM_PORT_SPEAKER_DATA));
        pc::cpu_delay(turns);
    }
    pc::port_out(pc::SYSTEM_PORT, saved);
}

} // namespace

uint16_t key_waiting()
{
    pc::Registers r;
    r.ax = 0x0100;
    pc::interrupt(0x16, r);
    return r.zero ? 0 : 0xFFFF;
}

uint16_t read_key(uint8_t* scan)
{
    pc::Registers r;
    r.ax = 0x0000;
    pc::interrupt(0x16, r);
    if (scan)
        *scan = r.ah();
    return r.al();
}

// 8 cycles of 2 x 100 turns: about 6 ms at about 1.4 kHz. A timer step may stretch a cycle.
void click_sound()
{
    sound_square(8, 100);
    pc::enable_interrupts();
}

// 250 cycles of 2 x 80 turns: about 143 ms at about 1.75 kHz, with interrupts held back so
// that the tone stays even; the palette split pauses for that moment.
void error_tone()
{
    pc::disable_interrupts();
    sound_square(250, 80);
    pc::enable_interrupts();
}
