#include "strip_growth/strip_growth.h"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_estimate.h"
#include "cell_transfer/frontier_sets.h"
#include "runtime/standing_team.h"
#include "runtime/stop_flag.h"
#include "strip_growth/cell_step.h"
#include "strip_growth/column_operator.h"
#include "strip_growth/column_period.h"
#include "strip_growth/integer_column.h"
#include "tiles/transfer_system.h"

namespace {

// What the growth holds per frontier of its search, at most: the search's sets and,
// once ranked, the sorted lists and the iteration's vectors of doubles (its iterates
// kept for the extrapolation among them); this bounds the default frontier limit.
constexpr std::uint64_t growthBytesPerFrontier = 2 * searchBytesPerFrontier;

// Iterations without the gap halved before the shift (or the end, when the gap is as
// narrow as doubles make it), before the end once shifted, and before the end once
// the gap is that narrow.
constexpr int stallBeforeShift = 30;
constexpr int stallBeforeEnd = 300;
constexpr int stallAtFloor = 4;
constexpr double narrowGap = 1e-14;

// The iterates an extrapolation combines (it keeps one more). On the domino strip of
// width 20, 6, 8, 10 and 12 took 73, 65, 63 and 62 iterations (287 with none).
constexpr std::size_t extrapolatedIterates = 10;

// The exact columns that refine the vector past the doubles' before the certificate,
// at most.
constexpr int exactRefinements = 20;

bool positiveWeights(const std::vector<Placement>& placements, std::string* problem) {
    for (const Placement& p : placements) {
        if (p.weight <= 0) {
            *problem = "a certified growth rate needs every weight positive, and a tile has "
                       "weight " + std::to_string(p.weight);
            return false;
        }
    }
    return true;
}

struct Ratios {
    double low = 0;
    double high = 0;
};

Ratios ratiosOf(const std::vector<double>& v, const std::vector<double>& tv) {
    Ratios r{tv[0] / v[0], tv[0] / v[0]};
    for (std::size_t s = 1; s < v.size(); ++s) {
        r.low = std::min(r.low, tv[s] / v[s]);
        r.high = std::max(r.high, tv[s] / v[s]);
    }
    return r;
}

// v scaled to a sum of 1 (summed in order).
void normalize(std::vector<double>& v) {
    double sum = 0.0;
    for (const double x : v) {
        sum += x;
    }
    for (double& x : v) {
        x /= sum;
    }
}

struct Iteration {
    const CellStrip& strip;
    const FrontierPlan& plan;
    const StripGrowthOptions& options;
    StandingTeam& team;
    int power;  // T^power a step: the period
    ColumnBuffers buffers;
};

// The solution of the small system g·y = 1 by Gauss's elimination with the largest
// pivot; false when it is singular.
bool solveForOnes(std::vector<std::vector<long double>> g, std::vector<long double>* y) {
    const std::size_t m = g.size();
    std::vector<long double> b(m, 1.0L);
    for (std::size_t c = 0; c < m; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < m; ++r) {
            pivot = std::abs(g[r][c]) > std::abs(g[pivot][c]) ? r : pivot;
        }
        if (!(std::abs(g[pivot][c]) > 0.0L)) {
            return false;
        }
        std::swap(g[c], g[pivot]);
        std::swap(b[c], b[pivot]);
        for (std::size_t r = c + 1; r < m; ++r) {
            const long double f = g[r][c] / g[c][c];
            for (std::size_t k = c; k < m; ++k) {
                g[r][k] -= f * g[c][k];
            }
            b[r] -= f * b[c];
        }
    }
    y->assign(m, 0.0L);
    for (std::size_t c = m; c-- > 0;) {
        long double sum = b[c];
        for (std::size_t k = c + 1; k < m; ++k) {
            sum -= g[c][k] * (*y)[k];
        }
        (*y)[c] = sum / g[c][c];
    }
    return std::isfinite(static_cast<double>((*y)[0]));
}

// The reduced rank extrapolation of the iterates x_0 ... x_m since the last one: with
// d_j = x_{j+1} - x_j, the weights γ (summing to 1) that make |Σ γ_j d_j| least, and
// u = Σ γ_j x_{j+1}, which is the limit exactly when the iterates' error lies in m
// eigenvectors of T. The iteration restarts from u (when every entry is positive)
// and comes back to the plain iterate if u widens the gap.
struct Extrapolation {
    std::vector<std::vector<double>> iterates;  // x_0 ... since the restart
    std::vector<double> fallback;                // the plain iterate u replaced
    bool tried = false;  // the current iterate is u
};

// The weights of the extrapolation of the iterates x (see Extrapolation), the
// differences measured relative to the last iterate, as the gap measures them; false
// when their system is singular.
bool extrapolationWeights(const std::vector<std::vector<double>>& x, std::vector<double>* weights) {
    const std::size_t m = x.size() - 1, n = x[0].size();
    std::vector<double> sums(m * m, 0.0), d(m);
    for (std::size_t s = 0; s < n; ++s) {
        const double scale = 1.0 / x[m][s];
        for (std::size_t j = 0; j < m; ++j) {
            d[j] = (x[j + 1][s] - x[j][s]) * scale;
        }
        for (std::size_t i = 0; i < m; ++i) {
            for (std::size_t j = 0; j <= i; ++j) {
                sums[i * m + j] += d[i] * d[j];
            }
        }
    }
    std::vector<std::vector<long double>> g(m, std::vector<long double>(m));
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            g[i][j] = g[j][i] = sums[i * m + j];
        }
    }
    std::vector<long double> y;
    if (!solveForOnes(g, &y)) {
        return false;
    }
    long double total = 0.0L;
    for (const long double w : y) {
        total += w;
    }
    weights->resize(m);
    for (std::size_t j = 0; j < m; ++j) {
        (*weights)[j] = static_cast<double>(y[j] / total);
    }
    return true;
}

// u = Σ γ_j x_{j+1}; false unless every entry is positive.
bool combineIterates(const std::vector<std::vector<double>>& x, std::vector<double>* u) {
    std::vector<double> weights;
    if (!extrapolationWeights(x, &weights)) {
        return false;
    }
    u->assign(x[0].size(), 0.0);
    for (std::size_t j = 0; j < weights.size(); ++j) {
        for (std::size_t s = 0; s < u->size(); ++s) {
            (*u)[s] += weights[j] * x[j + 1][s];
        }
    }
    return std::all_of(u->begin(), u->end(), [](double e) { return e > 0.0; });
}

// The next iterate after `next` joins the iterates: their extrapolation once there
// are enough of them, otherwise next itself.
bool extrapolate(Extrapolation& e, std::vector<double>& next) {
    e.iterates.push_back(next);
    if (e.iterates.size() <= extrapolatedIterates) {
        return false;
    }
    std::vector<double> u;
    if (!combineIterates(e.iterates, &u)) {
        e.iterates.erase(e.iterates.begin());  // the next step tries again
        return false;
    }
    e.iterates.clear();
    normalize(u);
    e.fallback = std::move(next);
    next = std::move(u);
    e.iterates.push_back(next);
    return true;
}

// Where the iteration is and what it has found.
struct IterationState {
    std::vector<double> best;
    double bestGap = INFINITY;
    double previousGap = INFINITY;
    double markGap = INFINITY;  // the gap when it last fell below half the mark
    int markAt = 0;
    bool shifted = false;
};

// Whether the iteration ends after this step's gap (or turns to the shift).
bool iterationEnds(IterationState& state, int step, double gap) {
    if (gap < state.markGap / 2) {
        state.markGap = gap;
        state.markAt = step;
    }
    if (gap <= 0.0 || (state.bestGap <= narrowGap && step - state.markAt > stallAtFloor)) {
        return true;
    }
    if (step - state.markAt > (state.shifted ? stallBeforeEnd : stallBeforeShift)) {
        if (state.shifted || state.bestGap <= narrowGap) {
            return true;
        }
        state.shifted = true;
        state.markAt = step;
    }
    return false;
}

// The iterate after v from tv = T^power·v: tv, shifted by the estimate once the
// iteration has turned to the shift, normalized, or its extrapolation with the
// iterates before it; swapped into v.
void advance(IterationState& state, Extrapolation& extrapolation, const Ratios& r,
             std::vector<double>& v, std::vector<double>& tv) {
    if (state.shifted) {
        const double estimate = (r.low + r.high) / 2;
        for (std::size_t s = 0; s < v.size(); ++s) {
            tv[s] += estimate * v[s];
        }
    }
    normalize(tv);
    extrapolation.tried = !state.shifted && extrapolate(extrapolation, tv);
    std::swap(v, tv);
}

// The power iteration on T^power from the vector of ones, with the reduced rank
// extrapolation of its iterates, while the gap of the ratios narrows; then, unless
// it is as narrow as doubles make it, shifted by the estimate (v <- Tv + λv); the
// vector of the narrowest gap. False when T·1 is zero (no tiling, *stopped false) or
// the stop flag asks (*stopped true).
bool iterate(Iteration& run, std::vector<double>* best, StripGrowth* growth, bool* stopped) {
    std::vector<double> v(run.plan.frontiers[0].size(), 1.0), tv;
    normalize(v);
    IterationState state;
    state.best = v;
    Extrapolation extrapolation;
    extrapolation.iterates.push_back(v);
    for (int step = 0; step < run.options.maxIterations; ++step) {
        if ((*stopped = stopAsked(run.options.stop))) {
            return false;
        }
        applyColumn(run.strip, run.plan, v, Rounding::nearest, run.power, run.team, run.buffers,
                    &tv);
        if (step == 0 && *std::max_element(tv.begin(), tv.end()) <= 0.0) {
            return false;
        }
        const Ratios r = ratiosOf(v, tv);
        const double gap = (r.high - r.low) / r.high;
        if (extrapolation.tried && !(gap < state.previousGap)) {
            v = std::move(extrapolation.fallback);  // it widened the gap: back to the plain one
            extrapolation.tried = false;
            extrapolation.iterates.assign(1, v);
            continue;
        }
        growth->extrapolations += extrapolation.tried ? 1 : 0;
        extrapolation.tried = false;
        if (gap < state.bestGap) {
            state.bestGap = gap;
            state.best = v;
        }
        state.previousGap = gap;
        growth->iterations = step + 1;
        if (run.options.progress) {
            const double root = 1.0 / run.power;
            run.options.progress(step + 1, std::pow(r.low, root), std::pow(r.high, root));
        }
        if (iterationEnds(state, step, gap)) {
            break;
        }
        advance(state, extrapolation, r, v, tv);
    }
    *best = std::move(state.best);
    return true;
}

// The Collatz–Wielandt bounds on λ^power from v: exactly, on integers, where no sum
// passes their 128 bits; otherwise from T·v rounded down and up in doubles, with no
// tails. False when the stop flag asks.
bool certifyFromVector(Iteration& run, const std::vector<double>& v, SplitBounds* bounds) {
    run.buffers = ColumnBuffers();  // the exact sweep's vectors take their place
    const IntegerBoundsEnd end = integerGrowthBounds(run.strip, run.plan, v, run.power,
                                                     exactRefinements, run.team,
                                                     run.options.stop, bounds);
    if (end != IntegerBoundsEnd::overflow) {
        return end == IntegerBoundsEnd::certified;
    }
    std::vector<double> lower, upper;
    applyColumn(run.strip, run.plan, v, Rounding::down, run.power, run.team, run.buffers, &lower);
    applyColumn(run.strip, run.plan, v, Rounding::up, run.power, run.team, run.buffers, &upper);
    *bounds = SplitBounds();
    collatzWielandtBounds(v, lower, upper, &bounds->low, &bounds->high);
    return true;
}

// x times 10^power, exactly.
mpq_class scaled(double x, long power) {
    mpz_class ten;
    mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(power)));
    mpq_class q(x);
    if (power >= 0) {
        q *= ten;
    } else {
        q /= ten;
    }
    q.canonicalize();
    return q;
}

std::string decimalOf(double x, int digits, bool up) {
    long exponent = static_cast<long>(std::floor(std::log10(x)));
    while (scaled(x, -exponent) >= 10) {
        ++exponent;
    }
    while (scaled(x, -exponent) < 1) {
        --exponent;
    }
    const long fraction = digits - 1 - exponent;
    const mpq_class q = scaled(x, fraction);
    mpz_class n;
    if (up) {
        mpz_cdiv_q(n.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    } else {
        mpz_fdiv_q(n.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    }
    std::string text = n.get_str();
    if (fraction <= 0) {
        return text + std::string(static_cast<std::size_t>(-fraction), '0');
    }
    const std::size_t places = static_cast<std::size_t>(fraction);
    const std::string padded =
        text.size() <= places ? std::string(places + 1 - text.size(), '0') + text : text;
    const std::size_t whole = padded.size() - places;
    return padded.substr(0, whole) + "." + padded.substr(whole);
}

// The interval, or false with the fault and the problem (a limit's name and figure in
// growth->outcome); certifyStripGrowth tells a stop apart.
bool certifyGrowth(const std::vector<Placement>& placements, int width, bool cylinder,
                   const StripGrowthOptions& options, StripGrowth* growth, std::string* problem) {
    CellStrip strip;
    if (!positiveWeights(placements, problem)) {
        growth->fault = StripGrowthFault::weights;
        return false;
    }
    if (!makeCellStrip(placements, width, cylinder, unboundedLength, &strip, problem)) {
        growth->fault = StripGrowthFault::limits;
        return false;
    }
    const std::uint64_t memory = memoryBudget(options.memoryBytes);
    FrontierLimits limits{options.maxFrontiers != 0 ? options.maxFrontiers
                                                    : memory / growthBytesPerFrontier,
                          memory, true, options.stop};
    FrontierPlan plan;
    const FrontierEstimate estimate =
        estimateFrontiers(placements, width, cylinder, unboundedLength, limits);
    const bool estimated = estimatePastLimit(estimate, limits.maxFrontiers, problem);
    if (estimated || !planFrontiers(strip, limits, &plan, problem)) {
        // The estimate's probes end early on the stop too, and give no figure then.
        if (plan.end == RunEnd::stopped || stopAsked(options.stop)) {
            return false;
        }
        const bool frontiers = estimated || plan.reached > limits.maxFrontiers;
        growth->fault = StripGrowthFault::limits;
        growth->outcome = {RunEnd::limit, "", frontiers ? frontierLimit : memoryLimitName,
                           frontiers ? limits.maxFrontiers : limits.memoryBytes};
        *problem = "width " + std::to_string(width) + ": " + *problem;
        return false;
    }
    StandingTeam team(sweepTeamSize(plan.largestRow, options.threads, options.slotsPerThread));
    if (!columnPeriod(strip, plan, team, options.stop, &growth->period)) {
        return false;  // stopped
    }
    const std::string noTiling = "width " + std::to_string(width) +
                                 ": the strip has no tiling of positive length, so no growth rate";
    if (growth->period == 0) {
        growth->fault = StripGrowthFault::noTiling;
        *problem = noTiling;
        return false;
    }
    Iteration run{strip, plan, options, team, growth->period, {}};
    std::vector<double> v;
    bool stopped = false;
    if (!iterate(run, &v, growth, &stopped)) {
        growth->fault = stopped ? StripGrowthFault::none : StripGrowthFault::noTiling;
        *problem = noTiling;
        return false;
    }
    SplitBounds bounds;
    if (!certifyFromVector(run, v, &bounds)) {
        return false;  // stopped
    }
    outwardRoots(bounds.low, bounds.high, run.power, &growth->low, &growth->high);
    if (run.power == 1) {
        growth->lowTail = bounds.lowTail;
        growth->highTail = bounds.highTail;
    }
    growth->frontiers = plan.reached;
    return true;
}

}  // namespace

bool certifyStripGrowth(const std::vector<Placement>& placements, int width, bool cylinder,
                        const StripGrowthOptions& options, StripGrowth* growth,
                        std::string* problem) {
    *growth = StripGrowth();
    const bool certified = certifyGrowth(placements, width, cylinder, options, growth, problem);
    if (!certified && growth->outcome.end != RunEnd::limit) {
        growth->outcome.end = stopAsked(options.stop) ? RunEnd::stopped : RunEnd::failed;
    }
    if (growth->outcome.end == RunEnd::stopped) {
        growth->fault = StripGrowthFault::none;
        *problem = stoppedProblem;
    }
    growth->outcome.problem = certified ? std::string() : *problem;
    return certified;
}

std::string decimalBelow(double x, int digits) {
    return decimalOf(x, digits, false);
}

std::string decimalAbove(double x, int digits) {
    return decimalOf(x, digits, true);
}

std::string sharedDigits(const std::string& low, const std::string& high) {
    const std::size_t point = low.find('.');
    if (point == std::string::npos || point != high.find('.')) {
        return "";
    }
    std::size_t same = 0;
    while (same < low.size() && same < high.size() && low[same] == high[same]) {
        ++same;
    }
    return same > point + 1 ? low.substr(0, same) : "";
}
