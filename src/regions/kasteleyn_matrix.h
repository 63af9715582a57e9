// The Kasteleyn matrix of a board for dominoes: a row per black cell, a column per
// white cell (a cell is black when row + column is even), K[b][w] = s·h for a
// horizontal neighbour and s·v for a vertical one, h and v the dominoes' weights, and
// the weighted number of domino tilings is |det K| for weights h, v >= 0.
//
// The signs. Horizontal edges take s = +1; the vertical edge joining (r, c) and
// (r + 1, c) takes s = (-1)^c · (-1)^m(r, c), m(r, c) the cells of the bounding box in
// row r left of column c that are not on the board.
//
// Why |det K| counts the tilings. det K is the sum over the bijections σ from the black
// cells to the white ones of sgn σ · prod_b K[b][σ(b)]; the nonzero terms are the
// tilings M (σ(b) the partner of b), each of magnitude the product of M's weights. Take
// two tilings M and M0. Their union is doubled edges and disjoint cycles C of even
// length 2ℓ alternating between the two; σ_M σ_M0^-1 has one cycle of length ℓ per C,
// of sign (-1)^(ℓ-1), so the two terms have one sign when every such C has
//     S(C) = prod over the edges e of C of s(e) = (-1)^(ℓ-1).                      (*)
// Let I be the lattice points (cells of the plane, on the board or not) strictly inside
// C. (1) The board cells inside C are even in number: M matches each of them to a cell
// inside C, for C's own cells are matched along C and an edge leaving the inside meets
// C. (2) With the first factor alone, s0 = (-1)^c on vertical edges, a unit square has
// S = (-1)^c (-1)^(c+1) = -1, and S(C) is the product over the unit squares inside C
// (an edge inside lies on two of them); by Pick's theorem they number
// I + (2ℓ)/2 - 1, so S0(C) = (-1)^(I + ℓ - 1). (3) The second factor: from each cell
// (r, c) of the box off the board draw the ray along row r + ε to the right; it crosses
// exactly the vertical edges (r, c')-(r + 1, c') with c' > c, and C an odd number of
// times exactly when the cell is inside C (cells outside the box are inside no C). So
// the second factor multiplies S(C) by (-1)^(cells off the board inside C). Together
// S(C) = (-1)^(I + ℓ - 1 + off-board cells inside) = (-1)^(ℓ - 1 + board cells inside),
// which is (*) by (1). So every term has the sign of any one of them, and
// |det K| = sum over the tilings of h^(horizontals) v^(verticals). This holds for any
// shape: holes of either parity, several pieces, pieces inside holes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "regions/board_order.h"

struct KasteleynEntry {
    std::uint32_t black = 0;  // the row: the black cell's place among the black cells
    std::uint32_t white = 0;  // the column
    bool vertical = false;
    bool negative = false;    // s = -1
};

// The entries of K with the black and the white cells each numbered in the order's
// order, so that K is banded when the order's lines are short.
struct KasteleynMatrix {
    std::size_t blacks = 0;
    std::size_t whites = 0;
    std::vector<KasteleynEntry> entries;  // row by row
    std::size_t below = 0;  // the most a nonzero lies left of the diagonal (black - white)
    std::size_t above = 0;  // and right of it (white - black)
};

KasteleynMatrix kasteleynMatrix(const Board& board, const BoardOrder& order);

// The bits of a proven bound on |det K| for the weights: Hadamard's, the product of
// the rows' Euclidean lengths, or of the columns', whichever is less, rounded up.
std::size_t kasteleynBoundBits(const KasteleynMatrix& matrix, std::int64_t horizontal,
                               std::int64_t vertical);

// det K modulo the prime p (below 2^62) for the weights: a banded elimination where the
// band is narrow, FLINT's nmod_mat_det otherwise; 0 when the black and the white cells
// differ in number.
std::uint64_t kasteleynDeterminant(const KasteleynMatrix& matrix, std::int64_t horizontal,
                                   std::int64_t vertical, std::uint64_t p);

// Whether kasteleynDeterminant takes the band: its width well below the rows.
bool kasteleynBanded(const KasteleynMatrix& matrix);
