// The tile files of the sets that many tests use, as text. A set named "...ByTurn"
// writes one orientation of each tile and is the whole set with --turn
// (TileFlags::turn); the others write every orientation.
#pragma once

#include <string>

// Horizontal and vertical dominoes.
inline const std::string dominoes = "##\n\n#\n#\n";

// Monomers and both dominoes.
inline const std::string monomerDimers = "#\n\n##\n\n#\n#\n";

// Monomers and the horizontal domino: monomer-dimers with --turn.
inline const std::string monomerDimersByTurn = "#\n\n##\n";

// The 1×1 and the 2×2 square.
inline const std::string smallSquares = "#\n\n##\n##\n";
