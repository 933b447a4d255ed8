// The port 0x61 latch. A write passes bit 0 on to the timer as channel 2's gate and tells
// the speaker that its inputs may have changed.
#include "machine/system_port.h"

#include <cstdint>

#include "machine/core.h"
#include "machine/devices.h"

namespace pc {

namespace {

    constexpr uint8_t GATE_BIT = 0x01;
    constexpr uint8_t DATA_BIT = 0x02;
    constexpr uint8_t OUT2_BIT = 0x20;
    constexpr uint8_t LATCHED_BITS = 0xCF;

    struct SystemPortState {
        uint8_t latch = 0; // speaker data off and the timer 2 gate low
    };

    SystemPortState system_port;

} // namespace

void system_port_reset() { system_port = {}; }

uint8_t system_port_read(uint16_t)
{
    uint8_t value = uint8_t(system_port.latch & LATCHED_BITS);
    if (pit_channel2_output())
        value = uint8_t(value | OUT2_BIT);
    return value;
}

void system_port_write(uint16_t, uint8_t value)
{
    system_port.latch = value;
    pit_set_channel2_gate((value & GATE_BIT) != 0);
    speaker_update();
}

bool system_port_speaker_data() { return (system_port.latch & DATA_BIT) != 0; }

} // namespace pc
