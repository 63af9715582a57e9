// A per-call request to stop: a computation is handed a pointer to a flag that its
// caller may set from any thread, and looks at it where its loops can end early.
#pragma once

#include <atomic>
#include <string>

#include "runtime/run_outcome.h"

// Whether the stop has been asked; a null flag never asks.
inline bool stopAsked(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// For the steps that return false with a message: when the flag asks for a stop, sets
// *problem to stoppedProblem and returns true.
inline bool stoppedWith(const std::atomic<bool>* stop, std::string* problem) {
    if (!stopAsked(stop)) {
        return false;
    }
    *problem = stoppedProblem;
    return true;
}
