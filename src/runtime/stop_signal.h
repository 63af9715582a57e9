// SIGINT and SIGTERM as a request to stop, for a program that must clean up first (a
// temporary file, a half-written output): it installs the handler, hands the request
// to the work that watches it, and afterwards ends itself by the signal that came, as
// the signal alone would have ended it.
#pragma once

#include <atomic>

// Set once SIGINT or SIGTERM arrives after installStopSignals().
std::atomic<bool>& stopSignalRequest();

// The handler for both signals, without SA_RESTART: a blocked write or a FIFO's open
// returns at once.
void installStopSignals();

// Ends the process by the signal that asked it to stop (SIGINT when none was seen).
[[noreturn]] void endByStopSignal();
