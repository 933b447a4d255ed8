// The rows of tool_menu whose tools and commands are not built yet keep their place, label,
// keys and icon; running one sounds the error tone. A tool still returns as every tool
// must, with a Space event in the pointer, so picture mode ends and the menu comes back.
// Each handler leaves this file when its own file is written.
#include "input/keyboard.h"
#include "input/pointer.h"
#include "tools/tool_menu.h"

namespace {

void unbuilt_tool()
{
    error_tone();
    make_space_event();
}

} // namespace

void line_tool(PanelRecord&) { unbuilt_tool(); }
void rays_tool(PanelRecord&) { unbuilt_tool(); }
void curve_tool(PanelRecord&) { unbuilt_tool(); }
void rect_tool(PanelRecord&) { unbuilt_tool(); }
void circle_tool(PanelRecord&) { unbuilt_tool(); }
void copy_tool(PanelRecord&) { unbuilt_tool(); }
void fill_tool(PanelRecord&) { unbuilt_tool(); }
void text_tool(PanelRecord&) { unbuilt_tool(); }

void mirror_command(PanelRecord&) { error_tone(); }
void colour_menu(PanelRecord&) { error_tone(); }
void pattern_editor(PanelRecord&) { error_tone(); }
void storage_menu(PanelRecord&) { error_tone(); }
void brush_command(PanelRecord&) { error_tone(); }
void print_command(PanelRecord&) { error_tone(); }
void load_scratch_picture(PanelRecord&) { error_tone(); }
void save_scratch_picture(PanelRecord&) { error_tone(); }
