#include "runtime/accounting.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "runtime/console.h"
#include "runtime/run_state.h"

namespace {

const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

constexpr char outOfMemoryText[] = "\nINSUFFICIENT MEMORY!!!\n";
constexpr char outOfMemoryError[] =
    "kelvorant: memory ran out; the run is aborted, with no report\n";

}  // namespace

void outOfMemory() {
    // Threads of a team may run out at once: the first tells it and aborts the
    // process, the others wait for the abort, so that the stop is told once.
    static std::atomic_flag stopping = ATOMIC_FLAG_INIT;
    if (stopping.test_and_set()) {
        for (;;) {
            pause();
        }
    }
    std::fflush(stdout);
    writeToDescriptor(STDOUT_FILENO, outOfMemoryText);  // the heap is exhausted: no allocation
    if (scriptedRun) {
        writeToDescriptor(STDERR_FILENO, outOfMemoryError);
    }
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

std::int32_t elapsedMilliseconds(std::int32_t start, std::int32_t end) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(end) -
                                     static_cast<std::uint32_t>(start));
}
