#include "closed_form/rational_cost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "exact/exact_run.h"

namespace {

// The search for P/Q, at its least: Berlekamp-Massey on two primes (one finds Q, one
// confirms it), at most 2·N·D word products each, and the exact check of N·D products
// of a coefficient of x1 by one of Q that fits a word. More primes are needed only
// for coefficients of Q above 59 bits, which the strips of tiling problems do not
// reach.
double searchSeconds(const SystemBounds& bounds, double width, double coefficientBits) {
    double degree = static_cast<double>(bounds.degreeBound) + 1.0;
    double modular = 2.0 * 2.0 * width * degree / 1.0e9;
    double limbProducts = width * degree * std::max(1.0, coefficientBits / 64.0);
    return modular + limbProducts / 2.0e9;
}

std::string durationText(double seconds) {
    char text[64];
    if (seconds < 120.0) {
        std::snprintf(text, sizeof text, "%.0f seconds", std::ceil(seconds));
    } else if (seconds < 7200.0) {
        std::snprintf(text, sizeof text, "%.0f minutes", std::ceil(seconds / 60.0));
    } else if (seconds < 172800.0) {
        std::snprintf(text, sizeof text, "%.0f hours", std::ceil(seconds / 3600.0));
    } else {
        std::snprintf(text, sizeof text, "%.0f days", std::ceil(seconds / 86400.0));
    }
    return text;
}

}  // namespace

RationalCost estimateRationalCost(const SystemView& system, const SystemBounds& bounds,
                                  std::int64_t iterations, std::int32_t threads) {
    const MachineRates& rates = machineRates;
    RationalCost cost;
    std::int64_t order = 2 * bounds.degreeBound;
    cost.coefficients = order + 1;
    cost.iterations = iterations;
    auto width = static_cast<double>(cost.coefficients);
    cost.coefficientBits = coefficientBitsEstimate(system, order, iterations);
    cost.primes = std::ceil((cost.coefficientBits + 2.0) / exactPrimeBits);
    DegreeSolveShape shape;
    auto slots = width;
    if (degreeSolveShape(system, order, shape)) {
        cost.multiplyAddsPerPrime = shape.multiplyAddsPerPrime;
        slots = static_cast<double>(shape.x1Slots);
    }
    auto threadsUsed = static_cast<double>(std::max(threads, 1));
    cost.planSeconds = static_cast<double>(iterations) * static_cast<double>(bounds.recordCount) /
                       rates.planTermIterations;
    // Whole primes on each thread; the last ones, fewer than the threads, cost a round.
    cost.runSeconds =
        cost.multiplyAddsPerPrime * std::ceil(cost.primes / threadsUsed) / rates.degreeMultiplyAdds;
    cost.combineSeconds = slots * cost.primes * cost.primes /
                          (rates.combineLimbProducts * std::min(threadsUsed, slots));
    cost.searchSeconds = searchSeconds(bounds, width, cost.coefficientBits);
    cost.seconds = cost.planSeconds + cost.runSeconds + cost.combineSeconds + cost.searchSeconds;
    return cost;
}

std::string costText(const RationalCost& cost, std::int32_t threads) {
    char work[96];
    std::snprintf(work, sizeof work, "about %.2g multiply-adds for each of about %.0f primes",
                  cost.multiplyAddsPerPrime, cost.primes);
    return std::string(work) + ": an estimated " + durationText(cost.seconds) + " on " +
           std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}
