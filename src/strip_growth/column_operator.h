// The column operator T of a strip on doubles: one column is width cell steps of the
// cell-by-cell transfer, each frontier's value pushed through the placements with
// their weights, matrix-free over the ranked frontiers of the plan. Computed in a
// chosen rounding direction, so that all weights and values being positive, the
// vector rounded down lies below the exact T·v and the one rounded up above it.
#pragma once

#include <cstddef>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"

enum class Rounding { nearest, down, up };

// The vectors a column's sweep needs, kept between columns.
struct ColumnBuffers {
    std::vector<double> before;
    std::vector<double> after;
};

// *out = T·v over the frontiers of the plan's first row (a ranked plan; v and *out of
// their length), every product and sum rounded the given way. Each frontier's sum
// is taken in one fixed order by one thread, so *out is the same for every thread
// count.
void applyColumn(const CellStrip& strip, const FrontierPlan& plan, const std::vector<double>& v,
                 Rounding rounding, std::size_t threads, ColumnBuffers& buffers,
                 std::vector<double>* out);

// The least of (Tv)_s / v_s over the lower vector, rounded down, and the greatest over
// the upper vector, rounded up: the Collatz–Wielandt bounds. v must be positive.
void collatzWielandtBounds(const std::vector<double>& v, const std::vector<double>& lowerTv,
                           const std::vector<double>& upperTv, double* low, double* high);
