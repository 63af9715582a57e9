#include "runtime/thread_start.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <limits>

#include "runtime/process_memory.h"

namespace {

// The heap that the C library reserves for each thread's allocations on a 64-bit
// system (an arena of 64 MB, most of it address space that is never touched).
constexpr std::uint64_t threadHeapReserve = std::uint64_t{64} << 20;

// The stack of a new thread, by the process's default for threads.
std::uint64_t threadStackSize() {
    pthread_attr_t attributes;
    std::size_t size = 0;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        ::pthread_attr_getstacksize(&attributes, &size);
        ::pthread_attr_destroy(&attributes);
    }
    return size > 0 ? size : std::uint64_t{8} << 20;
}

std::atomic<std::uint64_t> threadsRunning{0};  // started by startThread, not ended

// Set only by the test hook; a run reads refusalsPlanned alone, once per thread start.
std::atomic<bool> refusalsPlanned{false};
std::atomic<std::int64_t> startsSeen{0};
std::atomic<std::int64_t> firstRefused{0};
std::atomic<std::int64_t> lastRefused{0};  // one past

}  // namespace

bool threadStartRefusedForTest() {
    if (!refusalsPlanned.load(std::memory_order_acquire)) {
        return false;
    }
    std::int64_t start = startsSeen.fetch_add(1, std::memory_order_relaxed);
    return start >= firstRefused.load(std::memory_order_relaxed) &&
           start < lastRefused.load(std::memory_order_relaxed);
}

bool addressSpaceHoldsAnotherThread() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return true;
    }
    std::uint64_t thread = threadStackSize() + threadHeapReserve;
    std::uint64_t heaps = threadsRunning.load(std::memory_order_relaxed) * threadHeapReserve;
    return addressSpaceInUse() + heaps + 2 * thread <= limit.rlim_cur;
}

void countThreadStarting() {
    threadsRunning.fetch_add(1, std::memory_order_relaxed);
}

void countThreadEnded() {
    threadsRunning.fetch_sub(1, std::memory_order_relaxed);
}

void refuseThreadStartsForTest(std::int64_t startsFirst, std::int64_t refusals) {
    refusalsPlanned.store(false, std::memory_order_release);
    startsSeen.store(0, std::memory_order_relaxed);
    firstRefused.store(startsFirst, std::memory_order_relaxed);
    lastRefused.store(
        refusals < 0 ? std::numeric_limits<std::int64_t>::max() : startsFirst + refusals,
        std::memory_order_relaxed);
    refusalsPlanned.store(true, std::memory_order_release);
}

std::int64_t threadStartsSeenForTest() {
    return startsSeen.load(std::memory_order_relaxed);
}

void endThreadStartRefusalsForTest() {
    refusalsPlanned.store(false, std::memory_order_release);
}
