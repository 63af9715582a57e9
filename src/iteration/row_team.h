// The rows of one iteration are independent: a team of threads, created once per
// run, computes them in a fixed partition, each thread the same rows in every
// iteration. Which thread computes a row changes no bit of it, and each thread counts
// its Terms in an account of its own that is added into usedMemory after each
// iteration, so the series and the memory figure are the same for every thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct KernelMatrix;

struct RowRange {
    std::size_t begin;
    std::size_t end;
};

// Splits the matrix's rows into `parts` consecutive ranges of about equal work (one
// unit per row and one per entry). The split depends on the matrix alone.
std::vector<RowRange> partitionRows(const KernelMatrix& matrix, std::size_t parts);

// Runs `iterations` iterations on `threads` threads (the calling thread included):
// in each, computeRows for each range of a fixed partition of the rows, every range
// always on the same thread, then, on the calling thread once all are done,
// finishIteration(done).
void runIterations(const KernelMatrix& matrix, std::int32_t iterations, std::size_t threads,
                   const std::function<void(RowRange)>& computeRows,
                   const std::function<void(std::int32_t done)>& finishIteration);
