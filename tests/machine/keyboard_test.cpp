/*
 * Presses keys on the emulated keyboard and checks what a program sees of them through INT 16h,
 * port 0x60 and the interrupt controller. A pressed key stays pending until the INT 9 handler
 * takes it, and INT 16h then hands it out in order. Tests that peek must therefore let interrupts
 * run after pressing, while a blocking read does that for itself.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/machine/machine_fixture.h"

namespace {

using KeyboardTest = MachineTest;

struct Key {
    uint8_t scan, character;
};

// INT 16h function 01h: the waiting key, or nothing (ZF set).
bool peek_key(Key& key)
{
    pc::Registers r;
    r.ax = 0x0100;
    pc::interrupt(0x16, r);
    // The key is overwritten even when none waits, so callers must check the result before they
    // use it.
    key = { r.ah(), r.al() };
    return !r.zero;
}

Key read_key()
{
    pc::Registers r;
    r.ax = 0x0000;
    pc::interrupt(0x16, r);
    return { r.ah(), r.al() };
}

void let_interrupts_run()
{
    // Fifty one-tick reads must be enough to handle all the keys a test has pressed, at most 17
    // here.
    for (int i = 0; i < 50; ++i)
        pc::port_in(0x80);
}

// clang-format off
constexpr Key TYPED[] = {
    {0x1E, 'a'}, {0x30, 'b'}, {0x2E, 'C'}, {0x48, 0}, {0x1C, '\r'}, {0x01, 0x1B}, {0x39, ' '},
};
// clang-format on

TEST_F(KeyboardTest, KeysArriveInOrderWithTheirScanCodes)
{
    for (Key k : TYPED)
        pc::keyboard_press(k.scan, k.character);
    let_interrupts_run();
    for (size_t i = 0; i < std::size(TYPED); ++i) {
        SCOPED_TRACE(i);
        Key waiting = {};
        ASSERT_TRUE(peek_key(waiting));
        EXPECT_EQ(waiting.scan, TYPED[i].scan);
        EXPECT_EQ(waiting.character, TYPED[i].character);
        Key again = {};
        ASSERT_TRUE(peek_key(again)) << "looking does not take the key";
        EXPECT_EQ(again.scan, TYPED[i].scan);
        Key taken = read_key();
        EXPECT_EQ(taken.scan, TYPED[i].scan);
        EXPECT_EQ(taken.character, TYPED[i].character);
    }
    Key none = {};
    EXPECT_FALSE(peek_key(none));
}

TEST_F(KeyboardTest, ExtendedFunctionsActLikeTheBasicOnes)
{
    pc::keyboard_press(0x1F, 's');
    let_interrupts_run();
    pc::Registers r;
    r.ax = 0x1100;
    pc::interrupt(0x16, r);
    EXPECT_FALSE(r.zero);
    // The scan code 0x1F is in the high byte and 's', 0x73, in the low byte.
    EXPECT_EQ(r.ax, 0x1F73);
    r.ax = 0x1000;
    pc::interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x1F73);
    r.ax = 0x1100;
    pc::interrupt(0x16, r);
    EXPECT_TRUE(r.zero);
}

TEST_F(KeyboardTest, ReadKeyTakesInterruptsWhileItWaits)
{
    pc::disable_interrupts(); // INT 16h enables interrupts itself while it waits
    pc::keyboard_press(0x2C, 'z');
    Key k = read_key();
    EXPECT_EQ(k.scan, 0x2C);
    EXPECT_EQ(k.character, 'z');
    // The caller's disabled state is back once the read returns.
    EXPECT_FALSE(pc::interrupts_enabled());
}

TEST_F(KeyboardTest, SeventeenthKeyIsDroppedWhenNobodyReads)
{
    for (int i = 0; i < 17; ++i)
        pc::keyboard_press(uint8_t(0x10 + i), uint8_t('A' + i));
    let_interrupts_run();
    // Nothing pending shows that the handler took the 17th key as well and found no room for it.
    EXPECT_EQ(pc::keyboard_pending(), 0u);
    for (int i = 0; i < 16; ++i) {
        Key k = read_key();
        EXPECT_EQ(k.scan, 0x10 + i);
        EXPECT_EQ(k.character, 'A' + i);
    }
    Key none = {};
    EXPECT_FALSE(peek_key(none)) << "the 17th key was lost";
    // Room again: the next key is kept.
    pc::keyboard_press(0x50, 0);
    let_interrupts_run();
    Key later = {};
    ASSERT_TRUE(peek_key(later));
    EXPECT_EQ(later.scan, 0x50);
}

// Global because the handler gets no pointer to a test; a test that uses it must set it to zero
// first.
int keyboard_interrupts = 0;
void keyboard_handler_that_leaves_the_key(pc::Registers&)
{
    ++keyboard_interrupts;
    // Ends the interrupt, so a missing second interrupt is due to the untaken key and not to a
    // controller still in service.
    pc::port_out(0x20, 0x20);
}

TEST_F(KeyboardTest, NextKeyWaitsUntilTheHandlerTakesThePrevious)
{
    keyboard_interrupts = 0;
    pc::InterruptVector bios_handler = pc::get_vector(9);
    pc::set_vector(9, { .routine = keyboard_handler_that_leaves_the_key });
    pc::keyboard_press(0x1E, 'a');
    pc::keyboard_press(0x30, 'b');
    let_interrupts_run();
    EXPECT_EQ(keyboard_interrupts, 1);
    EXPECT_EQ(pc::port_in(0x60), 0x1E);
    EXPECT_EQ(pc::keyboard_pending(), 2u);
    // The BIOS handler takes the waiting key; the second one then raises IRQ 1 again.
    pc::set_vector(9, bios_handler);
    pc::Registers r;
    // Called directly because the first key's interrupt is already spent and will not come again.
    pc::call_vector(9, r);
    let_interrupts_run();
    EXPECT_EQ(pc::keyboard_pending(), 0u);
    EXPECT_EQ(read_key().scan, 0x1E);
    EXPECT_EQ(read_key().scan, 0x30);
}

TEST_F(KeyboardTest, Port60ShowsTheKeyWaitingForTheHandler)
{
    // With interrupts off the key cannot reach the handler, so the port and the request bit can be
    // examined at leisure.
    pc::disable_interrupts();
    pc::keyboard_press(0x26, 'l');
    EXPECT_EQ(pc::port_in(0x60), 0x26);
    EXPECT_EQ(pc::port_in(0x20) & 0x02, 0x02) << "IRQ 1 requested";
    pc::enable_interrupts();
    let_interrupts_run();
    EXPECT_EQ(read_key().character, 'l');
}

} // namespace
