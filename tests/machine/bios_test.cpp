/*
 * Checks the machine's BIOS services by calling software interrupts through a register block and
 * comparing the returned registers with direct queries on the machine. Time is counted in timer
 * ticks, and one time-of-day count takes 65,536 of them, so the clock tests run the machine
 * forward and look at the count afterwards. Tests that need a given start time or memory size
 * power the machine on again with it, since both are power-on options.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/devices.h"
#include "machine/font.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/machine/machine_fixture.h"

namespace {

using BiosTest = MachineTest;

// Function 00h returns the count in CX:DX, so 0x18'00AF arrives as CX 0x18 and DX 0x00AF. The call
// also clears the midnight flag it reports in AL, so a second call gives 0.
uint32_t read_time_of_day(uint8_t& midnight)
{
    pc::Registers r;
    r.ax = 0x0000;
    pc::interrupt(0x1A, r);
    midnight = r.al();
    return (uint32_t(r.cx) << 16) | r.dx;
}

struct TimeKept {
    const char* name;
    bool delay_loops;
    uint32_t seconds;
    // The bounds are the whole counts either side of the exact figure: 60 x 18.2065 = 1,092.4
    // gives 1,092 to 1,093.
    uint32_t fewest, most; // 18.2065 counts a second
};
class BiosTimeTest : public MachineTest, public ::testing::WithParamInterface<TimeKept> { };

TEST_P(BiosTimeTest, TimeOfDayKeepsTime)
{
    const TimeKept& c = GetParam();
    uint64_t end = uint64_t(c.seconds) * pc::TIMER_HZ;
    if (c.delay_loops) {
        run_until(end);
    } else {
        // Nothing but the port reads moves the clock here, so the loop ends only because each read
        // costs machine time.
        while (pc::now() < end)
            pc::port_in(0x201);
    }
    uint8_t midnight = 0;
    uint32_t counts = read_time_of_day(midnight);
    EXPECT_GE(counts, c.fewest);
    EXPECT_LE(counts, c.most);
    EXPECT_EQ(midnight, 0);
    EXPECT_EQ(pc::bios_time_of_day(), counts);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Ways, BiosTimeTest, ::testing::Values(
    TimeKept {"MinuteOfDelayLoops",      true,  60,  1'092,  1'093},
    TimeKept {"TenMinutesOfDelayLoops",  true,  600, 10'923, 10'924},
    TimeKept {"FiveSecondsOfPortReads",  false, 5,       91,     92}),
    [](const auto& each) { return std::string(each.param.name); });
// clang-format on

TEST_F(BiosTest, TimeOfDayRollsOverAtMidnight)
{
    pc::machine_power_on({ .time_of_day_ticks = 0x18'00AF });
    EXPECT_EQ(pc::bios_time_of_day(), 0x18'00AFu);
    // Ten ticks past one period: far enough for exactly one count, well short of a second.
    run_until(65'536 + 10);
    EXPECT_EQ(pc::bios_time_of_day(), 0u);
    // Must come before the interrupt reads the time: this query leaves the flag set, the interrupt
    // clears it.
    EXPECT_TRUE(pc::bios_midnight_passed());
    uint8_t midnight = 0;
    EXPECT_EQ(read_time_of_day(midnight), 0u);
    EXPECT_EQ(midnight, 1);
    read_time_of_day(midnight);
    EXPECT_EQ(midnight, 0) << "reading clears the flag";
}

TEST_F(BiosTest, StartsAtMidnightWhenTheHostGivesNoTime)
{
    pc::machine_power_on({});
    EXPECT_EQ(pc::bios_time_of_day(), 0u);
}

TEST_F(BiosTest, TimeOfDayStartsAtTheCountTheHostGivesAtPowerOn)
{
    struct Case {
        uint32_t given;
        uint32_t read; // by INT 1Ah function 00h at once, and one BIOS timer period later
        uint32_t read_later;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 1},
        {824'682, 824'682, 824'683},         // 12:34:56: 45,296 seconds of 18.2065 counts
        {0x18'00AF, 0x18'00AF, 0},           // the last count before midnight
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        pc::machine_power_on({ .time_of_day_ticks = c.given });
        uint8_t midnight = 0;
        EXPECT_EQ(read_time_of_day(midnight), c.read);
        run_until(65'536 + 10);
        EXPECT_EQ(read_time_of_day(midnight), c.read_later);
    }
}

TEST_F(BiosTest, ModeSetAcceptsOnlyExistingModes)
{
    struct Case {
        uint8_t requested;
        uint8_t mode_after;
        uint8_t columns;
    };
    // clang-format off
    const Case cases[] = {
        {9, 9, 40}, {1, 1, 40}, {3, 3, 80}, {0, 0, 40}, {4, 4, 40}, {6, 6, 80}, {10, 10, 80},
        {2, 2, 80}, {5, 3, 80}, {7, 3, 80}, {8, 3, 80}, {11, 3, 80}, {0x13, 3, 80},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.requested));
        pc::Registers r;
        // Starting from mode 3 makes a refused request visible: asking for 5 must still read back
        // as mode 3 with 80 columns.
        r.ax = 0x0003;
        pc::interrupt(0x10, r);
        r.ax = c.requested;
        pc::interrupt(0x10, r);
        r.ax = 0x0F00;
        // A non-zero BH beforehand shows that the page number 0 was written by the service and not
        // left over.
        r.bx = 0x1234;
        pc::interrupt(0x10, r);
        EXPECT_EQ(r.al(), c.mode_after);
        EXPECT_EQ(r.ah(), c.columns);
        EXPECT_EQ(r.bx >> 8, 0) << "page 0";
    }
}

TEST_F(BiosTest, ModeSetClearsVideoMemory)
{
    // Marks the first and last bytes, so a clear that stops short at either end is noticed.
    pc::video_memory()[0] = 0x5A;
    pc::video_memory()[pc::VIDEO_BYTES - 1] = 0xA5;
    pc::Registers r;
    r.ax = 0x0009;
    pc::interrupt(0x10, r);
    EXPECT_EQ(pc::video_memory()[0], 0);
    EXPECT_EQ(pc::video_memory()[pc::VIDEO_BYTES - 1], 0);
}

TEST_F(BiosTest, MemoryAndEquipmentAreReported)
{
    struct Case {
        uint16_t memory_kb;
    };
    for (Case c : { Case { 640 }, Case { 512 }, Case { 256 } }) {
        SCOPED_TRACE(c.memory_kb);
        pc::machine_power_on({ .memory_kb = c.memory_kb, .time_of_day_ticks = 0 });
        pc::Registers r;
        pc::interrupt(0x12, r);
        EXPECT_EQ(r.ax, c.memory_kb);
        pc::interrupt(0x11, r);
        EXPECT_EQ(r.ax & 0x01, 1) << "a disk drive";
        EXPECT_EQ(r.ax & 0x30, 0x20) << "80 x 25 colour";
    }
}

TEST_F(BiosTest, Vector44PointsAtTheGraphicsFont)
{
    EXPECT_EQ(pc::get_vector(0x44).data, pc::graphics_font());
}

TEST_F(BiosTest, ServicesTakeTime)
{
    for (uint8_t n :
        { uint8_t(0x10), uint8_t(0x11), uint8_t(0x12), uint8_t(0x16), uint8_t(0x1A) }) {
        SCOPED_TRACE(int(n));
        pc::Registers r;
        // Function 0Fh of INT 10h only reads the mode. For INT 16h, function 01h looks for a key
        // without waiting, where 00h would block on an empty buffer.
        r.ax = n == 0x10 ? 0x0F00 : 0x0100;
        uint64_t before = pc::now();
        pc::interrupt(n, r);
        EXPECT_GE(pc::now() - before, 12u);
    }
}

} // namespace
