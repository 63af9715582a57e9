// The barrier at which a team's threads meet between rounds, and the start of a
// team's threads: every phase's completion runs once, after every member's work of
// the phase and before any member's work of the next, with members dropped on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/processor_count.h"
#include "runtime/standing_team.h"
#include "runtime/team_barrier.h"
#include "runtime/team_threads.h"

namespace {

// members threads meet `phases` times; `dropping` of them leave after the first phase.
// With slowEvery > 0, the last member arrives late at every slowEvery-th phase, later
// than the others watch for it, so that they sleep for a while after.
void meet(std::size_t members, std::size_t dropping, std::int32_t phases,
          std::int32_t slowEvery = 0) {
    std::atomic<std::size_t> arrived{0};
    std::vector<std::size_t> seen;
    std::size_t expected = members;
    bool ordered = true;
    auto completion = [&]() noexcept {
        seen.push_back(arrived.exchange(0));
        ordered = ordered && seen.back() == expected;
        expected = members - dropping;
    };
    TeamBarrier barrier(static_cast<std::ptrdiff_t>(members), static_cast<std::int32_t>(members),
                        completion);
    auto member = [&](std::size_t index) {
        for (std::int32_t phase = 0; phase < phases; ++phase) {
            if (slowEvery > 0 && phase % slowEvery == 0 && index == members - 1) {
                std::this_thread::sleep_for(2 * team_barrier_detail::watchTime);
            }
            arrived.fetch_add(1);
            if (phase == 0 && index >= members - dropping) {
                barrier.arrive_and_drop();
                return;
            }
            barrier.arrive_and_wait();
        }
    };
    std::vector<std::jthread> helpers;
    ASSERT_EQ(startTeamMembers(helpers, members, member), members);
    member(0);
    helpers.clear();
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(phases));
    EXPECT_TRUE(ordered) << members << " members, " << dropping << " dropping";
}

TEST(TeamBarrier, EachPhaseCompletesOnceAfterAllItsMembers) {
    for (std::size_t members : {1u, 2u, 3u, 8u}) {
        meet(members, 0, 2000);
    }
}

TEST(TeamBarrier, PhasesStayInOrderWhenMembersWatchInVain) {
    meet(4, 0, 400, 3);
    meet(8, 0, 400, 37);
}

// After a watch in vain, the members sleep for a short pause, twice as long after each
// one that follows soon, up to the longest; a long while later, short again.
TEST(TeamBarrier, PausesInWatchingGrowWhileWatchesFailSoonAfterOneAnother) {
    using namespace team_barrier_detail;
    struct Case {
        std::uint32_t lastPause, since, pause;
    };
    const Case cases[] = {
        {2, 3, 4},  {4, 16, 8},   {32, 40, 64},       {64, 65, 64},
        {64, 257, firstPauseInWatching},              {2, 9, firstPauseInWatching},
        // the first watch in vain of a barrier, as if the last were long before
        {longestPauseInWatching, 8 * longestPauseInWatching, firstPauseInWatching},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextPauseInWatching(c.lastPause, c.since), c.pause)
            << "after a pause of " << c.lastPause << ", " << c.since << " phases later";
    }
}

// A team watches only when its members and the threads of its whole run fit on the
// processors.
TEST(TeamBarrier, MembersWatchOnlyWhenTheTeamAndItsRunFitOnTheProcessors) {
    using namespace team_barrier_detail;
    std::int32_t processors = allowedProcessorCount();
    struct Case {
        std::ptrdiff_t members;
        std::int32_t runThreads;
        bool watch;
    };
    const Case cases[] = {
        {1, 1, true},
        {processors, processors, true},
        {1, processors + 1, false},  // other teams beside it take the processors
        {processors + 1, processors + 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitsOnProcessors(c.members, c.runThreads), c.watch)
            << c.members << " members of a run on " << c.runThreads << " threads";
    }
}

TEST(TeamBarrier, DroppedMembersAreNotAwaitedAfterwards) {
    meet(4, 1, 500);
    meet(8, 5, 500);
}

// Each job runs once on every member, and only after every member has finished the
// job before.
TEST(StandingTeam, RunsEachJobOnEveryMemberInTurn) {
    for (std::size_t members : {1u, 2u, 8u}) {
        StandingTeam team(members);
        ASSERT_EQ(team.running(), members);
        std::vector<std::atomic<int>> runs(members);
        std::atomic<int> finished{0};
        std::atomic<bool> inTurn{true};
        for (int job = 0; job < 50; ++job) {
            team.run([&](std::size_t member) {
                if (finished.load() < job * static_cast<int>(members)) {
                    inTurn = false;
                }
                runs[member].fetch_add(1);
                finished.fetch_add(1);
            });
            for (std::size_t member = 0; member < members; ++member) {
                ASSERT_EQ(runs[member].load(), job + 1) << members << " members, job " << job;
            }
        }
        EXPECT_TRUE(inTurn.load()) << members << " members";
    }
}

TEST(TeamThreads, EveryPartRunsOnceWhateverTheCount) {
    for (std::size_t parts : {0u, 1u, 2u, 7u}) {
        std::vector<std::atomic<int>> runs(parts);
        runParts(parts, [&](std::size_t part) { runs[part].fetch_add(1); });
        for (std::size_t part = 0; part < parts; ++part) {
            EXPECT_EQ(runs[part].load(), 1) << parts << " parts";
        }
    }
    std::atomic<int> work{0};
    std::atomic<int> beside{0};
    runBeside([&]() { work.fetch_add(1); }, [&]() { beside.fetch_add(1); });
    EXPECT_EQ(work.load(), 1);
    EXPECT_EQ(beside.load(), 1);
}

}  // namespace
