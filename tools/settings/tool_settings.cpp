// The user's choices; tools/tool_menu.cpp resets them with the tool menu.
#include "tools/settings/tool_settings.h"

ToolState tools;
