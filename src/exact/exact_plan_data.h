// What an exact run needs beyond its primes: the matrix with exact coefficients and
// the exponent windows of the solution vectors.
//
// Every component x_i holds its coefficients densely over a window of exponents
// low, low + stride, ..., one residue per exponent. The stride is one number for the
// whole system: every exponent that x_i can ever reach is congruent to one value
// modulo it (for the domino strips of odd width, exponents of one parity). The
// windows follow from the exponents of the matrix alone, never from the values, so
// they are the same for every prime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/exact_run.h"

struct ExactEntry {
    std::uint32_t column;     // 0-based
    std::uint32_t termCount;  // distinct exponents, nonzero coefficients
    std::size_t firstTerm;    // in the term arrays
    std::int64_t lowExponent;
    std::int64_t highExponent;
};

struct ExactPlanData {
    std::size_t componentCount = 1;
    std::vector<std::size_t> rowStart;  // entries of row r: [rowStart[r], rowStart[r+1])
    std::vector<ExactEntry> entries;
    std::vector<std::int64_t> termExponents;  // ascending within an entry
    std::vector<std::int64_t> termCoefficients;
    std::int64_t stride = 1;
    std::int32_t iterationCount = 0;
    std::int64_t truncationOrder = -1;  // -1: none
    std::size_t largestVector = 1;      // residues of one vector at its largest
    std::int64_t finalLow = 0;          // x1's window after the last iteration
    std::size_t finalSlots = 1;
    std::int64_t boundBits = 1;    // every |coefficient of x1| < 2^boundBits
    std::int64_t systemBytes = 0;  // the system's records by the program's weights
    std::size_t productLimbs = 1;  // 64-bit limbs of the product of the primes
};

// The windows of one solution vector: component i covers exponents
// low[i] + s * stride for s in [0, start[i+1] - start[i]), its residues lying at
// [start[i], start[i+1]) of the vector's array.
struct WindowLayout {
    std::vector<std::int64_t> low;
    std::vector<std::size_t> start;  // componentCount + 1 of them

    std::size_t slots(std::size_t component) const {
        return start[component + 1] - start[component];
    }
    std::size_t total() const { return start.back(); }
};

// The layout of e: x1 = 1, the rest zero.
void layoutOfE(const ExactPlanData& data, WindowLayout& layout);

// The windows that one iteration gives from the current ones: row i covers whatever
// its entries can reach (exponent 0 too in the first equation), cut at the
// truncation order. The windows' sizes are not checked here (see planExactRun).
void layoutNext(const ExactPlanData& data, const WindowLayout& current, WindowLayout& next);

// layoutNext in two steps, for threads that share the rows: the windows of rows
// [rowBegin, rowEnd), their sizes left in next.start[row + 1] (next sized already),
// with each row's work (the residues it reads and writes) when rowWork is set; then,
// once every row is done, the sizes summed into the starts.
void layoutRows(const ExactPlanData& data, const WindowLayout& current, WindowLayout& next,
                std::size_t rowBegin, std::size_t rowEnd, std::uint64_t* rowWork);
void finishLayout(WindowLayout& next);
