// The entry code as a user sees it: the program runs and ends with the exit code its main
// loop chose, its memory is capped below the video memory, and a machine with too little
// memory gets a message and exit code 3 instead of a program that runs its stack into the
// video memory.
#include "core/entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "show/show_main.h"

namespace {

// What the test's main routine saw, and what it asks the entry code to end with.
struct MainRun {
    int calls = 0;
    uint8_t exit_request = 1;
    uint16_t startup_video_mode = 0;
};
MainRun main_run;

void test_main_routine()
{
    ++main_run.calls;
    main_run.startup_video_mode = program.startup_video_mode;
    program.exit_request = main_run.exit_request;
}

// Runs the entry code on the test thread; DOS function 4Ch ends it.
int run_entry(uint16_t memory_kb, const ProgramInfo& info)
{
    pc::machine_power_on({ .memory_kb = memory_kb, .time_of_day_ticks = 0 });
    try {
        program_entry(info, test_main_routine);
    } catch (const pc::ProgramExit& exit) {
        return exit.code;
    }
    return -1;
}

uint16_t psp_memory_top()
{
    const uint8_t* psp = pc::program_segment_prefix();
    return uint16_t(psp[2] | psp[3] << 8);
}

TEST(EntryTest, ProgramEndsWithTheCodeItsMainLoopChose)
{
    struct Case {
        uint8_t exit_request;
        int exit_code;
    };
    const Case cases[] = { { 1, 0 }, { 2, 1 } };
    for (const Case& c : cases) {
        for (const ProgramInfo* info : { &PAINT_PROGRAM, &SHOW_PROGRAM }) {
            SCOPED_TRACE(
                testing::Message() << info->name << " exit_request " << int(c.exit_request));
            main_run = { .exit_request = c.exit_request };
            EXPECT_EQ(run_entry(640, *info), c.exit_code);
            EXPECT_EQ(main_run.calls, 1);
            EXPECT_EQ(main_run.startup_video_mode, 3); // the power-on text mode
            EXPECT_EQ(running_program, info);
            EXPECT_EQ(pc::console_take_text(), "");
        }
    }
}

TEST(EntryTest, MemoryIsCappedSixteenKilobytesBelowTheTopOfRam)
{
    struct Case {
        uint16_t memory_kb;
        uint16_t memory_top;
    };
    const Case cases[] = { { 640, 0x9C00 }, { 256, 0x3C00 }, { 144, 0x2000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.memory_kb << " KB");
        main_run = {};
        EXPECT_EQ(run_entry(c.memory_kb, PAINT_PROGRAM), 0);
        EXPECT_EQ(psp_memory_top(), c.memory_top);
        EXPECT_EQ(entry_state.memory_top, c.memory_top);
        EXPECT_EQ(entry_state.stack_pointer, STACK_TOP);
        EXPECT_EQ(main_run.calls, 1);
    }
}

TEST(EntryTest, TooLittleMemoryBelowTheCapRefusesToStartWithAMessage)
{
    for (uint16_t memory_kb : { uint16_t(64), uint16_t(128), uint16_t(143) }) {
        for (const ProgramInfo* info : { &PAINT_PROGRAM, &SHOW_PROGRAM }) {
            SCOPED_TRACE(testing::Message() << info->name << " " << memory_kb << " KB");
            main_run = {};
            EXPECT_EQ(run_entry(memory_kb, *info), EXIT_NOT_ENOUGH_MEMORY);
            EXPECT_EQ(main_run.calls, 0);
            std::string text = pc::console_take_text();
            EXPECT_NE(text.find(info->name), std::string::npos) << text;
            EXPECT_NE(text.find("memory"), std::string::npos) << text;
            EXPECT_EQ(text.find('$'), std::string::npos) << text;
        }
    }
}

} // namespace
