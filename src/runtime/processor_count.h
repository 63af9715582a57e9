// The processors this process may run on, for the default number of threads.
#pragma once

#include <cstdint>

// The number of CPUs in the process's affinity mask (which a container, taskset or
// a batch system may make smaller than the machine's), at least 1.
std::int32_t allowedProcessorCount();
