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
// seconds for them).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

#include "runtime/processor_count.h"
#include "runtime/run_state.h"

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

// After a watch in vain, the phases in which the members sleep at once.
inline constexpr std::uint32_t phasesWithoutWatch = 64;

inline bool fitsOnProcessors(std::ptrdiff_t members) {
    std::int32_t processors = allowedProcessorCount();
    return members <= processors && threadCount <= processors;
}

}  // namespace team_barrier_detail

template <typename Completion>
class TeamBarrier {
public:
    TeamBarrier(std::ptrdiff_t members, Completion completion)
        : remaining_(members),
          members_(members),
          watch_(team_barrier_detail::fitsOnProcessors(members)),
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
            watchFrom_.store(phase + team_barrier_detail::phasesWithoutWatch,
                             std::memory_order_relaxed);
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

    // Each counter alone on its cache line: the members count down one while
    // watchers read the other.
    alignas(64) std::atomic<std::ptrdiff_t> remaining_;
    alignas(64) std::atomic<std::uint32_t> phase_{0};
    alignas(64) std::atomic<std::ptrdiff_t> members_;
    std::atomic<std::uint32_t> watchFrom_{0};  // the first phase watched again
    bool watch_;
    Completion completion_;
};
