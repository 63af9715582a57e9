// The progress line of a long computation: "iteration k of K, 12.3 s" on the
// standard error, rewritten in place. It is shown only when the standard error is a
// terminal, and cleared before the report, so the standard output never changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

using ProgressClock = std::chrono::steady_clock;

// The shortest time between two rewrites of the line, and before the first one.
inline constexpr std::chrono::milliseconds progressInterval{250};

struct ProgressLine {
    int descriptor = -1;                    // the terminal it is shown on; -1: nothing shown
    ProgressClock::time_point start{};      // when the iteration began
    ProgressClock::time_point nextShow{};   // the line is not rewritten before this moment
    ProgressClock::time_point lastCheck{};  // the last reading of the clock
    std::int32_t stride = 1;                // iterations from one reading of the clock to the next
    std::int32_t untilCheck = 1;            // iterations left before the next reading
    std::size_t shownWidth = 0;             // characters now on the line; 0 when clear
};

// Whether the clock is to be read after this iteration. It is read after every
// iteration while they take a millisecond or more; for faster ones only after every
// stride-th, the stride doubling while a stride takes less than a millisecond, so
// reading the clock never costs a noticeable share of the computation.
inline bool progressCheckDue(ProgressLine& line) {
    return --line.untilCheck <= 0;
}

// A progress line on the descriptor when it is a terminal; otherwise one that shows
// nothing at all.
ProgressLine startProgress(int descriptor, ProgressClock::time_point now = ProgressClock::now());

// A progress line on the descriptor, whatever it is.
ProgressLine progressOn(int descriptor, ProgressClock::time_point now);

// Tells the line that `done` of `total` iterations are done at the moment `now`;
// rewrites it when progressInterval has passed since the last rewrite (or the start),
// and sets the stride to the next reading of the clock.
// The label names what is counted: "iteration" by default, or a phase such as
// "closed form: Q·x to t^257 modulo 60 primes, degree".
void updateProgress(ProgressLine& line, std::int32_t done, std::int32_t total,
                    ProgressClock::time_point now, const std::string& label = "iteration");

// Blanks the line and puts the cursor back at its start, as it was before.
void clearProgress(ProgressLine& line);

// The text of the line, e.g. "iteration 37 of 200, 12.3 s".
std::string progressText(std::int32_t done, std::int32_t total, std::chrono::milliseconds elapsed,
                         const std::string& label = "iteration");
