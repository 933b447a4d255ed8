#include "ui/confirmation.h"

#include "core/program.h"
#include "tests/ui/ui_fixture.h"

class ConfirmationTest : public UiFixture { };

TEST_F(ConfirmationTest, ClearRowsPaintsOnlyItsRowsAndOnlyOnAShownScreen)
{
    fill_page(pc::video_memory(), 5);
    program.menu_shown = 0;
    clear_rows(10, 20);
    EXPECT_EQ(count_pixels(0, 0, 319, 199, 5), 320 * 200) << "nothing while the picture shows";

    program.menu_shown = 1;
    clear_rows(10, 20);
    EXPECT_EQ(count_pixels(0, 10, 319, 19, 0), 320 * 10);
    EXPECT_EQ(count_pixels(0, 0, 319, 9, 5), 320 * 10);
    EXPECT_EQ(count_pixels(0, 20, 319, 199, 5), 320 * 180);
}

TEST_F(ConfirmationTest, EveryScreenOpensWithTheRunningProgramsNameCentred)
{
    struct Case {
        const ProgramInfo* info;
        int16_t x;
    };
    for (const Case c : { Case { &PAINT_PROGRAM, 96 }, Case { &SHOW_PROGRAM, 104 } }) {
        SCOPED_TRACE(c.info->name);
        reset_program_state(*c.info);
        for (PanelRecord* panel : { confirmation_panel, exit_panel, help_panel }) {
            EXPECT_STREQ(panel[0].label, c.info->name);
            EXPECT_EQ(panel[0].x0, c.x);
        }
    }
}
