// Compiled with -frounding-math: the compiler keeps every operation after the
// fesetround that governs it and folds none of them at the nearest.
#include "strip_growth/column_operator.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>


namespace {

int modeOf(Rounding rounding) {
    switch (rounding) {
        case Rounding::down:
            return FE_DOWNWARD;
        case Rounding::up:
            return FE_UPWARD;
        case Rounding::nearest:
            break;
    }
    return FE_TONEAREST;
}

// Sets the thread's rounding direction for its lifetime and restores the nearest.
struct RoundingScope {
    explicit RoundingScope(Rounding rounding) { std::fesetround(modeOf(rounding)); }
    ~RoundingScope() { std::fesetround(FE_TONEAREST); }
    RoundingScope(const RoundingScope&) = delete;
    RoundingScope& operator=(const RoundingScope&) = delete;
};

// A slot's sum: the covering frontier's value, then each move's weight times its
// predecessor's, in the order of the moves.
struct SumSlot {
    const double* before;
    double* after;
    double sum = 0.0;

    void begin(std::size_t) { sum = 0.0; }
    void add(std::size_t source, const CellMove* move) {
        sum += move == nullptr ? before[source]
                               : static_cast<double>(move->weight) * before[source];
    }
    void end(std::size_t target) { after[target] = sum; }
};

// x^s rounded the way of the scope in force (x positive: every product rounds alike).
double powerOf(double x, int s) {
    double p = x;
    for (int k = 1; k < s; ++k) {
        p *= x;
    }
    return p;
}

}  // namespace

void applyColumn(const CellStrip& strip, const FrontierPlan& plan, const std::vector<double>& v,
                 Rounding rounding, int power, StandingTeam& team, ColumnBuffers& buffers,
                 std::vector<double>* out) {
    sweepColumn(
        strip, plan, v, power, team, buffers,
        [](const double* before, double* after) { return SumSlot{before, after}; },
        [&](const auto& body) {
            const RoundingScope scope(rounding);
            body();
        },
        out);
}

void collatzWielandtBounds(const std::vector<double>& v, const std::vector<double>& lowerTv,
                           const std::vector<double>& upperTv, double* low, double* high) {
    {
        const RoundingScope scope(Rounding::down);
        double least = lowerTv[0] / v[0];
        for (std::size_t s = 1; s < v.size(); ++s) {
            least = std::min(least, lowerTv[s] / v[s]);
        }
        *low = least;
    }
    const RoundingScope scope(Rounding::up);
    double greatest = upperTv[0] / v[0];
    for (std::size_t s = 1; s < v.size(); ++s) {
        greatest = std::max(greatest, upperTv[s] / v[s]);
    }
    *high = greatest;
}

void outwardRoots(double low, double high, int s, double* rootLow, double* rootHigh) {
    if (s <= 1) {
        *rootLow = low;
        *rootHigh = high;
        return;
    }
    double r = std::pow(low, 1.0 / s);
    for (;;) {
        const RoundingScope scope(Rounding::up);
        if (powerOf(r, s) <= low) {
            break;
        }
        r = std::nextafter(r, 0.0);
    }
    *rootLow = r;
    r = std::pow(high, 1.0 / s);
    for (;;) {
        const RoundingScope scope(Rounding::down);
        if (powerOf(r, s) >= high) {
            break;
        }
        r = std::nextafter(r, INFINITY);
    }
    *rootHigh = r;
}
