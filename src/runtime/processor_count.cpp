#include "runtime/processor_count.h"

#include <sched.h>

#include <cerrno>

std::int32_t allowedProcessorCount() {
    // A mask of CPU_SETSIZE bits is too small on machines with more CPUs than that:
    // the call then fails with EINVAL, and a larger mask is tried.
    for (int processors = CPU_SETSIZE; processors <= (1 << 20); processors *= 2) {
        cpu_set_t* mask = CPU_ALLOC(static_cast<std::size_t>(processors));
        if (mask == nullptr) {
            return 1;
        }
        std::size_t size = CPU_ALLOC_SIZE(static_cast<std::size_t>(processors));
        int count = -1;
        if (::sched_getaffinity(0, size, mask) == 0) {
            count = CPU_COUNT_S(size, mask);
        }
        int failure = errno;
        CPU_FREE(mask);
        if (count >= 1) {
            return count;
        }
        if (count < 0 && failure != EINVAL) {
            return 1;
        }
    }
    return 1;
}
