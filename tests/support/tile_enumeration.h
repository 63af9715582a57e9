// An independent count of strip tilings by a tile set, for the tests: a memoised
// search over the whole width × n grid that always covers its first empty cell
// (column by column, row by row) by one of the tile copies that cover that cell,
// with the orientations generated as a group of the square's symmetries. A copy of a
// tile is a set of cells: its orientations and positions that cover one set (on a
// narrow cylinder) are one copy; distinct tiles covering one set are distinct copies.
// It shares no code with the generator.
#pragma once

#include <gmpxx.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace model {

struct TileSpec {
    std::vector<std::pair<int, int>> cells;  // (row, column), any origin
    long weight = 1;
};

struct TilingProblem {
    std::vector<TileSpec> tiles;
    bool turn = false;
    bool mirror = false;
    bool cylinder = false;
    int width = 1;
};

// The weighted tiling counts of the width × n strips, n = 0..longest (width · n <= 64).
std::vector<mpz_class> tilingCounts(const TilingProblem& problem, int longest);

// Every tiling of the width × length strip of nonzero weight: its picture (one line
// per row, tile k in the order of first cells lettered 'a' + k) and its weight.
std::map<std::string, mpz_class> tilingsByPicture(const TilingProblem& problem, int length);

// The weighted tilings of a board (at most 64 cells, (row, column) each once) by the
// problem's tiles and orientations (its width and cylinder not read), split by the
// copies of tiles[splitTile] they use: counts[k] sums the tilings with k of them. The
// plain count is the sum. A copy is a cell set; distinct tiles on one set are distinct.
std::vector<mpz_class> boardTilingsByTile(const TilingProblem& problem,
                                          const std::vector<std::pair<int, int>>& board,
                                          std::size_t splitTile);

// The tile file of the tiles, with their weights.
std::string tileFileText(const std::vector<TileSpec>& tiles);

}  // namespace model
