// The counts of a tile set's rectangles that kelvorant-tiles' count modes print, for
// every front end (the command line, the MPI runner, the Python module): the widths
// swept and the lengths each is needed for, for a strip, the n × n squares or the
// table T(m, n); the counts cell by cell, every width planned before any is swept;
// and their lines "n a(n)" in the b-file form.
//
//   const RectangleCounts made =
//       countRectangles({&set.placements, {RectangleShape::squares, 0, 8, false}, {}});
//   if (made.outcome.done()) {
//       rectangleLines(request, made.layout, made.counts);   // "0 1\n1 1\n2 7\n..."
//   }
#pragma once

#include <gmpxx.h>

#include <string>
#include <vector>

#include "cell_transfer/cell_counts.h"
#include "runtime/run_outcome.h"
#include "tiles/placements.h"

enum class RectangleShape { strip, squares, table };

struct RectangleRequest {
    RectangleShape shape = RectangleShape::strip;
    int width = 0;   // the strip's width, the table's largest m; not read for the squares
    int length = 0;  // the strip's and the squares' N, the table's largest n
    bool cylinder = false;
    // The strip's and the squares' first n, 0 to length: only a(from) ... a(length) are
    // entries, so the squares sweep no width below it. Not read for the table.
    int from = 0;
};

// One count of the output, T(m, n), and the sweep that gives it.
struct RectangleEntry {
    int m = 0;
    int n = 0;
    int width = 0;  // 0: a rectangle with no cell, count 1
    int length = 0;
};

// One width to sweep and the longest length it is needed for.
struct WidthSweep {
    int width = 0;
    int length = 0;
};

struct RectangleLayout {
    // The strip's and the squares' n = from..N; the table's 1 <= m <= M, 1 <= n <= N by
    // antidiagonals (m + n ascending, then m).
    std::vector<RectangleEntry> entries;
    std::vector<WidthSweep> sweeps;     // ascending widths, each once
    bool quarterTurnSymmetric = false;  // T(m, n) = T(n, m): the narrower side is the width
    // The (m, n) looked at to lay the entries out: the layout's work, at most the
    // entries and one more per antidiagonal of a table.
    std::size_t steps = 0;
};

// Whether every placement turned a quarter is a placement of the same weight, so that
// T(m, n) = T(n, m).
bool closedUnderQuarterTurn(const std::vector<Placement>& placements);

// The entries and the sweeps of the request (symmetric where the placements are
// closed under the quarter turn and the request is not on a cylinder).
RectangleLayout rectangleLayout(const RectangleRequest& request,
                                const std::vector<Placement>& placements);

// (*counts)[w][n] = a(n) of the w × n rectangle (or cylinder), for the layout's
// sweeps; the other widths' rows are empty.
using WidthCounts = std::vector<std::vector<mpz_class>>;

// What a count tells its caller as it goes, on the calling thread; by default nothing.
class CountObserver {
  public:
    virtual ~CountObserver() = default;
    // The widest sweep's plan, once made, before anything is computed.
    virtual void planned(const CellCountPlan& widest);
    // Where the sweep of the width is.
    virtual void progress(int width, const CellProgress& progress);
};

// How the planned widths are swept: by default by runCellCounts on this process's
// threads; the MPI runner shares each width's primes out over the ranks of a job.
class WidthSweeper {
  public:
    virtual ~WidthSweeper() = default;
    // Told the outcome of this process's plan of a width (or of its reading of the
    // tiles), returns the outcome the run goes on with: done only when every process
    // planned it; an empty problem when the failure has been reported. By default the
    // plan's outcome as it is.
    virtual RunOutcome agree(const RunOutcome& planned);
    // a(0) ... a(length) of the planned width into *counts, or the outcome that ended
    // the sweep (an empty problem: it has been reported). Throws std::bad_alloc only.
    virtual RunOutcome sweep(const CellCountPlan& plan, const CellCountOptions& cells,
                             std::vector<mpz_class>* counts);
};

// One count: the placements, the rectangles asked for, and the threads, the limits
// and the stop of the cells' plans and sweeps (cells.progress is not called: the
// observer is told instead).
struct CountRequest {
    const std::vector<Placement>* placements = nullptr;
    RectangleRequest rectangles;
    CellCountOptions cells;
};

// The counts of a request and how the run ended.
struct RectangleCounts {
    RectangleLayout layout;
    WidthCounts counts;  // complete when outcome.done()
    RunOutcome outcome;
};

// The counts of the request's layout (rectangleLayout), the widest width planned (and
// refused, when it does not fit) before anything is computed, then each width planned
// and swept in turn, by the sweeper (null: this process's). The outcome: done; a limit
// (frontiers or memory, with planCellCounts' problem "width W: ..." and the limit's
// figure); out of memory ("width W: out of memory in the sweep, which counted on about
// N MiB"); stopped when request.cells.stop was set; failed with the problem of a strip
// that cannot be made, of a count that fails its check by the extra prime ("width W,
// a(n): ...", combineCellResidues), or with an empty problem when another process failed. Throws
// std::bad_alloc only from the planning.
RectangleCounts countRectangles(const CountRequest& request, CountObserver* observer = nullptr,
                                WidthSweeper* sweeper = nullptr);

// T(entry.m, entry.n) from the counts of its sweep.
const mpz_class& rectangleCount(const RectangleEntry& entry, const WidthCounts& counts);

// One line "n a(n)" per entry (for the table "k T(m, n)", k = 1, 2, ... along the
// antidiagonals), each ending with a line feed.
std::string rectangleLines(const RectangleRequest& request, const RectangleLayout& layout,
                           const WidthCounts& counts);

// What the plan found, as the count modes print it before the run: "width 8: 1234
// frontiers (dense, 256 slots), 3 primes, about 2 MiB (3 in flight: 24 bytes a slot,
// 1 vector)" (the primes a slot carries at once, the vectors of slots held at once).
std::string planFigures(const CellCountPlan& plan);
