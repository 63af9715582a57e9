// The step at which a team of threads meets between two rounds of work, as
// std::barrier (arrive_and_wait, arrive_and_drop, a completion run by the last to
// arrive while the others wait), but a member that arrives early first watches the
// phase for a short while before it sleeps. On a team's short rounds the wake-up
// from sleep costs more than the wait itself: the double iteration of a width-15
// strip meets about every 1.5 ms, and sleeping waits took 5 % of its time on eight
// threads. A team with more members than the processors it may run on, or a team of
// a run on more threads than those processors, sleeps at once: watching would take a
// processor from a thread that is still working. So does a team on a machine that
// other work crowds: when a watch ends without the phase ending, the members sleep
// at once for the next phases (on a machine busy with other processes, watching
// made the phases of the exact mode's bound so slow that a stop request waited
// seconds for them): for a few phases after a single watch in vain, for twice as
// many after each that follows soon, up to 64. A virtual machine's processor taken
// away from one member for a moment fails one watch; waking from sleep there took
// about 150 us a phase, so 64 sleeping phases after each such moment cost the
// width-15 strip's run on eight threads up to 5 %.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

#include "runtime/processor_count.h"

namespace team_barrier_detail {

// A hint to the processor that the thread is waiting on a location.
inline void relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

// How long an early member watches the phase before it sleeps.
inline constexpr std::chrono::microseconds watchTime{200};

// After a watch in vain, the phases in which the members sleep at once: the first
// after a while without one, doubling with each that follows within four times as
// many phases as the last pause, up to the most.
inline constexpr std::uint32_t firstPauseInWatching = 2;
inline constexpr std::uint32_t longestPauseInWatching = 64;

// The pause after a watch in vain `since` phases after the one before, whose pause
// was `last`.
inline std::uint32_t nextPauseInWatching(std::uint32_t last, std::uint32_t since) {
    if (since > 4 * last) {
        return firstPauseInWatching;
    }
    return std::min(2 * last, longestPauseInWatching);
}

// Whether a team of `members` of a run on runThreads threads in all (other teams may
// run beside it) may watch: both fit on the processors.
inline bool fitsOnProcessors(std::ptrdiff_t members, std::int32_t runThreads) {
    std::int32_t processors = allowedProcessorCount();
    return members <= processors && runThreads <= processors;
}

}  // namespace team_barrier_detail

template <typename Completion>
class TeamBarrier {
public:
    // For a team of `members` threads of a run on runThreads threads in all, the team
    // among them.
    TeamBarrier(std::ptrdiff_t members, std::int32_t runThreads, Completion completion)
        : remaining_(members),
          members_(members),
          watch_(team_barrier_detail::fitsOnProcessors(members, runThreads)),
          completion_(std::move(completion)) {}

    TeamBarrier(const TeamBarrier&) = delete;
    TeamBarrier& operator=(const TeamBarrier&) = delete;

    void arrive_and_wait() {
        // Read before arriving: the phase cannot end without this arrival.
        std::uint32_t phase = phase_.load(std::memory_order_acquire);
        if (arrive()) {
            return;
        }
        // (The difference wraps with the phases' count.)
        bool watch = watch_ && static_cast<std::int32_t>(
                                   phase - watchFrom_.load(std::memory_order_relaxed)) >= 0;
        if (watch && watched(phase)) {
            return;
        }
        if (watch) {
            pauseWatching(phase);
        }
        while (phase_.load(std::memory_order_acquire) == phase) {
            phase_.wait(phase, std::memory_order_acquire);
        }
    }

    // Arrives at this phase and leaves the team: later phases wait for one member fewer.
    void arrive_and_drop() {
        members_.fetch_sub(1, std::memory_order_relaxed);
        arrive();
    }

private:
    // Counts this arrival; the last one of the phase runs the completion and opens
    // the next phase. Returns whether this was the last.
    bool arrive() {
        if (remaining_.fetch_sub(1, std::memory_order_acq_rel) != 1) {
            return false;
        }
        remaining_.store(members_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        completion_();
        phase_.fetch_add(1, std::memory_order_release);
        phase_.notify_all();
        return true;
    }

    // Watches the phase for watchTime; whether it ended meanwhile.
    bool watched(std::uint32_t phase) const {
        auto until = std::chrono::steady_clock::now() + team_barrier_detail::watchTime;
        for (;;) {
            for (int spin = 0; spin < 64; ++spin) {
                if (phase_.load(std::memory_order_acquire) != phase) {
                    return true;
                }
                team_barrier_detail::relax();
            }
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
        }
    }

    // After a watch of the phase in vain; the first of its watchers to fail sets the
    // pause for all.
    void pauseWatching(std::uint32_t phase) {
        std::uint32_t lastVain = lastVainWatch_.exchange(phase, std::memory_order_relaxed);
        if (lastVain == phase) {
            return;
        }
        std::uint32_t pause = team_barrier_detail::nextPauseInWatching(
            pause_.load(std::memory_order_relaxed), phase - lastVain);
        pause_.store(pause, std::memory_order_relaxed);
        watchFrom_.store(phase + pause, std::memory_order_relaxed);
    }

    // Each counter alone on its cache line: the members count down one while
    // watchers read the other.
    alignas(64) std::atomic<std::ptrdiff_t> remaining_;
    alignas(64) std::atomic<std::uint32_t> phase_{0};
    alignas(64) std::atomic<std::ptrdiff_t> members_;
    std::atomic<std::uint32_t> watchFrom_{0};  // the first phase watched again
    // The phase of the last watch in vain (none yet: as if long before phase 0), and
    // the pause after it, which only the first member to fail a phase's watch sets.
    std::atomic<std::uint32_t> lastVainWatch_{
        0u - 8 * team_barrier_detail::longestPauseInWatching};
    std::atomic<std::uint32_t> pause_{team_barrier_detail::longestPauseInWatching};
    bool watch_;
    Completion completion_;
};
