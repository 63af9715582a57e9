// The check of the results name before the computation, shared by the dialogue and
// the command line.
#pragma once

#include <string>

// Whether the file can be appended to, without leaving a new file behind: a file that
// did not exist is created to try and removed again. Otherwise *reason says why not.
bool canAppendTo(const std::string& name, std::string* reason);
