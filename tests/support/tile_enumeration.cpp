/*
 * Counts and lists weighted tilings by exhaustive search on boards of at most 64 cells, with sets
 * of cells held as bits of a 64-bit mask. Each tile is expanded into its orientations, these into
 * masks of the cells they cover, and equal masks are merged by adding their weights. The
 * recursions then cover the first empty cell with every copy that fits, so no tiling is counted
 * twice in another order. One returns the total, one the pictures, and one the totals by how often
 * a chosen tile occurs. Their memo tables hold for one board and set of copies and must start
 * empty.
 */
#include "support/tile_enumeration.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>

namespace model {

namespace {

using Shape = std::set<std::pair<int, int>>;
using Map = std::function<std::pair<int, int>(std::pair<int, int>)>;

// Shifts the cells so that the least row and the least column are both 0, which makes shapes that
// differ only in position compare equal: {(2,-1), (3,-1)} becomes {(0,0), (1,0)}.
Shape normalised(const Shape& cells) {
    int minRow = 1 << 30, minColumn = 1 << 30;
    for (const auto& [r, c] : cells) {
        minRow = std::min(minRow, r);
        minColumn = std::min(minColumn, c);
    }
    Shape out;
    for (const auto& [r, c] : cells)
        out.insert({r - minRow, c - minColumn});
    return out;
}

Shape applied(const Shape& cells, const Map& map) {
    Shape out;
    for (const auto& cell : cells)
        out.insert(map(cell));
    // The maps act about the origin and can give negative coordinates, so the image is shifted
    // back before it is compared.
    return normalised(out);
}

// The shapes of one tile: the closure of its picture under the generators.
std::set<Shape> orientationsOf(const TileSpec& tile, bool turn, bool mirror) {
    // One quarter turn is enough, as its repetitions give the others. With mirror alone the
    // closure still holds the half turn, which is both flips in succession.
    std::vector<Map> generators;
    if (turn)
        generators.push_back([](std::pair<int, int> p) { return std::pair{p.second, -p.first}; });
    if (mirror) {
        generators.push_back([](std::pair<int, int> p) { return std::pair{-p.first, p.second}; });
        generators.push_back([](std::pair<int, int> p) { return std::pair{p.first, -p.second}; });
    }
    std::set<Shape> found{normalised(Shape(tile.cells.begin(), tile.cells.end()))};
    std::vector<Shape> work(found.begin(), found.end());
    // A shape enters the work list only when it is new, and there are at most eight, so the loop
    // ends. A flat domino with turn yields the upright one, whose turn is the flat one again.
    while (!work.empty()) {
        Shape s = work.back();
        work.pop_back();
        for (const Map& g : generators) {
            Shape image = applied(s, g);
            if (found.insert(image).second)
                work.push_back(image);
        }
    }
    return found;
}

// Cells are numbered down each column, then column by column: cell (r, c) is bit c * width + r, so
// (1, 2) at width 3 is bit 7.
struct Grid {
    int width;
    int length;
    std::uint64_t full;
    // copies[cell]: the tile copies covering the cell, as (cells, weight).
    std::vector<std::vector<std::pair<std::uint64_t, mpz_class>>> copies;
};

// The cell sets one tile covers in the w × length grid, over its orientations and
// positions: each set once, however many of them land on it.
std::set<std::uint64_t> copiesOfTile(const TilingProblem& problem, const TileSpec& tile,
                                     int length) {
    const int w = problem.width;
    std::set<std::uint64_t> copies;
    for (const Shape& shape : orientationsOf(tile, problem.turn, problem.mirror))
        for (int dr = 0; dr < w; ++dr)
            for (int dc = 0; dc < length; ++dc) {
                std::uint64_t mask = 0;
                bool fits = true;
                for (const auto& [r0, c0] : shape) {
                    // On a cylinder the rows wrap round and the columns do not, so the offsets 0
                    // to w - 1 reach every position.
                    int r = r0 + dr, c = c0 + dc;
                    if (problem.cylinder)
                        r %= w;
                    if (r >= w || c >= length) {
                        fits = false;
                        break;
                    }
                    const std::uint64_t bit = std::uint64_t{1} << (c * w + r);
                    // A shape taller than the cylinder's width meets itself: at width 2 the third
                    // cell of an upright row of three wraps onto the first. Such a placement is
                    // dropped.
                    if (mask & bit) {
                        fits = false;
                        break;
                    }
                    mask |= bit;
                }
                if (fits)
                    copies.insert(mask);
            }
    return copies;
}

Grid makeGrid(const TilingProblem& problem, int length) {
    const int w = problem.width;
    const int cells = w * length;
    // Shifting a 64-bit value by 64 is undefined, so a grid of 64 cells gets its mask directly. A
    // 2 x 3 grid gives 63.
    Grid grid{w, length, cells == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << cells) - 1, {}};
    // Different tiles that cover the same cells become one copy with the sum of their weights; a
    // sum of 0 leaves the copy out below.
    std::map<std::uint64_t, mpz_class> weightOfCopy;
    for (const TileSpec& tile : problem.tiles)
        for (std::uint64_t mask : copiesOfTile(problem, tile, length))
            weightOfCopy[mask] += tile.weight;
    grid.copies.resize(static_cast<std::size_t>(cells));
    // A copy is listed under each of its cells, so a lookup by any one cell finds all copies that
    // cover it.
    for (const auto& [mask, weight] : weightOfCopy)
        for (int cell = 0; cell < cells; ++cell)
            if (weight != 0 && ((mask >> cell) & 1))
                grid.copies[static_cast<std::size_t>(cell)].emplace_back(mask, weight);
    return grid;
}

// The argument must leave a cell of the board free; the callers test for the full mask first.
int firstEmpty(std::uint64_t covered) {
    int cell = 0;
    while ((covered >> cell) & 1)
        ++cell;
    return cell;
}

// The weighted number of ways to complete the cover. It depends on the covered cells alone, not on
// how they were covered, so the mask is a sufficient key. On a 2 x 2 grid with dominoes of weight
// 1 in both directions, cell 0 is covered upright or flat, each leaves one completion, and the sum
// is 2. Dead ends are stored as 0.
mpz_class countFrom(const Grid& grid, std::uint64_t covered,
                    std::unordered_map<std::uint64_t, mpz_class>& memo) {
    if (covered == grid.full)
        return 1;
    if (auto found = memo.find(covered); found != memo.end())
        return found->second;
    mpz_class sum = 0;
    for (const auto& [mask, weight] : grid.copies[static_cast<std::size_t>(firstEmpty(covered))])
        if ((mask & covered) == 0)
            sum += weight * countFrom(grid, covered | mask, memo);
    memo.emplace(covered, sum);
    return sum;
}

// Has no memo, since every tiling must be visited to be drawn; the time grows with their number.
// weight is the product over the copies in placed.
void listFrom(const Grid& grid, std::uint64_t covered, std::vector<std::uint64_t>& placed,
              const mpz_class& weight, std::map<std::string, mpz_class>& out) {
    if (covered == grid.full) {
        // The copy placed as number k is drawn with the letter 'a' + k. As placement follows the
        // first empty cell, a tiling has one fixed lettering: on a 2 x 2 grid two upright dominoes
        // give ab over ab, two flat ones aa over bb.
        std::string picture;
        for (int r = 0; r < grid.width; ++r) {
            for (int c = 0; c < grid.length; ++c)
                for (std::size_t k = 0; k < placed.size(); ++k)
                    if ((placed[k] >> (c * grid.width + r)) & 1)
                        picture += static_cast<char>('a' + k);
            picture += '\n';
        }
        out[picture] += weight;
        return;
    }
    for (const auto& [mask, w] : grid.copies[static_cast<std::size_t>(firstEmpty(covered))])
        if ((mask & covered) == 0) {
            // Pushed and popped around the call, so placed is unchanged for the next candidate.
            placed.push_back(mask);
            listFrom(grid, covered | mask, placed, weight * w, out);
            placed.pop_back();
        }
}

// A copy on the board: its cells as bits of the board's cell numbers, its weight and
// whether it is of the split tile.
struct BoardCopy {
    std::uint64_t mask;
    mpz_class weight;
    bool split;
};

// Entry k of these lists is the weighted count with exactly k split copies, so placing one more
// moves the counts up an index. For more = {1, 2} and weight 3 this adds {0, 3, 6} when shifted,
// else {3, 6, 0}; the spare entry is made in both cases, so results can end in zeros.
std::vector<mpz_class> addSplit(std::vector<mpz_class> sum, const std::vector<mpz_class>& more,
                                const mpz_class& weight, bool shifted) {
    if (sum.size() < more.size() + 1)
        sum.resize(more.size() + 1);
    for (std::size_t k = 0; k < more.size(); ++k)
        sum[k + (shifted ? 1 : 0)] += weight * more[k];
    return sum;
}

// The recursion of countFrom with lists in place of numbers. A full board is one tiling with no
// split copies left to place, hence {1}; a cell that no copy can cover gives an empty list, which
// adds nothing.
std::vector<mpz_class> splitFrom(const std::vector<std::vector<BoardCopy>>& copies,
                                 std::uint64_t full, std::uint64_t covered,
                                 std::unordered_map<std::uint64_t, std::vector<mpz_class>>& memo) {
    if (covered == full)
        return {1};
    if (auto found = memo.find(covered); found != memo.end())
        return found->second;
    std::vector<mpz_class> sum;
    for (const BoardCopy& copy : copies[static_cast<std::size_t>(firstEmpty(covered))])
        if ((copy.mask & covered) == 0)
            sum = addSplit(std::move(sum), splitFrom(copies, full, covered | copy.mask, memo),
                           copy.weight, copy.split);
    memo.emplace(covered, sum);
    return sum;
}

}  // namespace

std::vector<mpz_class> boardTilingsByTile(const TilingProblem& problem,
                                          const std::vector<std::pair<int, int>>& board,
                                          std::size_t splitTile) {
    // Bits follow the order of the board's list. Its cells must be distinct: full has board.size()
    // bits, and a repeated cell would leave one that no copy covers.
    std::map<std::pair<int, int>, int> number;
    for (const auto& cell : board)
        number.emplace(cell, static_cast<int>(number.size()));
    // The flag is part of the key so that a split copy stays apart from another tile's copy on the
    // same cells.
    std::map<std::pair<std::uint64_t, bool>, mpz_class> weightOfCopy;
    for (std::size_t t = 0; t < problem.tiles.size(); ++t) {
        // Collected per tile, so orientations that land on the same cells add the tile's weight
        // once.
        std::set<std::uint64_t> masks;
        for (const Shape& shape : orientationsOf(problem.tiles[t], problem.turn, problem.mirror))
            for (const auto& [cell, unused] : number) {
                // The shape put with its first cell on the board's cell.
                const std::pair<int, int> origin{cell.first - shape.begin()->first,
                                                 cell.second - shape.begin()->second};
                std::uint64_t mask = 0;
                bool fits = true;
                for (const auto& [r, c] : shape) {
                    // Cells beyond the edge or in a hole of the board have no number and rule the
                    // position out. Trying the shape's first cell on each board cell misses no
                    // copy.
                    auto found = number.find({origin.first + r, origin.second + c});
                    if (found == number.end()) {
                        fits = false;
                        break;
                    }
                    mask |= std::uint64_t{1} << found->second;
                }
                if (fits)
                    masks.insert(mask);
            }
        for (std::uint64_t mask : masks)
            weightOfCopy[{mask, t == splitTile}] += problem.tiles[t].weight;
    }
    std::vector<std::vector<BoardCopy>> copies(board.size());
    for (const auto& [key, weight] : weightOfCopy)
        for (std::size_t cell = 0; cell < board.size(); ++cell)
            if (weight != 0 && ((key.first >> cell) & 1))
                copies[cell].push_back({key.first, weight, key.second});
    const std::uint64_t full =
        board.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << board.size()) - 1;
    std::unordered_map<std::uint64_t, std::vector<mpz_class>> memo;
    std::vector<mpz_class> counts = splitFrom(copies, full, 0, memo);
    // The list is empty when no copy covers the first cell; {0} then says that there are no
    // tilings.
    return counts.empty() ? std::vector<mpz_class>{0} : counts;
}

// Entry n belongs to length n, and entry 0 is the empty tiling. Grid and memo are made anew for
// each length because full and the copies change with it. A turnable domino of weight 1 at width 2
// gives 1, 1, 2, 3.
std::vector<mpz_class> tilingCounts(const TilingProblem& problem, int longest) {
    std::vector<mpz_class> counts{1};
    for (int n = 1; n <= longest; ++n) {
        const Grid grid = makeGrid(problem, n);
        std::unordered_map<std::uint64_t, mpz_class> memo;
        counts.push_back(countFrom(grid, 0, memo));
    }
    return counts;
}

std::map<std::string, mpz_class> tilingsByPicture(const TilingProblem& problem, int length) {
    const Grid grid = makeGrid(problem, length);
    std::map<std::string, mpz_class> out;
    std::vector<std::uint64_t> placed;
    listFrom(grid, 0, placed, 1, out);
    std::erase_if(out, [](const auto& entry) { return entry.second == 0; });
    return out;
}

std::string tileFileText(const std::vector<TileSpec>& tiles) {
    std::string text = "; a tile set of the tests\n";
    for (const TileSpec& tile : tiles) {
        // Normalised so that the picture begins in the first row and column, wherever the tile's
        // cells lie. The tile (0,0), (1,0), (1,1) of weight 2 is written as the line weight 2,
        // then #. and ##, then an empty line.
        const Shape shape = normalised(Shape(tile.cells.begin(), tile.cells.end()));
        int rows = 0, columns = 0;
        for (const auto& [r, c] : shape) {
            rows = std::max(rows, r + 1);
            columns = std::max(columns, c + 1);
        }
        text += "weight " + std::to_string(tile.weight) + "\n";
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c)
                text += shape.count({r, c}) ? '#' : '.';
            text += '\n';
        }
        text += '\n';
    }
    return text;
}

}  // namespace model
