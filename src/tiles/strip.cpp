#include "tiles/strip.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace {

std::uint64_t maskOfWidth(int width) {
    return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
}

std::uint64_t reversedSlice(std::uint64_t slice, int width) {
    std::uint64_t out = 0;
    for (int r = 0; r < width; ++r) {
        if ((slice >> r) & 1) {
            out |= std::uint64_t{1} << (width - 1 - r);
        }
    }
    return out;
}

std::uint64_t rotatedSlice(std::uint64_t slice, int width, std::uint64_t mask) {
    return width == 1 ? slice : ((slice << 1) | (slice >> (width - 1))) & mask;
}

template <class SliceMap>
std::uint64_t mapSlices(std::uint64_t x, int width, int slices, SliceMap map) {
    const std::uint64_t mask = maskOfWidth(width);
    std::uint64_t out = 0;
    for (int j = 0; j < slices && j * width < 64; ++j) {
        out |= map((x >> (j * width)) & mask) << (j * width);
    }
    return out;
}

std::uint64_t reflected(const TileStrip& s, std::uint64_t x, int slices) {
    return mapSlices(x, s.width, slices,
                     [&](std::uint64_t slice) { return reversedSlice(slice, s.width); });
}

std::uint64_t rotated(const TileStrip& s, std::uint64_t x, int slices) {
    return mapSlices(x, s.width, slices, [&](std::uint64_t slice) {
        return rotatedSlice(slice, s.width, s.columnMask);
    });
}

// The cell set of a placement whose cell `anchor` lies at row `row` of the current
// column; false when it leaves the strip, covers a cell twice or puts a cell of the
// current column above `row` (which would not make it the first empty cell), or
// reaches past the profile.
bool placedMove(const TileStrip& s, const Placement& p, const TileCell& anchor, int row,
                ColumnMove& move) {
    move = ColumnMove{};
    for (const TileCell& c : p.cells) {
        int r = row + c.row - anchor.row;
        if (s.cylinder) {
            r = ((r % s.width) + s.width) % s.width;
        } else if (r < 0 || r >= s.width) {
            return false;
        }
        if ((c.column == 0 && r < row) || c.column > s.depth) {
            return false;
        }
        std::uint64_t& mask = c.column == 0 ? move.current : move.ahead;
        const int bit = c.column == 0 ? r : (c.column - 1) * s.width + r;
        const std::uint64_t b = std::uint64_t{1} << bit;
        if ((mask & b) != 0) {
            return false;
        }
        mask |= b;
    }
    return true;
}

using MoveKey = std::tuple<int, std::uint64_t, std::uint64_t>;

bool movesInvariant(const TileStrip& s,
                    const std::map<std::pair<std::uint64_t, std::uint64_t>, std::int64_t>& all,
                    bool rotation) {
    for (const auto& [cells, weight] : all) {
        const auto image =
            rotation ? std::pair{rotated(s, cells.first, 1), rotated(s, cells.second, s.depth)}
                     : std::pair{reflected(s, cells.first, 1), reflected(s, cells.second, s.depth)};
        const auto found = all.find(image);
        if (found == all.end() || found->second != weight) {
            return false;
        }
    }
    return true;
}

// The columns a profile spans, one less than the longest placement that fits, into
// `depth`; false with *fault when the profile would pass 64 cells.
bool profileDepth(const std::vector<Placement>& placements, int width, bool cylinder, int& depth,
                  TileFault* fault) {
    int columns = 1;
    for (const Placement& p : placements) {
        if (p.weight != 0 && (cylinder || p.rows <= width)) {
            columns = std::max(columns, p.columns);
        }
    }
    depth = columns - 1;
    if (width * depth > largestProfileCells) {
        return tileFault(fault, 0,
                         "tiles " + std::to_string(columns) + " columns long on a strip of width " +
                             std::to_string(width) + " need profiles of " +
                             std::to_string(width * depth) + " cells; at most " +
                             std::to_string(largestProfileCells) + " are handled");
    }
    return true;
}

// The distinct cell sets of one placement, each with its first row. On a cylinder
// any cell of the placement's first column may be the first cell of the column
// (the placement wraps round); on a strip only the topmost.
std::map<MoveKey, ColumnMove> movesOfPlacement(const TileStrip& s, const Placement& p,
                                               std::size_t index) {
    std::map<MoveKey, ColumnMove> moves;
    if ((!s.cylinder && p.rows > s.width) || p.columns > s.depth + 1) {
        return moves;
    }
    for (const TileCell& anchor : p.cells) {
        if (anchor.column != 0 || (!s.cylinder && !(anchor == p.cells.front()))) {
            continue;
        }
        for (int row = 0; row < s.width; ++row) {
            ColumnMove move;
            if (!placedMove(s, p, anchor, row, move)) {
                continue;
            }
            move.weight = p.weight;
            move.placement = index;
            moves.emplace(MoveKey{row, move.current, move.ahead}, move);
        }
    }
    return moves;
}

// Files the move; one cell set from several placements adds up their weights. False
// with *fault when the sum leaves the weight limit.
bool addMove(std::map<MoveKey, ColumnMove>& moves, const MoveKey& key, const ColumnMove& move,
             TileFault* fault) {
    auto [at, added] = moves.emplace(key, move);
    if (added) {
        return true;
    }
    at->second.weight += move.weight;  // both within 2^53 in magnitude
    if (at->second.weight > largestWeight || at->second.weight < -largestWeight) {
        return tileFault(fault, 0,
                         "the weights of one cell set add up to " +
                             std::to_string(at->second.weight) + ", beyond 2^53 in magnitude");
    }
    return true;
}

// The moves of every placement of nonzero weight, by first row and cells; index[i] is
// the caller's index of placements[i].
bool movesOfPlacements(const TileStrip& s, const std::vector<Placement>& placements,
                       const std::vector<std::size_t>& index,
                       std::map<MoveKey, ColumnMove>& moves, TileFault* fault) {
    for (std::size_t pi = 0; pi < placements.size(); ++pi) {
        if (placements[pi].weight == 0) {
            continue;
        }
        for (auto& [key, move] : movesOfPlacement(s, placements[pi], index[pi])) {
            if (!addMove(moves, key, move, fault)) {
                return false;
            }
        }
    }
    return true;
}

// The placements the strip puts, each with its index in the caller's list: on a
// cylinder those of the cylinder (makeCylinderPlacements), else the list itself.
bool stripPlacements(const std::vector<Placement>& placements, int width, bool cylinder,
                     std::vector<Placement>& put, std::vector<std::size_t>& index,
                     TileFault* fault) {
    if (cylinder) {
        return makeCylinderPlacements(placements, width, put, &index, fault);
    }
    put = placements;
    index.resize(placements.size());
    for (std::size_t i = 0; i < index.size(); ++i) {
        index[i] = i;
    }
    return true;
}

}  // namespace

bool makeStrip(const std::vector<Placement>& placements, int width, bool cylinder, TileStrip& strip,
               TileFault* fault) {
    if (width < 1 || width > largestProfileCells) {
        return tileFault(fault, 0, "the width must be an integer from 1 to 64");
    }
    TileStrip s;
    s.width = width;
    s.cylinder = cylinder;
    s.columnMask = maskOfWidth(width);
    s.movesByRow.resize(static_cast<std::size_t>(width));
    std::map<MoveKey, ColumnMove> moves;
    std::vector<Placement> put;
    std::vector<std::size_t> index;
    if (!stripPlacements(placements, width, cylinder, put, index, fault) ||
        !profileDepth(put, width, cylinder, s.depth, fault) ||
        !movesOfPlacements(s, put, index, moves, fault)) {
        return false;
    }
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::int64_t> cellSets;
    for (const auto& [key, move] : moves) {
        if (move.weight != 0) {
            s.movesByRow[static_cast<std::size_t>(std::get<0>(key))].push_back(move);
            cellSets[{move.current, move.ahead}] = move.weight;
        }
    }
    s.reflectionSymmetric = movesInvariant(s, cellSets, false);
    s.rotationSymmetric = cylinder && movesInvariant(s, cellSets, true);
    strip = std::move(s);
    return true;
}

std::uint64_t canonicalState(const TileStrip& s, std::uint64_t state) {
    std::uint64_t best = state;
    if (s.reflectionSymmetric) {
        best = std::min(best, reflected(s, state, s.depth));
    }
    if (s.rotationSymmetric) {
        std::uint64_t r = state;
        for (int i = 1; i < s.width; ++i) {
            r = rotated(s, r, s.depth);
            best = std::min(best, r);
            if (s.reflectionSymmetric) {
                best = std::min(best, reflected(s, r, s.depth));
            }
        }
    }
    return best;
}
