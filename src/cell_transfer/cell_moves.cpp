#include "cell_transfer/cell_moves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "modular/residues.h"

namespace {

// Sums are compared with this while still wide, so the later cast to 64 bits loses nothing.
constexpr std::int64_t largestMoveWeight = std::int64_t{1} << 62;

// Cells as (column, row) offsets from the first cell in the sweep's order, or empty
// when the placement does not fit with its top row at `top`.
std::vector<std::pair<int, int>> landing(const Placement& placement, int top, int width,
                                         bool cylinder) {
    // The set sorts by column, then row, which is the sweep's order, so its first element is the
    // anchor landingMask takes.
    std::set<std::pair<int, int>> cells;
    for (const TileCell& cell : placement.cells) {
        int row = top + cell.row;
        if (cylinder) {
            row %= width;
        } else if (row >= width) {
            return {};
        }
        if (!cells.insert({cell.column, row}).second) {
            return {};
        }
    }
    return {cells.begin(), cells.end()};
}

// The farthest cell of a landing, counted from its first in the sweep's order.
long landingReach(const std::vector<std::pair<int, int>>& cells, int width) {
    const auto [firstColumn, firstRow] = cells.front();
    long reach = 0;
    for (const auto& [column, row] : cells) {
        reach = std::max(reach, static_cast<long>(column - firstColumn) * width + row - firstRow);
    }
    return reach;
}

// The columns a placement spans.
int columnSpan(const Placement& placement) {
    int last = 0;
    for (const TileCell& cell : placement.cells) {
        last = std::max(last, cell.column);
    }
    return last + 1;
}

// The anchor row and mask of a landing that reaches at most largestMoveReach cells;
// its bits are sweep offsets.
void landingMask(const std::vector<std::pair<int, int>>& cells, int width, int* anchorRow,
                 std::uint64_t* mask) {
    const auto [firstColumn, firstRow] = cells.front();
    *anchorRow = firstRow;
    *mask = 0;
    for (const auto& [column, row] : cells) {
        *mask |= std::uint64_t{1} << ((column - firstColumn) * width + row - firstRow);
    }
}

std::string reachProblem(long reach, int width) {
    return "width " + std::to_string(width) + ": a placement reaches " + std::to_string(reach) +
           " cells past its first, more than the " + std::to_string(largestMoveReach) +
           " a frontier can hold";
}

}  // namespace

bool makeCellStrip(const std::vector<Placement>& placements, int width, bool cylinder,
                   int longestLength, CellStrip* strip, std::string* problem) {
    std::map<std::pair<int, std::uint64_t>, SignedWide> weightOf;
    std::vector<Placement> onCylinder;
    TileFault fault;
    if (cylinder && !makeCylinderPlacements(placements, width, onCylinder, nullptr, &fault)) {
        *problem = fault.problem;
        return false;
    }
    for (const Placement& placement : cylinder ? onCylinder : placements) {
        if (placement.weight == 0 || columnSpan(placement) > longestLength) {
            continue;
        }
        std::set<std::pair<int, std::uint64_t>> landed;
        const int tops = cylinder ? width : width - placement.rows + 1;
        for (int top = 0; top < tops; ++top) {
            const auto cells = landing(placement, top, width, cylinder);
            int row = 0;
            std::uint64_t mask = 0;
            if (cells.empty()) {
                continue;
            }
            if (const long reach = landingReach(cells, width); reach > largestMoveReach) {
                *problem = reachProblem(reach, width);
                return false;
            }
            landingMask(cells, width, &row, &mask);
            landed.insert({row, mask});
        }
        for (const auto& key : landed) {
            weightOf[key] += placement.weight;
        }
    }
    *strip = CellStrip{width, cylinder, 0,
                       std::vector<std::vector<CellMove>>(static_cast<std::size_t>(width))};
    for (const auto& [key, weight] : weightOf) {
        if (!addCellMove(strip, static_cast<std::size_t>(key.first), key.second, weight, problem)) {
            return false;
        }
    }
    return true;
}

bool addCellMove(CellStrip* strip, std::size_t row, std::uint64_t mask, SignedWide weight,
                 std::string* problem) {
    if (weight > largestMoveWeight || weight < -largestMoveWeight) {
        *problem = "placements on one cell set add up to a weight beyond 2^62 in magnitude";
        return false;
    }
    if (weight != 0) {
        strip->movesByRow[row].push_back(
            {mask, static_cast<std::int64_t>(weight), std::popcount(mask)});
        strip->stateBits = std::max(strip->stateBits, 63 - std::countl_zero(mask));
    }
    return true;
}

namespace {

// A row's moves as the bound sees them: (|weight|, cells) of each, in the row's order.
using RowTerms = std::vector<std::pair<long double, int>>;

// The rows' terms, each distinct list once (a board's cells repeat a few lists).
std::vector<RowTerms> distinctRows(const CellStrip& strip) {
    std::set<RowTerms> rows;
    for (const auto& moves : strip.movesByRow) {
        RowTerms terms;
        for (const CellMove& move : moves) {
            terms.push_back({std::fabs(static_cast<long double>(move.weight)), move.cells});
        }
        rows.insert(std::move(terms));
    }
    return {rows.begin(), rows.end()};
}

// The largest over the rows of sum |weight|·g^-cells.
long double rowSum(const std::vector<RowTerms>& rows, long double g) {
    long double largest = 0;
    for (const RowTerms& terms : rows) {
        long double sum = 0;
        for (const auto& [weight, cells] : terms) {
            sum += weight / std::pow(g, static_cast<long double>(cells));
        }
        largest = std::max(largest, sum);
    }
    return largest;
}

}  // namespace

double growthBoundBits(const CellStrip& strip) {
    const std::vector<RowTerms> rows = distinctRows(strip);
    if (rowSum(rows, 1) <= 1) {
        return 0;
    }
    long double low = 1;
    long double high = 1;
    while (rowSum(rows, high) > 1) {
        high *= 2;
    }
    for (int step = 0; step < 200; ++step) {
        const long double middle = (low + high) / 2;
        (rowSum(rows, middle) > 1 ? low : high) = middle;
    }
    // A margin far above the rounding of the sums.
    high *= 1 + 1e-9L;
    return static_cast<double>(std::log2(high));
}
