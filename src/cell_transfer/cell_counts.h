// The exact weighted counts a(n) of the width × n rectangles by a tile set's
// placements, for n = 0..length, by the cell-by-cell transfer modulo word primes and
// the signed CRT. No matrix is stored: the work is cells × frontiers × moves, the
// memory two vectors of residues over the frontiers.
//
//   CellCountPlan plan;
//   if (planCellCounts(set.placements, 8, false, 8, {}, &plan, &problem)) {
//       std::vector<mpz_class> a;
//       runCellCounts(plan, {}, &a);   // 1, 1, 34, ...
//   }
//
// Every count is checked: the primes swept are one more than the bound on |a(n)| needs,
// and the count rebuilt from the others must have the last one's residue.
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"
#include "runtime/run_outcome.h"
#include "tiles/placements.h"

// Where a run is, for a progress line.
struct CellProgress {
    std::size_t cell = 0;  // the cells swept for the primes at hand
    std::size_t cells = 0;
    std::size_t primesDone = 0;
    std::size_t primes = 0;
};

// The primes of a plan swept so far and their residues: what a run resumed from a
// checkpoint need not sweep again.
struct SweptPrimes {
    std::vector<char> swept;              // swept[k]: the plan's k-th prime is done
    std::vector<std::uint64_t> residues;  // residues[n · primeCount + k], where swept[k]
};

struct CellCountOptions {
    std::size_t threads = 1;         // never changes a result
    std::uint64_t maxFrontiers = 0;  // 0: what the memory holds
    std::uint64_t memoryBytes = 0;   // what the run may use; 0: memoryBudget(0)
    bool rankedOnly = false;         // rank the frontiers even where a dense array would do
    // Called now and then on the calling thread.
    std::function<void(const CellProgress&)> progress;
    // When not null and set, the search and the sweep stop within a run of cells.
    const std::atomic<bool>* stop = nullptr;
    // Stream the frontiers (frontier_stream.h) whatever the set. Without it they are
    // streamed where every row has a one-cell move and the frontiers are too many bits
    // for a dense plan; otherwise searched and stored.
    bool streamedOnly = false;
    // runCellCounts only: the primes already swept for this plan (plan.primeCount flags,
    // (length + 1) · primeCount residues), which are not swept again. Null: none.
    const SweptPrimes* resumed = nullptr;
    // runCellCounts only: told after each batch of primes, with every prime swept so
    // far; one call at a time, from the thread that swept the batch.
    std::function<void(const SweptPrimes&)> primesSwept = nullptr;
};

struct CellCountPlan {
    CellStrip strip;
    FrontierPlan frontiers;
    int length = 0;
    // What the bound on |a(n)| needs and one more, the check prime, swept last.
    std::size_t primeCount = 0;
    std::size_t primesPerSweep = 0;  // what fits in the memory at once
    std::uint64_t memoryBytes = 0;   // the estimate of the run's peak memory (search or sweep)
    std::uint64_t memoryLimit = 0;   // what the run may use
    // The figures of the sweep's part of memoryBytes: the primes a slot carries at once
    // (the widest batch), the vectors of slots held at once (two, or one with the
    // blocked sweep's buffers, times the batches that go side by side), and what the
    // process held resident before the plan.
    std::size_t primesInFlight = 0;
    std::size_t vectorsInFlight = 0;
    std::uint64_t residentBefore = 0;
    // Done, or why planCellCounts refused: the limit (frontiers or memory) and its
    // figure, the stop, or a failure of the strip (a placement that reaches too far);
    // the problem is the one planCellCounts gives.
    RunOutcome outcome;
};

// The largest length and width a plan takes.
inline constexpr int largestCountLength = 1000000;
inline constexpr int largestCountWidth = 64;

// Plans the counts of the width × n rectangles (or cylinders) for n = 0..length: the
// moves, the frontiers, the primes and the memory. A streamed plan's frontiers are
// counted by a merge of the rows without residues, exact for the run (see
// planStreamedFrontiers); the memory is then that of the two live rows. False, with the problem and the
// figures reached, when the frontiers or the memory pass the limits, or "stopped"
// when options.stop was set; nothing is computed then. width from 1 to largestCountWidth, length
// from 0 to largestCountLength.
bool planCellCounts(const std::vector<Placement>& placements, int width, bool cylinder,
                    int length, const CellCountOptions& options, CellCountPlan* plan,
                    std::string* problem);

// As planCellCounts, for a strip whose moves are made elsewhere (a board's cells as
// the rows of one column, say): the frontiers, the primes and the memory of
// a(0) ... a(length). Its problems name no width.
bool planStripCounts(CellStrip strip, int length, const CellCountOptions& options,
                     CellCountPlan* plan, std::string* problem);

// a(0) ... a(length) of the plan into *counts, exact and checked. Done; stopped when
// options.stop was set; failed with the problem of combineCellResidues when a count
// fails its check; *counts is empty unless done. Throws std::bad_alloc only, when the
// memory the plan counted on cannot be had. The same as combineCellResidues of
// runCellResidues over all the plan's primes.
RunOutcome runCellCounts(const CellCountPlan& plan, const CellCountOptions& options,
                         std::vector<mpz_class>* counts);

// What two runs of a plan must agree on for their residues to be combined: the strip,
// its frontiers, the length and the primes (neither the threads nor the memory).
std::uint64_t cellPlanDigest(const CellCountPlan& plan);

// The plan's primes, plan.primeCount of them, in the order the residues take them.
std::vector<std::uint64_t> cellCountPrimes(const CellCountPlan& plan);

// The residues of a(0) ... a(length) modulo the plan's primes first to last - 1 (of
// cellCountPrimes), swept in batches as even as primesPerSweep allows:
// (*residues)[n · (last - first) + k - first]. False when options.stop was set.
// first <= last <= plan.primeCount. Throws std::bad_alloc only.
bool runCellResidues(const CellCountPlan& plan, std::size_t first, std::size_t last,
                     const CellCountOptions& options, std::vector<std::uint64_t>* residues);

// a(0) ... a(length) into *counts from the residues modulo every prime of the plan,
// residues[n · plan.primeCount + k], by the signed CRT over all primes but the last on
// `threads` threads, each count then reduced modulo the last prime and compared with
// its residue there. False on the first mismatch (the smallest n), with the problem
// "width W, a(n): ... the check prime P ..." and *counts empty: a count that fails is
// never given out.
bool combineCellResidues(const CellCountPlan& plan, const std::vector<std::uint64_t>& residues,
                         std::size_t threads, std::vector<mpz_class>* counts,
                         std::string* problem);

// What the plan found: "1,234 frontiers (dense, 256 slots), 3 primes, about 2 MiB
// (3 in flight: 24 bytes a slot, 1 vector)" (the primes a slot carries at once, the
// vectors of slots held at once).
std::string cellPlanFigures(const CellCountPlan& plan);
