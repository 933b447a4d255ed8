// Putting the main menu screen together.
#include "core/paint/main_menu.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "tools/tool_menu.h"
#include "ui/text.h"

void show_main_menu()
{
    select_schedule(schedule_plain);
    set_video_mode(program.picture_video_mode);
    select_schedule(schedule_menu);
    program.menu_shown = 1;
    draw_string(8, 0, MENU_HEADING, 1);
    if (program.menu_first_draw) {
        draw_menu_grid();
        save_menu_area();
        program.menu_first_draw = 0;
    } else {
        restore_menu_area();
    }
    draw_menu_highlights();
    // The brush strip and the swatch strip; the key-only rows draw nothing.
    draw_panel(&tool_menu[ROW_BRUSH_STRIP]);
}

void draw_menu_grid()
{
    // menu_copy keeps the label as "Point "; the highlights add the 's'.
    tools.point_label[5] = ' ';
    select_pattern(3);
    for (int16_t y = TOOL_GRID_TOP; y <= TOOL_GRID_BOTTOM; y += TOOL_CELL_HEIGHT)
        hspan(TOOL_GRID_LEFT, y, TOOL_GRID_RIGHT);
    for (int16_t x = TOOL_GRID_LEFT; x <= TOOL_GRID_RIGHT; x += TOOL_CELL_WIDTH)
        vspan(x, TOOL_GRID_TOP, TOOL_GRID_BOTTOM);
    for (int i = 0; i < TOOL_GRID_CELLS; ++i)
        tool_menu[i].draw(tool_menu[i]);
}

void draw_menu_highlights()
{
    // Text has no background: the label drawn again covers its colour 1 strokes exactly,
    // and the 's' fills the blank after "Point".
    if (tools.points_mode) {
        tools.point_label[5] = 's';
        draw_label(tool_menu[ROW_POINT], 1);
    }
    draw_label(*tools.current_tool, 2);
    if (tools.mirror_setting)
        draw_label(tool_menu[ROW_MIRROR], 2);
    if (tools.zoom_setting)
        draw_label(tool_menu[ROW_ZOOM], 2);
    if (tools.spray_setting)
        draw_label(tool_menu[ROW_SPRAY], 2);
}
