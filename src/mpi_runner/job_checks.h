// What the ranks of a job agree on before any prime runs: every rank's input and
// plan, gathered on rank 0, which names each rank that failed.
#pragma once

#include <mpi.h>

#include <string>

// Gathers each rank's verdict and messages; on rank 0 writes one line per message of
// a failed rank, "PROGRAM: rank R: MESSAGE", to the standard error. Returns, on every
// rank, whether all ranks succeeded.
bool allRanksSucceeded(bool succeeded, const std::string& messages, MPI_Comm communicator,
                       const std::string& program = "kelvorant-mpi");

// Whether every rank planned the same primes for the same iterations: ranks that
// read different files (or a file that changed) would otherwise mix their residues.
bool ranksAgreeOnPlan(std::uint64_t planDigest, MPI_Comm communicator);
