/*
 * Checks the text of one option at a time, stores it in TilesArguments, and holds the tables of
 * options, modes and help lines for both programs. A caller reaches an option's row through the
 * accessors at the end and calls its take function, which either fills a field and returns true or
 * puts a message in *problem and returns false. A take function sees its own value alone, so rules
 * that join two options are not checked here. Fields are shared: --count, --squares and --sample
 * write length, --table and --entropy write width, and the chosen mode decides how the number is
 * read.
 */
#include "programs/tiles/tiles_options.h"

#include <algorithm>
#include <array>

#include "cell_transfer/cell_counts.h"
#include "programs/tiles/whole_number.h"
#include "runtime/processor_count.h"

namespace {

// Bounds the number typed after --by-tile, not the tiles in TILES, whose number is unknown while
// options are read.
constexpr long largestTileNumber = 1000000;
// 31 days, that is 2678400 seconds. The help line of --checkpoint-every spells the figure out, so
// the two change together.
constexpr long largestCheckpointSeconds = 31 * 24 * 3600;

// Stores a path without opening or looking for the file. On false, *to keeps what it held.
bool takeFileName(const char* name, const char* value, std::string* to, std::string* problem) {
    // An empty path has to be refused because an empty field stands for an option not given:
    // parseOnRanks, for one, tests checkpointPath.empty() to learn whether --checkpoint was used.
    if (*value == '\0') {
        *problem = std::string(name) + " '': the file name is empty";
        return false;
    }
    *to = value;
    return true;
}

bool takeCount(const char* value, TilesArguments& a, std::string* problem) {
    return takeWholeFromTo("--count", value, 0, largestCountLength, &a.length, problem);
}

// N is a width as well as a length here, so the limit is largestCountWidth although the value
// lands in length: --squares 100 is refused where --count 100 passes.
bool takeSquares(const char* value, TilesArguments& a, std::string* problem) {
    return takeWholeFromTo("--squares", value, 0, largestCountWidth, &a.length, problem);
}

// Takes M alone, although the help shows the value as "M N". N is the first argument after the
// options, the Kind::length of the table row in modeRows, so in "--table 3 5 TILES" this function
// sees "3".
bool takeTable(const char* value, TilesArguments& a, std::string* problem) {
    return takeWholeFromTo("--table", value, 0, largestCountWidth, &a.width, problem);
}

// The range starts at 1, not at 0 as for --table, because the figures run over widths 1 to
// MAXWIDTH and 0 would leave no strip to compute.
bool takeEntropy(const char* value, TilesArguments& a, std::string* problem) {
    return takeWholeFromTo("--entropy", value, 1, largestCountWidth, &a.width, problem);
}

// K has a field of its own so that the cylinders can go on to a circumference other than the
// MAXWIDTH held in width.
bool takeEntropyCylinders(const char* value, TilesArguments& a, std::string* problem) {
    return takeWholeFromTo("--entropy-cylinders", value, 1, largestCountWidth, &a.cylinderWidth,
                           problem);
}

bool takeSample(const char* value, TilesArguments& a, std::string* problem) {
    std::uint64_t length = 0;
    // The order matters: length is compared with the range only once parseWhole has succeeded.
    if (!parseWhole(value, length) || length < 1 || length > longestSampleLength) {
        *problem = "--sample '" + std::string(value) +
                   "': the length must be an integer from 1 to " +
                   std::to_string(longestSampleLength);
        return false;
    }
    // Narrowed only after the range check. Parsing into 64 bits lets a number too large for an int
    // meet the limit instead of wrapping: 4294967297 cut to 32 bits would pass as a length of 1.
    a.length = static_cast<int>(length);
    return true;
}

// No range check follows the parse, since the range in the message is exactly that of an unsigned
// 64-bit number, up to 2^64 - 1.
bool takeSeed(const char* value, TilesArguments& a, std::string* problem) {
    if (!parseWhole(value, a.seed)) {
        *problem = "--seed '" + std::string(value) +
                   "': the seed must be an integer from 0 to 18446744073709551615";
        return false;
    }
    return true;
}

// Serves both --svg rows, the one of --sample and the one of --entropy. Their mode sets do not
// overlap, so svgPath has one meaning in a run.
bool takeSvg(const char* value, TilesArguments& a, std::string* problem) {
    return takeFileName("--svg", value, &a.svgPath, problem);
}

bool takeBfile(const char* value, TilesArguments& a, std::string* problem) {
    return takeFileName("--bfile", value, &a.bfilePath, problem);
}

// Serves the two --max-states rows, for profile states and for frontiers. The number is parsed
// straight into the field and checked afterwards, so a refused 0 is already stored: after a false
// return the arguments are not to be used.
bool takeMaxStates(const char* value, TilesArguments& a, std::string* problem) {
    if (!parseWhole(value, a.maxStates) || a.maxStates < 1) {
        *problem =
            "--max-states '" + std::string(value) + "': the limit must be an integer from 1 up";
        return false;
    }
    return true;
}

bool takeThreads(const char* value, TilesArguments& a, std::string* problem) {
    return takeWholeFromTo("--threads", value, 1, maximumThreadCount, &a.threads, problem);
}

// The upper limit is that of --count, also under --squares. That K is at most N cannot be tested
// here, because --from may come before the option that sets N.
bool takeFrom(const char* value, TilesArguments& a, std::string* problem) {
    return takeWholeFromTo("--from", value, 0, largestCountLength, &a.from, problem);
}

// A whole number of bytes, or of KiB, MiB, GiB or TiB with the suffix K, M, G or T, at
// least 1 MiB.
bool takeMaxMemory(const char* value, TilesArguments& a, std::string* problem) {
    std::string digits = value;
    // A letter's place in this string gives its power of 1024, so the order is part of the
    // calculation.
    const std::string suffixes = "KMGT";
    int shift = 0;
    // The test for an empty string comes first because back() needs at least one character. A
    // lower-case letter is not a suffix and stays among the digits.
    if (!digits.empty() && suffixes.find(digits.back()) != std::string::npos) {
        // K is at place 0 and gives a shift of 10, G at place 2 gives 30, T at place 3 gives 40.
        // "2G" thus becomes the digits "2" with shift 30, or 2147483648 bytes.
        shift = 10 * (1 + static_cast<int>(suffixes.find(digits.back())));
        digits.pop_back();
    }
    std::uint64_t bytes = 0;
    // The size is compared with the largest one that survives the shift before any shifting is
    // done. With T that is 16777215; 16777216T would lose its only set bit and become 0. Without a
    // suffix the shift is 0 and this test excludes nothing. The last test is the lower limit of
    // 1048576 bytes: 1023K is 1047552 and is refused, 1024K passes.
    if (!parseWhole(digits.c_str(), bytes) || bytes > (~std::uint64_t{0} >> shift) ||
        (bytes << shift) < (std::uint64_t{1} << 20)) {
        *problem = "--max-memory '" + std::string(value) +
                   "' is not a size of 1M or more (bytes, or with K, M, G or T)";
        return false;
    }
    a.maxMemory = bytes << shift;
    return true;
}

bool takeCheckpoint(const char* value, TilesArguments& a, std::string* problem) {
    return takeFileName("--checkpoint", value, &a.checkpointPath, problem);
}

bool takeCheckpointEvery(const char* value, TilesArguments& a, std::string* problem) {
    // Recorded apart from the number, so that a given 600 can be told from the default of 600. It
    // is set before the value is checked and stays set when the value is refused.
    a.checkpointEveryGiven = true;
    return takeWholeFromTo("--checkpoint-every", value, 0, largestCheckpointSeconds,
                           &a.checkpointEvery, problem);
}

// The value and the problem go unnamed because a flag has neither; they remain in the signature to
// fit TakeValue. The same holds for the two flags below.
bool takeTurn(const char*, TilesArguments& a, std::string*) {
    a.flags.turn = true;
    return true;
}

bool takeMirror(const char*, TilesArguments& a, std::string*) {
    a.flags.mirror = true;
    return true;
}

bool takeCylinder(const char*, TilesArguments& a, std::string*) {
    a.flags.cylinder = true;
    return true;
}

// Keeps the path of the board's picture; the picture itself is not read while options are taken.
bool takeRegion(const char* value, TilesArguments& a, std::string* problem) {
    return takeFileName("--region", value, &a.boardPath, problem);
}

// Users count tiles from 1 and byTile counts from 0, so K = 3 is stored as 2.
bool takeByTile(const char* value, TilesArguments& a, std::string* problem) {
    // A local holds the number as typed, so byTile never carries a value that is still one too
    // high or was refused.
    long tile = 0;
    if (!takeWholeFromTo("--by-tile", value, 1, largestTileNumber, &tile, problem)) {
        return false;
    }
    // The subtraction cannot go below 0, as the range above starts at 1.
    a.byTile = static_cast<std::size_t>(tile - 1);
    return true;
}

// The two names must match exactly, case included. Without the option this function does not run
// and method keeps its initial value.
bool takeMethod(const char* value, TilesArguments& a, std::string* problem) {
    const std::string name = value;
    if (name != "sweep" && name != "determinant") {
        *problem = "--method '" + name + "': the method is 'sweep' or 'determinant'";
        return false;
    }
    a.method = name == "sweep" ? CountMethod::sweep : CountMethod::determinant;
    return true;
}

// Sets of a single mode, so that the rows below can join them with | and take them out of
// everyMode with ~.
constexpr ModeSet sampleMode = modeBit(TilesMode::sample);
constexpr ModeSet regionMode = modeBit(TilesMode::region);
constexpr ModeSet entropyMode = modeBit(TilesMode::entropy);
constexpr HelpSection generator = HelpSection::generator;
constexpr HelpSection counts = HelpSection::counts;

// In the order --help shows them, section by section.
const OptionRow optionRows[] = {
    {"--turn", nullptr, everyMode, generator, "add each tile's quarter turns", takeTurn},
    {"--mirror", nullptr, everyMode, generator, "add each tile's reflections across both axes",
     takeMirror},
    {"--cylinder", nullptr, everyMode & ~entropyMode & ~regionMode, generator,
     "glue row WIDTH to row 1; a placement is then the set of\n"
     "cells it covers (orientations landing on one set count once)",
     takeCylinder},
    {"--list", nullptr, modeBit(TilesMode::list), generator,
     "print the placements with their weights and stop (with\n"
     "--cylinder and WIDTH, those of that cylinder)",
     nullptr, TilesMode::list},
    {"--sample", "LENGTH", sampleMode, generator,
     "print one tiling of WIDTH x LENGTH, drawn with probability\n"
     "proportional to its weight (all weights positive);\n"
     "LENGTH from 1 to 1000000, in memory linear in LENGTH",
     takeSample, TilesMode::sample},
    {"--seed", "N", sampleMode, generator,
     "the seed of the draw, 0 to 18446744073709551615 (default 1)", takeSeed},
    {"--svg", "FILE", sampleMode, generator,
     "also draw the sampled tiling as an SVG picture in FILE", takeSvg},
    {"--max-states", "N", modeBit(TilesMode::system) | sampleMode, generator,
     "stop past N profile states (default: what fits in memory)", takeMaxStates},
    {"--help", nullptr, everyMode, generator, "show this text and exit", nullptr},
    {"--version", nullptr, everyMode, generator, "show the program's version and exit", nullptr},
    {"--count", "N", modeBit(TilesMode::strip), counts,
     "a(n) of the WIDTH x n rectangle for n = 0..N (N to 1000000):", takeCount, TilesMode::strip},
    {"--squares", "N", modeBit(TilesMode::squares), counts,
     "a(n) of the n x n square for n = 0..N (N to 64):", takeSquares, TilesMode::squares},
    {"--table", "M N", modeBit(TilesMode::table), counts,
     "T(m, n) of the m x n rectangle, 1 <= m <= M (M to 64),\n"
     "1 <= n <= N, by antidiagonals (m + n ascending, then m):",
     takeTable, TilesMode::table},
    {"--growth", nullptr, modeBit(TilesMode::growth), counts,
     "the growth rate L (a(n) ~ C L^n) of the WIDTH x n rectangles\n"
     "as a proven interval 'Growth rate: LOW .. HIGH' (positive\n"
     "weights only), and 'Period: s' when only the lengths that s\n"
     "divides are tiled (L is then the growth along them):",
     nullptr, TilesMode::growth},
    {"--entropy", "MAXWIDTH", entropyMode, counts,
     "the entropy per cell h = lim log(L_W)/W: the proven growth\n"
     "rates of the strips and cylinders of widths 1 to MAXWIDTH\n"
     "(1 to 64), the proven 'Entropy lower bound: X' (h >= X) and\n"
     "'Entropy estimate: X +- E' (extrapolated, not a bound):",
     takeEntropy, TilesMode::entropy},
    {"--entropy-cylinders", "K", entropyMode, counts,
     "with --entropy: the cylinders to circumference K (1 to\n"
     "64) where the strips stop at MAXWIDTH, and 'Entropy upper\n"
     "bound: X' (h <= X) from the even ones",
     takeEntropyCylinders},
    {"--svg", "FILE", entropyMode, counts, "with --entropy: draw the figures against 1/W into FILE",
     takeSvg},
    {"--region", "BOARD", regionMode, counts,
     "the weighted number of tilings of the board in the file\n"
     "BOARD, a picture of '#' (a cell to cover) and '.' or a\n"
     "blank (none): any shape, holes, several pieces:",
     takeRegion, TilesMode::region},
    {"--method", "M", regionMode, counts,
     "with --region: count by 'sweep' (cell by cell, any tiles)\n"
     "or 'determinant' (Kasteleyn's, dominoes alone); default:\n"
     "the determinant where it holds",
     takeMethod},
    {"--by-tile", "K", regionMode | modeBit(TilesMode::strip) | modeBit(TilesMode::squares),
     counts,
     "with --region, --count or --squares: split each count by\n"
     "the number k of tiles of the K-th tile of TILES, lines\n"
     "'k a_k' (--region) or 'n k a(n,k)'",
     takeByTile, TilesMode::system, true},
    {"--bfile", "FILE", rectangleModes | regionMode, counts,
     "write the lines to FILE (through a temporary file and a\n"
     "rename) instead of the standard output",
     takeBfile},
    {"--threads", "N", countModes, counts,
     "compute on N threads, 1 to 1024 (default: every processor\n"
     "this process may use); the counts never depend on it",
     takeThreads},
    {"--max-states", "N", countModes, counts,
     "with a count: stop past N frontiers (default: what fits)", takeMaxStates},
    {"--from", "K", modeBit(TilesMode::strip) | modeBit(TilesMode::squares), counts,
     "with --count or --squares: only a(K) ... a(N), K to N; the\n"
     "squares narrower than K are not swept",
     takeFrom},
    {"--max-memory", "SIZE", rectangleModes, counts,
     "the memory a count may use, in bytes or with K, M, G or T\n"
     "(default: 3/4 of what the process may use); the primes\n"
     "swept at once are as many as that holds",
     takeMaxMemory},
    {"--checkpoint", "FILE", rectangleModes, counts,
     "keep the count's state in FILE and, when FILE holds a\n"
     "checkpoint of the same command line, resume from it",
     takeCheckpoint},
    {"--checkpoint-every", "SECONDS", rectangleModes, counts,
     "write the checkpoint at most this often, 0 to 2678400\n"
     "(default 600; 0: after every batch of primes)",
     takeCheckpointEvery},
};

using Kind = ArgumentKind;

// In the order of the usage lines.
const ModeRow modeRows[] = {
    {TilesMode::system,
     "writing a system",
     {Kind::tiles, Kind::width, Kind::output},
     2,
     nullptr,
     nullptr,
     "[OPTIONS] TILES WIDTH [OUT.gf]"},
    {TilesMode::list,
     "--list",
     {Kind::tiles, Kind::width, Kind::none},
     1,
     "--list prints the placements and writes no OUT.gf",
     nullptr,
     "--list [OPTIONS] TILES [WIDTH]"},
    {TilesMode::sample,
     "--sample",
     {Kind::tiles, Kind::width, Kind::none},
     2,
     "--sample prints a tiling and writes no OUT.gf",
     nullptr,
     "--sample LENGTH [--seed N] [--svg FILE] [OPTIONS] TILES WIDTH"},
    {TilesMode::strip,
     "--count",
     {Kind::tiles, Kind::width, Kind::none},
     2,
     nullptr,
     "--count N TILES WIDTH",
     "--count N [OPTIONS] TILES WIDTH"},
    {TilesMode::squares,
     "--squares",
     {Kind::tiles, Kind::none, Kind::none},
     1,
     "--squares takes no WIDTH: the square's side is n",
     "--squares N TILES",
     "--squares N [OPTIONS] TILES"},
    {TilesMode::table,
     "--table",
     {Kind::length, Kind::tiles, Kind::none},
     2,
     nullptr,
     "--table M N TILES",
     "--table M N [OPTIONS] TILES"},
    {TilesMode::growth,
     "--growth",
     {Kind::tiles, Kind::width, Kind::none},
     2,
     nullptr,
     "--growth TILES WIDTH",
     "--growth [OPTIONS] TILES WIDTH"},
    {TilesMode::entropy,
     "--entropy",
     {Kind::tiles, Kind::none, Kind::none},
     1,
     "--entropy takes no WIDTH: the widths are 1 to MAXWIDTH",
     "--entropy MAXWIDTH TILES",
     "--entropy MAXWIDTH [--svg FILE] [OPTIONS] TILES"},
    {TilesMode::region,
     "--region",
     {Kind::tiles, Kind::none, Kind::none},
     1,
     "--region takes no WIDTH: the board is the shape",
     "--region BOARD TILES",
     "--region BOARD [OPTIONS] TILES"},
};

// These texts cover pairs of option and mode that optionRows rules out; --seed, for example,
// belongs to the sample mode alone, so it has a text for the system mode. A pair without an entry
// gets the general wording. When an option gains a mode in optionRows, its entry here has to lose
// that mode.
const OptionRefusal optionRefusals[] = {
    {"--seed", modeBit(TilesMode::system), "--seed is the seed of --sample, which is not given"},
    {"--svg", modeBit(TilesMode::system), "--svg draws the tiling of --sample, which is not given"},
    {"--svg",
     modeBit(TilesMode::strip) | modeBit(TilesMode::squares) | modeBit(TilesMode::table) |
         modeBit(TilesMode::growth),
     "--svg draws the figures of --entropy (or the tiling of --sample), and does not go with "
     "--count, --squares, --table or --growth"},
    {"--max-states", modeBit(TilesMode::list),
     "--max-states limits the build of a system, which --list does not make"},
    {"--cylinder", entropyMode,
     "--cylinder does not go with --entropy, which computes the strips and the cylinders"},
    {"--cylinder", regionMode, "--cylinder does not go with --region: the board is the shape"},
};

// Each tail has to make sense by itself, because a program may show one section only. That is why
// status 64 appears in both: kelvorant-tiles-mpi shows just the counts.
const HelpSectionText helpSections[] = {
    {HelpSection::generator, "\nOptions:\n",
     "\n"
     "Exit status: 0 done; 1 a fault of the tile file, the strip or an output file;\n"
     "64 a usage error.\n"},
    {HelpSection::counts,
     "\nCounts, cell by cell, with no system (one line 'n a(n)' each, the b-file form):\n",
     "A count mode's usage error exits with status 64.\n"},
};

// The enumerators are 0 and 1, so the bits are 1 and 2 and the mask is 3. The casts are needed
// because an enum class does not convert to a shift count by itself.
constexpr unsigned bothSections = (1u << static_cast<int>(HelpSection::generator)) |
                                  (1u << static_cast<int>(HelpSection::counts));

// Filled in the field order of TilesProgram. foreignMode is null because everyMode leaves no mode
// to refuse, and the second null selects the system mode's refusal for an empty command line.
// overRanks keeps its default of false, so programTakes accepts all rows, --by-tile included.
const TilesProgram oneProcess = {
    "kelvorant-tiles",
    everyMode,
    "",
    systemModes,
    "\n"
    "Writes the system whose x1 = sum a(n) t^n, a(n) the weighted number of tilings\n"
    "of the WIDTH x n strip by the tiles of the file TILES, as a \".gf\" file for\n"
    "kelvorant (to the standard output when OUT.gf is omitted), and the number of\n"
    "unknowns and records on the standard error.\n"
    "\n"
    "TILES: pictures of '#' (cell) and '.' (no cell), one line per row across the\n"
    "strip, separated by blank lines; a line 'weight K' before a picture gives it the\n"
    "integer weight K (default 1); lines starting with ';' are comments.\n",
    bothSections,
    nullptr,
    nullptr,
};

// foreignMode starts with a space because it is put right after a name. parseOnRanks also appends
// it to "--checkpoint", so the text must read well after an option too and must not be null here.
// The closing true sets overRanks, which makes programTakes turn down the --by-tile row.
const TilesProgram onRanks = {
    "kelvorant-tiles-mpi",
    rectangleModes,
    "mpirun -np R ",
    rectangleModes,
    "\n"
    "The count modes of kelvorant-tiles with the primes of every width shared out\n"
    "over the R ranks of an MPI job, each rank sweeping its own on --threads\n"
    "threads. Rank 0 prints the lines, the same as kelvorant-tiles' for the same\n"
    "arguments. TILES, --turn, --mirror and --cylinder are kelvorant-tiles' (see\n"
    "kelvorant-tiles --help); writing a system, --list, --sample, --growth and\n"
    "--entropy are kelvorant-tiles' alone.\n",
    1u << static_cast<int>(HelpSection::counts),
    " does not run over MPI (it is kelvorant-tiles'): kelvorant-tiles-mpi takes --count, "
    "--squares or --table",
    "no count mode given: kelvorant-tiles-mpi takes --count, --squares or --table",
    true,
};

}  // namespace

// The span refers to the static table without copying it, so it stays valid for the whole run.
// This and the three accessors below are the way in from other files, since the tables sit in an
// unnamed namespace.
std::span<const OptionRow> tilesOptionRows() {
    return optionRows;
}

std::span<const ModeRow> tilesModeRows() {
    return modeRows;
}

std::span<const OptionRefusal> tilesOptionRefusals() {
    return optionRefusals;
}

std::span<const HelpSectionText> tilesHelpSections() {
    return helpSections;
}

// The mode must have a row in modeRows, because the search result is dereferenced directly. A new
// TilesMode therefore needs its row before it is passed here.
const ModeRow& modeRow(TilesMode mode) {
    return *std::find_if(std::begin(modeRows), std::end(modeRows),
                         [mode](const ModeRow& row) { return row.mode == mode; });
}

const TilesProgram& tilesProgram() {
    return oneProcess;
}

// The MPI main passes this one record to the parser and to the help and version texts, so what is
// accepted and what is shown come from the same place.
const TilesProgram& tilesMpiProgram() {
    return onRanks;
}
