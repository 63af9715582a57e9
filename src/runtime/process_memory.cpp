#include "runtime/process_memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The field'th figure of /proc/self/statm (0: the address space, 1: the resident
// pages), in bytes; 0 when the file cannot be read.
std::uint64_t statmBytes(int field) {
    int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    char text[64] = {};
    ssize_t length = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (length <= 0) {
        return 0;
    }
    char* at = text;
    std::uint64_t pages = std::strtoull(at, &at, 10);
    for (int skipped = 0; skipped < field; ++skipped) {
        pages = std::strtoull(at, &at, 10);
    }
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

std::uint64_t addressSpaceInUse() {
    return statmBytes(0);
}

std::uint64_t residentMemoryInUse() {
    return statmBytes(1);
}

void keepLargeBlocksMapped() {
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
}
