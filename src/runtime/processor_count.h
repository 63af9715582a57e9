// The processors this process may run on, for the default number of threads, and the
// most threads a run may ask for.
#pragma once

#include <cstdint>

// The most threads that every program's --threads and the Python calls accept, and
// that the default takes.
inline constexpr std::int32_t maximumThreadCount = 1024;

// The number of CPUs in the process's affinity mask (which a container, taskset or
// a batch system may make smaller than the machine's), at least 1.
std::int32_t allowedProcessorCount();
