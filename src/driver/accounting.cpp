/*
 * Keeps the run's clock and handles memory exhaustion. readTicks gives milliseconds since
 * processStart, which is set during static initialization, and two such readings are meant to be
 * compared through elapsedMilliseconds. After installOutOfMemoryStop, a failed operator new enters
 * outOfMemory, which ends in abort and so never returns to the allocation.
 */
#include "driver/accounting.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "driver/run_state.h"

namespace {

const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

constexpr char outOfMemoryText[] = "\nINSUFFICIENT MEMORY!!!\n";

// Writes without allocating: the heap is exhausted when this runs.
void writeAll(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void outOfMemory() {
    // Flushed first so that text still buffered in stdout comes out ahead of the direct write to
    // the descriptor.
    std::fflush(stdout);
    writeAll(STDOUT_FILENO, outOfMemoryText, sizeof outOfMemoryText - 1);
    if (resultsFile != nullptr) {
        std::fputs(outOfMemoryText, resultsFile);
        std::fflush(resultsFile);
    }
    std::abort();
}

void installOutOfMemoryStop() {
    std::set_new_handler([] { outOfMemory(); });
}

std::int32_t readTicks() {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - processStart);
    // Keep the low 32 bits: readings wrap after about 24 days.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(elapsed.count()));
}

// Unsigned subtraction survives one wrap: start 2147483647 and end -2147483648 give 1.
std::int32_t elapsedMilliseconds(std::int32_t start, std::int32_t end) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(end) -
                                     static_cast<std::uint32_t>(start));
}
