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

// A rank whose memory runs out writes "PROGRAM: rank R: memory ran out; the job is
// aborted, with no RESULTS" (the line made now, so that writing it allocates nothing)
// and aborts, which ends the whole job.
void installRankOutOfMemoryStop(const char* program, int rank, const char* results);

// What the stop installed above does; also for a std::bad_alloc caught on the way.
[[noreturn]] void rankOutOfMemory();

// Runs a rank's job (out of memory: rankOutOfMemory()), then gives every rank rank 0's
// status and finalizes MPI; returns that status, failedStatus if the job did not return one.
int runRankJob(int (*job)(int, char**), int argc, char** argv, int failedStatus);
