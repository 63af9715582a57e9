// How the exact mode shares independent units of work (a prime, or a bundle of
// primes run in one pass) among its threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "exact/prime_workspace.h"

// run(at, workspace, teamSize) for every unit 0..count-1: whole units on one thread
// each while at least `threads` are left, each thread on a workspace of its own;
// the last ones, fewer than the threads, share them, each on a team of threads / rest
// or one more, so that every thread has a team. A stop request (stopAsked) ends the
// whole rounds before their next unit.
using UnitOfWork = std::function<void(std::size_t at, PrimeWorkspace& workspace,
                                      std::int32_t teamSize)>;
void runWholeThenShared(std::size_t count, std::size_t threads, const UnitOfWork& run,
                        const std::atomic<bool>* stop);

// Runs work() on a thread of its own (on the calling thread when none can be
// started) while the calling thread, every 20 ms and once work is over, tells the
// observer (when set) done of total, scaled: every time when everyTick, else only
// when done has moved since it last told.
void runReportingProgress(const std::function<void()>& work, const std::atomic<std::int64_t>& done,
                          std::int64_t total, bool everyTick,
                          const std::function<void(std::int32_t, std::int32_t)>& observer);

// done of total, scaled down to 32 bits when the total does not fit.
std::int32_t scaledProgress(std::int64_t done, std::int64_t total);
