// A team of threads started once for several jobs in turn, such as laying out the
// matrix and then the iterations: each job runs on every member, the calling thread
// being member 0, and the members wait at a barrier between jobs. Starting a team of
// eight on a virtual machine took about 0.5 ms, a quarter of a percent of the
// 8-thread run of the width-15 domino strip for each team.
//
// The team is the only one of its run: the run's threads are its members, which is
// what its barriers need to know (team_barrier.h). A member that cannot be started
// (see startTeamMembers) is left out: running() tells how many members run, and a job
// that has a share for each member gives the shares of the missing ones to member 0
// (forEachShareOf).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "runtime/team_barrier.h"
#include "runtime/team_threads.h"

class StandingTeam {
public:
    // Starts members - 1 threads (none for a team of one).
    explicit StandingTeam(std::size_t members)
        : members_(members < 1 ? 1 : members),
          running_(members_),
          jobGiven_(static_cast<std::ptrdiff_t>(members_), runThreads(), NoCompletion{}),
          jobDone_(static_cast<std::ptrdiff_t>(members_), runThreads(), NoCompletion{}) {
        auto member = [this](std::size_t index) { serve(index); };
        running_ = startTeamMembers(helpers_, members_, member, jobGiven_, jobDone_);
    }

    StandingTeam(const StandingTeam&) = delete;
    StandingTeam& operator=(const StandingTeam&) = delete;

    // Ends the members: they find no job (their threads are joined as helpers_ goes).
    ~StandingTeam() {
        job_ = nullptr;
        jobGiven_.arrive_and_wait();
    }

    std::size_t members() const { return members_; }
    std::size_t running() const { return running_; }
    // The threads of the team's run, for the barriers of its jobs.
    std::int32_t runThreads() const { return static_cast<std::int32_t>(members_); }

    // Runs job(member) on every running member, the calling thread as member 0, and
    // returns once all are done.
    void run(const std::function<void(std::size_t member)>& job) {
        job_ = &job;
        jobGiven_.arrive_and_wait();
        job(0);
        jobDone_.arrive_and_wait();
    }

private:
    struct NoCompletion {
        void operator()() const noexcept {}
    };

    void serve(std::size_t index) {
        for (;;) {
            jobGiven_.arrive_and_wait();
            if (job_ == nullptr) {
                return;
            }
            (*job_)(index);
            jobDone_.arrive_and_wait();
        }
    }

    std::size_t members_;
    std::size_t running_;
    // Set by the calling thread before the barrier that gives it out, read after it.
    const std::function<void(std::size_t)>* job_ = nullptr;
    TeamBarrier<NoCompletion> jobGiven_;
    TeamBarrier<NoCompletion> jobDone_;
    std::vector<std::jthread> helpers_;  // last: joined before the barriers go
};
