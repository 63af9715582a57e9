// The order in which the iteration holds the unknowns in its vectors and computes its
// rows: the unknowns fall into one part per thread, chosen so that a part's rows
// read few components of other parts (a graph partition of the matrix's pattern by
// METIS, which keeps down the number of components each part reads from the
// others), and within a part they keep their order in the file.
//
// The order only renumbers where the iteration stores and reads a component: every
// row still forms its products and sums entry by entry in ascending column order of
// the file, so the series, its bits and the memory figure are the same in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct MatrixRow;

struct UnknownOrder {
    std::vector<std::uint32_t> unknownAt;   // 0-based unknown held at each position
    std::vector<std::uint32_t> positionOf;  // position of each 0-based unknown
    // The positions of part m are [partStart[m], partStart[m + 1]).
    std::vector<std::size_t> partStart;
};

// The file's own order as a single part, for `unknowns` unknowns.
UnknownOrder fileOrder(std::size_t unknowns);

// An order of the unknowns of the matrix whose first row is `rows` in `parts` parts of
// about equal entry count, each read mostly by its own rows. The file's order when
// parts <= 1, when there are fewer than 8 rows a part or when the partition fails.
UnknownOrder chooseUnknownOrder(const MatrixRow* rows, std::size_t parts);
