// The memory of this process as the system counts it, and how large blocks are kept.
#pragma once

#include <cstdint>

// The address space of the process now, in bytes (from /proc/self/statm, read without
// allocating: the heap may be what is short); 0 when it cannot be read.
std::uint64_t addressSpaceInUse();

// The resident memory of the process now, in bytes (the same file, the same way); 0
// when it cannot be read.
std::uint64_t residentMemoryInUse();

// From now on every allocation of at least 1 MiB is a mapping of its own, given back to
// the system when it is freed, whatever was freed before: the C library otherwise
// raises that threshold after a large free, and the blocks below it then stay in the
// heap, so that the peak of a run of several sweeps would be more than its largest.
// Called once by a program before it computes.
void keepLargeBlocksMapped();
