// The counts of a tile set's rectangles that kelvorant-tiles' count modes print, for
// every front end (the command line, the MPI runner, the Python module): the widths
// swept and the lengths each is needed for, for a strip, the n × n squares or the
// table T(m, n); the counts cell by cell, every width planned before any is swept;
// and their lines "n a(n)" in the b-file form.
//
//   RectangleRequest request{RectangleShape::squares, 0, 8, false};
//   RectangleLayout layout = rectangleLayout(request, set.placements);
//   WidthCounts counts;
//   if (countRectangles(set.placements, request, layout, {}, &counts, &problem)) {
//       rectangleLines(request, layout, counts);   // "0 1\n1 1\n2 7\n..."
//   }
#pragma once

#include <gmpxx.h>

#include <functional>
#include <string>
#include <vector>

#include "cell_transfer/cell_counts.h"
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
};

// Whether every placement turned a quarter is a placement of the same weight, so that
// T(m, n) = T(n, m).
bool closedUnderQuarterTurn(const std::vector<Placement>& placements);

// The entries and the sweeps of the request (symmetric where the placements are
// closed under the quarter turn and the request is not on a cylinder).
RectangleLayout rectangleLayout(const RectangleRequest& request,
                                const std::vector<Placement>& placements);

struct RectangleCountOptions {
    CellCountOptions cells;  // the threads, the limits, the stop; its progress is not called
    // Told the widest sweep's plan once it is made, before anything is computed.
    std::function<void(const CellCountPlan& widest)> planned;
    // Told, on the calling thread, where the sweep of the width is.
    std::function<void(int width, const CellProgress& progress)> progress;
    // Where several processes share the run: told whether this process planned a
    // width (with its problem when not), it returns whether every process did. False
    // ends the run with an empty problem: the failure has been reported. Null: the
    // plan's own outcome.
    std::function<bool(bool planned, const std::string& problem)> agree;
    // Sweeps a planned width in place of runCellCounts: a(0) ... a(length), or false
    // with the problem (empty: it has been reported). Null: runCellCounts.
    std::function<bool(const CellCountPlan& plan, const CellCountOptions& cells,
                       std::vector<mpz_class>* counts, std::string* problem)>
        sweep;
};

// (*counts)[w][n] = a(n) of the w × n rectangle (or cylinder), for the layout's
// sweeps; the other widths' rows are empty.
using WidthCounts = std::vector<std::vector<mpz_class>>;

// The counts of the layout's sweeps, the widest planned (and refused, when it does not
// fit) before anything is computed, then each width planned and swept in turn. False
// with the problem of planCellCounts ("width W: ...") when a width passes the limits,
// "width W: out of memory in the sweep, ..." when the sweep cannot have the memory
// its plan counted on, "width W, a(n): ..." when a count fails its check by the extra
// prime (combineCellResidues), "stopped" when options.cells.stop was set, or an empty problem
// when options.agree said another process failed. Throws std::bad_alloc only from
// the planning.
bool countRectangles(const std::vector<Placement>& placements, const RectangleRequest& request,
                     const RectangleLayout& layout, const RectangleCountOptions& options,
                     WidthCounts* counts, std::string* problem);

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
