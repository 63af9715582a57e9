// kelvorant-tiles' count modes: --count, --squares and --table print exact counts of
// rectangles (in the b-file form "n a(n)") computed cell by cell, with no system.
#pragma once

#include <atomic>
#include <string>

// Whether the command line asks for a count mode (--count, --squares or --table).
bool isCountMode(int argc, char** argv);

// Runs the count mode of the command line and returns the exit status: 0 done, 1 a
// fault of the tile file, the memory or an output file, 64 a usage error. Messages go
// to the standard error, the counts to the standard output or the --bfile file. The
// modes that look at a stop flag (--growth) call watchStop, when given, once their
// command line is read, and end early once *stop is set: then with status 1 and no
// message, for the caller to end the program by its signal.
int runCountMode(int argc, char** argv, const std::atomic<bool>* stop = nullptr,
                 void (*watchStop)() = nullptr);

// The lines of --help that describe the count modes.
std::string countModeHelp();
