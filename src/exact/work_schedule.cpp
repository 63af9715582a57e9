/*
 * Hands numbered units of work to threads and reports the progress of a long job. Whole units come
 * first, drawn from a shared counter by single threads; the remainder starts once those are
 * through, each unit with a team. Progress goes the other way: the work advances an atomic
 * counter, which a second loop samples, scales to 32 bits and passes to an observer until a flag
 * under a mutex says the work has ended.
 */
#include "exact/work_schedule.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "runtime/stop_flag.h"
#include "runtime/team_threads.h"

void runWholeThenShared(std::size_t count, std::size_t threads, const UnitOfWork& run,
                        const std::atomic<bool>* stop) {
    threads = std::max<std::size_t>(threads, 1);
    // The largest multiple of threads within count: 7 units on 4 threads give 4 whole ones and a
    // rest of 3, whose teams have 2, 1 and 1 threads.
    std::size_t wholeRounds = count - count % threads;
    std::vector<PrimeWorkspace> workspaces(threads);
    for (PrimeWorkspace& workspace : workspaces) {
        workspace.runThreads = static_cast<std::int32_t>(threads);
    }
    std::atomic<std::size_t> next{0};
    runParts(std::min(threads, wholeRounds), [&](std::size_t w) {
        // The shared counter gives each index to one thread, so a slow unit holds up only the
        // thread that runs it.
        for (std::size_t at = next++;
             at < wholeRounds && !stopAsked(stop); at = next++) {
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

void runReportingProgress(const std::function<void()>& work, const std::atomic<std::int64_t>& done,
                          std::int64_t total, bool everyTick,
                          const std::function<void(std::int32_t, std::int32_t)>& observer) {
    std::mutex guard;
    std::condition_variable finishedSignal;
    bool finished = false;
    auto runAll = [&]() {
        work();
        std::lock_guard<std::mutex> lock(guard);
        finished = true;
        finishedSignal.notify_all();
    };
    runBeside(runAll, [&]() {
        std::int64_t reported = 0;
        std::unique_lock<std::mutex> lock(guard);
        while (true) {
            // The flag is read before done, so the report of the last round sees the final count.
            // Waiting releases the mutex, which runAll needs to set the flag.
            bool over = finishedSignal.wait_for(lock, std::chrono::milliseconds(20),
                                                [&finished] { return finished; });
            std::int64_t now = done.load(std::memory_order_relaxed);
            if (observer && (everyTick || now != reported)) {
                reported = now;
                observer(scaledProgress(now, total), scaledProgress(total, total));
            }
            if (over) {
                break;
            }
        }
    });
}

std::int32_t scaledProgress(std::int64_t done, std::int64_t total) {
    constexpr std::int64_t largest = 2147483647;
    if (total <= largest) {
        return static_cast<std::int32_t>(done);
    }
    // Dividing first avoids the 64-bit overflow that done * largest could reach. For total
    // 4294967294, done 2147483647 gives 0.5 and so 1073741823.
    return static_cast<std::int32_t>(static_cast<double>(done) / static_cast<double>(total) *
                                     static_cast<double>(largest));
}
