// An estimate of the entropy per cell h = lim log(λ_W)/W from the cylinders' figures
// f(W) = log(λ_W)/W: an estimate with its apparent error, never a bound.
//
// Two extrapolations are made and the one whose apparent error is the smaller is
// kept (on dominoes, monomer-dimers and 1×1 + 2×2 squares the choice is the right
// one; see bench/README.md):
// - geometric: where the model is not critical, f(W) - h falls off like r^W (r may be
//   negative). Aitken's Δ² twice over consecutive circumferences, ending at the widest;
//   the apparent error is the larger of the last two steps of that sequence.
// - power: where it is critical (dominoes), f(W) = h + a/W² + b/W⁴ + ..., with
//   coefficients that may differ between even and odd W. Neville's interpolation in
//   x = 1/W² at x = 0 through the last (up to) six circumferences of one parity; the
//   apparent error is the larger of the last two changes as points are added. The
//   same interpolation in x = 1/W is made beside it: it holds that model and the
//   sequences that fall off like 1/W (2×2 squares alone: log(√2)/W), and where the two
//   part by more than both their errors, the fit in 1/W² is contradicted, and the fit in 1/W
//   is taken instead, its error at least the distance to the other. The
//   parity of the smaller apparent error is kept, its error widened to cover the other
//   parity's estimate where the two disagree beyond their errors.
// No apparent error is smaller than four times the largest half-width of the
// certified figures it uses.
#pragma once

#include <string>
#include <vector>

// f(W) with the half-width of its certified interval.
struct WidthFigure {
    int width = 0;
    double value = 0;
    double uncertainty = 0;
};

struct EntropyEstimate {
    bool present = false;  // false: too few circumferences (three at least)
    double value = 0;
    double error = 0;    // apparent, from the extrapolation's own steps
    std::string method;  // "geometric" or "power"
    int fromWidth = 0;   // the circumferences used
    int toWidth = 0;
    // Set where the power fit in 1/W² was contradicted by the fit in 1/W, which is
    // then the value; inSquares is the fit in 1/W² that was set aside.
    bool inverseWidth = false;
    double inSquares = 0;
};

// The estimate from the figures, ordered by width (each width at most once; gaps
// where a circumference has no tiling). Deterministic: a function of the figures.
EntropyEstimate extrapolateEntropy(const std::vector<WidthFigure>& figures);
