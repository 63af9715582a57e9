// The walk over the degrees that every run degree by degree shares: each degree is
// solved by a team of threads, and the next starts once all of it is done.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "runtime/stop_flag.h"
#include "runtime/team_barrier.h"
#include "runtime/team_threads.h"

// Degrees 0..last on a team of `members` threads (the calling one among them) of a
// run on runThreads threads in all (for its barrier, team_barrier.h): at
// each degree share(degree, member, members) on every member, then, once all are
// done, finish(degree) on one of them while none works. A stop request (stopAsked)
// ends the walk after the degree at hand. A thread that cannot be started (a limit on threads or
// address space) leaves its share to the calling thread, which computes it beside
// its own: the shares stay those of `members`, and which thread computes a row
// changes no bit of it.
template <typename Share, typename Finish>
void walkDegrees(std::int64_t last, std::size_t members, std::int32_t runThreads,
                 const std::atomic<bool>* stop, Share share, Finish finish) {
    members = std::max<std::size_t>(members, 1);
    if (members == 1) {
        for (std::int64_t degree = 0;
             degree <= last && !stopAsked(stop); ++degree) {
            share(degree, std::size_t{0}, std::size_t{1});
            finish(degree);
        }
        return;
    }
    std::int64_t degree = 0;
    auto degreeDone = [&]() noexcept {
        finish(degree);
        ++degree;
        if (stopAsked(stop)) {
            degree = last + 1;  // every member sees it after this barrier
        }
    };
    TeamBarrier solved(static_cast<std::ptrdiff_t>(members), runThreads, degreeDone);
    // Members started; the calling thread also takes the shares from here on.
    std::size_t running = members;
    auto member = [&](std::size_t index) {
        while (degree <= last) {
            forEachShareOf(index, running, members,
                           [&](std::size_t of) { share(degree, of, members); });
            solved.arrive_and_wait();
        }
    };
    std::vector<std::jthread> helpers;
    running = startTeamMembers(helpers, members, member, solved);
    member(0);
}
