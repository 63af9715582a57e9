#include "iteration/row_team.h"

#include <algorithm>
#include <atomic>

#include "runtime/run_state.h"
#include "runtime/standing_team.h"
#include "runtime/team_barrier.h"
#include "iteration/kernel_matrix.h"
#include "poly/term.h"

namespace {

// A thread's Term account and the work of the rows it computed in the iteration,
// alone on their cache line.
struct alignas(64) ThreadAccount {
    std::int64_t bytes = 0;
    std::int64_t work = 0;
};

// The rows are split anew once the iteration's total work has moved this far from
// the total of the split in use (by a quarter up, or a fifth down). A split reads the
// work of every row, written by all the threads, while the others wait: on the
// width-15 strip, splitting after every iteration took 3 % of an 8-thread run. The
// rows' shares of the work move slowly, and the threads share out what a split
// misjudges.
bool needsNewSplit(std::int64_t total, std::int64_t splitTotal) {
    return 4 * total >= 5 * splitTotal || 5 * total <= 4 * splitTotal;
}

std::int64_t workOf(std::span<const std::int64_t> rowWork, RowRange range) {
    std::int64_t sum = 0;
    for (std::size_t row = range.begin; row < range.end; ++row) {
        sum += std::max(rowWork[row], std::int64_t{1});
    }
    return sum;
}

// The next unclaimed piece of a thread's rows, alone on its cache line.
struct alignas(64) PieceCounter {
    std::atomic<std::size_t> next = 0;
};

// Enough pieces that the last ones, which the threads that are done share out, are
// short: on eight threads, waiting for the last of them took 7 % of the time of the
// double iteration of the width-13 monomer-dimer strip with 8 pieces a thread, 2.5 %
// with 32 and 1 % with 128 (3.5 % and 2 % on the width-15 strip for 32 and 128).
// Claiming a piece costs one atomic addition on a line that its owner alone uses
// until the others help.
constexpr std::size_t piecesPerThread = 128;

}  // namespace

std::vector<RowRange> partitionByWork(std::span<const std::int64_t> work, std::size_t parts) {
    std::int64_t total = 0;
    for (std::int64_t weight : work) {
        total += std::max(weight, std::int64_t{1});
    }
    std::vector<RowRange> ranges;
    std::size_t row = 0;
    std::int64_t before = 0;  // the work of rows [0, row)
    auto count = static_cast<std::int64_t>(parts);
    for (std::int64_t part = 1; part <= count; ++part) {
        std::size_t begin = row;
        // The range takes the rows whose work's midpoint lies below its share's end.
        std::int64_t share = total / count * part + total % count * part / count;
        while (row < work.size() && 2 * before + std::max(work[row], std::int64_t{1}) < 2 * share) {
            before += std::max(work[row], std::int64_t{1});
            ++row;
        }
        ranges.push_back({begin, part == count ? work.size() : row});
    }
    return ranges;
}

std::vector<std::int64_t> entryWork(const KernelMatrix& matrix) {
    std::vector<std::int64_t> work(matrix.rowStart.size() - 1);
    for (std::size_t row = 0; row < work.size(); ++row) {
        work[row] = static_cast<std::int64_t>(1 + matrix.rowStart[row + 1] - matrix.rowStart[row]);
    }
    return work;
}

std::vector<RowRange> partitionRows(const KernelMatrix& matrix, std::size_t parts) {
    return partitionByWork(entryWork(matrix), parts);
}

std::vector<RowRange> splitAmongThreads(std::span<const std::int64_t> work,
                                        std::span<const std::size_t> partStart,
                                        std::size_t threads, std::size_t piecesEach) {
    if (partStart.size() != threads + 1) {
        return partitionByWork(work, threads * piecesEach);
    }
    std::vector<RowRange> ranges;
    for (std::size_t part = 0; part < threads; ++part) {
        std::size_t first = partStart[part];
        for (RowRange piece :
             partitionByWork(work.subspan(first, partStart[part + 1] - first), piecesEach)) {
            ranges.push_back({first + piece.begin, first + piece.end});
        }
    }
    return ranges;
}

void runIterations(std::span<std::int64_t> rowWork, std::span<const std::size_t> partStart,
                   std::int32_t iterations, StandingTeam& team,
                   const std::function<void(RowRange, std::size_t member)>& computeRows,
                   const std::function<bool(std::int32_t done)>& finishIteration,
                   std::int64_t& memory) {
    if (iterations <= 0) {
        return;
    }
    std::size_t threads = team.members();
    if (threads <= 1) {
        RowRange all{0, rowWork.size()};
        for (std::int32_t done = 0; done < iterations; ++done) {
            computeRows(all, 0);
            if (!finishIteration(done + 1)) {
                return;
            }
        }
        return;
    }
    // Written between iterations, while every thread waits, read during them.
    std::vector<RowRange> ranges =
        splitAmongThreads(rowWork, partStart, threads, piecesPerThread);
    // Thread m owns the consecutive pieces m*piecesPerThread ... and claims them in
    // turn; once they are all claimed it claims the pieces still left of the threads
    // after it, so that a thread that runs slow for a while, or a misjudged stretch of
    // rows, is shared out among the others. Owning the same rows from one iteration to
    // the next keeps the components that a thread writes in its own cache for the
    // rows near them in the order, which read them next.
    std::vector<PieceCounter> claimed(threads);
    std::vector<ThreadAccount> accounts(threads);
    std::int64_t splitTotal = workOf(rowWork, {0, rowWork.size()});
    auto computeShare = [&](std::size_t member) {
        ThreadAccount& account = accounts[member];
        for (std::size_t turn = 0; turn < threads; ++turn) {
            std::size_t owner = (member + turn) % threads;
            for (;;) {
                std::size_t piece = claimed[owner].next.fetch_add(1, std::memory_order_relaxed);
                if (piece >= piecesPerThread) {
                    break;
                }
                RowRange range = ranges[owner * piecesPerThread + piece];
                computeRows(range, member);
                account.work += workOf(rowWork, range);
            }
        }
    };
    // Between two iterations, on the last thread to finish its share while the others
    // wait: one wait an iteration.
    std::int32_t done = 0;
    auto betweenIterations = [&]() noexcept {
        std::int64_t total = 0;
        for (ThreadAccount& account : accounts) {
            memory += account.bytes;
            total += account.work;
            account.bytes = 0;
            account.work = 0;
        }
        ++done;
        if (!finishIteration(done)) {
            iterations = done;  // read by every thread once the barrier lets it go on
        }
        if (done < iterations) {
            if (needsNewSplit(total, splitTotal)) {
                ranges = splitAmongThreads(rowWork, partStart, threads, piecesPerThread);
                splitTotal = total;
            }
            for (PieceCounter& counter : claimed) {
                counter.next.store(0, std::memory_order_relaxed);
            }
        }
    };
    // A member that could not be started leaves its pieces to the others, who claim
    // them once theirs are done; the barrier waits for the running members only.
    TeamBarrier step(static_cast<std::ptrdiff_t>(team.running()), team.runThreads(),
                     betweenIterations);
    // Every thread, the calling one included, counts its Terms in an account of its
    // own: usedMemory lies beside run state that every thread reads.
    team.run([&](std::size_t index) {
        std::int64_t& ownAccount = memoryAccount();
        setThreadMemoryAccount(&accounts[index].bytes);
        for (std::int32_t iteration = 0; iteration < iterations; ++iteration) {
            computeShare(index);
            step.arrive_and_wait();
        }
        setThreadMemoryAccount(&ownAccount);
    });
}
