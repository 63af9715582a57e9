#include "cell_transfer/frontier_stream.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "modular/residues.h"
#include "runtime/team_threads.h"

namespace {

// Rows below this many frontiers are one thread's work.
constexpr std::size_t slotsPerPart = 1 << 14;
constexpr std::uint64_t noTarget = ~std::uint64_t{0};

// One row: its frontiers ascending, each with `primes` residues.
struct StreamRow {
    std::vector<std::uint64_t> keys;
    std::vector<std::uint64_t> residues;
    std::size_t size = 0;
};

// The frontiers of the row before that one move (mask 0: the frontiers already covering
// the cell) takes into the row after, read in ascending order, with the next target.
struct Source {
    const std::uint64_t* at;
    const std::uint64_t* end;
    std::uint64_t mask;
    std::uint64_t target;
    bool unit;
    const ModularFactor* factors;  // one per prime; unused when unit
};

inline void seekTarget(Source& s) {
    if (s.mask == 0) {
        while (s.at != s.end && (*s.at & 1) == 0) {
            ++s.at;
        }
        s.target = s.at != s.end ? *s.at >> 1 : noTarget;
        return;
    }
    while (s.at != s.end && (*s.at & s.mask) != 0) {
        ++s.at;
    }
    s.target = s.at != s.end ? (*s.at | s.mask) >> 1 : noTarget;
}

// What one cell's step reads: the row before, its moves as residue factors, the primes.
struct Step {
    const StreamRow& before;
    const std::vector<CellMove>& moves;
    const ModularFactor* factors;  // factors[move · primes + k]
    const std::uint64_t* primes;
    std::size_t primeCount;
};

// The targets of a part are [low, high) (high noTarget: no end); a source f of the
// covering stream gives f >> 1, of a move's (f + mask) >> 1, so its range of f is
// [2 low - mask, 2 high - mask).
std::size_t sourceBound(const StreamRow& row, std::uint64_t target, std::uint64_t mask) {
    if (target == noTarget) {
        return row.size;
    }
    const std::uint64_t doubled = 2 * target;
    const std::uint64_t first = doubled > mask ? doubled - mask : 0;
    return static_cast<std::size_t>(
        std::lower_bound(row.keys.begin(), row.keys.begin() + static_cast<std::ptrdiff_t>(row.size),
                         first) -
        row.keys.begin());
}

void openSources(const Step& step, std::uint64_t low, std::uint64_t high, Source* sources) {
    const std::uint64_t* keys = step.before.keys.data();
    for (std::size_t s = 0; s <= step.moves.size(); ++s) {
        const std::uint64_t mask = s == 0 ? 0 : step.moves[s - 1].mask;
        Source& source = sources[s];
        source.at = keys + sourceBound(step.before, low, mask);
        source.end = keys + sourceBound(step.before, high, mask);
        source.mask = mask;
        source.unit = s == 0 || step.moves[s - 1].weight == 1;
        source.factors = s == 0 ? nullptr : step.factors + (s - 1) * step.primeCount;
        seekTarget(source);
    }
}

// Merges the part's sources: counts the targets, and with Write stores them ascending
// from `keys`, each with the sum over its sources of weight times residues.
template <std::size_t Primes, bool Write>
std::size_t mergePart(const Step& step, Source* sources, std::size_t count, std::uint64_t* keys,
                      std::uint64_t* residues) {
    std::array<std::uint64_t, Primes> p{};
    std::copy(step.primes, step.primes + Primes, p.begin());
    const std::uint64_t* first = step.before.keys.data();
    const std::uint64_t* values = step.before.residues.data();
    std::size_t made = 0;
    for (;;) {
        std::uint64_t target = noTarget;
        for (std::size_t s = 0; s < count; ++s) {
            target = std::min(target, sources[s].target);
        }
        if (target == noTarget) {
            return made;
        }
        std::array<std::uint64_t, Primes> sum{};
        bool started = false;
        for (std::size_t s = 0; s < count; ++s) {
            Source& source = sources[s];
            if (source.target != target) {
                continue;
            }
            if constexpr (Write && Primes > 0) {
                const auto from = static_cast<std::size_t>(source.at - first);
                addResidues<Primes>(source.unit, source.factors, p, values + from * Primes,
                                    started, sum);
                started = true;
            }
            ++source.at;
            seekTarget(source);
        }
        if constexpr (Write) {
            keys[made] = target;
            copyResidues<Primes>(sum.data(), residues + made * Primes);
        }
        ++made;
    }
}

// The parts' target ranges: part p from the target of the row before's frontier at
// p/parts of the row (ascending with p), the last without an end.
std::vector<std::uint64_t> partBounds(const StreamRow& before, std::size_t parts) {
    std::vector<std::uint64_t> bounds(parts + 1, noTarget);
    bounds[0] = 0;
    for (std::size_t part = 1; part < parts; ++part) {
        bounds[part] = before.keys[before.size * part / parts] >> 1;
    }
    return bounds;
}

// The row after the cell into `after`: counted part by part, then merged into place.
// False, with nothing written, when it would pass `capacity` frontiers (its count in
// *made); after's vectors grow to the count when `grow`.
template <std::size_t Primes>
bool stepRow(const Step& step, std::size_t threads, std::size_t capacity, bool grow,
             StreamRow& after, std::size_t* made) {
    const std::size_t parts = std::clamp<std::size_t>(step.before.size / slotsPerPart, 1, threads);
    const std::vector<std::uint64_t> bounds = partBounds(step.before, parts);
    const std::size_t streams = step.moves.size() + 1;
    std::vector<Source> room(parts * streams);
    std::vector<std::size_t> offsets(parts + 1, 0);
    runParts(parts, [&](std::size_t part) {
        Source* sources = room.data() + part * streams;
        openSources(step, bounds[part], bounds[part + 1], sources);
        offsets[part + 1] = mergePart<Primes, false>(step, sources, streams, nullptr, nullptr);
    });
    for (std::size_t part = 0; part < parts; ++part) {
        offsets[part + 1] += offsets[part];
    }
    *made = offsets[parts];
    if (*made > capacity) {
        return false;
    }
    if (grow && after.keys.size() < *made) {
        after.keys = std::vector<std::uint64_t>();
        after.keys.resize(*made);
    }
    runParts(parts, [&](std::size_t part) {
        Source* sources = room.data() + part * streams;
        openSources(step, bounds[part], bounds[part + 1], sources);
        mergePart<Primes, true>(step, sources, streams, after.keys.data() + offsets[part],
                                after.residues.data() + offsets[part] * Primes);
    });
    after.size = *made;
    return true;
}

using StepKernel = bool (*)(const Step&, std::size_t, std::size_t, bool, StreamRow&,
                            std::size_t*);

template <std::size_t... Counts>
StepKernel stepKernelFor(std::size_t primes, std::index_sequence<Counts...>) {
    StepKernel kernel = nullptr;
    ((kernel = primes == Counts ? &stepRow<Counts> : kernel), ...);
    return kernel;
}

StepKernel stepKernel(std::size_t primes) {
    return stepKernelFor(primes, std::make_index_sequence<largestPrimesPerSweep + 1>());
}

StreamRow emptyFrontierRow(std::size_t primes) {
    StreamRow row;
    row.keys.assign(1, 0);
    row.residues.assign(primes, 1);
    row.size = 1;
    return row;
}

std::string figures(std::size_t cell, const CellStrip& strip, std::size_t made) {
    const auto width = static_cast<std::size_t>(strip.width);
    return std::to_string(made) + " frontiers in the row of cell " + std::to_string(cell + 1) +
           " (column " + std::to_string(cell / width + 1) + ", row " +
           std::to_string(cell % width + 1) + ")";
}

std::uint64_t frontiersOf(const std::vector<std::size_t>& rows) {
    std::uint64_t total = 0;
    for (std::size_t count : rows) {
        total += count;
    }
    return total;
}

// The frontiers a row may have beside the row before within the memory, at 8 bytes each.
std::size_t rowRoom(const FrontierLimits& limits, std::size_t beforeSize) {
    const std::uint64_t keys = limits.memoryBytes / sizeof(std::uint64_t);
    return keys > beforeSize ? static_cast<std::size_t>(keys - beforeSize) : 0;
}

}  // namespace

bool planStreamedFrontiers(const CellStrip& strip, int length, const FrontierLimits& limits,
                           std::size_t threads, FrontierPlan* plan, std::string* problem) {
    *plan = FrontierPlan();
    const auto width = static_cast<std::size_t>(strip.width);
    const bool growsOnly = monomerOnEveryRow(strip);
    std::vector<std::size_t> latest(width, 0);  // each row's frontiers when last made
    latest[0] = 1;
    std::size_t largest = 1;
    std::size_t stableCells = 0;  // cells in a row that made as many as a column before
    StreamRow before = emptyFrontierRow(0), after;
    const std::size_t cells = width * static_cast<std::size_t>(length);
    const StepKernel kernel = stepKernel(0);
    for (std::size_t cell = 0; cell < cells && stableCells < width; ++cell) {
        if (limits.stop != nullptr && limits.stop->load()) {
            *problem = "stopped";
            return false;
        }
        const std::size_t row = cell % width, next = (row + 1) % width;
        const Step step{before, strip.movesByRow[row], nullptr, nullptr, 0};
        std::size_t made = 0;
        if (!kernel(step, std::max<std::size_t>(threads, 1), rowRoom(limits, before.size), true,
                    after, &made)) {
            *problem = figures(cell, strip, made) + " need " +
                       std::to_string(((made + before.size) * sizeof(std::uint64_t)) >> 20) +
                       " MiB for two rows of frontiers alone, more than the memory this "
                       "process may use";
            return false;
        }
        const bool same = cell + 1 >= width && made == latest[next];
        stableCells = growsOnly && same ? stableCells + 1 : 0;
        latest[next] = growsOnly ? made : std::max(latest[next], made);
        largest = std::max(largest, made);
        if (frontiersOf(latest) > limits.maxFrontiers) {
            *problem = "more than " + std::to_string(limits.maxFrontiers) + " frontiers (" +
                       figures(cell, strip, made) + ")";
            return false;
        }
        std::swap(before, after);
    }
    plan->streamed = true;
    plan->counts = latest;
    plan->largestRow = largest;
    plan->total = frontiersOf(latest);
    plan->indexBytes = 2 * plan->largestRow * sizeof(std::uint64_t);
    plan->searchBytes = plan->indexBytes;
    return true;
}

std::vector<std::uint64_t> sweepStreamedResidues(const SweepRequest& request) {
    const CellStrip& strip = *request.strip;
    const std::size_t primes = request.primes.size();
    const std::size_t capacity = request.plan->largestRow;
    const std::vector<std::vector<ModularFactor>> factors = moveFactors(strip, request.primes);
    StreamRow before = emptyFrontierRow(primes), after;
    for (StreamRow* row : {&before, &after}) {
        row->keys.resize(capacity);
        row->residues.resize(capacity * primes);
    }
    std::vector<std::uint64_t> residues = firstResidues(request);
    const auto width = static_cast<std::size_t>(strip.width);
    const std::size_t cells = width * static_cast<std::size_t>(request.length);
    const StepKernel kernel = stepKernel(primes);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        if (request.stop != nullptr && request.stop->load()) {
            return {};
        }
        const std::size_t row = cell % width;
        const Step step{before, strip.movesByRow[row], factors[row].data(),
                        request.primes.data(), primes};
        std::size_t made = 0;
        if (!kernel(step, std::max<std::size_t>(request.threads, 1), capacity, false, after,
                    &made)) {
            throw std::bad_alloc();
        }
        std::swap(before, after);
        if (row + 1 == width && before.size > 0 && before.keys[0] == 0) {
            std::copy(before.residues.begin(),
                      before.residues.begin() + static_cast<std::ptrdiff_t>(primes),
                      residues.begin() + static_cast<std::ptrdiff_t>((cell / width + 1) * primes));
        }
        if (request.progress) {
            request.progress(cell + 1, cells);
        }
    }
    return residues;
}
