#include "programs/tiles_counts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <vector>

#include "cell_transfer/cell_counts.h"
#include "output/output_file.h"
#include "programs/tiles_count_arguments.h"
#include "programs/tiles_growth.h"
#include "runtime/progress.h"
#include "tiles/tiles.h"

namespace {

constexpr const char* program = "kelvorant-tiles";

bool readTileFile(const std::string& path, std::string* text, CountFault* fault) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        *fault = {countFaultStatus, path + ": cannot be read (" +
                                        (S_ISDIR(info.st_mode) ? std::string("it is a folder")
                                                               : std::strerror(errno)) +
                                        ")"};
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        *fault = {countFaultStatus, path + ": cannot be read"};
        return false;
    }
    return true;
}

// One rectangle width to sweep and the longest length it is needed for.
struct WidthRun {
    int width = 0;
    int length = 0;
};

// The entries (m, n) in output order and each with the width that gives it.
struct Entry {
    int m = 0;
    int n = 0;
    int width = 0;  // 0: the empty rectangle, count 1
    int length = 0;
};

// Whether every placement turned a quarter is a placement of the same weight, so that
// T(m, n) = T(n, m).
bool closedUnderQuarterTurn(const std::vector<Placement>& placements) {
    std::vector<Tile> turned;
    for (const Placement& p : placements) {
        Tile tile;
        tile.weight = p.weight;
        for (const TileCell& c : p.cells) {
            tile.cells.push_back({c.column, p.rows - 1 - c.row});
        }
        turned.push_back(tile);
    }
    std::vector<Placement> images;
    TileFault fault;
    if (!makePlacements(turned, {}, images, &fault)) {
        return false;  // a weight sum out of range: no symmetry is claimed
    }
    if (images.size() != placements.size()) {
        return false;
    }
    for (const Placement& image : images) {
        bool found = false;
        for (const Placement& p : placements) {
            found = found || (p.cells == image.cells && p.weight == image.weight);
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

std::vector<Entry> entriesOf(const CountArguments& a, bool symmetric) {
    std::vector<Entry> entries;
    auto add = [&](int m, int n) {
        const bool swap = symmetric && n < m;  // the narrower side as the width
        const int width = swap ? n : m;
        const int length = swap ? m : n;
        entries.push_back({m, n, width == 0 || length == 0 ? 0 : width, length});
    };
    if (a.mode == CountMode::strip) {
        for (int n = 0; n <= a.length; ++n) {
            entries.push_back({a.width, n, a.width, n});
        }
    } else if (a.mode == CountMode::squares) {
        for (int n = 0; n <= a.length; ++n) {
            add(n, n);
        }
    } else {
        for (int d = 2; d <= a.width + a.length; ++d) {
            for (int m = 1; m < d; ++m) {
                if (m <= a.width && d - m <= a.length) {
                    add(m, d - m);
                }
            }
        }
    }
    return entries;
}

std::vector<WidthRun> widthRuns(const std::vector<Entry>& entries) {
    std::vector<WidthRun> runs;
    for (const Entry& e : entries) {
        if (e.width == 0) {
            continue;
        }
        if (static_cast<int>(runs.size()) < e.width) {
            runs.resize(static_cast<std::size_t>(e.width));
        }
        WidthRun& run = runs[static_cast<std::size_t>(e.width - 1)];
        run.width = e.width;
        run.length = std::max(run.length, e.length);
    }
    std::erase_if(runs, [](const WidthRun& r) { return r.width == 0; });
    return runs;
}

CellCountOptions countOptionsOf(const CountArguments& a) {
    CellCountOptions options;
    options.threads = a.threads;
    options.maxFrontiers = a.maxFrontiers;
    return options;
}

std::string figuresLine(const CountArguments& a, const CellCountPlan& plan) {
    const std::uint64_t mebibytes = (plan.memoryBytes + (1 << 20) - 1) >> 20;
    return std::string(program) + ": " + a.tilePath + ", width " +
           std::to_string(plan.strip.width) + ": " + std::to_string(plan.frontiers.total) +
           " frontiers (" + (plan.frontiers.dense      ? "dense"
                                        : plan.frontiers.streamed ? "streamed"
                                                                  : "ranked") + ", " +
           std::to_string(plan.frontiers.largestRow) + " slots), " +
           std::to_string(plan.primeCount) + (plan.primeCount == 1 ? " prime" : " primes") +
           ", about " + std::to_string(mebibytes) + " MiB\n";
}

bool planWidth(const CountArguments& a, const TileSet& set, const WidthRun& run,
               CellCountPlan* plan, CountFault* fault) {
    std::string problem;
    if (!planCellCounts(set.placements, run.width, a.flags.cylinder, run.length, countOptionsOf(a),
                        plan, &problem)) {
        *fault = {countFaultStatus, a.tilePath + ": " + problem};
        return false;
    }
    return true;
}

// The counts of every width run, the widest planned (and refused, when it does not
// fit) before anything is computed.
bool countWidths(const CountArguments& a, const TileSet& set,
                 const std::vector<WidthRun>& runs, std::vector<std::vector<mpz_class>>* counts,
                 CountFault* fault) {
    counts->assign(runs.empty() ? 0 : static_cast<std::size_t>(runs.back().width) + 1, {});
    CellCountPlan widest;
    if (!runs.empty()) {
        if (!planWidth(a, set, runs.back(), &widest, fault)) {
            return false;
        }
        std::cerr << figuresLine(a, widest);
    }
    ProgressLine line = startProgress(STDERR_FILENO);
    for (const WidthRun& run : runs) {
        CellCountPlan narrower;
        const bool isWidest = run.width == runs.back().width;
        if (!isWidest && !planWidth(a, set, run, &narrower, fault)) {
            return false;
        }
        const CellCountPlan& plan = isWidest ? widest : narrower;
        CellCountOptions options = countOptionsOf(a);
        options.progress = [&](const CellProgress& p) {
            const std::string label =
                "width " + std::to_string(run.width) + ", column " +
                std::to_string(p.cell / static_cast<std::size_t>(run.width) + 1) + ", primes " +
                std::to_string(p.primesDone) + " of " + std::to_string(p.primes) + " done, cell";
            updateProgress(line, static_cast<std::int32_t>(p.cell),
                           static_cast<std::int32_t>(p.cells), ProgressClock::now(), label);
        };
        try {
            (*counts)[static_cast<std::size_t>(run.width)] = runCellCounts(plan, options);
        } catch (const std::bad_alloc&) {
            clearProgress(line);
            *fault = {countFaultStatus, a.tilePath + ": width " + std::to_string(run.width) +
                                            ": out of memory in the sweep, which counted on "
                                            "about " +
                                            std::to_string((plan.memoryBytes + (1 << 20) - 1) >> 20) +
                                            " MiB"};
            return false;
        }
    }
    clearProgress(line);
    return true;
}

std::string outputText(const CountArguments& a, const std::vector<Entry>& entries,
                       const std::vector<std::vector<mpz_class>>& counts) {
    std::string text;
    std::size_t index = 1;
    for (const Entry& e : entries) {
        const std::string value =
            e.width == 0
                ? "1"
                : counts[static_cast<std::size_t>(e.width)][static_cast<std::size_t>(e.length)]
                      .get_str();
        const std::size_t label =
            a.mode == CountMode::table ? index++ : static_cast<std::size_t>(e.n);
        text += std::to_string(label) + " " + value + "\n";
    }
    return text;
}

// The text into the b-file (through the output writer: a temporary file and a rename,
// nothing left behind on a fault, the tile file refused as the output), or onto the
// standard output.
bool writeCounts(const CountArguments& a, const std::string& text, CountFault* fault) {
    std::string problem;
    if (!a.bfilePath.empty()) {
        if (!writeWholeOutput(a.bfilePath, text, {a.tilePath}, nullptr, &problem)) {
            *fault = {countFaultStatus, a.bfilePath + ": cannot be written (" + problem + ")"};
            return false;
        }
        return true;
    }
    OutputFile out;
    openStandardOutput(out, nullptr);
    if (!writeOutput(out, text, &problem) || !commitOutput(out, &problem)) {
        *fault = {countFaultStatus, "standard output: cannot be written (" + problem + ")"};
        return false;
    }
    return true;
}

bool readSet(const CountArguments& a, TileSet* set, bool* symmetric, CountFault* fault) {
    std::string text;
    if (!readTileFile(a.tilePath, &text, fault)) {
        return false;
    }
    TileFault tileFault;
    if (!readTileSet(text, a.flags, *set, &tileFault)) {
        *fault = {countFaultStatus,
                  a.tilePath + (tileFault.line > 0 ? ": line " + std::to_string(tileFault.line) : "") +
                      ": " + tileFault.problem};
        return false;
    }
    *symmetric = !a.flags.cylinder && closedUnderQuarterTurn(set->placements);
    return true;
}

bool runCounts(const CountArguments& a, CountFault* fault) {
    TileSet set;
    bool symmetric = false;
    if (!readSet(a, &set, &symmetric, fault)) {
        return false;
    }
    if (a.mode == CountMode::growth) {
        std::string text;
        return growthText(a, set, &text, fault) && writeCounts(a, text, fault);
    }
    const std::vector<Entry> entries = entriesOf(a, symmetric);
    std::vector<std::vector<mpz_class>> counts;
    if (!countWidths(a, set, widthRuns(entries), &counts, fault)) {
        return false;
    }
    return writeCounts(a, outputText(a, entries, counts), fault);
}

}  // namespace

bool isCountMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            return false;
        }
        for (const char* flag : {"--count", "--squares", "--table", "--growth"}) {
            if (word == flag || word.starts_with(std::string(flag) + "=")) {
                return true;
            }
        }
    }
    return false;
}

int runCountMode(int argc, char** argv) {
    CountArguments arguments;
    CountFault fault;
    try {
        if (parseCountArguments(argc, argv, &arguments, &fault) && runCounts(arguments, &fault)) {
            return 0;
        }
    } catch (const std::bad_alloc&) {
        fault = {countFaultStatus, "out of memory"};
    }
    std::cerr << program << ": " << fault.message << "\n";
    if (fault.status == usageErrorStatus) {
        std::cerr << "Try '" << program << " --help'.\n";
    }
    return fault.status;
}

std::string countModeHelp() {
    return "\n"
           "Counts, cell by cell, with no system (one line 'n a(n)' each, the b-file form):\n"
           "  --count N         a(n) of the WIDTH x n rectangle for n = 0..N (N to 1000000):\n"
           "                    kelvorant-tiles --count N [OPTIONS] TILES WIDTH\n"
           "  --squares N       a(n) of the n x n square for n = 0..N (N to 64):\n"
           "                    kelvorant-tiles --squares N [OPTIONS] TILES\n"
           "  --table M N       T(m, n) of the m x n rectangle, 1 <= m <= M (M to 64),\n"
           "                    1 <= n <= N, by antidiagonals (m + n ascending, then m):\n"
           "                    kelvorant-tiles --table M N [OPTIONS] TILES\n"
           "  --growth          the growth rate L (a(n) ~ C L^n) of the WIDTH x n rectangles\n"
           "                    as a proven interval 'Growth rate: LOW .. HIGH' (positive\n"
           "                    weights only): kelvorant-tiles --growth [OPTIONS] TILES WIDTH\n"
           "  --bfile FILE      write the lines to FILE (through a temporary file and a\n"
           "                    rename) instead of the standard output\n"
           "  --threads N       compute on N threads, 1 to 1024 (default: every processor\n"
           "                    this process may use); the counts never depend on it\n"
           "  --max-states N    with a count: stop past N frontiers (default: what fits)\n"
           "A count mode's usage error exits with status 64.\n";
}
