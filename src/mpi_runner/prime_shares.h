// The primes of an exact run spread over the ranks of an MPI job: rank r takes the
// primes r, r+R, r+2R, ... of the plan, runs them on its own threads and sends the
// residues of x1 (nothing else) to rank 0, which holds them in the plan's order.
#pragma once

#include <mpi.h>

#include <cstdint>
#include <vector>

#include "exact/exact_run.h"

// The plan indices of the primes that the rank runs.
std::vector<std::size_t> primesOfRank(std::size_t primeCount, int rank, int ranks);

// Runs the rank's share and gathers every prime's residues on rank 0 (in the plan's
// order); other ranks return an empty vector. *bytesSent counts the bytes this rank
// sent (the payload of the messages).
std::vector<PrimeResidues> runPrimesOnRanks(const ExactPlan& plan, std::int32_t threads,
                                            MPI_Comm communicator, std::uint64_t* bytesSent);
