// The picture show opened the desktop's way: the .PIC files of one folder named on its
// command line are its disk and its show list, read where they are; the show writes nothing.
#pragma once

#include <string>
#include <vector>

#include "apps/app_options.h"

// The picture show's files: .PIC files of one folder under names DOS can give, the first 16
// of them; each other one is named on stderr with the reason it is left out. Their folder
// becomes the disk and, once the show program has begun, they are its show list in the order
// given (the show does not build its list from the folder; Insert still pages through the
// whole folder). False after a message on stderr when none is left, or when --disk named
// another folder.
bool show_takes_files(
    const char* app_name, const std::vector<std::string>& files, AppOptions& options);
