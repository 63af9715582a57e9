#include "entropy/extrapolation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The points of one parity that the power extrapolation goes through at most.
constexpr std::size_t powerPoints = 6;

// One candidate: the sequence of successive estimates, the last the best.
struct Candidate {
    bool present = false;
    double value = 0;
    double error = 0;
    int fromWidth = 0;
    int toWidth = 0;
    double squaresFit = 0;  // the power fit in 1/W², where the fit in 1/W replaced it
    bool replaced = false;
};

double aitken(double x0, double x1, double x2) {
    const double d1 = x1 - x0;
    const double d2 = x2 - x1;
    const double bend = d2 - d1;
    return bend == 0 ? x2 : x2 - d2 * d2 / bend;
}

std::vector<double> aitkenOf(const std::vector<double>& x) {
    std::vector<double> out;
    for (std::size_t i = 2; i < x.size(); ++i) {
        out.push_back(aitken(x[i - 2], x[i - 1], x[i]));
    }
    return out;
}

// The last of the sequence, with the larger of its last two steps as the error.
Candidate lastOfSequence(const std::vector<double>& x) {
    const std::size_t n = x.size();
    return {true, x[n - 1],
            std::max(std::fabs(x[n - 1] - x[n - 2]), std::fabs(x[n - 2] - x[n - 3])), 0, 0};
}

// The floor of an apparent error: four times the largest uncertainty of the figures
// from index `from` on, what the extrapolations' few steps may make of the rounding.
double largestUncertainty(const std::vector<WidthFigure>& f, std::size_t from) {
    double largest = 0;
    for (std::size_t i = from; i < f.size(); ++i) {
        largest = std::max(largest, f[i].uncertainty);
    }
    return 4 * largest;
}

// Aitken's Δ² twice (once, or none, when the run is short) over the longest run of
// consecutive widths that ends at the widest.
Candidate geometric(const std::vector<WidthFigure>& f) {
    std::size_t start = f.size() - 1;
    while (start > 0 && f[start - 1].width + 1 == f[start].width) {
        --start;
    }
    std::vector<double> raw;
    for (std::size_t i = start; i < f.size(); ++i) {
        raw.push_back(f[i].value);
    }
    if (raw.size() < 3) {
        return {};
    }
    const std::vector<double> once = aitkenOf(raw);
    const std::vector<double> twice = aitkenOf(once);
    const std::size_t used = twice.size() >= 3 ? 7 : once.size() >= 3 ? 5 : 3;
    Candidate c = lastOfSequence(twice.size() >= 3 ? twice : once.size() >= 3 ? once : raw);
    const std::size_t from = f.size() - used;
    c.error = std::max(c.error, largestUncertainty(f, from));
    c.fromWidth = f[from].width;
    c.toWidth = f.back().width;
    return c;
}

// Neville's values at x = 0 through the last 1, 2, ... of the points (x_i, y_i).
std::vector<double> nevilleAtZero(const std::vector<double>& x, std::vector<double> y) {
    const std::size_t n = x.size();
    std::vector<double> atZero{y[n - 1]};
    for (std::size_t k = 1; k < n; ++k) {
        for (std::size_t i = 0; i + k < n; ++i) {
            y[i] = (x[i] * y[i + 1] - x[i + k] * y[i]) / (x[i] - x[i + k]);
        }
        atZero.push_back(y[n - 1 - k]);
    }
    return atZero;
}

// The extrapolation in 1/W² through the last points of one parity.
Candidate powerOfParity(const std::vector<WidthFigure>& f, int parity) {
    std::vector<std::size_t> picked;
    for (std::size_t i = f.size(); i-- > 0 && picked.size() < powerPoints;) {
        if (f[i].width % 2 == parity) {
            picked.insert(picked.begin(), i);
        }
    }
    if (picked.size() < 3) {
        return {};
    }
    std::vector<double> inverse, squares, y;
    for (const std::size_t i : picked) {
        const double w = f[i].width;
        inverse.push_back(1.0 / w);
        squares.push_back(1.0 / (w * w));
        y.push_back(f[i].value);
    }
    const double floor = largestUncertainty(f, picked.front());
    Candidate c = lastOfSequence(nevilleAtZero(squares, y));
    c.error = std::max(c.error, floor);
    // The fit in 1/W holds every model the fit in 1/W² does, and the sequences
    // that fall off like 1/W too: where the two part by more than both errors, the
    // figures do not converge as the fit in 1/W² assumes, and the general fit is
    // kept, its error reaching the other.
    Candidate general = lastOfSequence(nevilleAtZero(inverse, y));
    const double gap = std::fabs(general.value - c.value);
    if (gap > c.error + general.error) {
        general.error = std::max({general.error, floor, gap});
        general.squaresFit = c.value;
        general.replaced = true;
        c = general;
    }
    c.fromWidth = f[picked.front()].width;
    c.toWidth = f[picked.back()].width;
    return c;
}

// The parity of the smaller error, widened to reach the other's estimate where the
// two disagree beyond their errors.
Candidate power(const std::vector<WidthFigure>& f) {
    const Candidate even = powerOfParity(f, 0);
    const Candidate odd = powerOfParity(f, 1);
    if (!even.present || !odd.present) {
        return even.present ? even : odd;
    }
    Candidate best = odd.error < even.error ? odd : even;
    const Candidate& other = odd.error < even.error ? even : odd;
    best.error = std::max(best.error, std::fabs(best.value - other.value) - other.error);
    return best;
}

}  // namespace

EntropyEstimate extrapolateEntropy(const std::vector<WidthFigure>& figures) {
    if (figures.size() < 3) {
        return {};
    }
    const Candidate g = geometric(figures);
    const Candidate p = power(figures);
    const bool takeGeometric = g.present && (!p.present || g.error <= p.error);
    if (!takeGeometric && !p.present) {
        return {};
    }
    const Candidate& c = takeGeometric ? g : p;
    return {true,        c.value,   c.error,    takeGeometric ? "geometric" : "power",
            c.fromWidth, c.toWidth, c.replaced, c.squaresFit};
}
