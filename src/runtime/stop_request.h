// The stop request of a running computation, as every long step of the library reads
// it: the Python module asks for a stop on Ctrl-C (stopRequested, run_state.h), and
// each step looks here between its pieces of work and returns early.
#pragma once

#include <atomic>
#include <string>

#include "runtime/run_state.h"

// Whether the computation at hand is asked to stop. A step that sees it ends at once;
// whatever it returns then is unfinished and is thrown away by its caller.
inline bool stopWanted() { return stopRequested.load(std::memory_order_relaxed); }

// For the steps that return false with a message: when a stop is asked, sets *problem
// to "the computation was stopped" and returns true.
inline bool stoppedWith(std::string* problem) {
    if (!stopWanted()) {
        return false;
    }
    *problem = "the computation was stopped";
    return true;
}
