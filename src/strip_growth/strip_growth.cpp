#include "strip_growth/strip_growth.h"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"
#include "runtime/stop_flag.h"
#include "strip_growth/column_operator.h"
#include "tiles/transfer_system.h"

namespace {

// The frontier search holds about this much per frontier found.
constexpr std::uint64_t bytesPerFrontier = 64;

// Iterations without a narrower gap before the shift (or the end, when the gap is as
// narrow as doubles make it), and before the end once shifted.
constexpr int stallBeforeShift = 30;
constexpr int stallBeforeEnd = 300;
constexpr double narrowGap = 1e-14;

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

// v scaled to a largest entry of 1.
void normalize(std::vector<double>& v) {
    const double top = *std::max_element(v.begin(), v.end());
    for (double& x : v) {
        x /= top;
    }
}

struct Iteration {
    const CellStrip& strip;
    const FrontierPlan& plan;
    const StripGrowthOptions& options;
    ColumnBuffers buffers;
};

// The power iteration from the vector of ones: plain while the gap of the ratios
// narrows, then, unless it is as narrow as doubles make it, shifted by the estimate (v <- Tv + λv, which converges on a periodic
// class too); the vector of the narrowest gap. False when T·1 is zero: no tiling.
bool iterate(Iteration& run, std::vector<double>* best, int* iterations) {
    std::vector<double> v(run.plan.frontiers[0].size(), 1.0), tv;
    *best = v;
    double bestGap = INFINITY;
    int bestAt = 0;
    bool shifted = false;
    for (int step = 0; step < run.options.maxIterations && !stopAsked(run.options.stop); ++step) {
        applyColumn(run.strip, run.plan, v, Rounding::nearest, run.options.threads, run.buffers,
                    &tv);
        if (step == 0 && *std::max_element(tv.begin(), tv.end()) <= 0.0) {
            return false;
        }
        const Ratios r = ratiosOf(v, tv);
        const double gap = (r.high - r.low) / r.high;
        if (gap < bestGap) {
            bestGap = gap;
            bestAt = step;
            *best = v;
        }
        *iterations = step + 1;
        if (gap <= 0.0 || step - bestAt > (shifted ? stallBeforeEnd : stallBeforeShift)) {
            if (shifted || bestGap <= narrowGap) {
                break;
            }
            shifted = true;
            bestAt = step;
        }
        const double estimate = (r.low + r.high) / 2;
        for (std::size_t s = 0; s < v.size(); ++s) {
            v[s] = shifted ? tv[s] + estimate * v[s] : tv[s];
        }
        normalize(v);
    }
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

}  // namespace

bool certifyStripGrowth(const std::vector<Placement>& placements, int width, bool cylinder,
                        const StripGrowthOptions& options, StripGrowth* growth,
                        std::string* problem) {
    *growth = StripGrowth();
    CellStrip strip;
    if (!positiveWeights(placements, problem)) {
        growth->fault = StripGrowthFault::weights;
        return false;
    }
    if (!makeCellStrip(placements, width, cylinder, &strip, problem)) {
        growth->fault = StripGrowthFault::limits;
        return false;
    }
    const std::uint64_t memory =
        options.memoryBytes != 0 ? options.memoryBytes : tileBuildMemory() / 4 * 3;
    FrontierLimits limits{options.maxFrontiers != 0 ? options.maxFrontiers
                                                    : memory / bytesPerFrontier,
                          memory, true, options.stop};
    FrontierPlan plan;
    if (!planFrontiers(strip, limits, &plan, problem)) {
        const bool stopped = stopAsked(options.stop);
        growth->fault = stopped ? StripGrowthFault::stopped : StripGrowthFault::limits;
        *problem = stopped ? "stopped" : "width " + std::to_string(width) + ": " + *problem;
        return false;
    }
    Iteration run{strip, plan, options, {}};
    std::vector<double> v;
    const bool tiled = iterate(run, &v, &growth->iterations);
    if (stopAsked(options.stop)) {
        *problem = "stopped";
        growth->fault = StripGrowthFault::stopped;
        return false;
    }
    if (!tiled) {
        growth->fault = StripGrowthFault::noTiling;
        *problem = "width " + std::to_string(width) +
                   ": the strip has no tiling of positive length, so no growth rate";
        return false;
    }
    std::vector<double> lower, upper;
    applyColumn(strip, plan, v, Rounding::down, options.threads, run.buffers, &lower);
    applyColumn(strip, plan, v, Rounding::up, options.threads, run.buffers, &upper);
    collatzWielandtBounds(v, lower, upper, &growth->low, &growth->high);
    growth->frontiers = v.size();
    return true;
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
