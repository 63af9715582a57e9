#include "cell_transfer/cell_sweep.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cell_transfer/dense_sweep.h"
#include "cell_transfer/frontier_stream.h"
#include "cell_transfer/ranked_slots.h"
#include "cell_transfer/slot_step.h"
#include "modular/residues.h"
#include "runtime/team_threads.h"

namespace {

// A move of a row as the kernel reads it: weight 1 needs no multiplication.
struct MoveTerm {
    // The cells the move covers, counted from the current one, as in CellMove.
    std::uint64_t mask;
    bool unit;
    const ModularFactor* factors;  // one per prime
};

// Refers to the request's strip, plan and primes without copying them, so the request must outlive
// it.
struct Sweep {
    const CellStrip& strip;
    const FrontierPlan& plan;
    const std::vector<std::uint64_t>& primes;
    // factors[row][move · primes + k]: the move's weight modulo the k-th prime.
    std::vector<std::vector<ModularFactor>> factors;
    std::vector<std::vector<MoveTerm>> terms;
};

Sweep makeSweep(const SweepRequest& request) {
    Sweep sweep{*request.strip,
                *request.plan,
                request.primes,
                moveFactors(*request.strip, request.primes),
                {}};
    for (std::size_t row = 0; row < sweep.factors.size(); ++row) {
        std::vector<MoveTerm> terms;
        const auto& moves = request.strip->movesByRow[row];
        for (std::size_t m = 0; m < moves.size(); ++m) {
            // These pointers aim into the inner vectors of sweep.factors, which must not be
            // resized afterwards. Moving the whole Sweep leaves those buffers in place.
            terms.push_back({moves[m].mask, moves[m].weight == 1,
                             sweep.factors[row].data() + m * request.primes.size()});
        }
        sweep.terms.push_back(std::move(terms));
    }
    return sweep;
}

// The slot of a frontier of the row before, in a dense plan: the frontier itself.
struct DenseSlots {
    std::uint64_t masks;
    // The first argument, the cursor number, matters only to ranked slots. A covered mask can have
    // one bit more than a frontier, so values from masks upward are reported absent.
    std::size_t find(std::size_t, std::uint64_t frontier) {
        return frontier < masks ? static_cast<std::size_t>(frontier) : FrontierSet::absent;
    }
};

// A slot's residues for `Primes` primes: the sum over its predecessors of weight times
// value, the first of them copied rather than added.
template <std::size_t Primes>
struct ResidueSlot {
    const std::array<std::uint64_t, Primes>& p;
    const std::uint64_t* before;
    std::uint64_t* after;
    std::array<std::uint64_t, Primes> sum{};
    bool started = false;

    void begin(std::size_t) { started = false; }
    void add(std::size_t source, const MoveTerm* term) {
        if (term == nullptr) {
            copyResidues<Primes>(before + source * Primes, sum.data());
        } else {
            addResidues<Primes>(term->unit, term->factors, p, before + source * Primes, started,
                                sum);
        }
        started = true;
    }
    void end(std::size_t target) {
        if (!started) {
            sum.fill(0);
        }
        copyResidues<Primes>(sum.data(), after + target * Primes);
    }
};

// The slots [from, to) of the vector after the cell of the row.
template <std::size_t Primes, class Slots>
void sweepSlots(const Sweep& sweep, std::size_t row, Slots slots, std::size_t from, std::size_t to,
                const std::uint64_t* before, std::uint64_t* after) {
    const std::size_t next = (row + 1) % sweep.strip.movesByRow.size();
    std::array<std::uint64_t, Primes> p{};
    std::copy(sweep.primes.begin(), sweep.primes.begin() + Primes, p.begin());
    ResidueSlot<Primes> slot{p, before, after};
    pullSlots(sweep.plan, next, sweep.terms[row], slots, from, to, slot);
}

// The slots [from, to); a ranked plan's cursors go in cursorRoom (one per move and
// one more), given by the calling thread so that no thread of the team allocates.
template <std::size_t Primes>
void sweepRange(const Sweep& sweep, std::size_t row, std::size_t from, std::size_t to,
                const std::uint64_t* before, std::uint64_t* after, std::size_t* cursorRoom) {
    // A row without slots arrives as the range 0 to 0, and there is then no frontier at from to
    // read below.
    if (from == to) {
        return;
    }
    if (sweep.plan.dense) {
        sweepSlots<Primes>(sweep, row, DenseSlots{sweep.plan.largestRow}, from, to, before, after);
        return;
    }
    const std::size_t next = (row + 1) % sweep.strip.movesByRow.size();
    // Built from the part's own first target, so a part can begin in the middle of a row.
    const std::uint64_t firstCovered = (frontierAt(sweep.plan, next, from) << 1) | 1;
    sweepSlots<Primes>(
        sweep, row,
        RankedSlots(sweep.plan.frontiers[row], sweep.terms[row], firstCovered, cursorRoom), from,
        to, before, after);
}

// The kernel for the sweep's number of primes.
using RangeKernel = void (*)(const Sweep&, std::size_t, std::size_t, std::size_t,
                             const std::uint64_t*, std::uint64_t*, std::size_t*);

template <std::size_t... Counts>
RangeKernel kernelFor(std::size_t primes, std::index_sequence<Counts...>) {
    // The kernels fix the number of primes at compile time, while the request sets it at run time.
    // Three primes pick sweepRange<3>; zero, or more than largestPrimesPerSweep, leaves the
    // pointer null.
    RangeKernel kernel = nullptr;
    ((kernel = primes == Counts + 1 ? &sweepRange<Counts + 1> : kernel), ...);
    return kernel;
}

void sweepCell(const Sweep& sweep, std::size_t row, std::size_t threads,
               const std::uint64_t* before, std::uint64_t* after) {
    const std::size_t slots = rowSlots(sweep.plan, (row + 1) % sweep.strip.movesByRow.size());
    const std::size_t parts = std::clamp<std::size_t>(slots / slotsPerThread, 1, threads);
    const RangeKernel kernel =
        kernelFor(sweep.primes.size(), std::make_index_sequence<largestPrimesPerSweep>());
    const std::size_t perPart = sweep.terms[row].size() + 1;
    std::vector<std::size_t> cursors(parts * perPart);
    runParts(parts, [&](std::size_t part) {
        kernel(sweep, row, slots * part / parts, slots * (part + 1) / parts, before, after,
               cursors.data() + part * perPart);
    });
}

}  // namespace

std::vector<std::uint64_t> sweepResidues(const SweepRequest& request) {
    // A dense plan whose windows are too wide for blocks goes on to the loop below, where
    // DenseSlots serves it.
    if (request.plan->dense && blockedSweepFits(*request.strip)) {
        return sweepDenseResidues(request);
    }
    if (request.plan->streamed) {
        return sweepStreamedResidues(request);
    }
    const Sweep sweep = makeSweep(request);
    const std::size_t primes = request.primes.size();
    const std::size_t width = request.strip->movesByRow.size();
    // Sized for the largest row, so the same two vectors serve every row.
    std::vector<std::uint64_t> before(request.plan->largestRow * primes, 0);
    std::vector<std::uint64_t> after(request.plan->largestRow * primes, 0);
    std::vector<std::uint64_t> residues = firstResidues(request);
    // The sweep starts with nothing covered: the empty frontier, slot 0, has value 1 modulo each
    // prime and the other slots 0.
    std::fill(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(primes), 1);
    const std::size_t cells = width * static_cast<std::size_t>(request.length);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        if (request.stop != nullptr && request.stop->load()) {
            return {};
        }
        const std::size_t row = cell % width;
        sweepCell(sweep, row, std::max<std::size_t>(request.threads, 1), before.data(),
                  after.data());
        std::swap(before, after);
        // Slot 0 now counts the fillings with nothing reaching past this column, which is the
        // count for that length. At width 8, cell 15 is row 7 and closes column 2. The entry for
        // length 0 is not written here and stays as firstResidues gave it.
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
