// The entropy per cell of a tile set, h = lim log(λ_W)/W (λ_W the growth rate of the
// width-W strip's weighted tilings, a(n) ~ C·λ_W^n): the certified growth rates of
// the strips and cylinders of widths 1 to MAXWIDTH, a lower bound on h proven from
// the strips (and the even cylinders), an upper bound proven from the even cylinders
// (cylinder_bounds.h), and an estimate from the cylinders.
//
// Why the bounds hold (every weight positive). Let Z(W, n) be the weighted count of
// the W × n rectangle's tilings. Two rectangles stacked are tiled by any pair of
// tilings, so Z(a+b, n) >= Z(a, n)·Z(b, n) and Z(W, m+n) >= Z(W, m)·Z(W, n); hence
// log λ_W = sup_n log Z(W, n)/n, log λ_{a+b} >= log λ_a + log λ_b, and
// h = sup_W log(λ_W)/W = sup_{W,n} log Z(W, n)/(W·n). So
//   (strips)       h >= log(λ_W)/W for every W.
// Where the transfer T_n across the width (rows of n cells, see transfer_symmetry.h)
// is similar to a symmetric matrix B_n by a positive diagonal, Z(W, n) = e0ᵀ B_n^W e0
// (e0 the empty state); with y = B_n^q e0 Rayleigh's inequality gives
// Z(p+2q, n) = yᵀ B_n^p y <= ρ^p·yᵀy = ρ^p·Z(2q, n), ρ the largest eigenvalue of B_n
// on the states joined to e0, and ρ = lim_W Z(W, n)^(1/W) <= exp(n·h). With
// Z(2q, n) <= λ_{2q}^n,
//   (Calkin–Wilf, Friedland)  h >= (log λ_{p+2q} - log λ_{2q})/p for p, q >= 1,
// the numerator from λ_{p+2q}'s lower end and λ_{2q}'s upper end. Logarithms and
// quotients are taken in ball arithmetic and rounded down: the bound is proven.
//
//   EntropyTable table;
//   EntropyFault fault;
//   if (computeEntropyTable(set.placements, 12, {}, &table, &fault)) {
//       table.bound.value;     // h >= this
//       table.estimate.value;  // h ≈ this ± table.estimate.error
//   }
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "entropy/certified_log.h"
#include "entropy/extrapolation.h"
#include "entropy/transfer_symmetry.h"
#include "entropy/cylinder_bounds.h"
#include "entropy/width_growth.h"
#include "runtime/run_outcome.h"
#include "tiles/placements.h"

struct EntropyOptions {
    std::size_t threads = 1;                  // never changes a figure
    std::uint64_t maxFrontiers = 0;           // of each width; 0: what the memory holds
    const std::atomic<bool>* stop = nullptr;  // looked at within a column; null: never
    int cylinderWidth = 0;  // the widest cylinder (1 to 64); 0: maxWidth, as the strips
    // Called before each growth rate is computed: its width, whether it is the
    // cylinder's, and how many of the total are done.
    std::function<void(int width, bool cylinder, int done, int total)> progress;
};

// The best lower bound found: h >= value.
struct EntropyBound {
    bool present = false;  // false: no strip of the table has a tiling
    double value = 0;
    int width = 0;       // λ_width's lower end gives it
    int belowWidth = 0;  // 0: the strip bound log(λ_width)/width; else 2q
    int divisor = 0;     // width for the strip bound, p for Calkin–Wilf
    // The cylinders' bound (log Λ_width - log Λ_belowWidth)/divisor of
    // cylinder_bounds.h in place of the strips'.
    bool fromCylinders = false;
};

struct EntropyTable {
    std::vector<EntropyRow> rows;  // widths 1 to the larger of stripTo and cylinderTo
    int stripTo = 0;               // the strips computed: widths 1 to MAXWIDTH
    int cylinderFrom = 0;          // the first circumference computed
    int cylinderTo = 0;            // and the last
    int traceFrom = 0;             // the cylinders' counts are traces from here on
    bool monomer = false;          // a monomer placed: the cylinders' lower bound holds
    TransferSymmetry symmetry;     // whether Calkin–Wilf's and the upper bound apply
    EntropyBound bound;
    EntropyUpperBound upper;
    EntropyEstimate estimate;
};

// The circumference from which cylinders are computed: 2·e - 1 for tiles spanning e
// rows (at least 1), so that no tile placed round the cylinder meets itself and no
// two placements or positions give one cell set.
int firstCylinder(const std::vector<Placement>& placements);

// Why there is no table: failed (a weight not positive, or no strip of the table with a
// tiling), limit (a width past the frontiers' limits: the message names it) or stopped
// (*options.stop was set: "the computation was stopped").
struct EntropyFault {
    RunEnd end = RunEnd::failed;
    std::string problem;
    bool frontierLimit = false;  // with limit: the frontiers passed options.maxFrontiers
};

// The table for widths 1 to maxWidth (1 to 64): each strip, each cylinder from
// firstCylinder to options.cylinderWidth, the bounds (cylinder_bounds.h) and the
// estimate. A strip or cylinder with no tiling of positive length is a row without
// that growth rate. False with *fault. The figures
// are the same for every number of threads.
bool computeEntropyTable(const std::vector<Placement>& placements, int maxWidth,
                         const EntropyOptions& options, EntropyTable* table, EntropyFault* fault);

// log(λ_W)/W of a growth rate present, rounded outward.
RealInterval perCellOf(const WidthGrowth& growth, int width);

// log(λ_W/λ_{W-1}) of two growth rates present, rounded outward.
RealInterval stepOf(const WidthGrowth& growth, const WidthGrowth& narrower);

// x in decimal with `digits` significant digits rounded down (up), exactly, with its
// sign: "0" for 0. The bound's text: signedDecimal(bound.value, false, 17).
std::string signedDecimal(double x, bool up, int digits);

// The interval that the strips and cylinders up to a width give.
struct WidthInterval {
    int width = 0;
    double low = 0;   // the lower bound from the strips of widths 1 to `width`
    double high = 0;  // the upper bound from the cylinders of circumferences up to it
};

// For every width of the table where both bounds exist on the rows up to it, in
// ascending order: how the interval closes as the widths grow.
std::vector<WidthInterval> intervalsByWidth(const EntropyTable& table);

// The significant digits of the bounds' texts.
inline constexpr int entropyBoundDigits = 17;

// [lower bound, upper bound] as printed, each end with entropyBoundDigits digits
// rounded outward, and the digits they share (certainDigits).
struct EntropyInterval {
    bool present = false;  // false: no upper bound
    std::string low;
    std::string high;
    int certainDigits = 0;
};

EntropyInterval entropyIntervalOf(const EntropyTable& table);
