// Memory accounting, the stop on exhausted memory, and the millisecond clock.
#pragma once

#include <cstdint>

// Fixed weight of each record kind in usedMemory, the same on every platform
// whatever the size of the record in this implementation.
inline constexpr std::int64_t termWeight = 24;
inline constexpr std::int64_t matrixEntryWeight = 16;
inline constexpr std::int64_t matrixRowWeight = 8;
inline constexpr std::int64_t vectorSlotWeight = 8;

// Writes "\nINSUFFICIENT MEMORY!!!\n" to the console (and to the results file when it
// is open; in a scripted run also a line on the standard error) and aborts the
// process. Never returns; a thread that calls it while another does waits for the
// abort, so that the stop is told once.
[[noreturn]] void outOfMemory();

// Makes every failed allocation of the process take the outOfMemory stop.
void installOutOfMemoryStop();

// Milliseconds of wall-clock time since the process started, as a 32-bit reading;
// only differences of two readings are meaningful (see elapsedMilliseconds).
std::int32_t readTicks();

// The span from start to end, correct across a wrap of the 32-bit reading.
std::int32_t elapsedMilliseconds(std::int32_t start, std::int32_t end);
