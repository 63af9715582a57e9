// Planning an exact run: the matrix with exact coefficients, the stride of the
// windows, the windows' largest size, the bound on x1's coefficients and the primes.
#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numeric>

#include "runtime/accounting.h"
#include "runtime/stop_flag.h"
#include "runtime/team_threads.h"
#include "exact/coefficient_bound.h"
#include "exact/degree_series.h"
#include "exact/degree_solve.h"
#include "exact/exact_plan_data.h"
#include "exact/sparse_run.h"
#include "modular/residues.h"
#include "modular/word_primes.h"
#include "system/matrix.h"

namespace {

// Beyond these the run would not fit any machine: refused before it starts.
constexpr std::size_t maximumVectorResidues = std::size_t{1} << 28;
constexpr std::size_t maximumPrimes = std::size_t{1} << 20;
constexpr std::size_t maximumKeptResidues = std::size_t{1} << 31;
constexpr std::int64_t maximumCoefficient = std::int64_t{1} << 62;

struct RawTerm {
    std::int64_t exponent;
    double coefficient;
};

// Appends the entry's terms with equal exponents merged and zero sums dropped.
bool appendMergedTerms(std::vector<RawTerm>& terms, ExactPlanData& data, ExactEntry& entry,
                       std::string* problem) {
    std::stable_sort(terms.begin(), terms.end(),
                     [](const RawTerm& a, const RawTerm& b) { return a.exponent < b.exponent; });
    entry.firstTerm = data.termExponents.size();
    entry.termCount = 0;
    for (std::size_t at = 0; at < terms.size();) {
        SignedWide sum = 0;
        std::size_t from = at;
        for (; at < terms.size() && terms[at].exponent == terms[from].exponent; ++at) {
            double c = terms[at].coefficient;
            if (!(std::abs(c) <= 2147483648.0) || c != std::trunc(c)) {
                *problem = "a coefficient of the system is not a 32-bit whole number";
                return false;
            }
            sum += static_cast<std::int64_t>(c);
        }
        if (sum > maximumCoefficient || sum < -maximumCoefficient) {
            *problem = "the terms of one exponent of a coefficient add up beyond 2^62";
            return false;
        }
        if (sum != 0) {
            if (entry.termCount == 0) {
                entry.lowExponent = terms[from].exponent;
            }
            entry.highExponent = terms[from].exponent;
            data.termExponents.push_back(terms[from].exponent);
            data.termCoefficients.push_back(static_cast<std::int64_t>(sum));
            ++entry.termCount;
        }
    }
    return true;
}

bool copyMatrix(ExactPlanData& data, const SystemView& system, std::string* problem) {
    std::int32_t unknowns = system.unknownCount;
    data.componentCount = static_cast<std::size_t>(unknowns > 1 ? unknowns : 1);
    std::int64_t rows = 0;
    std::int64_t records = 0;
    std::int64_t rawTerms = 0;
    std::vector<RawTerm> terms;
    for (const MatrixRow* row = system.rows; row != nullptr; row = row->next, ++rows) {
        data.rowStart.push_back(data.entries.size());
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            ++records;
            terms.clear();
            for (Term* term = entry->polynomial; term != nullptr; term = term->next) {
                terms.push_back({term->exponent, term->coefficient});
            }
            rawTerms += static_cast<std::int64_t>(terms.size());
            if (entry->column < 1 || entry->column > unknowns) {
                *problem = "a column of the matrix lies outside 1.." + std::to_string(unknowns);
                return false;
            }
            ExactEntry prepared{static_cast<std::uint32_t>(entry->column - 1), 0, 0, 0, 0, 0, 0};
            if (!appendMergedTerms(terms, data, prepared, problem)) {
                return false;
            }
            if (prepared.termCount > 0) {
                data.entries.push_back(prepared);
            }
        }
    }
    while (data.rowStart.size() < data.componentCount) {
        data.rowStart.push_back(data.entries.size());
    }
    data.rowStart.resize(data.componentCount);
    data.rowStart.push_back(data.entries.size());
    data.systemBytes = matrixRowWeight * rows + matrixEntryWeight * records + termWeight * rawTerms;
    return true;
}

std::int64_t floorDivide(SignedWide a, std::int64_t b) {
    SignedWide quotient = a / b;
    return static_cast<std::int64_t>(quotient - (a % b < 0 ? 1 : 0));
}

// r_i = p_i mod stride, every term's slot shift (r_j + e - r_i) / stride (a whole
// number wherever x_j can be nonzero; rounded down elsewhere, where it is never used)
// and each component's last slot within the truncation order.
void setSlotShifts(ExactPlanData& data, const std::vector<std::int64_t>& potential,
                   const std::vector<std::size_t>& rowOfEntry) {
    std::int64_t stride = data.stride;
    data.residueClass.resize(data.componentCount);
    data.highestSlot.assign(data.componentCount, 0);
    for (std::size_t i = 0; i < data.componentCount; ++i) {
        data.residueClass[i] = potential[i] - floorDivide(potential[i], stride) * stride;
        if (data.truncationOrder >= 0) {
            data.highestSlot[i] =
                floorDivide(SignedWide{data.truncationOrder} - data.residueClass[i], stride);
        }
    }
    data.termShifts.resize(data.termExponents.size());
    for (std::size_t at = 0; at < data.entries.size(); ++at) {
        ExactEntry& entry = data.entries[at];
        std::int64_t move = data.residueClass[entry.column] - data.residueClass[rowOfEntry[at]];
        for (std::size_t t = entry.firstTerm; t < entry.firstTerm + entry.termCount; ++t) {
            data.termShifts[t] = floorDivide(SignedWide{move} + data.termExponents[t], stride);
        }
        entry.lowShift = data.termShifts[entry.firstTerm];
        entry.highShift = data.termShifts[entry.firstTerm + entry.termCount - 1];
    }
}

// The stride: the gcd of every difference between the exponents a component can
// reach. x_i's exponents are congruent to a potential p_i (p_1 = 0, for the constant),
// with p_i = p_j + e for every term t^e of A_ij once x_j can be nonzero; the
// potentials come from a breadth-first walk from x1, and the stride is the gcd of
// how far every term misses them. Sets the stride, the residue classes and the slot
// shifts.
void setStride(ExactPlanData& data) {
    std::size_t count = data.componentCount;
    std::vector<std::size_t> byColumnStart(count + 1, 0);
    for (const ExactEntry& entry : data.entries) {
        ++byColumnStart[entry.column + 1];
    }
    std::partial_sum(byColumnStart.begin(), byColumnStart.end(), byColumnStart.begin());
    std::vector<std::size_t> filled(byColumnStart.begin(), byColumnStart.end() - 1);
    std::vector<std::size_t> rowOfEntry(data.entries.size());
    std::vector<std::size_t> byColumn(data.entries.size());
    for (std::size_t row = 0; row < count; ++row) {
        for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
            rowOfEntry[at] = row;
            byColumn[filled[data.entries[at].column]++] = at;
        }
    }
    std::vector<std::int64_t> potential(count, 0);
    std::vector<bool> reached(count, false);
    std::deque<std::size_t> queue{0};
    reached[0] = true;
    SignedWide stride = 0;
    while (!queue.empty()) {
        std::size_t column = queue.front();
        queue.pop_front();
        for (std::size_t k = byColumnStart[column]; k < byColumnStart[column + 1]; ++k) {
            const ExactEntry& entry = data.entries[byColumn[k]];
            std::size_t row = rowOfEntry[byColumn[k]];
            if (!reached[row]) {
                reached[row] = true;
                potential[row] = potential[column] + entry.lowExponent;
                queue.push_back(row);
            }
            for (std::size_t t = entry.firstTerm; t < entry.firstTerm + entry.termCount; ++t) {
                SignedWide miss =
                    SignedWide{potential[column]} + data.termExponents[t] - potential[row];
                miss = miss < 0 ? -miss : miss;
                while (miss != 0) {
                    SignedWide rest = stride % miss;
                    stride = miss;
                    miss = rest;
                }
            }
        }
    }
    // A component that reaches one exponent only needs no stride; a stride beyond the
    // exponents' range is as good as none.
    data.stride =
        stride == 0 || stride > (SignedWide{1} << 62) ? 1 : static_cast<std::int64_t>(stride);
    setSlotShifts(data, potential, rowOfEntry);
}

// Walks the windows through every iteration: their largest total and x1's last one.
// Walks the windows through every iteration: their largest total and x1's last one.
// False when a vector would hold more than maximumVectorResidues.
bool simulateWindows(ExactPlanData& data) {
    WindowLayout current;
    WindowLayout next;
    layoutOfE(data, current);
    data.largestVector = current.total();
    for (std::int32_t k = 0; k < data.iterationCount && !stopAsked(data.stop); ++k) {
        layoutNext(data, current, next);
        if (next.total() > maximumVectorResidues) {
            return false;
        }
        data.largestVector = std::max(data.largestVector, next.total());
        // Windows that no longer change stay as they are to the last iteration.
        bool settled = next.low == current.low && next.start == current.start;
        std::swap(current, next);
        if (settled) {
            break;
        }
    }
    data.finalLow = current.low[0] * data.stride;
    data.finalSlots = current.slots(0);
    return true;
}

// The same for lists of terms: one run modulo a prime gives the lists' sizes, which
// are the same for every prime.
bool simulateLists(ExactPlanData& data, std::string* problem) {
    std::uint64_t prime = largestPrimesBelow62Bits(1)[0];
    std::vector<ModularFactor> factors;
    for (std::int64_t c : data.termCoefficients) {
        factors.push_back(modularFactor(c, prime));
    }
    SparseVector current;
    SparseVector next;
    std::vector<std::pair<std::int64_t, std::uint64_t>> scratch;
    sparseOfE(data, prime, current);
    data.largestVector = current.exponents.size();
    for (std::int32_t k = 0; k < data.iterationCount && !stopAsked(data.stop); ++k) {
        if (!sparseIteration(data, prime, factors, current, next, scratch, maximumSparseTerms)) {
            *problem =
                "the exponents spread too far for the exact mode: a solution vector "
                "would hold more than " +
                std::to_string(maximumSparseTerms) + " terms";
            return false;
        }
        data.largestVector = std::max(data.largestVector, next.exponents.size());
        std::swap(current, next);
    }
    data.sparse = true;
    data.finalExponents.assign(
        current.exponents.begin(),
        current.exponents.begin() + static_cast<std::ptrdiff_t>(current.start[1]));
    data.finalLow = data.finalExponents.front();
    data.finalSlots = data.finalExponents.size();
    return true;
}

bool choosePrimes(ExactPlan& plan, ExactPlanData& data, std::string* problem) {
    // The product must exceed 2B + 1, B < 2^boundBits: 2^(boundBits + 1) is enough.
    auto exponent = static_cast<std::size_t>(data.boundBits + 1);
    if (runPrimeCountFor(exponent) > maximumPrimes) {
        *problem = "the coefficients could have about " +
                   std::to_string(
                       static_cast<std::int64_t>(static_cast<double>(data.boundBits) * 0.30103)) +
                   " decimal digits, more than the exact mode handles";
        return false;
    }
    mpz_class product;
    plan.primes = runPrimesAbove(exponent, &product);
    data.productLimbs = (mpz_sizeinbase(product.get_mpz_t(), 2) + 63) / 64;
    if (data.finalSlots * plan.primes.size() > maximumKeptResidues) {
        *problem = "x1 would keep " + std::to_string(data.finalSlots) + " residues for each of " +
                   std::to_string(plan.primes.size()) + " primes, more than the exact mode handles";
        return false;
    }
    return true;
}

}  // namespace

namespace {

bool planWith(const SystemView& system, const ExactOptions& options, ExactPlan& plan,
              std::string* problem, bool degreeSolveAllowed) {
    auto data = std::make_shared<ExactPlanData>();
    data->iterationCount = options.iterations > 0 ? options.iterations : 0;
    // No exponent of a run reaches 2^62, so a larger order cuts nothing.
    std::int64_t order = options.truncationOrder;
    data->truncationOrder = order >= 0 && order < (std::int64_t{1} << 62) ? order : -1;
    data->stop = options.stop;
    std::int32_t threads = options.threads > 1 ? options.threads : 1;
    if (!copyMatrix(*data, system, problem)) {
        return false;
    }
    setStride(*data);
    // A run degree by degree needs no windows.
    if (degreeSolveAllowed) {
        chooseDegreeSolve(*data);
    }
    std::int64_t boundBits = 0;
    bool shaped = false;
    {
        // Two independent walks through the iterations, side by side. Exponents too
        // spread out for the windows are held as lists.
        runBeside([&]() { boundBits = coefficientBoundBits(*data, threads); },
                  [&]() {
                      shaped = data->solveByDegree || simulateWindows(*data) ||
                               simulateLists(*data, problem);
                  });
    }
    if (stoppedWith(options.stop, problem)) {
        return false;  // what was planned is unfinished
    }
    if (!shaped) {
        return false;
    }
    data->boundBits = boundBits;
    if (!choosePrimes(plan, *data, problem)) {
        return false;
    }
    plan.data = data;
    return true;
}

}  // namespace

bool planExactRun(const SystemView& system, const ExactOptions& options, ExactPlan& plan,
                  std::string* problem) {
    return planWith(system, options, plan, problem, true);
}

bool planExactIteration(const SystemView& system, const ExactOptions& options, ExactPlan& plan,
                        std::string* problem) {
    return planWith(system, options, plan, problem, false);
}

bool degreeSolveShape(const SystemView& system, std::int64_t order, DegreeSolveShape& shape) {
    ExactPlanData data;
    data.truncationOrder = order;
    std::string problem;
    if (order < 0 || !copyMatrix(data, system, &problem)) {
        return false;
    }
    setStride(data);
    shape.multiplyAddsPerPrime = degreeSolveWork(data);
    shape.stride = data.stride;
    shape.x1Slots = data.highestSlot[0] + 1;
    return true;
}

bool planDegreeSystem(const SystemView& view, std::int64_t order, const std::atomic<bool>* stop,
                      DegreeSystem& system, std::string* problem) {
    auto data = std::make_shared<ExactPlanData>();
    data->truncationOrder = order;
    data->iterationCount = 0;
    data->stop = stop;
    if (!copyMatrix(*data, view, problem)) {
        return false;
    }
    setStride(*data);
    if (!layOutDegreeSeries(*data)) {
        *problem = "every exponent of A(t) must be at least 1";
        return false;
    }
    system.data = data;
    system.view = view;
    system.order = order;
    system.largestExponent = static_cast<std::int64_t>(data->degreeLayers) - 1;
    system.stride = data->stride;
    system.componentCount = data->componentCount;
    system.memoryFigure =
        data->systemBytes +
        8 * static_cast<std::int64_t>(data->degreeLayers * data->componentCount) +
        static_cast<std::int64_t>(sizeof(DegreeTerm) * data->degreeLayout->terms.size());
    return true;
}
