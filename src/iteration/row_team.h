// The rows of one iteration are independent: a team of threads, created once per
// run, computes them. The rows are split into ranges of about equal work, several
// consecutive ones a thread, the work of a row being a count that the row's
// computation reports in the iteration before (the terms of its products); the split
// is made anew whenever the total work has grown or shrunk by a quarter since, so it
// follows the components as they grow and depends on the data alone, never on
// timing. Which thread computes a row changes no bit of it, and each thread counts
// its Terms in an account of its own that is added into usedMemory after each
// iteration, so the series and the memory figure are the same for every thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class StandingTeam;
struct KernelMatrix;

struct RowRange {
    std::size_t begin;
    std::size_t end;
};

// Splits the rows into `parts` consecutive ranges of about equal total work, row r
// weighing work[r] (at least 1 each).
std::vector<RowRange> partitionByWork(std::span<const std::int64_t> work, std::size_t parts);

// The starting weight of each row: one unit per row and one per entry.
std::vector<std::int64_t> entryWork(const KernelMatrix& matrix);

// Splits the matrix's rows into `parts` consecutive ranges by entryWork.
std::vector<RowRange> partitionRows(const KernelMatrix& matrix, std::size_t parts);

// Splits the rows into `piecesEach` consecutive ranges of about equal work for each
// of `threads` threads, the ranges of thread m before those of thread m + 1: when
// partStart gives one part per thread (part m's rows [partStart[m], partStart[m+1])),
// thread m's ranges split part m; otherwise they split the m-th share of the work.
std::vector<RowRange> splitAmongThreads(std::span<const std::int64_t> work,
                                        std::span<const std::size_t> partStart,
                                        std::size_t threads, std::size_t piecesEach);

// Runs `iterations` iterations on the team's members (the calling thread member 0),
// or fewer when finishIteration returns false (the run then ends after that one):
// in each, computeRows(range, member) on member `member`
// for the ranges of the latest split of the rows by rowWork
// (splitAmongThreads with partStart), each thread's own ranges first (which the
// others help with once theirs are taken), then, once all are done and while no row
// is computed, on one of the threads, finishIteration(done), after the Terms that the
// threads counted in their own accounts (see setThreadMemoryAccount) are added to
// `memory`. computeRows may set rowWork of the rows of its range for the later splits;
// the first split is by rowWork as given. Every thread's own account is as before
// afterwards.
void runIterations(std::span<std::int64_t> rowWork, std::span<const std::size_t> partStart,
                   std::int32_t iterations, StandingTeam& team,
                   const std::function<void(RowRange, std::size_t member)>& computeRows,
                   const std::function<bool(std::int32_t done)>& finishIteration,
                   std::int64_t& memory);
