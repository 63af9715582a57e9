// The primes of a tile set's cell-by-cell counts spread over the ranks of an MPI job:
// rank r takes a run of consecutive primes of the plan, as many as every other rank
// or one more, sweeps them on its own threads and sends their residues to rank 0,
// which combines every prime's by the CRT.
#pragma once

#include <gmpxx.h>
#include <mpi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cell_transfer/cell_counts.h"

// The plan's primes first to last - 1 that one rank takes.
struct PrimeShare {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The share of the rank: the first primeCount mod ranks ranks take one prime more.
PrimeShare cellPrimesOfRank(std::size_t primeCount, int rank, int ranks);

// Every rank calls it with the same plan: sweeps the rank's share with the options
// (options.stop null) and gathers the residues on rank 0, which combines and checks
// them (combineCellResidues) into *counts; the other ranks' *counts stay empty. The
// check's outcome is shared: every rank returns false when a count failed it, rank 0
// with the problem, the others with an empty one. *bytesSent counts what this rank
// sent. Throws std::bad_alloc only.
bool runCellCountsOnRanks(const CellCountPlan& plan, const CellCountOptions& options,
                          MPI_Comm communicator, std::vector<mpz_class>* counts,
                          std::uint64_t* bytesSent, std::string* problem);
