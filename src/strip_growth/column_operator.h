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
#include "runtime/standing_team.h"
#include "strip_growth/column_sweep.h"

enum class Rounding { nearest, down, up };

// The vectors a column's sweep needs, kept between columns.
using ColumnBuffers = SweepHalves<double>;

// *out = T^power·v over the frontiers of the plan's first row (a ranked plan; v and
// *out of their length), every product and sum rounded the given way; the cells'
// slots shared by the team's members. Each frontier's sum is taken in one fixed order
// by one thread, so *out is the same for every team.
void applyColumn(const CellStrip& strip, const FrontierPlan& plan, const std::vector<double>& v,
                 Rounding rounding, int power, StandingTeam& team, ColumnBuffers& buffers,
                 std::vector<double>* out);

// The least of (Tv)_s / v_s over the lower vector, rounded down, and the greatest over
// the upper vector, rounded up: the Collatz–Wielandt bounds. v must be positive.
void collatzWielandtBounds(const std::vector<double>& v, const std::vector<double>& lowerTv,
                           const std::vector<double>& upperTv, double* low, double* high);

// The s-th roots (s >= 1) of low <= high, both positive, rounded outward: *rootLow
// with rootLow^s <= low and *rootHigh with rootHigh^s >= high, exactly.
void outwardRoots(double low, double high, int s, double* rootLow, double* rootHigh);
