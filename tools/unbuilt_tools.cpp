// The rows of tool_menu whose tools and commands are not built yet keep their place, label,
// keys and icon; running one sounds the error tone. A tool then waits, with the picture on
// the screen, for the key (or the secondary button's Space) that every tool returns with,
// so another tool's key switches tools in picture mode as it does from a working tool.
// Each handler leaves this file when its own file is written.
#include "input/keyboard.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/tool_menu.h"

namespace {

void unbuilt_tool()
{
    error_tone();
    while (wait_press()) { }
}

} // namespace


