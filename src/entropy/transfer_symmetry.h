// Whether the transfer of a tile set across the width of its strips, row by row, is
// a symmetric matrix up to a positive diagonal scaling: the condition under which
// the strips' growth rates give the sharper entropy bound of entropy_table.h.
//
// Rows of n cells run along the strip; the state between row r and row r+1 is the
// set S of cells of row r+1 that placements begun in row r already cover. When every
// placement spans at most 2 rows and each 2-row placement covers the same columns in
// both of its rows, the step from S to S' (the cells of row r+2 covered from row r+1)
// has the weight
//     T[S, S'] = [S and S' disjoint] · R(row minus S and S') · D(S'),
// R(F) the weighted number of ways to cover F exactly by 1-row placements and D(S')
// the weighted number of ways to make S' of 2-row placements: a 2-row placement
// covers in row r+2 just the columns it covers in row r+1. The first factor is
// symmetric in S and S', so T = A·D with A symmetric and D diagonal, positive on
// every state that occurs, and D^(1/2)·A·D^(1/2) is symmetric and similar to T.
// (Such a set is closed under the reflection across the strip's axis by itself: a
// 1-row placement and a 2-row placement with equal rows are their own mirror images.)
#pragma once

#include <string>
#include <vector>

#include "tiles/placements.h"

struct TransferSymmetry {
    bool symmetric = false;
    std::string reason;  // why (not), naming the first placement that fails
};

// The check on the placements of nonzero weight, as above. Conservative: a set that
// fails may still have a symmetric transfer in some other form.
TransferSymmetry widthTransferSymmetry(const std::vector<Placement>& placements);
