// Starting threads for independent pieces of a computation. A thread that cannot be
// started (a limit on threads or on address space) never ends the run: its piece is
// computed on the calling thread instead, which changes no bit of any result. Each
// thread is started by startThread (thread_start.h).
#pragma once

#include <cstddef>
#include <new>
#include <thread>
#include <vector>

#include "runtime/thread_start.h"

// Starts member(index) for index 1, 2, ... members - 1 on threads of their own (kept in
// helpers), until one cannot be started (a limit on threads or on address space), and
// returns how many members run, the calling thread counted as member 0, which the
// caller then runs. Each of the team's barriers then waits for the members that did
// not start no longer (one arrive_and_drop each, made here before the calling thread
// arrives); their shares are the calling thread's to compute beside its own.
template <typename Member, typename... Barriers>
std::size_t startTeamMembers(std::vector<std::jthread>& helpers, std::size_t members,
                             Member& member, Barriers&... barriers) {
    std::size_t running = members;
    for (std::size_t index = 1; index < members; ++index) {
        if (!startThread(helpers, member, index)) {
            running = index;
            break;
        }
    }
    for (std::size_t missing = running; missing < members; ++missing) {
        (barriers.arrive_and_drop(), ...);
    }
    return running;
}

// Calls work(share) for the shares a member computes: its own, and for member 0 also
// those of members running ... members - 1, which could not be started. Only member
// 0, the calling thread, which set it, reads `running`.
template <typename Work>
void forEachShareOf(std::size_t member, const std::size_t& running, std::size_t members,
                    Work&& work) {
    work(member);
    if (member != 0) {
        return;  // `running` may still be being written
    }
    for (std::size_t missing = running; missing < members; ++missing) {
        work(missing);
    }
}

// Runs work(part) for part 1 ... parts - 1 on threads of their own and work(0) on the
// calling thread, then, on the calling thread, the parts whose thread could not be
// started; returns once all are done.
template <typename Work>
void runParts(std::size_t parts, Work work) {
    std::vector<std::size_t> left;
    left.reserve(parts);  // before any thread runs: nothing throws once one does
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 1; part < parts; ++part) {
            if (!startThread(threads, work, part)) {
                left.push_back(part);
            }
        }
        if (parts > 0) {
            work(std::size_t{0});
        }
        for (std::size_t part : left) {
            work(part);
        }
    }
}

// As runParts, for work whose parts may run out of memory: a part's std::bad_alloc
// ends that part alone, and once all are done it is thrown again on the calling thread.
template <typename Work>
void runPartsRethrowingBadAlloc(std::size_t parts, Work work) {
    std::vector<char> outOfMemory(parts, 0);
    runParts(parts, [&](std::size_t part) {
        try {
            work(part);
        } catch (const std::bad_alloc&) {
            outOfMemory[part] = 1;
        }
    });
    for (char failed : outOfMemory) {
        if (failed != 0) {
            throw std::bad_alloc();
        }
    }
}

// Runs work on a thread of its own while the calling thread runs beside(), and returns
// once both are done; when no thread can be started, runs work, then beside(), on the
// calling thread.
template <typename Work, typename Beside>
void runBeside(Work work, Beside beside) {
    std::vector<std::jthread> thread;
    if (!startThread(thread, work)) {
        work();
    }
    beside();
}
