// What an exact run needs beyond its primes: the matrix with exact coefficients and
// the exponent windows of the solution vectors.
//
// Every component x_i holds its coefficients densely over a window of exponents
// that step by the stride, one residue per exponent. The stride is one number for the
// whole system: every exponent that x_i can ever reach is r_i + q * stride, r_i its
// residue class (for the domino strips of odd width, exponents of one parity), and the
// windows are runs of the slots q. A term t^e of A_ij moves slot q of x_j to slot
// q + (r_j + e - r_i) / stride of x_i, a whole number worked out once. The windows
// follow from the exponents of the matrix alone, never from the values, so they are
// the same for every prime. When they would be too large, the run is sparse: lists of
// terms (sparse_run.h) in place of the windows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "exact/exact_records.h"

struct DegreeLayout;  // degree_solve.h

struct ExactEntry {
    std::uint32_t column;     // 0-based
    std::uint32_t termCount;  // distinct exponents, nonzero coefficients
    std::size_t firstTerm;    // in the term arrays
    std::int64_t lowExponent;
    std::int64_t highExponent;
    std::int64_t lowShift;  // the slot shifts of its first and last terms
    std::int64_t highShift;
};

struct ExactPlanData {
    std::size_t componentCount = 1;
    std::vector<std::size_t> rowStart;  // entries of row r: [rowStart[r], rowStart[r+1])
    std::vector<ExactEntry> entries;
    std::vector<std::int64_t> termExponents;  // ascending within an entry
    std::vector<std::int64_t> termCoefficients;
    std::vector<std::int64_t> termShifts;  // the slot shift of each term
    std::int64_t stride = 1;
    std::vector<std::int64_t> residueClass;  // r_i in [0, stride)
    std::vector<std::int64_t> highestSlot;   // of each component within the truncation order
    std::int32_t iterationCount = 0;
    std::int64_t truncationOrder = -1;         // -1: none
    std::size_t largestVector = 1;             // residues of one vector at its largest
    bool sparse = false;                       // lists of (exponent, residue) in place of windows
    std::vector<std::int64_t> finalExponents;  // of x1's list, in a sparse run
    std::int64_t finalLow = 0;  // exponent of x1's first slot after the last iteration
    std::size_t finalSlots = 1;
    std::int64_t boundBits = 1;    // every |coefficient of x1| < 2^boundBits
    std::int64_t systemBytes = 0;  // the system's records by the program's weights
    std::size_t productLimbs = 1;  // 64-bit limbs of the product of the primes
    // Every kept term is final (see degree_solve.h): the run goes degree by degree
    // with a ring of degreeLayers layers of one residue per component.
    bool solveByDegree = false;
    std::size_t degreeLayers = 0;
    std::shared_ptr<const DegreeLayout> degreeLayout;  // the terms laid out for it
    // The caller's stop request (null: never); the runs look at it once per iteration
    // or per degree, and what they then return is meant to be thrown away.
    const std::atomic<bool>* stop = nullptr;
};

// The windows of one solution vector: component i covers the slots low[i] + s for s
// in [0, start[i+1] - start[i]) (the exponents r_i + (low[i] + s) * stride), its
// residues lying at [start[i], start[i+1]) of the vector's array.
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
