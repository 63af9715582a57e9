#include "regions/kasteleyn_matrix.h"

#include <flint/nmod_mat.h>

#include <algorithm>
#include <gmpxx.h>

#include "modular/residues.h"
#include "regions/band_determinant.h"

namespace {

bool isBlack(const TileCell& cell) {
    return (cell.row + cell.column) % 2 == 0;
}

// m(r, c) for every cell: the cells of the bounding box in its row, left of it, off
// the board; by the order's index.
std::vector<int> offBoardToTheLeft(const Board& board, const BoardOrder& order) {
    std::vector<int> counts(order.cells.size(), 0);
    std::size_t i = 0;  // the board's cells come row by row, each row left to right
    while (i < board.cells.size()) {
        const int row = board.cells[i].row;
        int onBoard = 0;
        for (; i < board.cells.size() && board.cells[i].row == row; ++i) {
            const TileCell& cell = board.cells[i];
            counts[static_cast<std::size_t>(cellIndex(order, cell.row, cell.column))] =
                cell.column - onBoard;
            ++onBoard;
        }
    }
    return counts;
}

// The cells' places among those of their colour, by the order's index.
std::vector<std::uint32_t> placesByColour(const BoardOrder& order, std::size_t* blacks,
                                          std::size_t* whites) {
    std::vector<std::uint32_t> places(order.cells.size());
    *blacks = 0;
    *whites = 0;
    for (std::size_t i = 0; i < order.cells.size(); ++i) {
        places[i] = static_cast<std::uint32_t>(isBlack(order.cells[i]) ? (*blacks)++ : (*whites)++);
    }
    return places;
}

// A FLINT matrix modulo a word prime, cleared when it goes.
struct ModularMatrix {
    nmod_mat_t value;
    ModularMatrix(std::size_t n, std::uint64_t p) {
        nmod_mat_init(value, static_cast<slong>(n), static_cast<slong>(n), p);
    }
    ~ModularMatrix() { nmod_mat_clear(value); }
    ModularMatrix(const ModularMatrix&) = delete;
    ModularMatrix& operator=(const ModularMatrix&) = delete;
};

std::uint64_t entryValue(const KasteleynEntry& entry, std::uint64_t h, std::uint64_t v,
                         std::uint64_t p) {
    const std::uint64_t value = entry.vertical ? v : h;
    return entry.negative && value != 0 ? p - value : value;
}

}  // namespace

KasteleynMatrix kasteleynMatrix(const Board& board, const BoardOrder& order) {
    KasteleynMatrix matrix;
    const std::vector<std::uint32_t> places =
        placesByColour(order, &matrix.blacks, &matrix.whites);
    const std::vector<int> offLeft = offBoardToTheLeft(board, order);
    for (std::size_t i = 0; i < order.cells.size(); ++i) {
        const TileCell& cell = order.cells[i];
        if (!isBlack(cell)) {
            continue;
        }
        const TileCell neighbours[] = {{cell.row - 1, cell.column},
                                       {cell.row, cell.column - 1},
                                       {cell.row, cell.column + 1},
                                       {cell.row + 1, cell.column}};
        for (const TileCell& other : neighbours) {
            const std::int32_t index = cellIndex(order, other.row, other.column);
            if (index < 0) {
                continue;
            }
            KasteleynEntry entry{places[i], places[static_cast<std::size_t>(index)],
                                 other.column == cell.column, false};
            if (entry.vertical) {
                // The edge's upper cell gives r and m(r, c).
                const bool upperIsThis = other.row > cell.row;
                const std::size_t upper = upperIsThis ? i : static_cast<std::size_t>(index);
                entry.negative = ((cell.column + offLeft[upper]) % 2) != 0;
            }
            matrix.entries.push_back(entry);
            if (entry.black >= entry.white) {
                matrix.below = std::max<std::size_t>(matrix.below, entry.black - entry.white);
            } else {
                matrix.above = std::max<std::size_t>(matrix.above, entry.white - entry.black);
            }
        }
    }
    return matrix;
}

std::size_t kasteleynBoundBits(const KasteleynMatrix& matrix, std::int64_t horizontal,
                               std::int64_t vertical) {
    std::vector<mpz_class> rows(matrix.blacks), columns(matrix.whites);
    for (const KasteleynEntry& entry : matrix.entries) {
        const mpz_class weight = entry.vertical ? vertical : horizontal;
        rows[entry.black] += weight * weight;
        columns[entry.white] += weight * weight;
    }
    const auto bits = [](const std::vector<mpz_class>& lengths) {
        mpz_class product = 1;
        for (const mpz_class& squared : lengths) {
            product *= squared;
        }
        // |det|^2 <= product < 2^size, so |det| < 2^ceil(size / 2).
        return (mpz_sizeinbase(product.get_mpz_t(), 2) + 1) / 2;
    };
    return std::min(bits(rows), bits(columns));
}

bool kasteleynBanded(const KasteleynMatrix& matrix) {
    return 8 * (2 * matrix.below + matrix.above + 1) < matrix.blacks;
}

std::uint64_t kasteleynDeterminant(const KasteleynMatrix& matrix, std::int64_t horizontal,
                                   std::int64_t vertical, std::uint64_t p) {
    if (matrix.blacks != matrix.whites) {
        return 0;
    }
    if (matrix.blacks == 0) {
        return 1;
    }
    const std::uint64_t h = residueOf(horizontal, p);
    const std::uint64_t v = residueOf(vertical, p);
    if (kasteleynBanded(matrix)) {
        BandMatrix band = zeroBandMatrix(matrix.blacks, matrix.below, matrix.above);
        for (const KasteleynEntry& entry : matrix.entries) {
            bandEntry(band, entry.black, entry.white) = entryValue(entry, h, v, p);
        }
        return bandDeterminant(band, p);
    }
    ModularMatrix dense(matrix.blacks, p);
    for (const KasteleynEntry& entry : matrix.entries) {
        nmod_mat_entry(dense.value, entry.black, entry.white) = entryValue(entry, h, v, p);
    }
    return nmod_mat_det(dense.value);
}
