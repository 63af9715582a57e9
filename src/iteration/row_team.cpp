#include "iteration/row_team.h"

#include <barrier>
#include <thread>

#include "driver/run_state.h"
#include "iteration/row_kernel.h"
#include "poly/term.h"

namespace {

// A thread's Term account, alone on its cache line.
struct alignas(64) ThreadAccount {
    std::int64_t bytes = 0;
};

constexpr std::size_t piecesPerThread = 8;

}  // namespace

std::vector<RowRange> partitionRows(const KernelMatrix& matrix, std::size_t parts) {
    std::size_t rows = matrix.rowStart.size() - 1;
    std::size_t work = rows + matrix.entries.size();
    std::vector<RowRange> ranges;
    std::size_t row = 0;
    for (std::size_t part = 1; part <= parts; ++part) {
        std::size_t begin = row;
        std::size_t workBefore = work / parts * part + work % parts * part / parts;
        while (row < rows && row + matrix.rowStart[row] < workBefore) {
            ++row;
        }
        ranges.push_back({begin, part == parts ? rows : row});
    }
    return ranges;
}

void runIterations(const KernelMatrix& matrix, std::int32_t iterations, std::size_t threads,
                   const std::function<void(RowRange)>& computeRows,
                   const std::function<void(std::int32_t done)>& finishIteration) {
    if (iterations <= 0) {
        return;
    }
    if (threads <= 1) {
        RowRange all{0, matrix.rowStart.size() - 1};
        for (std::int32_t done = 0; done < iterations; ++done) {
            computeRows(all);
            finishIteration(done + 1);
        }
        return;
    }
    // Thread m computes pieces m, m + threads, m + 2*threads, ...: the work of
    // neighbouring rows, which tends to be alike, is dealt out evenly.
    std::vector<RowRange> pieces = partitionRows(matrix, threads * piecesPerThread);
    auto computeShare = [&](std::size_t member) {
        for (std::size_t piece = member; piece < pieces.size(); piece += threads) {
            computeRows(pieces[piece]);
        }
    };
    std::vector<ThreadAccount> accounts(threads);
    std::barrier<> step(static_cast<std::ptrdiff_t>(threads));
    std::vector<std::jthread> team;
    for (std::size_t member = 1; member < threads; ++member) {
        team.emplace_back([&, member] {
            setThreadMemoryAccount(&accounts[member].bytes);
            for (std::int32_t done = 0; done < iterations; ++done) {
                step.arrive_and_wait();  // the vectors are ready
                computeShare(member);
                step.arrive_and_wait();  // this thread's rows are written
            }
            setThreadMemoryAccount(nullptr);
        });
    }
    // The calling thread counts in an account of its own too: usedMemory lies beside
    // run state that every thread reads.
    for (std::int32_t done = 0; done < iterations; ++done) {
        step.arrive_and_wait();
        setThreadMemoryAccount(&accounts[0].bytes);
        computeShare(0);
        setThreadMemoryAccount(nullptr);
        step.arrive_and_wait();
        for (ThreadAccount& account : accounts) {
            usedMemory += account.bytes;
            account.bytes = 0;
        }
        finishIteration(done + 1);
    }
}
