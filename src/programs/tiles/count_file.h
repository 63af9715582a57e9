// Reading the files a count mode takes (the tile file, --region's board) whole.
#pragma once

#include <string>

#include "programs/tiles/tiles_count_arguments.h"

// The file's text into *text; false with the fault (status 1) "PATH: cannot be read
// (why)", a folder saying "it is a folder".
bool readCountFile(const std::string& path, std::string* text, CountFault* fault);
