/*
 * Splits the sweep of a plan's primes over the ranks and rebuilds the full residue table on rank
 * 0. No sizes travel with the data: rank 0 recomputes each sender's range with cellPrimesOfRank,
 * so all ranks must hold the same plan. Once the table is combined, a broadcast gives every rank
 * the outcome.
 */
#include "mpi_runner/cell_count_shares.h"

#include <algorithm>

namespace {

constexpr int residuesTag = 72;

// The most residues in one message (MPI counts in int).
constexpr std::size_t largestMessage = std::size_t{1} << 28;

// Adds to *bytesSent without resetting it. An empty share sends no message, and receiveResidues
// then expects none; both cut at largestMessage, and MPI keeps the pieces of one sender in order,
// so one tag is enough.
void sendResidues(const std::vector<std::uint64_t>& residues, MPI_Comm communicator,
                  std::uint64_t* bytesSent) {
    for (std::size_t at = 0; at < residues.size(); at += largestMessage) {
        const std::size_t count = std::min(largestMessage, residues.size() - at);
        MPI_Send(residues.data() + at, static_cast<int>(count), MPI_UINT64_T, 0, residuesTag,
                 communicator);
        *bytesSent += count * sizeof(std::uint64_t);
    }
}

std::vector<std::uint64_t> receiveResidues(std::size_t count, int source, MPI_Comm communicator) {
    std::vector<std::uint64_t> residues(count);
    for (std::size_t at = 0; at < count; at += largestMessage) {
        MPI_Recv(residues.data() + at, static_cast<int>(std::min(largestMessage, count - at)),
                 MPI_UINT64_T, source, residuesTag, communicator, MPI_STATUS_IGNORE);
    }
    return residues;
}

// A share's residues, share[n · primes of the share + k], into all[n · primeCount + first + k].
void placeShare(const std::vector<std::uint64_t>& share, PrimeShare range, std::size_t primeCount,
                std::vector<std::uint64_t>* all) {
    // With more ranks than primes a share can be empty; the loop tests width before dividing by
    // it. With primeCount 5 and the range 3 to 5, row n = 1 copies share[2] and share[3] to all[8]
    // and all[9].
    const std::size_t width = range.last - range.first;
    for (std::size_t n = 0; width != 0 && n < share.size() / width; ++n) {
        std::copy_n(share.begin() + static_cast<std::ptrdiff_t>(n * width), width,
                    all->begin() + static_cast<std::ptrdiff_t>(n * primeCount + range.first));
    }
}

}  // namespace

PrimeShare cellPrimesOfRank(std::size_t primeCount, int rank, int ranks) {
    const auto r = static_cast<std::size_t>(rank);
    const auto count = static_cast<std::size_t>(ranks);
    const std::size_t base = primeCount / count;
    const std::size_t extra = primeCount % count;
    // Ten primes on four ranks give base 2 and extra 2, hence the ranges 0-3, 3-6, 6-8 and 8-10,
    // ends excluded.
    const std::size_t first = r * base + std::min(r, extra);
    return {first, first + base + (r < extra ? 1 : 0)};
}

bool runCellCountsOnRanks(const CellCountPlan& plan, const CellCountOptions& options,
                          MPI_Comm communicator, std::vector<mpz_class>* counts,
                          std::uint64_t* bytesSent, std::string* problem) {
    int rank = 0;
    int ranks = 1;
    MPI_Comm_rank(communicator, &rank);
    MPI_Comm_size(communicator, &ranks);
    counts->clear();
    const PrimeShare mine = cellPrimesOfRank(plan.primeCount, rank, ranks);
    std::vector<std::uint64_t> residues;
    runCellResidues(plan, mine.first, mine.last, options, &residues);
    int checked = 1;
    if (rank != 0) {
        sendResidues(residues, communicator, bytesSent);
    } else {
        const std::size_t terms = static_cast<std::size_t>(plan.length) + 1;
        std::vector<std::uint64_t> all(terms * plan.primeCount, 0);
        placeShare(residues, mine, plan.primeCount, &all);
        // The shares fill disjoint columns, so the order of receipt does not affect the table.
        for (int source = 1; source < ranks; ++source) {
            const PrimeShare theirs = cellPrimesOfRank(plan.primeCount, source, ranks);
            placeShare(receiveResidues(terms * (theirs.last - theirs.first), source, communicator),
                       theirs, plan.primeCount, &all);
        }
        checked = combineCellResidues(plan, all, options.threads, counts, problem) ? 1 : 0;
    }
    // Collective: a failed check must still reach this call, or the other ranks would wait here.
    MPI_Bcast(&checked, 1, MPI_INT, 0, communicator);
    return checked == 1;
}
