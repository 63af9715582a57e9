// The growth rate λ of a strip's tilings (a(n) ~ C·λ^n) as a certified interval,
// with no stored matrix: power iteration on the column operator of the cell-by-cell
// transfer gives a positive vector v, and the Collatz–Wielandt bounds
// min_s (Tv)_s/v_s <= λ <= max_s (Tv)_s/v_s over the frontiers that carry the counts
// (those reachable from the empty one that reach it again) hold whatever v is; they
// are taken on 128-bit integers, exactly, from v refined past the doubles
// (integer_column.h), or, where a sum would pass those bits, from T·v rounded down for
// the lower bound and up for the upper. Where the class is
// periodic, of period s (every tiling's length a multiple of s), the bounds are those
// of T^s, whose s-th roots bound λ: then a(n) = 0 unless s divides n, and
// a(ms)^(1/(ms)) -> λ.
//
//   StripGrowth growth;
//   if (certifyStripGrowth(set.placements, 4, false, {}, &growth, &problem)) {
//       decimalBelow(growth.low, 17);   // "2.4142135623730949"
//   }
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/run_outcome.h"
#include "tiles/placements.h"

struct StripGrowthOptions {
    std::size_t threads = 1;         // never changes a figure
    std::size_t slotsPerThread = 0;  // a thread for each so many slots of a row; 0: slotsPerThread
    std::uint64_t maxFrontiers = 0;  // 0: what the memory holds
    std::uint64_t memoryBytes = 0;   // 0: memoryBudget(0)
    int maxIterations = 100000;      // of the power iteration
    // When not null and set, the run stops between two columns: "the computation was
    // stopped".
    const std::atomic<bool>* stop = nullptr;
    // Called on the calling thread after each iteration with the s-th roots of the
    // least and the greatest ratio (T^s v)_i / v_i, s the period: where λ is, at the
    // nearest, not certified.
    std::function<void(int iteration, double low, double high)> progress;
};

// Why certifyStripGrowth gave no interval, where the run was not stopped.
enum class StripGrowthFault {
    none,
    weights,   // a weight is not positive
    limits,    // a placement too long for a frontier (outcome failed), or the frontiers or
               // the memory past their limits (outcome a limit, named)
    noTiling,  // the strip has no tiling of positive length
};

struct StripGrowth {
    double low = 0;   // low <= λ
    double high = 0;  // λ <= high
    // The ends past the doubles, where λ was certified on integers and the class is
    // aperiodic: low + lowTail <= λ <= high + highTail as real sums, lowTail >= 0 >=
    // highTail (both 0 otherwise). Each end so lies well within an ulp of λ.
    double lowTail = 0;
    double highTail = 0;
    std::size_t frontiers = 0;  // reached by the search, what options.maxFrontiers bounds
    int iterations = 0;         // each one application of T^period
    int period = 1;             // s: a(n) = 0 unless s divides n
    int extrapolations = 0;     // of the iterates, that narrowed the gap
    // Done, stopped (options.stop was set: fault none), a limit with its name and
    // figure, or failed; its problem is certifyStripGrowth's.
    RunOutcome outcome;
    StripGrowthFault fault = StripGrowthFault::none;  // why, when no interval is given
};

// λ of the width × n rectangles (cylinders) as n grows. False with the problem when a
// weight is not positive, when the strip has no tiling of positive length, when the
// frontiers pass the limits, or when the stop flag asks ("the computation was
// stopped"); the reason is growth->fault. The same figures for every thread count.
bool certifyStripGrowth(const std::vector<Placement>& placements, int width, bool cylinder,
                        const StripGrowthOptions& options, StripGrowth* growth,
                        std::string* problem);

// x > 0 in decimal with `digits` significant digits, rounded down (up): the decimal
// number written is at most (at least) x, exactly.
std::string decimalBelow(double x, int digits);
std::string decimalAbove(double x, int digits);

// The digits the two decimals share from the first up to one before the first that
// differs, when that reaches past the decimal point; empty otherwise.
std::string sharedDigits(const std::string& low, const std::string& high);
