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
    std::size_t shownWidth = 0;             // characters now on the line; 0 when clear
};

// A progress line on the descriptor when it is a terminal; otherwise one that shows
// nothing at all.
ProgressLine startProgress(int descriptor, ProgressClock::time_point now = ProgressClock::now());

// A progress line on the descriptor, whatever it is.
ProgressLine progressOn(int descriptor, ProgressClock::time_point now);

// Tells the line that `done` of `total` iterations are done at the moment `now`;
// rewrites it when progressInterval has passed since the last rewrite (or the start).
void updateProgress(ProgressLine& line, std::int32_t done, std::int32_t total,
                    ProgressClock::time_point now);

// Blanks the line and puts the cursor back at its start, as it was before.
void clearProgress(ProgressLine& line);

// The text of the line, e.g. "iteration 37 of 200, 12.3 s".
std::string progressText(std::int32_t done, std::int32_t total,
                         std::chrono::milliseconds elapsed);
