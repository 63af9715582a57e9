#include "cell_transfer/cell_sweep.h"

#include <algorithm>
#include <array>

#include "cell_transfer/residue_kit.h"
#include "runtime/team_threads.h"

namespace {

// Slots below this are one thread's work.
constexpr std::size_t slotsPerPart = 1 << 14;

struct Sweep {
    const CellStrip& strip;
    const FrontierPlan& plan;
    const std::vector<std::uint64_t>& primes;
    // factors[row][move · primes + k]: the move's weight modulo the k-th prime.
    std::vector<std::vector<CellFactor>> factors;
};

Sweep makeSweep(const SweepRequest& request) {
    Sweep sweep{*request.strip, *request.plan, request.primes, {}};
    for (const auto& moves : request.strip->movesByRow) {
        std::vector<CellFactor> row;
        for (const CellMove& move : moves) {
            for (std::uint64_t p : request.primes) {
                row.push_back(cellFactor(move.weight, p));
            }
        }
        sweep.factors.push_back(std::move(row));
    }
    return sweep;
}

// The slots [from, to) of the vector after the cell of the row.
void sweepSlots(const Sweep& sweep, std::size_t row, std::size_t from, std::size_t to,
                const std::uint64_t* before, std::uint64_t* after) {
    const std::size_t primes = sweep.primes.size();
    const std::size_t next = (row + 1) % sweep.strip.movesByRow.size();
    const std::vector<CellMove>& moves = sweep.strip.movesByRow[row];
    const CellFactor* factors = sweep.factors[row].data();
    for (std::size_t slot = from; slot < to; ++slot) {
        std::array<std::uint64_t, largestPrimesPerSweep> sum{};
        forEachPredecessor(moves, frontierAt(sweep.plan, next, slot),
                           [&](std::uint64_t frontier, const CellMove* move) {
                               const std::size_t source = frontierSlot(sweep.plan, row, frontier);
                               if (source == FrontierSet::absent) {
                                   return;
                               }
                               const std::uint64_t* value = before + source * primes;
                               if (move == nullptr) {
                                   for (std::size_t k = 0; k < primes; ++k) {
                                       sum[k] = cellAdd(sum[k], value[k], sweep.primes[k]);
                                   }
                                   return;
                               }
                               const CellFactor* factor =
                                   factors + static_cast<std::size_t>(move - moves.data()) * primes;
                               for (std::size_t k = 0; k < primes; ++k) {
                                   sum[k] = cellAddScaled(sum[k], factor[k], value[k],
                                                          sweep.primes[k]);
                               }
                           });
        std::copy(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(primes),
                  after + slot * primes);
    }
}

void sweepCell(const Sweep& sweep, std::size_t row, std::size_t threads,
               const std::uint64_t* before, std::uint64_t* after) {
    const std::size_t slots = rowSlots(sweep.plan, (row + 1) % sweep.strip.movesByRow.size());
    const std::size_t parts = std::clamp<std::size_t>(slots / slotsPerPart, 1, threads);
    runParts(parts, [&](std::size_t part) {
        sweepSlots(sweep, row, slots * part / parts, slots * (part + 1) / parts, before, after);
    });
}

}  // namespace

std::vector<std::uint64_t> sweepResidues(const SweepRequest& request) {
    const Sweep sweep = makeSweep(request);
    const std::size_t primes = request.primes.size();
    const std::size_t width = request.strip->movesByRow.size();
    std::vector<std::uint64_t> before(request.plan->largestRow * primes, 0);
    std::vector<std::uint64_t> after(request.plan->largestRow * primes, 0);
    std::vector<std::uint64_t> residues((static_cast<std::size_t>(request.length) + 1) * primes, 0);
    std::fill(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(primes), 1);
    std::fill(residues.begin(), residues.begin() + static_cast<std::ptrdiff_t>(primes), 1);
    const std::size_t cells = width * static_cast<std::size_t>(request.length);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::size_t row = cell % width;
        sweepCell(sweep, row, std::max<std::size_t>(request.threads, 1), before.data(),
                  after.data());
        std::swap(before, after);
        if (row + 1 == width) {
            const std::size_t column = cell / width + 1;
            std::copy(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(primes),
                      residues.begin() + static_cast<std::ptrdiff_t>(column * primes));
        }
        if (request.progress) {
            request.progress(cell + 1, cells);
        }
    }
    return residues;
}
