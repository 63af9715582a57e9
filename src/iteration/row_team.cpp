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
    std::vector<RowRange> ranges = partitionRows(matrix, threads);
    if (threads <= 1) {
        for (std::int32_t done = 0; done < iterations; ++done) {
            computeRows(ranges[0]);
            finishIteration(done + 1);
        }
        return;
    }
    std::vector<ThreadAccount> accounts(threads);
    std::barrier<> step(static_cast<std::ptrdiff_t>(threads));
    std::vector<std::jthread> team;
    for (std::size_t member = 1; member < threads; ++member) {
        team.emplace_back([&, member] {
            setThreadMemoryAccount(&accounts[member].bytes);
            for (std::int32_t done = 0; done < iterations; ++done) {
                step.arrive_and_wait();  // the vectors are ready
                computeRows(ranges[member]);
                step.arrive_and_wait();  // this thread's rows are written
            }
            setThreadMemoryAccount(nullptr);
        });
    }
    for (std::int32_t done = 0; done < iterations; ++done) {
        step.arrive_and_wait();
        computeRows(ranges[0]);
        step.arrive_and_wait();
        for (ThreadAccount& account : accounts) {
            usedMemory += account.bytes;
            account.bytes = 0;
        }
        finishIteration(done + 1);
    }
}
