// kelvorant._core: the core's calls for the Python package. Each call runs on a
// worker thread of its own while the calling thread, without the GIL, waits for it
// and looks for signals every 50 ms: Ctrl-C raises KeyboardInterrupt and sets the
// call's own stop request, which the computation looks at in its loops. Calls share
// no state, so several Python threads may run them at once.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core_session.h"
#include "entropy/entropy_figure.h"
#include "entropy/entropy_table.h"
#include "output/output_file.h"
#include "run_paths/limits.h"
#include "runtime/processor_count.h"
#include "runtime/stop_flag.h"
#include "runtime/thread_start.h"
#include "strip_growth/strip_growth.h"
#include "tile_counts/growth_bounds.h"
#include "regions/region_count.h"
#include "tile_counts/rectangle_counts.h"
#include "tile_counts/rectangle_split.h"
#include "tile_split/tile_split.h"
#include "tiles/tiles.h"

#ifndef KELVORANT_VERSION
#error "KELVORANT_VERSION is set by the build from the project's version"
#endif

namespace py = pybind11;

namespace {

constexpr auto signalPollInterval = std::chrono::milliseconds(50);

// The work of one call, given the call's stop request.
using CallWork = std::function<void(const std::atomic<bool>* stop)>;

struct Job {
    std::mutex guard;
    std::condition_variable finishedSignal;
    bool running = false;  // computes
    bool finished = false;
    bool cancelled = false;  // the caller has gone: do not start
    std::atomic<bool> stop{false};  // this call's stop request, set on a signal
    std::exception_ptr failure;
};

void workOn(Job& job, const CallWork& work) {
    {
        std::lock_guard<std::mutex> lock(job.guard);
        if (job.cancelled) {
            job.finished = true;
            job.finishedSignal.notify_all();
            return;
        }
        job.running = true;
    }
    try {
        work(&job.stop);
    } catch (...) {
        job.failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(job.guard);
    job.running = false;
    job.finished = true;
    job.finishedSignal.notify_all();
}

// True when a signal handler raised (the Python error is then set).
bool signalRaised() {
    py::gil_scoped_acquire held;
    return PyErr_CheckSignals() != 0;
}

// Runs the work as described above. On a signal whose handler raises, stops the work
// (or, if it has not started, lets it never start) and throws that error.
void runInterruptibly(CallWork work) {
    auto job = std::make_shared<Job>();
    auto onWorker = [job, work = std::move(work)] { workOn(*job, work); };
    std::vector<std::jthread> worker;  // none when no thread can be started
    if (!startThread(worker, onWorker)) {
        py::gil_scoped_release released;
        onWorker();  // on this thread, which then sees a signal only once it is over
    }
    bool interrupted = false;
    {
        py::gil_scoped_release released;
        std::unique_lock<std::mutex> lock(job->guard);
        while (!job->finishedSignal.wait_for(lock, signalPollInterval,
                                             [&job] { return job->finished; })) {
            lock.unlock();
            interrupted = signalRaised();
            lock.lock();
            if (interrupted) {
                job->cancelled = true;
                if (!job->running) {
                    break;  // not started yet: it will not start
                }
                job->stop.store(true);
                job->finishedSignal.wait(lock, [&job] { return job->finished; });
                break;
            }
        }
    }
    for (std::jthread& thread : worker) {
        if (interrupted && !job->finished) {
            thread.detach();
        } else {
            thread.join();
        }
    }
    if (interrupted) {
        throw py::error_already_set();
    }
    if (job->failure) {
        std::rethrow_exception(job->failure);
    }
}

std::int32_t threadsOf(std::optional<std::int64_t> threads) {
    if (!threads) {
        return std::min(allowedProcessorCount(), maximumThreadCount);
    }
    if (*threads < 1 || *threads > maximumThreadCount) {
        throw py::value_error("threads must be a whole number from 1 to " +
                              std::to_string(maximumThreadCount) + ", not " + std::to_string(*threads));
    }
    return static_cast<std::int32_t>(*threads);
}

// Raises the package's exception for the fault (kelvorant._errors).
[[noreturn]] void raise(const CallFault& fault, const std::string& fileName) {
    if (fault.end == RunEnd::stopped) {
        throw std::runtime_error(fault.message);  // a stop asked by someone else
    }
    const char* name = fault.kind == FaultKind::systemFile     ? "SystemFileError"
                       : fault.kind == FaultKind::refused      ? "RunRefusedError"
                       : fault.kind == FaultKind::noClosedForm ? "NoClosedFormError"
                                                               : "GrowthError";
    py::object errors = py::module_::import("kelvorant._errors");
    py::object type = errors.attr(name);
    py::object line = fault.line > 0 ? py::object(py::int_(fault.line)) : py::object(py::none());
    py::object error = type(fault.message, fileName, line);
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

py::int_ pythonInteger(const mpz_class& value) {
    if (value.fits_slong_p()) {
        return py::int_(value.get_si());
    }
    std::string hex = value.get_str(16);
    PyObject* number = PyLong_FromString(hex.c_str(), nullptr, 16);
    if (number == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::int_>(number);
}

py::list pythonList(const std::vector<mpz_class>& values) {
    py::list list(values.size());
    for (std::size_t at = 0; at < values.size(); ++at) {
        list[at] = pythonInteger(values[at]);
    }
    return list;
}

py::tuple inspect(const std::string& text, const std::string& fileName) {
    // Shared with the worker, which may outlive an interrupted call.
    auto shape = std::make_shared<SystemShape>();
    auto fault = std::make_shared<CallFault>();
    auto valid = std::make_shared<bool>(false);
    runInterruptibly([=](const std::atomic<bool>* stop) {
        *valid = inspectSystem(text, fileName, stop, *shape, fault.get());
    });
    if (!*valid) {
        raise(*fault, fileName);
    }
    return py::make_tuple(shape->unknowns, shape->records, shape->notices);
}

py::list series(const std::string& text, const std::string& fileName, std::int64_t order,
                std::optional<std::int64_t> threads) {
    if (order < 0) {
        throw py::value_error("the order must be 0 or more, not " + std::to_string(order));
    }
    std::int32_t threadCountOfCall = threadsOf(threads);
    auto series = std::make_shared<ExactSeries>();
    auto fault = std::make_shared<CallFault>();
    auto valid = std::make_shared<bool>(false);
    runInterruptibly([=](const std::atomic<bool>* stop) {
        *valid =
            seriesOfText(text, fileName, order, threadCountOfCall, stop, *series, fault.get());
    });
    if (!*valid) {
        raise(*fault, fileName);
    }
    std::vector<mpz_class> coefficients(static_cast<std::size_t>(order) + 1, 0);
    for (const ExactTerm& term : *series) {
        if (term.exponent >= 0 && term.exponent <= order) {
            coefficients[static_cast<std::size_t>(term.exponent)] = term.coefficient;
        }
    }
    return pythonList(coefficients);
}

py::tuple rational(const std::string& text, const std::string& fileName,
                   std::optional<std::int64_t> threads) {
    std::int32_t threadCountOfCall = threadsOf(threads);
    auto closedForm = std::make_shared<RationalFunction>();
    auto fault = std::make_shared<CallFault>();
    auto valid = std::make_shared<bool>(false);
    runInterruptibly([=](const std::atomic<bool>* stop) {
        *valid =
            closedFormOfText(text, fileName, threadCountOfCall, stop, *closedForm, fault.get());
    });
    if (!*valid) {
        raise(*fault, fileName);
    }
    return py::make_tuple(pythonList(closedForm->numerator), pythonList(closedForm->denominator));
}

// ([(exponent, coefficient), ...], the memory figure) of the double iteration.
py::tuple doubleIteration(const std::string& text, const std::string& fileName,
                          std::int64_t iterations, std::optional<std::int64_t> threads) {
    if (iterations < 0 || iterations > std::numeric_limits<std::int32_t>::max()) {
        throw py::value_error("the iterations must be a whole number from 0 to " +
                              std::to_string(std::numeric_limits<std::int32_t>::max()) +
                              ", not " + std::to_string(iterations));
    }
    std::int32_t threadCountOfCall = threadsOf(threads);
    auto series = std::make_shared<DoubleSeries>();
    auto fault = std::make_shared<CallFault>();
    auto valid = std::make_shared<bool>(false);
    runInterruptibly([=](const std::atomic<bool>* stop) {
        *valid = doubleIterationOfText(text, fileName, static_cast<std::int32_t>(iterations),
                                       threadCountOfCall, stop, *series, fault.get());
    });
    if (!*valid) {
        raise(*fault, fileName);
    }
    py::list terms;
    for (const TermValue& term : series->terms) {
        terms.append(py::make_tuple(term.exponent, term.coefficient));
    }
    return py::make_tuple(terms, series->memoryFigure);
}

// Python's ints as GMP's, through their hexadecimal text ("-0x1f"), which Python
// writes for ints of any size (its decimal text has a limit on the digits).
std::vector<mpz_class> integers(const py::list& values) {
    std::vector<mpz_class> result;
    for (py::handle value : values) {
        py::object hex = py::reinterpret_steal<py::object>(PyNumber_ToBase(value.ptr(), 16));
        if (!hex) {
            throw py::error_already_set();
        }
        result.emplace_back(hex.cast<std::string>(), 0);
    }
    return result;
}

py::tuple growth(const py::list& numerator, const py::list& denominator,
                 const std::string& fileName) {
    auto closedForm = std::make_shared<RationalFunction>();
    closedForm->numerator = integers(numerator);
    closedForm->denominator = integers(denominator);
    auto figures = std::make_shared<GrowthFigures>();
    auto fault = std::make_shared<CallFault>();
    auto valid = std::make_shared<bool>(false);
    runInterruptibly([=](const std::atomic<bool>* stop) {
        *valid = growthOfFraction(*closedForm, fileName, stop, *figures, fault.get());
    });
    if (!*valid) {
        raise(*fault, fileName);
    }
    return py::make_tuple(figures->growthRate, figures->period, figures->poleOrder,
                          py::tuple(py::cast(figures->leadingConstants)));
}

TileFlags tileFlags(bool turn, bool mirror, bool cylinder, const std::atomic<bool>* stop) {
    TileFlags flags;
    flags.turn = turn;
    flags.mirror = mirror;
    flags.cylinder = cylinder;
    flags.limits.stop = stop;
    return flags;
}

// (true, the ".gf" text, 0) or (false, the problem, the tile file's line or 0).
py::tuple tileSystemText(const std::string& tileText, std::int64_t width, bool turn, bool mirror,
                         bool cylinder) {
    if (width < 1 || width > largestStripWidth) {
        throw py::value_error("width must be a whole number from 1 to " +
                              std::to_string(largestStripWidth) + ", not " +
                              std::to_string(width));
    }
    auto gf = std::make_shared<std::string>();
    auto fault = std::make_shared<TileFault>();
    auto built = std::make_shared<bool>(false);
    runInterruptibly([=](const std::atomic<bool>* stop) {
        const TileFlags flags = tileFlags(turn, mirror, cylinder, stop);
        TransferSystem system;
        *built = tileSystemOfText(tileText, static_cast<int>(width), flags, system, fault.get()) &&
                 gfText(system, *gf, fault.get());
    });
    if (!*built) {
        return py::make_tuple(false, fault->problem, fault->line);
    }
    return py::make_tuple(true, py::bytes(*gf), 0);
}

py::list pythonCells(const std::vector<TileCell>& cells) {
    py::list list;
    for (const TileCell& cell : cells) {
        list.append(py::make_tuple(cell.row, cell.column));
    }
    return list;
}

// (true, the text picture, the SVG picture, [(cells, tile, placement), ...]) or (false,
// the problem, the tile file's line or 0, None): what kelvorant-tiles --sample draws.
py::tuple sampledTiling(const std::string& tileText, std::int64_t width, std::int64_t length,
                        std::uint64_t seed, bool turn, bool mirror, bool cylinder) {
    if (width < 1 || width > largestStripWidth) {
        throw py::value_error("width must be a whole number from 1 to " +
                              std::to_string(largestStripWidth) + ", not " +
                              std::to_string(width));
    }
    if (length < 1 || length > longestSampleLength) {
        throw py::value_error("length must be a whole number from 1 to " +
                              std::to_string(longestSampleLength) + ", not " +
                              std::to_string(length));
    }
    auto tiling = std::make_shared<Tiling>();
    auto fault = std::make_shared<TileFault>();
    auto drawn = std::make_shared<bool>(false);
    runInterruptibly([=](const std::atomic<bool>* stop) {
        const TileFlags flags = tileFlags(turn, mirror, cylinder, stop);
        TileSet set;
        TransferSystem system;
        *drawn = readTileSet(tileText, flags, set, fault.get()) &&
                 samplingWeightsPositive(set, fault.get()) &&
                 tileSystem(set, static_cast<int>(width), flags, system, fault.get()) &&
                 sampleTiling(set, system, static_cast<int>(length), seed, stop, *tiling,
                              fault.get());
    });
    if (!*drawn) {
        return py::make_tuple(false, fault->problem, fault->line, py::none());
    }
    py::list tiles;
    for (const PlacedTile& tile : tiling->tiles) {
        tiles.append(py::make_tuple(pythonCells(tile.cells), tile.tile, tile.placement));
    }
    return py::make_tuple(true, textPicture(*tiling), svgPicture(*tiling), tiles);
}

// (true, [(cells, weight, first tile), ...], the text of --list) or (false, the problem,
// the tile file's line or 0): the placements kelvorant-tiles --list prints, with
// --cylinder those of the cylinder of circumference `width` (raises ValueError for a
// width out of range).
py::tuple placementsOfText(const std::string& tileText, bool turn, bool mirror, bool cylinder,
                           std::int64_t width) {
    if (cylinder && (width < 1 || width > largestStripWidth)) {
        throw py::value_error("width must be a whole number from 1 to " +
                              std::to_string(largestStripWidth) + ", not " +
                              std::to_string(width));
    }
    TileSet read;
    TileSet set;
    TileFault fault;
    bool listed = false;
    {
        py::gil_scoped_release released;
        listed = readTileSet(tileText, tileFlags(turn, mirror, cylinder, nullptr), read, &fault);
        if (listed && cylinder) {
            listed = tileSetOnCylinder(read, static_cast<int>(width), set, &fault);
        } else {
            set = std::move(read);
        }
    }
    if (!listed) {
        return py::make_tuple(false, fault.problem, fault.line);
    }
    py::list placements;
    for (const Placement& placement : set.placements) {
        placements.append(
            py::make_tuple(pythonCells(placement.cells), placement.weight, placement.firstTile));
    }
    return py::make_tuple(true, placements, placementList(set));
}

// A refusal at the frontier limit with the argument that sets it, as the command line
// names its option: "PROBLEM; max_states sets the limit (by default what the memory
// holds)".
std::string withStatesArgument(const std::string& problem) {
    return problem + "; max_states sets the limit (by default what the memory holds)";
}

// A count call's request from the package's arguments: the shape "strip" (width ×
// 0..length), "squares" (n × n for n = 0..length) or "table" (m × n for m <= width,
// n <= length), the strip's and the squares' first n `start`; raises ValueError for a
// shape, a size or a start out of range.
RectangleRequest countRequest(const std::string& shape, std::int64_t width, std::int64_t length,
                              bool cylinder, std::int64_t start) {
    RectangleRequest request;
    request.cylinder = cylinder;
    auto within = [](const char* what, std::int64_t value, std::int64_t least,
                     std::int64_t most) {
        if (value < least || value > most) {
            throw py::value_error(std::string(what) + " must be a whole number from " +
                                  std::to_string(least) + " to " + std::to_string(most) +
                                  ", not " + std::to_string(value));
        }
        return static_cast<int>(value);
    };
    if (shape == "strip") {
        request.width = within("width", width, 1, largestCountWidth);
        request.length = within("length", length, 0, largestCountLength);
    } else if (shape == "squares") {
        request.shape = RectangleShape::squares;
        request.length = within("n", length, 0, largestCountWidth);
    } else if (shape == "table") {
        request.shape = RectangleShape::table;
        request.width = within("m", width, 0, largestCountWidth);
        request.length = within("n", length, 0, largestCountLength);
    } else {
        throw py::value_error("the shape must be strip, squares or table, not " + shape);
    }
    if (request.shape == RectangleShape::table && start != 0) {
        throw py::value_error("start goes with the strip and the squares, not the table");
    }
    request.from = within("start", start, 0, request.length);
    return request;
}

// What a count call's worker leaves, shared with it (it may outlive an interrupted call).
struct CountCall {
    TileFault tileFault;
    bool tilesRead = false;
    RectangleCounts made;  // the layout, and how the run ended, split or not
    std::string usage;     // a split by a tile the set has not
    WidthSplits split;     // split by a tile: a(n, 0..) for each n
};

// The counts of the call, split by the tile when one is given.
void countCall(CountCall& call, const TileSet& set, const CountRequest& count,
               std::optional<std::size_t> byTile) {
    if (!byTile) {
        call.made = countRectangles(count);
        return;
    }
    call.usage = splitTileProblem(*byTile, set.tiles.size());
    if (!call.usage.empty()) {
        return;
    }
    call.made.layout = rectangleLayout(count.rectangles, set.placements);
    call.made.outcome = splitRectangles(count, *byTile, set.tiles[*byTile].cells.size(),
                                        call.made.layout, nullptr, &call.split);
    if (call.made.outcome.end == RunEnd::limit) {
        // A split's refusal is told by its problem alone, as kelvorant-tiles --by-tile tells it.
        call.made.outcome.end = RunEnd::failed;
    }
}

// The counts of the request as Python ints: a(0..N) of the strip or the squares, or
// the table's rows T[m][0..N] for m = 0..M (the row and the column 0 are the empty
// rectangles, 1).
py::list countValues(const RectangleRequest& request, const CountCall& call) {
    if (!call.split.empty()) {
        py::list values;
        for (const RectangleEntry& e : call.made.layout.entries) {
            values.append(e.width == 0 ? pythonList({1})
                                       : pythonList(call.split[static_cast<std::size_t>(e.width)]
                                                              [static_cast<std::size_t>(e.length)]));
        }
        return values;
    }
    if (request.shape != RectangleShape::table) {
        py::list values;
        for (const RectangleEntry& entry : call.made.layout.entries) {
            values.append(pythonInteger(rectangleCount(entry, call.made.counts)));
        }
        return values;
    }
    std::vector<std::vector<py::object>> rows(
        static_cast<std::size_t>(request.width) + 1,
        std::vector<py::object>(static_cast<std::size_t>(request.length) + 1, py::int_(1)));
    for (const RectangleEntry& entry : call.made.layout.entries) {
        rows[static_cast<std::size_t>(entry.m)][static_cast<std::size_t>(entry.n)] =
            pythonInteger(rectangleCount(entry, call.made.counts));
    }
    py::list table;
    for (const std::vector<py::object>& row : rows) {
        table.append(py::cast(row));
    }
    return table;
}

// ("counts", the values of countValues, 0), ("tiles", the problem, the tile file's
// line or 0) for a fault of the tile set, or ("refused", the problem, 0) for a count
// past the limits (maxStates frontiers, 0: what the memory holds, or the memory):
// what kelvorant-tiles --count, --squares and --table print.
py::tuple tileCounts(const std::string& tileText, const std::string& shape, std::int64_t width,
                     std::int64_t length, bool turn, bool mirror, bool cylinder,
                     std::optional<std::int64_t> threads, std::uint64_t maxStates,
                     std::optional<std::int64_t> byTile, std::int64_t start,
                     std::uint64_t maxMemory) {
    const RectangleRequest request = countRequest(shape, width, length, cylinder, start);
    if (byTile && (*byTile < 0 || request.shape == RectangleShape::table)) {
        throw py::value_error("by_tile must be a tile's index from 0, and the shape not a table");
    }
    if (byTile && start != 0) {
        throw py::value_error("start does not go with by_tile");
    }
    const std::optional<std::size_t> tile =
        byTile ? std::optional<std::size_t>(static_cast<std::size_t>(*byTile)) : std::nullopt;
    const std::int32_t threadCountOfCall = threadsOf(threads);
    auto call = std::make_shared<CountCall>();
    runInterruptibly([=](const std::atomic<bool>* stop) {
        TileSet set;
        call->tilesRead =
            readTileSet(tileText, tileFlags(turn, mirror, cylinder, stop), set, &call->tileFault);
        if (!call->tilesRead) {
            return;
        }
        CountRequest count{&set.placements, request, {}};
        count.cells.threads = static_cast<std::size_t>(threadCountOfCall);
        count.cells.maxFrontiers = maxStates;
        count.cells.memoryBytes = maxMemory;
        count.cells.stop = stop;
        countCall(*call, set, count, tile);
    });
    if (!call->tilesRead) {
        return py::make_tuple("tiles", call->tileFault.problem, call->tileFault.line);
    }
    if (!call->usage.empty()) {
        return py::make_tuple("usage", call->usage, 0);
    }
    if (call->made.outcome.end == RunEnd::stopped) {
        return py::make_tuple("refused", std::string("stopped"), 0);
    }
    const RunOutcome& outcome = call->made.outcome;
    if (!outcome.done()) {
        const bool frontiers = outcome.end == RunEnd::limit && outcome.limit == frontierLimit;
        return py::make_tuple("refused", frontiers ? withStatesArgument(outcome.problem)
                                                   : outcome.problem,
                              0);
    }
    return py::make_tuple("counts", countValues(request, *call), 0);
}

// What a region call's worker leaves, shared with it.
struct RegionCall {
    TileFault tileFault;
    bool tilesRead = false;
    TileFault boardFault;
    bool boardRead = false;
    RegionFault fault;
    bool planned = false;
    std::vector<mpz_class> counts;
};

void countBoard(RegionCall& call, const std::string& tileText, const std::string& boardText,
                bool turn, bool mirror, const RegionRequest& basis, std::size_t threads,
                const std::atomic<bool>* stop) {
    TileSet set;
    call.tilesRead = readTileSet(tileText, tileFlags(turn, mirror, false, stop), set,
                                 &call.tileFault);
    Board board;
    call.boardRead = call.tilesRead && readBoard(boardText, &board, &call.boardFault);
    if (!call.boardRead) {
        return;
    }
    RegionRequest request = basis;
    request.tileCount = set.tiles.size();
    CellCountOptions options;
    options.threads = threads;
    options.stop = stop;
    RegionPlan plan;
    call.planned = planRegionCount(board, set.placements, request, options, &plan, &call.fault);
    if (call.planned) {
        call.counts = runRegionCount(plan, options);
    }
}

// ("counts", the count or its split by the tile, 0), ("tiles", problem, line) for a
// fault of the tile set, ("board", problem, line) for one of the board's picture,
// ("usage", problem, 0) for a request the set cannot meet, ("refused", problem, 0)
// past the memory: what kelvorant-tiles --region prints.
py::tuple regionCounts(const std::string& tileText, const std::string& boardText, bool turn,
                       bool mirror, std::optional<std::int64_t> byTile,
                       std::optional<std::int64_t> threads, const std::string& method) {
    RegionRequest request;
    request.method = method == "sweep"         ? RegionMethod::sweep
                     : method == "determinant" ? RegionMethod::determinant
                                               : RegionMethod::automatic;
    if (byTile) {
        if (*byTile < 0) {
            throw py::value_error("by_tile must be a tile's index from 0, not " +
                                  std::to_string(*byTile));
        }
        request.byTile = static_cast<std::size_t>(*byTile);
    }
    const std::int32_t threadCountOfCall = threadsOf(threads);
    auto call = std::make_shared<RegionCall>();
    runInterruptibly([=](const std::atomic<bool>* stop) {
        countBoard(*call, tileText, boardText, turn, mirror, request,
                   static_cast<std::size_t>(threadCountOfCall), stop);
    });
    if (!call->tilesRead) {
        return py::make_tuple("tiles", call->tileFault.problem, call->tileFault.line);
    }
    if (!call->boardRead) {
        return py::make_tuple("board", call->boardFault.problem, call->boardFault.line);
    }
    if (!call->planned) {
        return py::make_tuple(call->fault.usage ? "usage" : "refused", call->fault.problem, 0);
    }
    return py::make_tuple("counts", pythonList(call->counts), 0);
}

// What a growth call's worker leaves, shared with it.
struct GrowthCall {
    TileFault tileFault;
    bool tilesRead = false;
    std::string problem;
    GrowthBounds bounds;  // its fault: why there are none
};

void boundGrowth(GrowthCall& call, const std::string& tileText, int width, bool turn,
                 bool mirror, bool cylinder, std::size_t threads, std::uint64_t maxStates,
                 const std::atomic<bool>* stop) {
    TileSet set;
    call.tilesRead = readTileSet(tileText, tileFlags(turn, mirror, cylinder, stop), set,
                                 &call.tileFault);
    if (!call.tilesRead) {
        return;
    }
    StripGrowthOptions options;
    options.threads = threads;
    options.maxFrontiers = maxStates;
    options.stop = stop;
    growthBounds(set.placements, width, cylinder, options, &call.bounds, &call.problem);
}

// ("bounds", (low, high), 0) as kelvorant-tiles --growth prints them; ("tiles", the
// problem, the line or 0) for a fault of the tile set, a weight that is not positive
// or a strip with no tiling; ("refused", the problem, 0) past the limits.
py::tuple tileGrowthBounds(const std::string& tileText, std::int64_t width, bool turn,
                           bool mirror, bool cylinder, std::optional<std::int64_t> threads,
                           std::uint64_t maxStates) {
    if (width < 1 || width > largestCountWidth) {
        throw py::value_error("width must be a whole number from 1 to " +
                              std::to_string(largestCountWidth) + ", not " +
                              std::to_string(width));
    }
    const std::int32_t threadCountOfCall = threadsOf(threads);
    auto call = std::make_shared<GrowthCall>();
    runInterruptibly([=](const std::atomic<bool>* stop) {
        boundGrowth(*call, tileText, static_cast<int>(width), turn, mirror, cylinder,
                    static_cast<std::size_t>(threadCountOfCall), maxStates, stop);
    });
    if (!call->tilesRead) {
        return py::make_tuple("tiles", call->tileFault.problem, call->tileFault.line);
    }
    const StripGrowthFault fault = call->bounds.fault;
    if (fault == StripGrowthFault::weights || fault == StripGrowthFault::noTiling) {
        return py::make_tuple("tiles", call->problem, 0);  // the command line names no line
    }
    if (!call->bounds.outcome.done()) {
        return py::make_tuple("refused", call->bounds.outcome.limit == frontierLimit
                                             ? withStatesArgument(call->problem)
                                             : call->problem,
                              0);
    }
    return py::make_tuple("bounds", py::make_tuple(call->bounds.low, call->bounds.high), 0);
}

// Writes the bytes to the path as the programs write their files (see
// output/output_file.h); raises OSError naming the path. Ctrl-C while it writes
// removes the temporary file, keeps the old file and raises KeyboardInterrupt.
void writeFileOfBytes(const std::string& path, const py::bytes& data) {
    const std::string text = data;
    std::string problem;
    bool written = false;
    {
        py::gil_scoped_release released;
        written = writeWholeOutput(path, text, {}, nullptr, &problem);
    }
    if (!written && PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
    if (!written) {
        const std::string message = path + ": cannot be written (" + problem + ")";
        PyErr_SetString(PyExc_OSError, message.c_str());
        throw py::error_already_set();
    }
}


// The entropy per cell (kelvorant-tiles --entropy). ------------------------------

// The significant digits of a proven end, as --entropy prints them.
constexpr int entropyDigits = entropyBoundDigits;

py::object pythonInterval(const WidthGrowth& g) {
    if (!g.present) {
        return py::none();
    }
    return py::make_tuple(decimalBelow(g.low, entropyDigits), decimalAbove(g.high, entropyDigits));
}

py::object pythonMiddle(bool present, RealInterval r) {
    return present ? py::object(py::float_(r.low / 2 + r.high / 2)) : py::object(py::none());
}

// (width, strip (low, high) or None, cylinder likewise, then log(λ)/W and
// log(λ_W/λ_W-1) of the strip and of the cylinder, floats or None).
py::tuple pythonEntropyRow(const EntropyTable& t, std::size_t i) {
    const EntropyRow& row = t.rows[i];
    py::list figures;
    for (const bool cylinder : {false, true}) {
        const WidthGrowth& g = cylinder ? row.cylinder : row.strip;
        const WidthGrowth* narrower =
            i == 0 ? nullptr : cylinder ? &t.rows[i - 1].cylinder : &t.rows[i - 1].strip;
        const bool step = g.present && narrower != nullptr && narrower->present;
        figures.append(pythonMiddle(g.present, g.present ? perCellOf(g, row.width)
                                                           : RealInterval{}));
        figures.append(pythonMiddle(step, step ? stepOf(g, *narrower) : RealInterval{}));
    }
    return py::make_tuple(row.width, pythonInterval(row.strip), pythonInterval(row.cylinder),
                          figures[0], figures[1], figures[2], figures[3]);
}

py::tuple pythonEntropy(const EntropyTable& t, const std::string& title) {
    py::list rows;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        rows.append(pythonEntropyRow(t, i));
    }
    const EntropyBound& b = t.bound;
    const EntropyEstimate& e = t.estimate;
    const std::string method = e.inverseWidth ? "power in 1/W" : e.method;
    py::object estimate = e.present ? py::object(py::make_tuple(e.value, e.error, method,
                                                                e.fromWidth, e.toWidth))
                                    : py::object(py::none());
    const EntropyUpperBound& u = t.upper;
    const EntropyInterval interval = entropyIntervalOf(t);
    py::object upper =
        u.present ? py::object(py::make_tuple(interval.high, u.circumference, interval.low,
                                              interval.high, interval.certainDigits))
                  : py::object(py::make_tuple(py::none(), u.absence, u.neededCircumference));
    return py::make_tuple(
        true, rows,
        py::make_tuple(signedDecimal(b.value, false, entropyDigits), b.width, b.belowWidth,
                       b.divisor, b.fromCylinders),
        estimate, py::make_tuple(t.symmetry.symmetric, t.symmetry.reason),
        entropyPicture(t, title), upper);
}

// (True, rows, bound, estimate, symmetry, svg) or (False, problem, line, kind), kind
// "tiles" for a fault of the tile set or its weights, "refused" for the limits.
py::tuple entropyOfTiles(const std::string& tileText, std::int64_t maxWidth, bool turn,
                         bool mirror, std::optional<std::int64_t> threads,
                         const std::string& title, std::optional<std::int64_t> cylinders) {
    for (const auto& [value, name] : {std::pair{maxWidth, "max_width"},
                                      std::pair{cylinders.value_or(1), "cylinders"}}) {
        if (value < 1 || value > largestStripWidth) {
            throw py::value_error(std::string(name) + " must be a whole number from 1 to " +
                                  std::to_string(largestStripWidth) + ", not " +
                                  std::to_string(value));
        }
    }
    const std::int32_t threadCountOfCall = threadsOf(threads);
    auto table = std::make_shared<EntropyTable>();
    auto tileFault = std::make_shared<TileFault>();
    auto fault = std::make_shared<EntropyFault>();
    auto read = std::make_shared<bool>(false);
    auto computed = std::make_shared<bool>(false);
    runInterruptibly([=](const std::atomic<bool>* stop) {
        TileSet set;
        *read = readTileSet(tileText, tileFlags(turn, mirror, false, stop), set, tileFault.get());
        EntropyOptions options;
        options.threads = static_cast<std::size_t>(threadCountOfCall);
        options.stop = stop;
        options.cylinderWidth = static_cast<int>(cylinders.value_or(0));
        *computed = *read && computeEntropyTable(set.placements, static_cast<int>(maxWidth),
                                                 options, table.get(), fault.get());
    });
    if (!*read) {
        return py::make_tuple(false, tileFault->problem, tileFault->line, "tiles");
    }
    if (!*computed) {
        if (fault->end == RunEnd::stopped) {
            throw std::runtime_error(fault->problem);  // a stop asked by someone else
        }
        return py::make_tuple(
            false, fault->frontierLimit ? withStatesArgument(fault->problem) : fault->problem, 0,
            fault->end == RunEnd::limit ? "refused" : "tiles");
    }
    return pythonEntropy(*table, title);
}

// ------------------------------------------------------------------------------
}  // namespace

PYBIND11_MODULE(_core, module) {
    module.doc() = "The kelvorant core: exact series and closed forms of .gf systems.";
    module.attr("version") = KELVORANT_VERSION;
    module.attr("largest_threads") = maximumThreadCount;
    module.attr("largest_width") = largestStripWidth;
    module.attr("largest_order") = largestOrder;
    static const std::string defaultThreadsText =
        "The threads a call takes by default: every processor this process may run on, "
        "at most " +
        std::to_string(maximumThreadCount) + ".";
    module.def(
        "default_threads", [] { return threadsOf(std::nullopt); }, defaultThreadsText.c_str());
    module.def("inspect", &inspect, py::arg("text"), py::arg("file_name"),
               "Reads the system text: (unknowns, records, notices); raises SystemFileError.");
    module.def("series", &series, py::arg("text"), py::arg("file_name"), py::arg("order"),
               py::arg("threads") = py::none(),
               "x1's exact coefficients of t^0..t^order, as kelvorant --exact --order gives them.");
    module.def("rational", &rational, py::arg("text"), py::arg("file_name"),
               py::arg("threads") = py::none(),
               "The proven closed form (P, Q) of x1, as kelvorant --rational gives it.");
    module.def("iterate", &doubleIteration, py::arg("text"), py::arg("file_name"),
               py::arg("iterations"), py::arg("threads") = py::none(),
               "The double iteration of the dialogue's run: ([(exponent, coefficient), ...] "
               "of x1, the memory figure).");
    module.def("tile_system", &tileSystemText, py::arg("tile_text"), py::arg("width"),
               py::arg("turn"), py::arg("mirror"), py::arg("cylinder"),
               "The tile-set generator's .gf text: (True, text, 0), or (False, problem, line).");
    module.attr("longest_sample") = longestSampleLength;
    module.def("sample", &sampledTiling, py::arg("tile_text"), py::arg("width"),
               py::arg("length"), py::arg("seed"), py::arg("turn"), py::arg("mirror"),
               py::arg("cylinder"),
               "The tiling kelvorant-tiles --sample draws: (True, letters, svg, tiles), or "
               "(False, problem, line, None).");
    module.def("placements", &placementsOfText, py::arg("tile_text"), py::arg("turn"),
               py::arg("mirror"), py::arg("cylinder"), py::arg("width"),
               "The placements kelvorant-tiles --list prints: (True, placements, text), or "
               "(False, problem, line).");
    module.def("write_file", &writeFileOfBytes, py::arg("path"), py::arg("data"),
               "Writes the bytes to the path through a temporary file and a rename (a device "
               "or FIFO in place); raises OSError naming the path.");
    module.attr("largest_count_width") = largestCountWidth;
    module.attr("largest_count_length") = largestCountLength;
    module.def("counts", &tileCounts, py::arg("tile_text"), py::arg("shape"), py::arg("width"),
               py::arg("length"), py::arg("turn"), py::arg("mirror"), py::arg("cylinder"),
               py::arg("threads") = py::none(), py::arg("max_states") = 0,
               py::arg("by_tile") = py::none(), py::arg("start") = 0, py::arg("max_memory") = 0,
               "The counts kelvorant-tiles --count, --squares or --table prints (split by the "
               "tile by_tile, a list per n): (\"counts\", values, 0), or (\"tiles\", \"usage\" "
               "or \"refused\", problem, line).");
    module.def("region_counts", &regionCounts, py::arg("tile_text"), py::arg("board_text"),
               py::arg("turn"), py::arg("mirror"), py::arg("by_tile") = py::none(),
               py::arg("threads") = py::none(), py::arg("method") = "",
               "The count kelvorant-tiles --region prints, or its split by a tile: (\"counts\", "
               "values, 0), or (\"tiles\", \"board\", \"usage\" or \"refused\", problem, line).");
    module.def("growth_bounds", &tileGrowthBounds, py::arg("tile_text"), py::arg("width"),
               py::arg("turn"), py::arg("mirror"), py::arg("cylinder"),
               py::arg("threads") = py::none(), py::arg("max_states") = 0,
               "The interval kelvorant-tiles --growth prints: (\"bounds\", (low, high), 0), or "
               "(\"tiles\" or \"refused\", problem, line).");
    module.def("growth", &growth, py::arg("numerator"), py::arg("denominator"),
               py::arg("file_name"),
               "The growth figures (rate, period, pole order, leading constants) of a proven "
               "closed form P/Q, as the --rational report gives them.");
    module.def("entropy", &entropyOfTiles, py::arg("tile_text"), py::arg("max_width"),
               py::arg("turn"), py::arg("mirror"), py::arg("threads") = py::none(),
               py::arg("title") = "", py::arg("cylinders") = py::none(),
               "The entropy per cell as kelvorant-tiles --entropy gives it: (True, rows, "
               "bound, estimate, symmetry, svg, upper), or (False, problem, line, kind).");
}
