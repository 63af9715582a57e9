// A per-call request to stop: a computation is handed a pointer to a flag that its
// caller may set from any thread, and looks at it where its loops can end early.
#pragma once

#include <atomic>

// Whether the stop has been asked; a null flag never asks.
inline bool stopAsked(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}
