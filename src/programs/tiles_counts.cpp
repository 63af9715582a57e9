#include "programs/tiles_counts.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <vector>

#include "cell_transfer/cell_counts.h"
#include "runtime/processor_count.h"
#include "runtime/progress.h"
#include "tiles/tiles.h"

namespace {

constexpr const char* program = "kelvorant-tiles";
constexpr int faultStatus = 1;
constexpr int usageStatus = 64;
constexpr long largestThreads = 1024;

enum class CountMode { strip, squares, table };

struct CountArguments {
    CountMode mode = CountMode::strip;
    tiles::TileFlags flags;
    int length = 0;  // --count N, --squares N, the N of --table M N
    int width = 0;   // WIDTH of --count, the M of --table
    std::string tilePath;
    std::string bfilePath;  // empty: the standard output
    std::size_t threads = 0;
    std::uint64_t maxFrontiers = 0;
};

struct CountFault {
    int status;
    std::string message;
};

// The options the count modes share with the other modes, and their own.
enum {
    turnOption = 1,
    mirrorOption,
    cylinderOption,
    countOption,
    squaresOption,
    tableOption,
    bfileOption,
    threadsOption,
    maxStatesOption,
    listOption,
    sampleOption,
    seedOption,
    svgOption
};

const option countOptions[] = {{"turn", no_argument, nullptr, turnOption},
                               {"mirror", no_argument, nullptr, mirrorOption},
                               {"cylinder", no_argument, nullptr, cylinderOption},
                               {"count", required_argument, nullptr, countOption},
                               {"squares", required_argument, nullptr, squaresOption},
                               {"table", required_argument, nullptr, tableOption},
                               {"bfile", required_argument, nullptr, bfileOption},
                               {"threads", required_argument, nullptr, threadsOption},
                               {"max-states", required_argument, nullptr, maxStatesOption},
                               {"list", no_argument, nullptr, listOption},
                               {"sample", required_argument, nullptr, sampleOption},
                               {"seed", required_argument, nullptr, seedOption},
                               {"svg", required_argument, nullptr, svgOption},
                               {nullptr, 0, nullptr, 0}};

CountFault usage(const std::string& problem) {
    return {usageStatus, problem};
}

template <class Integer>
bool parseWhole(const char* text, Integer& value) {
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc{} && at == end && *text != '\0';
}

// A whole number from least to most, or the usage fault naming what it is.
bool parseBounded(const char* text, long least, long most, const std::string& what, long* value,
                  CountFault* fault) {
    if (parseWhole(text, *value) && *value >= least && *value <= most) {
        return true;
    }
    *fault = usage(what + " '" + text + "' is not a whole number from " + std::to_string(least) +
                   " to " + std::to_string(most));
    return false;
}

bool setMode(CountArguments& a, bool& modeGiven, CountMode mode, const char* flag,
             CountFault* fault) {
    if (modeGiven) {
        *fault = usage(std::string(flag) + " goes with none of --count, --squares, --table");
        return false;
    }
    modeGiven = true;
    a.mode = mode;
    return true;
}

// --count N, --squares N or --table M; false with the usage fault.
bool takeModeOption(int code, CountArguments& a, bool& modeGiven, CountFault* fault) {
    const char* flag = code == countOption     ? "--count"
                       : code == squaresOption ? "--squares"
                                               : "--table";
    const CountMode mode = code == countOption     ? CountMode::strip
                           : code == squaresOption ? CountMode::squares
                                                   : CountMode::table;
    const long most = code == countOption ? largestCountLength : largestCountWidth;
    long value = 0;
    if (!setMode(a, modeGiven, mode, flag, fault) ||
        !parseBounded(optarg, 0, most, flag, &value, fault)) {
        return false;
    }
    (code == tableOption ? a.width : a.length) = static_cast<int>(value);
    return true;
}

// --threads N or --max-states N; false with the usage fault.
bool takeLimitOption(int code, CountArguments& a, CountFault* fault) {
    long value = 0;
    if (code == threadsOption) {
        if (!parseBounded(optarg, 1, largestThreads, "--threads", &value, fault)) {
            return false;
        }
        a.threads = static_cast<std::size_t>(value);
        return true;
    }
    if (!parseWhole(optarg, a.maxFrontiers) || a.maxFrontiers < 1) {
        *fault = usage("--max-states '" + std::string(optarg) +
                       "': the limit must be an integer from 1 up");
        return false;
    }
    return true;
}

// One option of the command line; false with the usage fault.
bool takeOption(int code, const char* spelled, CountArguments& a, bool& modeGiven,
                CountFault* fault) {
    switch (code) {
        case turnOption:
            a.flags.turn = true;
            return true;
        case mirrorOption:
            a.flags.mirror = true;
            return true;
        case cylinderOption:
            a.flags.cylinder = true;
            return true;
        case countOption:
        case squaresOption:
        case tableOption:
            return takeModeOption(code, a, modeGiven, fault);
        case bfileOption:
            a.bfilePath = optarg;
            return true;
        case threadsOption:
        case maxStatesOption:
            return takeLimitOption(code, a, fault);
        case listOption:
        case sampleOption:
        case seedOption:
        case svgOption: {
            const char* names[] = {"--list", "--sample", "--seed", "--svg"};
            *fault = usage(std::string(names[code - listOption]) +
                           " does not go with --count, --squares or --table");
            return false;
        }
        default:
            *fault = usage(std::string("unknown option '") + spelled + "'");
            return false;
    }
}

// TILES, and WIDTH for --count, N for --table.
bool takePositionals(int rest, char** at, CountArguments& a, CountFault* fault) {
    const int wanted = a.mode == CountMode::squares ? 1 : 2;
    if (rest != wanted) {
        const std::string form = a.mode == CountMode::strip     ? "--count N TILES WIDTH"
                                 : a.mode == CountMode::squares ? "--squares N TILES"
                                                                : "--table M N TILES";
        *fault = usage(std::string(a.mode == CountMode::squares && rest == 2
                                       ? "--squares takes no WIDTH: the square's side is n"
                                       : "wrong number of arguments") +
                       " (" + form + ")");
        return false;
    }
    long value = 0;
    if (a.mode == CountMode::table) {
        if (!parseBounded(at[0], 0, largestCountLength, "--table's N", &value, fault)) {
            return false;
        }
        a.length = static_cast<int>(value);
        a.tilePath = at[1];
        return true;
    }
    a.tilePath = at[0];
    if (a.mode == CountMode::strip) {
        if (!parseBounded(at[1], 1, largestCountWidth, "the width", &value, fault)) {
            return false;
        }
        a.width = static_cast<int>(value);
    }
    return true;
}

bool parseCountArguments(int argc, char** argv, CountArguments* a, CountFault* fault) {
    bool modeGiven = false;
    opterr = 0;
    optind = 1;
    int code = 0;
    while ((code = getopt_long(argc, argv, "+", countOptions, nullptr)) != -1) {
        if (code == '?' || code == ':') {
            *fault = usage(std::string("unknown option or missing value '") + argv[optind - 1] +
                           "'");
            return false;
        }
        if (!takeOption(code, argv[optind - 1], *a, modeGiven, fault)) {
            return false;
        }
    }
    if (!takePositionals(argc - optind, argv + optind, *a, fault)) {
        return false;
    }
    if (a->threads == 0) {
        a->threads = static_cast<std::size_t>(allowedProcessorCount());
    }
    return true;
}

bool readTileFile(const std::string& path, std::string* text, CountFault* fault) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        *fault = {faultStatus, path + ": cannot be read (" +
                                   (S_ISDIR(info.st_mode) ? std::string("it is a folder")
                                                          : std::strerror(errno)) +
                                   ")"};
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        *fault = {faultStatus, path + ": cannot be read"};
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
    int width = 0;   // 0: the empty rectangle, count 1
    int length = 0;
};

// Whether every placement turned a quarter is a placement of the same weight, so that
// T(m, n) = T(n, m).
bool closedUnderQuarterTurn(const std::vector<tiles::Placement>& placements) {
    std::vector<tiles::Tile> turned;
    for (const tiles::Placement& p : placements) {
        tiles::Tile tile;
        tile.weight = p.weight;
        for (const tiles::Cell& c : p.cells) {
            tile.cells.push_back({c.column, p.rows - 1 - c.row});
        }
        turned.push_back(tile);
    }
    const std::vector<tiles::Placement> images = tiles::makePlacements(turned, {});
    if (images.size() != placements.size()) {
        return false;
    }
    for (const tiles::Placement& image : images) {
        bool found = false;
        for (const tiles::Placement& p : placements) {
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
           " frontiers (" + (plan.frontiers.dense ? "dense" : "ranked") + ", " +
           std::to_string(plan.frontiers.largestRow) + " slots), " +
           std::to_string(plan.primeCount) + (plan.primeCount == 1 ? " prime" : " primes") + ", about " + std::to_string(mebibytes) +
           " MiB\n";
}

bool planWidth(const CountArguments& a, const tiles::TileSet& set, const WidthRun& run,
               CellCountPlan* plan, CountFault* fault) {
    std::string problem;
    if (!planCellCounts(set.placements, run.width, a.flags.cylinder, run.length,
                        countOptionsOf(a), plan, &problem)) {
        *fault = {faultStatus, a.tilePath + ": " + problem};
        return false;
    }
    return true;
}

// The counts of every width run, the widest planned (and refused, when it does not
// fit) before anything is computed.
bool countWidths(const CountArguments& a, const tiles::TileSet& set,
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
        (*counts)[static_cast<std::size_t>(run.width)] = runCellCounts(plan, options);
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
            e.width == 0 ? "1"
                         : counts[static_cast<std::size_t>(e.width)]
                                 [static_cast<std::size_t>(e.length)].get_str();
        const std::size_t label = a.mode == CountMode::table ? index++
                                                             : static_cast<std::size_t>(e.n);
        text += std::to_string(label) + " " + value + "\n";
    }
    return text;
}

bool writeAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(descriptor, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The text into the file through a temporary file beside it and a rename, so that an
// existing file is replaced only by a whole new one and a fault leaves none.
bool writeBfile(const std::string& path, const std::string& text, CountFault* fault) {
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    bool written = descriptor >= 0;
    if (written) {
        const mode_t mask = umask(0);
        umask(mask);
        written = fchmod(descriptor, 0666 & ~mask) == 0 && writeAll(descriptor, text);
        written = close(descriptor) == 0 && written;
        written = written && std::rename(temporary.c_str(), path.c_str()) == 0;
    }
    if (!written) {
        const int error = errno;
        if (descriptor >= 0) {
            std::remove(temporary.c_str());
        }
        *fault = {faultStatus, path + ": cannot be written (" + std::strerror(error) + ")"};
    }
    return written;
}

bool readSet(const CountArguments& a, tiles::TileSet* set, bool* symmetric, CountFault* fault) {
    std::string text;
    if (!readTileFile(a.tilePath, &text, fault)) {
        return false;
    }
    try {
        *set = tiles::readTileSet(text, a.flags);
        *symmetric = !a.flags.cylinder && closedUnderQuarterTurn(set->placements);
    } catch (const tiles::TilesError& e) {
        *fault = {faultStatus, a.tilePath +
                                   (e.line > 0 ? ": line " + std::to_string(e.line) : "") +
                                   ": " + e.what()};
        return false;
    }
    return true;
}

bool runCounts(const CountArguments& a, CountFault* fault) {
    tiles::TileSet set;
    bool symmetric = false;
    if (!readSet(a, &set, &symmetric, fault)) {
        return false;
    }
    const std::vector<Entry> entries = entriesOf(a, symmetric);
    std::vector<std::vector<mpz_class>> counts;
    if (!countWidths(a, set, widthRuns(entries), &counts, fault)) {
        return false;
    }
    const std::string text = outputText(a, entries, counts);
    if (!a.bfilePath.empty()) {
        return writeBfile(a.bfilePath, text, fault);
    }
    if (!writeAll(STDOUT_FILENO, text)) {
        *fault = {faultStatus, std::string("standard output: cannot be written (") +
                                   std::strerror(errno) + ")"};
        return false;
    }
    return true;
}

}  // namespace

bool isCountMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            return false;
        }
        for (const char* flag : {"--count", "--squares", "--table"}) {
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
        fault = {faultStatus, "out of memory"};
    }
    std::cerr << program << ": " << fault.message << "\n";
    if (fault.status == usageStatus) {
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
           "  --bfile FILE      write the lines to FILE (through a temporary file and a\n"
           "                    rename) instead of the standard output\n"
           "  --threads N       compute on N threads, 1 to 1024 (default: every processor\n"
           "                    this process may use); the counts never depend on it\n"
           "  --max-states N    with a count: stop past N frontiers (default: what fits)\n"
           "A count mode's usage error exits with status 64.\n";
}
