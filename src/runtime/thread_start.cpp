#include "runtime/thread_start.h"

#include <atomic>
#include <limits>

namespace {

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

void refuseThreadStartsForTest(std::int64_t startsFirst, std::int64_t refusals) {
    refusalsPlanned.store(false, std::memory_order_release);
    startsSeen.store(0, std::memory_order_relaxed);
    firstRefused.store(startsFirst, std::memory_order_relaxed);
    lastRefused.store(refusals < 0 ? std::numeric_limits<std::int64_t>::max()
                                   : startsFirst + refusals,
                      std::memory_order_relaxed);
    refusalsPlanned.store(true, std::memory_order_release);
}

std::int64_t threadStartsSeenForTest() { return startsSeen.load(std::memory_order_relaxed); }

void endThreadStartRefusalsForTest() { refusalsPlanned.store(false, std::memory_order_release); }
