#include "exact/work_schedule.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "runtime/run_state.h"
#include "runtime/team_threads.h"

void runWholeThenShared(std::size_t count, std::size_t threads, const UnitOfWork& run) {
    threads = std::max<std::size_t>(threads, 1);
    std::size_t wholeRounds = count - count % threads;
    std::vector<PrimeWorkspace> workspaces(threads);
    std::atomic<std::size_t> next{0};
    runParts(std::min(threads, wholeRounds), [&](std::size_t w) {
        for (std::size_t at = next++;
             at < wholeRounds && !stopRequested.load(std::memory_order_relaxed); at = next++) {
            run(at, workspaces[w], 1);
        }
    });
    std::size_t rest = count - wholeRounds;
    if (rest == 0) {
        return;
    }
    // Every thread in a team: the first threads % rest teams have one member more.
    runParts(rest, [&](std::size_t t) {
        auto teamSize = static_cast<std::int32_t>(threads / rest + (t < threads % rest ? 1 : 0));
        run(wholeRounds + t, workspaces[t], teamSize);
    });
}

std::int32_t scaledProgress(std::int64_t done, std::int64_t total) {
    constexpr std::int64_t largest = 2147483647;
    if (total <= largest) {
        return static_cast<std::int32_t>(done);
    }
    return static_cast<std::int32_t>(static_cast<double>(done) / static_cast<double>(total) *
                                     static_cast<double>(largest));
}
