#include "strip_growth/integer_column.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "closed_form/arb_handles.h"
#include "strip_growth/column_sweep.h"

namespace {

__extension__ typedef unsigned __int128 Wide;

// The bits of the greatest entry of an iterate: 28 left for T's growth in one column
// and within it before a sum passes 128 bits.
constexpr int topBits = 100;

// The gap at which the refinement ends: the bounds are kept to 128 bits and their
// tails carried, and a gap of 1e-17 leaves each end within 1e-17 of λ relative. The
// refinement also ends as soon as the gap's last step shows it would not reach that
// within the columns left: on monomer-dimers of widths 16 to 18 the gap fell from
// 8e-16 to 1.5e-17 in 3 columns, by a factor 5 to 10 each; on dominoes, whose second
// eigenvalue lies close to λ, by 0.5 to 0.95 a column, some 10 columns where it
// reaches 1e-17 at all. With 4e-17 and at most 8 columns instead, monomer-dimers'
// --entropy 18 took 2.16 s against 2.25 s and dominoes' 1.38 s against 1.51 s (one
// thread; 1.64 s and 1.28 s with the doubles' bounds), and the dominoes' strip of
// width 10 spanned 5 doubles instead of 2.
constexpr long double floorGap = 1e-17L;

// Whether a gap narrowing from `previous` to `gap` in one column, at that rate,
// reaches floorGap within `columns` more.
bool reachesFloor(long double previous, long double gap, int columns) {
    if (!(gap < previous)) {
        return false;
    }
    return std::log(floorGap / gap) / std::log(gap / previous) <= columns;
}

// A slot's exact sum, as SumSlot of the column operator; a sum or a product passing
// 128 bits sets `overflow`.
struct ExactSlot {
    const Wide* before;
    Wide* after;
    std::atomic<bool>* overflow;
    Wide sum = 0;
    bool passed = false;

    void begin(std::size_t) {
        sum = 0;
        passed = false;
    }
    void add(std::size_t source, const CellMove* move) {
        Wide term = before[source];
        if (move != nullptr && move->weight != 1) {
            passed |= __builtin_mul_overflow(term, static_cast<Wide>(move->weight), &term);
        }
        passed |= __builtin_add_overflow(sum, term, &sum);
    }
    void end(std::size_t target) {
        after[target] = sum;
        if (passed) {
            overflow->store(true, std::memory_order_relaxed);
        }
    }
};

// *out = T^power·u exactly; false when a sum passed 128 bits.
bool applyExactColumn(const CellStrip& strip, const FrontierPlan& plan, const std::vector<Wide>& u,
                      int power, StandingTeam& team, SweepHalves<Wide>& halves,
                      std::vector<Wide>* out) {
    std::atomic<bool> overflow{false};
    sweepColumn(
        strip, plan, u, power, team, halves,
        [&](const Wide* before, Wide* after) {
            return ExactSlot{before, after, &overflow};
        },
        [](const auto& body) { body(); }, out);
    return !overflow.load();
}

// 2^topBits·v/max v rounded down, every entry at least 1.
std::vector<Wide> integerVector(const std::vector<double>& v) {
    const double greatest = *std::max_element(v.begin(), v.end());
    const int shift = topBits - 1 - std::ilogb(greatest);
    std::vector<Wide> u(v.size());
    for (std::size_t s = 0; s < v.size(); ++s) {
        u[s] = std::max<Wide>(1, static_cast<Wide>(std::ldexp(v[s], shift)));
    }
    return u;
}

int bitLength(Wide x) {
    int bits = 0;
    for (; x != 0; x >>= 1) {
        ++bits;
    }
    return bits;
}

// tu shifted right until its greatest entry has topBits bits, every entry at least 1.
void rescale(std::vector<Wide>& tu) {
    const int shift = bitLength(*std::max_element(tu.begin(), tu.end())) - topBits;
    for (Wide& x : tu) {
        x = std::max<Wide>(1, shift > 0 ? x >> shift : x);
    }
}

// (max - min)/max of the quotients (Tu)_s/u_s in long doubles: where the iteration
// is, not a bound.
long double quotientGap(const std::vector<Wide>& u, const std::vector<Wide>& tu) {
    long double least = std::numeric_limits<long double>::infinity(), greatest = 0;
    for (std::size_t s = 0; s < u.size(); ++s) {
        const long double q = static_cast<long double>(tu[s]) / static_cast<long double>(u[s]);
        least = std::min(least, q);
        greatest = std::max(greatest, q);
    }
    return (greatest - least) / greatest;
}

void setWide(arf_t out, Wide x) {
    arf_set_ui(out, static_cast<ulong>(x >> 64));
    arf_mul_2exp_si(out, out, 64);
    arf_add_ui(out, out, static_cast<ulong>(x), ARF_PREC_EXACT, ARF_RND_DOWN);
}

// The bits the quotients are taken to: past the doubles' 53 and the gap's 57.
constexpr slong quotientBits = 128;

// x split into a double rounded the given way and the rest, rounded the same way.
void splitFloat(const arf_t x, arf_rnd_t rounding, double* head, double* tail) {
    BallFloat rest;
    *head = arf_get_d(x, rounding);
    arf_set_d(rest.value, *head);
    arf_sub(rest.value, x, rest.value, quotientBits, rounding);
    *tail = arf_get_d(rest.value, rounding);
}

// The least quotient rounded down and the greatest rounded up, as SplitBounds.
SplitBounds exactQuotientBounds(const std::vector<Wide>& u, const std::vector<Wide>& tu) {
    BallFloat numerator, denominator, quotient, least, greatest;
    for (std::size_t s = 0; s < u.size(); ++s) {
        setWide(numerator.value, tu[s]);
        setWide(denominator.value, u[s]);
        arf_div(quotient.value, numerator.value, denominator.value, quotientBits, ARF_RND_FLOOR);
        if (s == 0 || arf_cmp(quotient.value, least.value) < 0) {
            arf_set(least.value, quotient.value);
        }
        arf_div(quotient.value, numerator.value, denominator.value, quotientBits, ARF_RND_CEIL);
        if (s == 0 || arf_cmp(quotient.value, greatest.value) > 0) {
            arf_set(greatest.value, quotient.value);
        }
    }
    SplitBounds bounds;
    splitFloat(least.value, ARF_RND_FLOOR, &bounds.low, &bounds.lowTail);
    splitFloat(greatest.value, ARF_RND_CEIL, &bounds.high, &bounds.highTail);
    return bounds;
}

}  // namespace

IntegerBoundsEnd integerGrowthBounds(const CellStrip& strip, const FrontierPlan& plan,
                                     const std::vector<double>& v, int power, int maxSteps,
                                     StandingTeam& team, const std::atomic<bool>* stop,
                                     SplitBounds* bounds) {
    SweepHalves<Wide> buffers;
    std::vector<Wide> u = integerVector(v), tu, best, bestTu;
    long double bestGap = std::numeric_limits<long double>::infinity(), previousGap = bestGap;
    for (int step = 0;; ++step) {
        if (stopAsked(stop)) {
            return IntegerBoundsEnd::stopped;
        }
        if (!applyExactColumn(strip, plan, u, power, team, buffers, &tu)) {
            return IntegerBoundsEnd::overflow;
        }
        const long double gap = quotientGap(u, tu);
        if (gap < bestGap) {
            bestGap = gap;
            best = u;
            bestTu = tu;
        }
        if (step >= maxSteps || gap <= floorGap ||
            (step > 0 && !reachesFloor(previousGap, gap, maxSteps - step))) {
            break;
        }
        previousGap = gap;
        u = tu;
        rescale(u);
    }
    *bounds = exactQuotientBounds(best, bestTu);
    return IntegerBoundsEnd::certified;
}
