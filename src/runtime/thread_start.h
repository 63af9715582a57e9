// Starting one thread, which the system may refuse (a limit on threads or on address
// space: no room for the thread's stack, or for its state), and the test hook that
// makes it refuse on purpose. Every thread of the program is started here, so that
// no refusal ends a run with an exception nobody catches.
#pragma once

#include <cerrno>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Whether the test hook below makes the thread start at hand fail; counts the start.
bool threadStartRefusedForTest();

// Whether the address space left under the process's limit on it (RLIMIT_AS) holds
// another thread twice over: its stack and the heap the C library reserves for its
// allocations, and as much again for the work; the heaps of the threads started here
// that still run are counted as taken, as they may not be reserved yet. Always true
// without a limit. A thread started into the last of the address space would leave
// none for the computation, which would then stop for want of memory that fewer
// threads never run out of.
bool addressSpaceHoldsAnotherThread();

// The count of the threads started by startThread that still run (see
// addressSpaceHoldsAnotherThread): one more before a start, one fewer when the start
// failed or the thread's work is over.
void countThreadStarting();
void countThreadEnded();

// Starts a copy of work, called with copies of the arguments, on a new thread appended
// to threads and returns true; returns false, with threads as they were and nothing
// started, when the thread cannot be started (std::system_error from the system,
// std::bad_alloc for the thread's state or the vector's room) or would not fit in the
// address space left (addressSpaceHoldsAnotherThread). The caller then runs the work
// itself: which thread runs a piece of work never changes a result.
template <typename Work, typename... Arguments>
bool startThread(std::vector<std::jthread>& threads, const Work& work,
                 const Arguments&... arguments) {
    struct EndCounted {
        ~EndCounted() { countThreadEnded(); }
    };
    if (!addressSpaceHoldsAnotherThread()) {
        return false;
    }
    countThreadStarting();
    try {
        if (threadStartRefusedForTest()) {
            throw std::system_error(EAGAIN, std::generic_category(), "thread start refused");
        }
        // The room is found before the thread starts, and moving the others after
        // cannot throw: once the thread runs, it is in threads.
        threads.emplace_back([work, arguments...]() mutable {
            EndCounted counted;
            work(arguments...);
        });
        return true;
    } catch (const std::system_error&) {
        countThreadEnded();  // refused by the system: not started
    } catch (const std::bad_alloc&) {
        countThreadEnded();  // no room for its state: not started
    }
    return false;
}

// Test hook, for tests only (a run never calls it): of the thread starts from now on,
// the first `startsFirst` succeed as the system lets them, the next `refusals` fail as
// if the system refused them, and those after succeed again. No refusals only counts
// the starts; a negative `refusals` refuses every start after the first `startsFirst`.
// The count is process-wide, over all threads.
void refuseThreadStartsForTest(std::int64_t startsFirst, std::int64_t refusals);

// Test hook: the thread starts tried since refuseThreadStartsForTest was called, the
// refused ones among them.
std::int64_t threadStartsSeenForTest();

// Test hook: ends the refusals that refuseThreadStartsForTest planned.
void endThreadStartRefusalsForTest();
