/*
 * Lets the ranks of an MPI job decide together whether to go on, and ends the job in one way for
 * all. The checks are collective: each rank of the communicator must call them in the same order,
 * and each gets the same answer. Failure messages travel to rank 0, which alone prints them, so
 * lines of different ranks do not mix. Running out of memory is the exception: that rank writes
 * its prepared line and aborts without waiting for the others.
 */
#include "mpi_runner/job_checks.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <vector>

#include "runtime/console.h"

namespace {

// The messages of errorWrite begin with the single-process program's name.
std::string withRank(const std::string& program, int rank, const std::string& messages) {
    std::istringstream lines(messages);
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        constexpr std::string_view ownName = "kelvorant: ";
        // So "kelvorant: no input" from rank 2 becomes "kelvorant-mpi: rank 2: no input" under the
        // default program name.
        if (line.starts_with(ownName)) {
            line.erase(0, ownName.size());
        }
        text += program + ": rank " + std::to_string(rank) + ": " + line + "\n";
    }
    return text;
}

}  // namespace

bool allRanksSucceeded(bool succeeded, const std::string& messages, MPI_Comm communicator,
                       const std::string& program) {
    int rank = 0;
    int ranks = 1;
    MPI_Comm_rank(communicator, &rank);
    MPI_Comm_size(communicator, &ranks);
    int mine = succeeded ? 1 : 0;
    int all = 0;
    // The minimum is 1 just when no rank put in 0. All ranks see the same value, so either all
    // return here or all enter the gathers below.
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, communicator);
    if (all == 1) {
        return true;
    }
    // Someone failed: rank 0 collects the messages of the ranks that did.
    int length = succeeded ? 0 : static_cast<int>(messages.size());
    // MPI_Gather fills this on rank 0 alone; elsewhere the lengths stay 0, and so do the offsets,
    // the total and the size of gathered.
    std::vector<int> lengths(static_cast<std::size_t>(ranks));
    MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, communicator);
    std::vector<int> offsets(static_cast<std::size_t>(ranks), 0);
    int total = 0;
    for (std::size_t index = 0; index < lengths.size(); ++index) {
        offsets[index] = total;
        total += lengths[index];
    }
    std::string gathered(static_cast<std::size_t>(total), '\0');
    MPI_Gatherv(messages.data(), length, MPI_CHAR, gathered.data(), lengths.data(), offsets.data(),
                MPI_CHAR, 0, communicator);
    if (rank == 0) {
        for (int source = 0; source < ranks; ++source) {
            auto index = static_cast<std::size_t>(source);
            std::string text = gathered.substr(static_cast<std::size_t>(offsets[index]),
                                               static_cast<std::size_t>(lengths[index]));
            if (lengths[index] > 0) {
                writeToDescriptor(STDERR_FILENO, withRank(program, source, text));
            }
        }
    }
    return false;
}

bool ranksAgreeOnPlan(std::uint64_t planDigest, MPI_Comm communicator) {
    std::uint64_t lowest = 0;
    std::uint64_t highest = 0;
    // The lowest and highest digest are equal exactly when all are, and every rank learns it
    // without a root.
    MPI_Allreduce(&planDigest, &lowest, 1, MPI_UINT64_T, MPI_MIN, communicator);
    MPI_Allreduce(&planDigest, &highest, 1, MPI_UINT64_T, MPI_MAX, communicator);
    return lowest == highest;
}

namespace {

char outOfMemoryLine[160];  // written without allocating when memory is gone

}  // namespace

[[noreturn]] void rankOutOfMemory() {
    writeToDescriptor(STDERR_FILENO, outOfMemoryLine);
    std::abort();  // the launcher ends the whole job
}

void installRankOutOfMemoryStop(const char* program, int rank, const char* results) {
    std::snprintf(outOfMemoryLine, sizeof outOfMemoryLine,
                  "%s: rank %d: memory ran out; the job is aborted, with no %s\n", program, rank,
                  results);
    // operator new calls this handler when it cannot get memory, before any std::bad_alloc is
    // thrown.
    std::set_new_handler([] { rankOutOfMemory(); });
}

int runRankJob(int (*job)(int, char**), int argc, char** argv, int failedStatus) {
    int status = failedStatus;
    try {
        status = job(argc, argv);
    } catch (const std::bad_alloc&) {
        // Returning a status instead could leave other ranks waiting in a collective call that
        // this rank has abandoned.
        rankOutOfMemory();
    }
    // The job's status is rank 0's; the others follow it.
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    MPI_Finalize();
    return status;
}
