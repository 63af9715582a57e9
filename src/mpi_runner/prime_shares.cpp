/*
 * Deals the primes of an exact run out to the MPI ranks in turn and gathers their residues on rank
 * 0. No plan index travels with a message: rank 0 recomputes each sender's share with primesOfRank
 * and places what arrives by its position in that share. So all ranks of the communicator must
 * make the call, with plans that list the same primes in the same order.
 */
#include "mpi_runner/prime_shares.h"

namespace {

constexpr int residuesTag = 71;

// One message per prime: the low exponent, the stride and the count, then the residues.
void sendResidues(const PrimeResidues& residues, MPI_Comm communicator, std::uint64_t* bytesSent) {
    std::int64_t header[3] = {residues.lowExponent, residues.stride,
                              static_cast<std::int64_t>(residues.residues.size())};
    MPI_Send(header, 3, MPI_INT64_T, 0, residuesTag, communicator);
    MPI_Send(residues.residues.data(), static_cast<int>(residues.residues.size()), MPI_UINT64_T, 0,
             residuesTag, communicator);
    *bytesSent += sizeof header + residues.residues.size() * sizeof(std::uint64_t);
}

PrimeResidues receiveResidues(int source, MPI_Comm communicator) {
    std::int64_t header[3] = {0, 0, 0};
    MPI_Recv(header, 3, MPI_INT64_T, source, residuesTag, communicator, MPI_STATUS_IGNORE);
    PrimeResidues residues;
    residues.lowExponent = header[0];
    residues.stride = header[1];
    // The count from the header sizes the buffer before the second receive writes into it.
    residues.residues.resize(static_cast<std::size_t>(header[2]));
    MPI_Recv(residues.residues.data(), static_cast<int>(header[2]), MPI_UINT64_T, source,
             residuesTag, communicator, MPI_STATUS_IGNORE);
    return residues;
}

}  // namespace

// With 7 primes and 3 ranks, rank 0 gets 0, 3, 6, rank 1 gets 1, 4 and rank 2 gets 2, 5. A rank
// not below primeCount gets an empty list.
std::vector<std::size_t> primesOfRank(std::size_t primeCount, int rank, int ranks) {
    std::vector<std::size_t> indices;
    for (auto index = static_cast<std::size_t>(rank); index < primeCount;
         index += static_cast<std::size_t>(ranks)) {
        indices.push_back(index);
    }
    return indices;
}

std::vector<PrimeResidues> runPrimesOnRanks(const ExactPlan& plan, std::int32_t threads,
                                            MPI_Comm communicator, std::uint64_t* bytesSent) {
    int rank = 0;
    int ranks = 1;
    MPI_Comm_rank(communicator, &rank);
    MPI_Comm_size(communicator, &ranks);
    std::vector<std::size_t> mine = primesOfRank(plan.primes.size(), rank, ranks);
    std::vector<PrimeResidues> computed = runPrimes(plan, mine, threads);
    if (rank != 0) {
        // Ascending plan index, the order in which rank 0 expects them.
        for (const PrimeResidues& residues : computed) {
            sendResidues(residues, communicator, bytesSent);
        }
        return {};
    }
    std::vector<PrimeResidues> all(plan.primes.size());
    for (std::size_t slot = 0; slot < mine.size(); ++slot) {
        // From position in the share to position in the plan: with 3 ranks, slot 2 goes to index
        // 6.
        all[mine[slot]] = std::move(computed[slot]);
    }
    // Messages between two ranks arrive in the order they were sent.
    for (int source = 1; source < ranks; ++source) {
        for (std::size_t index : primesOfRank(plan.primes.size(), source, ranks)) {
            all[index] = receiveResidues(source, communicator);
        }
    }
    return all;
}
