// kelvorant-tiles: writes the ".gf" system of the tilings of a strip by a set of tiles
// (see src/tiles/tiles.h), lists the placements, or draws one tiling at random.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "programs/tiles_counts.h"
#include "tiles/tiles.h"

namespace {

constexpr const char* program = "kelvorant-tiles";
constexpr int faultStatus = 1;
constexpr int usageStatus = 2;
constexpr std::uint64_t longestSample = 1000000;

struct Arguments {
    tiles::TileFlags flags;
    bool list = false;
    std::optional<int> sampleLength;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    std::string svgPath;
    std::string tilePath;
    int width = 0;
    std::string outputPath;  // empty: the standard output
};

struct UsageError {
    std::string problem;
};

std::string helpText() {
    return std::string("Usage: ") + program + " [OPTIONS] TILES WIDTH [OUT.gf]\n" + "       " +
           program + " --list [OPTIONS] TILES\n" + "       " + program +
           " --sample LENGTH [--seed N] [--svg FILE] [OPTIONS] TILES WIDTH\n" +
           "\n"
           "Writes the system whose x1 = sum a(n) t^n, a(n) the weighted number of tilings\n"
           "of the WIDTH x n strip by the tiles of the file TILES, as a \".gf\" file for\n"
           "kelvorant (to the standard output when OUT.gf is omitted), and the number of\n"
           "unknowns and records on the standard error.\n"
           "\n"
           "TILES: pictures of '#' (cell) and '.' (no cell), one line per row across the\n"
           "strip, separated by blank lines; a line 'weight K' before a picture gives it the\n"
           "integer weight K (default 1); lines starting with ';' are comments.\n"
           "\n"
           "Options:\n"
           "  --turn            add each tile's quarter turns\n"
           "  --mirror          add each tile's reflections across both axes\n"
           "  --cylinder        glue row WIDTH to row 1\n"
           "  --list            print the placements with their weights and stop\n"
           "  --sample LENGTH   print one tiling of WIDTH x LENGTH, drawn with probability\n"
           "                    proportional to its weight (all weights positive)\n"
           "  --seed N          the seed of the draw, 0 to 18446744073709551615 (default 1)\n"
           "  --svg FILE        also draw the sampled tiling as an SVG picture in FILE\n"
           "  --max-states N    stop past N profile states (default: what fits in memory)\n"
           "  --help            show this text and exit\n"
           "  --version         show the program's version and exit\n"
           "\n"
           "Exit status: 0 done; 1 a fault of the tile file, the strip or an output file;\n"
           "2 a usage error.\n" +
           countModeHelp();
}

template <class Integer>
bool parseWhole(const char* text, Integer& value) {
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc{} && at == end && *text != '\0';
}

Arguments parseArguments(int argc, char** argv) {
    enum {
        turnOption = 1,
        mirrorOption,
        cylinderOption,
        listOption,
        sampleOption,
        seedOption,
        svgOption,
        maxStatesOption,
        helpOption,
        versionOption
    };
    static const option options[] = {{"turn", no_argument, nullptr, turnOption},
                                     {"mirror", no_argument, nullptr, mirrorOption},
                                     {"cylinder", no_argument, nullptr, cylinderOption},
                                     {"list", no_argument, nullptr, listOption},
                                     {"sample", required_argument, nullptr, sampleOption},
                                     {"seed", required_argument, nullptr, seedOption},
                                     {"svg", required_argument, nullptr, svgOption},
                                     {"max-states", required_argument, nullptr, maxStatesOption},
                                     {"help", no_argument, nullptr, helpOption},
                                     {"version", no_argument, nullptr, versionOption},
                                     {nullptr, 0, nullptr, 0}};
    Arguments a;
    opterr = 0;
    int c = 0;
    while ((c = getopt_long(argc, argv, "+", options, nullptr)) != -1) {
        switch (c) {
            case turnOption:
                a.flags.turn = true;
                break;
            case mirrorOption:
                a.flags.mirror = true;
                break;
            case cylinderOption:
                a.flags.cylinder = true;
                break;
            case listOption:
                a.list = true;
                break;
            case sampleOption: {
                std::uint64_t length = 0;
                if (!parseWhole(optarg, length) || length < 1 || length > longestSample)
                    throw UsageError{"--sample '" + std::string(optarg) +
                                     "': the length must be an integer from 1 to " +
                                     std::to_string(longestSample)};
                a.sampleLength = static_cast<int>(length);
                break;
            }
            case seedOption:
                if (!parseWhole(optarg, a.seed))
                    throw UsageError{
                        "--seed '" + std::string(optarg) +
                        "': the seed must be an integer from 0 to 18446744073709551615"};
                a.seedGiven = true;
                break;
            case svgOption:
                a.svgPath = optarg;
                break;
            case maxStatesOption:
                if (!parseWhole(optarg, a.flags.limits.maxStates) || a.flags.limits.maxStates < 1)
                    throw UsageError{"--max-states '" + std::string(optarg) +
                                     "': the limit must be an integer from 1 up"};
                break;
            case helpOption:
                std::cout << helpText();
                std::exit(0);
            case versionOption:
                std::cout << program << " " << KELVORANT_VERSION << "\n";
                std::exit(0);
            default:
                throw UsageError{std::string("unknown option '") + argv[optind - 1] + "'"};
        }
    }
    const int rest = argc - optind;
    const int most = a.list ? 2 : a.sampleLength ? 2 : 3;
    const int least = a.list ? 1 : 2;
    if (rest < least || rest > most)
        throw UsageError{a.sampleLength && rest == 3
                             ? "--sample prints a tiling and writes no OUT.gf"
                             : "wrong number of arguments"};
    if (!a.svgPath.empty() && !a.sampleLength)
        throw UsageError{"--svg draws the tiling of --sample, which is not given"};
    if (a.seedGiven && !a.sampleLength)
        throw UsageError{"--seed is the seed of --sample, which is not given"};
    if (a.list && a.sampleLength)
        throw UsageError{"--list and --sample do not go together"};
    a.tilePath = argv[optind];
    if (rest >= 2) {
        const char* width = argv[optind + 1];
        if (!parseWhole(width, a.width) || a.width < 1)
            throw UsageError{"the width '" + std::string(width) + "' is not an integer from 1 up"};
        if (a.width > tiles::largestProfileCells)
            throw UsageError{"the width " + std::string(width) + " is more than " +
                             std::to_string(tiles::largestProfileCells) +
                             ", the widest strip handled"};
    }
    if (rest == 3)
        a.outputPath = argv[optind + 2];
    return a;
}

// A fault to report as "kelvorant-tiles: FILE: line N: problem".
struct Fault {
    std::string where;
    std::string problem;
};

std::string readTileText(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw Fault{path, std::string("cannot be read (") + std::strerror(errno) + ")"};
    if (S_ISDIR(info.st_mode))
        throw Fault{path, "cannot be read (it is a folder)"};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Fault{path, std::string("cannot be read (") + std::strerror(errno) + ")"};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Fault{path, "cannot be read"};
    return text;
}

// Writes the file through a temporary one in its folder, renamed when complete, so
// that an existing file is replaced only by a whole new one and a fault leaves none.
void writeAtomically(const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        throw Fault{path, std::string("cannot be written (") + std::strerror(errno) + ")"};
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    close(descriptor);
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) {
            write(out);
            out.close();
            written = !out.fail();
        }
    }
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        throw Fault{path, std::string("cannot be written (") + std::strerror(error) + ")"};
    }
}

// "states 1234 of 5678 found, 2.3 s" on the terminal, rewritten in place.
class Progress {
  public:
    explicit Progress(bool shown) : shown_(shown), start_(std::chrono::steady_clock::now()) {}
    ~Progress() { clear(); }

    void update(std::size_t done, std::size_t found) {
        if (!shown_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::milliseconds(250) || now < next_)
            return;
        next_ = now + std::chrono::milliseconds(250);
        const double seconds = std::chrono::duration<double>(now - start_).count();
        char line[96];
        const int n = std::snprintf(line, sizeof line, "\r%s: states %zu of %zu found, %.1f s",
                                    program, done, found, seconds);
        std::fputs(line, stderr);
        width_ = static_cast<std::size_t>(n);
    }
    void clear() {
        if (width_ == 0)
            return;
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
        width_ = 0;
    }

  private:
    bool shown_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point next_{};
    std::size_t width_ = 0;
};

std::string lumpingNote(const tiles::Strip& strip) {
    if (strip.reflectionSymmetric && strip.rotationSymmetric)
        return ", profiles lumped under the reflection and the rotations";
    if (strip.reflectionSymmetric)
        return ", profiles lumped under the reflection";
    if (strip.rotationSymmetric)
        return ", profiles lumped under the rotations";
    return "";
}

// The line on the standard error once the work is done.
void reportSize(const Arguments& a, const tiles::TransferSystem& system) {
    const std::size_t records = system.recordCount() + (system.rowStart[1] == 0 ? 1 : 0);
    std::fprintf(stderr, "%s: %s, width %d: %zu unknowns, %zu records%s\n", program,
                 a.tilePath.c_str(), a.width, system.unknownCount(), records,
                 lumpingNote(system.strip).c_str());
}

int run(const Arguments& a) {
    const std::string text = readTileText(a.tilePath);
    tiles::TileSet set;
    tiles::TransferSystem system;
    try {
        set = tiles::readTileSet(text, a.flags);
        if (a.list) {
            std::cout << tiles::placementList(set);
            return 0;
        }
        if (a.sampleLength) {
            const std::size_t bad = tiles::firstTileNotPositive(set.tiles);
            if (bad < set.tiles.size())
                throw tiles::TilesError(
                    set.tiles[bad].weightLine,
                    "sampling needs every weight to be positive; this tile's is " +
                        std::to_string(set.tiles[bad].weight));
        }
        Progress progress(isatty(STDOUT_FILENO) == 1 && isatty(STDERR_FILENO) == 1);
        tiles::TileFlags flags = a.flags;
        flags.limits.progress = [&](std::size_t done, std::size_t found) {
            progress.update(done, found);
        };
        system = tiles::tileSystem(set, a.width, flags);
    } catch (const tiles::TilesError& e) {
        throw Fault{a.tilePath + (e.line > 0 ? ": line " + std::to_string(e.line) : std::string()),
                    e.what()};
    }
    if (a.sampleLength) {
        tiles::Tiling tiling;
        try {
            tiling = tiles::sampleTiling(system, set.placements, *a.sampleLength, a.seed);
        } catch (const tiles::TilesError& e) {
            throw Fault{a.tilePath, e.what()};
        }
        if (!a.svgPath.empty())
            writeAtomically(a.svgPath,
                            [&](std::ostream& out) { out << tiles::svgPicture(tiling); });
        std::cout << tiles::textPicture(tiling) << std::flush;
        reportSize(a, system);
        return std::cout ? 0 : faultStatus;
    }
    if (a.outputPath.empty()) {
        tiles::writeGf(std::cout, system);
        std::cout.flush();
        if (!std::cout)
            throw Fault{"standard output", "cannot be written"};
    } else {
        writeAtomically(a.outputPath, [&](std::ostream& out) { tiles::writeGf(out, system); });
    }
    reportSize(a, system);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    if (isCountMode(argc, argv)) {
        return runCountMode(argc, argv);
    }
    try {
        return run(parseArguments(argc, argv));
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.problem << "\nTry '" << program << " --help'.\n";
        return usageStatus;
    } catch (const Fault& e) {
        std::cerr << program << ": " << e.where << ": " << e.problem << "\n";
        return faultStatus;
    } catch (const std::bad_alloc&) {
        std::cerr << program << ": out of memory\n";
        return faultStatus;
    }
}
