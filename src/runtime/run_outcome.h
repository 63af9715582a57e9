// How a computation ended, said one way by every room: done, stopped at its caller's
// request, refused at a limit (named, with its figure, for the front end to name the
// option that sets it), out of memory, or failed for a reason its problem gives.
#pragma once

#include <cstdint>
#include <string>

enum class RunEnd { done, stopped, limit, outOfMemory, failed };

struct RunOutcome {
    RunEnd end = RunEnd::done;
    // What went wrong, for the message: empty when done or stopped, and when the fault
    // has been reported already (by another process of the job).
    std::string problem;
    std::string limit;         // with RunEnd::limit: what it bounds, "frontiers" or "memory"
    std::uint64_t figure = 0;  // with RunEnd::limit: its value (memory: in bytes)

    bool done() const { return end == RunEnd::done; }
};

// What the limits are called in RunOutcome::limit.
inline constexpr const char* frontierLimit = "frontiers";
inline constexpr const char* memoryLimitName = "memory";

// The problem of a step that the stop request ended, where the step's caller wants one
// (a bool with a message: stoppedWith in stop_flag.h).
inline constexpr const char* stoppedProblem = "the computation was stopped";

inline RunOutcome stoppedOutcome() {
    return {RunEnd::stopped, "", "", 0};
}
