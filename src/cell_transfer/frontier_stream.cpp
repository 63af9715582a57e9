#include "cell_transfer/frontier_stream.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <new>
#include <utility>

#include "modular/residues.h"
#include "runtime/figure_text.h"
#include "runtime/stop_flag.h"
#include "runtime/team_threads.h"

namespace {

constexpr std::uint64_t noTarget = ~std::uint64_t{0};

// One row: its frontiers ascending, each with `primes` residues.
struct StreamRow {
    std::vector<std::uint64_t> keys;
    std::vector<std::uint64_t> residues;
    std::size_t size = 0;
};

// The frontiers of the row before that one move takes into the row after, read in
// ascending order, with the next target. The covering source (mask 0) takes those
// that already cover the cell, f -> f >> 1; where the row has a one-cell move it takes
// that move's frontiers too (f even, the same f >> 1), all of them in one scan.
struct Source {
    const std::uint64_t* at;
    const std::uint64_t* end;
    std::uint64_t mask;
    std::uint64_t target;
    bool all;                      // covering with the one-cell move
    bool unit;                     // the weight is 1 (covering: the one-cell move's)
    const ModularFactor* factors;  // one per prime; unused when unit
};

inline void seekTarget(Source& s) {
    if (s.mask == 0 && !s.all) {
        while (s.at != s.end && (*s.at & 1) == 0) {
            ++s.at;
        }
    } else if (s.mask != 0) {
        while (s.at != s.end && (*s.at & s.mask) != 0) {
            ++s.at;
        }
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
// [2 low - mask, 2 high - mask) (the one-cell move's f, even, lie in [2 low, 2 high)).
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

// The sources of the row's step, the covering one first; returns how many.
std::size_t openSources(const Step& step, std::uint64_t low, std::uint64_t high,
                        Source* sources) {
    const std::uint64_t* keys = step.before.keys.data();
    std::size_t count = 1;
    sources[0] = {keys + sourceBound(step.before, low, 0), keys + sourceBound(step.before, high, 0),
                  0, 0, false, true, nullptr};
    for (std::size_t m = 0; m < step.moves.size(); ++m) {
        const std::uint64_t mask = step.moves[m].mask;
        const bool unit = step.moves[m].weight == 1;
        const ModularFactor* factors = step.factors + m * step.primeCount;
        if (mask == 1) {
            sources[0].all = true;
            sources[0].unit = unit;
            sources[0].factors = factors;
            continue;
        }
        sources[count++] = {keys + sourceBound(step.before, low, mask),
                            keys + sourceBound(step.before, high, mask), mask, 0, false, unit,
                            factors};
    }
    for (std::size_t s = 0; s < count; ++s) {
        seekTarget(sources[s]);
    }
    return count;
}

// Merges the part's sources: counts the targets, and with Write stores them ascending
// from `keys`, each with the sum over its sources of weight times residues; never more
// than `room` of them (then room + 1 is returned).
template <std::size_t Primes, bool Write>
std::size_t mergePart(const Step& step, Source* sources, std::size_t count, std::size_t room,
                      std::uint64_t* keys, std::uint64_t* residues) {
    std::array<std::uint64_t, Primes> p{};
    std::copy(step.primes, step.primes + Primes, p.begin());
    const std::uint64_t* first = step.before.keys.data();
    const std::uint64_t* values = step.before.residues.data();
    std::size_t made = 0;
    for (;; ++made) {
        std::uint64_t target = noTarget;
        for (std::size_t s = 0; s < count; ++s) {
            target = std::min(target, sources[s].target);
        }
        if (target == noTarget || made == room) {
            return target == noTarget ? made : room + 1;
        }
        std::array<std::uint64_t, Primes> sum{};
        bool started = false;
        for (std::size_t s = 0; s < count; ++s) {
            Source& source = sources[s];
            while (source.target == target) {
                if constexpr (Write && Primes > 0) {
                    const auto from = static_cast<std::size_t>(source.at - first);
                    const bool unit = source.unit || (source.mask == 0 && (*source.at & 1) != 0);
                    addResidues<Primes>(unit, source.factors, p, values + from * Primes, started,
                                        sum);
                    started = true;
                }
                ++source.at;
                seekTarget(source);
            }
        }
        if constexpr (Write) {
            keys[made] = target;
            copyResidues<Primes>(sum.data(), residues + made * Primes);
        }
    }
}

// Where the threads' parts of a row's targets go: part p takes the targets from
// low[p] up to low[p + 1] (noTarget: no end) into the places from place[p].
struct RowParts {
    std::vector<std::uint64_t> low;
    std::vector<std::size_t> place;
    bool placed = false;  // the places are known before the merge
};

// Parts split at the targets of the row before's frontiers at p/parts of the row
// (ascending with p); their places are counted.
RowParts partsOfRow(const StreamRow& before, std::size_t parts) {
    RowParts split{std::vector<std::uint64_t>(parts + 1, noTarget),
                   std::vector<std::size_t>(parts + 1, 0), false};
    split.low[0] = 0;
    for (std::size_t part = 1; part < parts; ++part) {
        split.low[part] = before.keys[before.size * part / parts] >> 1;
    }
    return split;
}

// Parts of a stable row of `count` frontiers whose splits the plan recorded.
RowParts partsOfStableRow(const std::vector<std::uint64_t>& splits, std::size_t count,
                          std::size_t parts) {
    RowParts split{std::vector<std::uint64_t>(parts + 1, noTarget),
                   std::vector<std::size_t>(parts + 1, count), true};
    for (std::size_t part = 0; part < parts; ++part) {
        const std::size_t q = streamSplits * part / parts;
        split.low[part] = part == 0 ? 0 : splits[q];
        split.place[part] = count * q / streamSplits;
    }
    return split;
}

// Parts a row of `slots` frontiers is cut into: several per thread, so that a thread
// the machine holds back delays the cell by a small part only.
constexpr std::size_t partsPerThread = 8;

std::size_t partsFor(std::size_t slots, std::size_t threads) {
    return std::clamp<std::size_t>(slots / slotsPerThread, 1,
                                   std::min(threads * partsPerThread, streamSplits));
}

// work(part) for every part, the threads taking the next part left as they finish one.
template <class Work>
void shareParts(std::size_t parts, std::size_t threads, Work work) {
    std::atomic<std::size_t> next{0};
    runParts(std::min(parts, threads), [&](std::size_t) {
        for (std::size_t part = next++; part < parts; part = next++) {
            work(part);
        }
    });
}

// The row after the cell into `after`, by the parts: their places counted first unless
// known. False, with nothing written past after's room, when the row would pass
// `capacity` frontiers (its count, or capacity + 1, in *made) or a part does not make
// the count its known places give; after's vectors grow to the count when `grow`.
template <std::size_t Primes>
bool stepRow(const Step& step, RowParts& split, std::size_t threads, std::size_t capacity,
             bool grow, StreamRow& after, std::size_t* made) {
    const std::size_t parts = split.low.size() - 1;
    std::vector<Source> room(parts * (step.moves.size() + 1));
    const auto sourcesOf = [&](std::size_t part, std::size_t* count) {
        Source* sources = room.data() + part * (step.moves.size() + 1);
        *count = openSources(step, split.low[part], split.low[part + 1], sources);
        return sources;
    };
    if (!split.placed) {
        shareParts(parts, threads, [&](std::size_t part) {
            std::size_t count = 0;
            Source* sources = sourcesOf(part, &count);
            split.place[part + 1] = mergePart<Primes, false>(step, sources, count, capacity,
                                                              nullptr, nullptr);
        });
        for (std::size_t part = 0; part < parts; ++part) {
            split.place[part + 1] = std::min(split.place[part + 1] + split.place[part], capacity + 1);
        }
    }
    *made = split.place[parts];
    if (*made > capacity) {
        return false;
    }
    if (grow && after.keys.size() < *made) {
        after.keys = std::vector<std::uint64_t>();
        after.keys.resize(*made);
    }
    std::vector<char> fits(parts, 1);
    shareParts(parts, threads, [&](std::size_t part) {
        std::size_t count = 0;
        Source* sources = sourcesOf(part, &count);
        const std::size_t from = split.place[part], places = split.place[part + 1] - from;
        fits[part] = mergePart<Primes, true>(step, sources, count, places,
                                             after.keys.data() + from,
                                             after.residues.data() + from * Primes) == places
                         ? 1
                         : 0;
    });
    after.size = *made;
    return std::find(fits.begin(), fits.end(), 0) == fits.end();
}

using StepKernel = bool (*)(const Step&, RowParts&, std::size_t, std::size_t, bool,
                            StreamRow&, std::size_t*);

template <std::size_t... Counts>
StepKernel stepKernelFor(std::size_t primes, std::index_sequence<Counts...>) {
    StepKernel kernel = nullptr;
    ((kernel = primes == Counts ? &stepRow<Counts> : kernel), ...);
    return kernel;
}

StepKernel stepKernel(std::size_t primes) {
    return stepKernelFor(primes, std::make_index_sequence<largestStreamedPrimesPerSweep + 1>());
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

// What the sweep holds at least per frontier of its two rows: the key and one residue.
constexpr std::uint64_t leastBytesPerFrontier = 16;

// The frontiers a row may have beside the row before, so that the sweep of one prime
// at a time could still hold both rows in the memory.
std::size_t rowRoom(const FrontierLimits& limits, std::size_t beforeSize) {
    const std::uint64_t frontiers = limits.memoryBytes / leastBytesPerFrontier;
    return frontiers > beforeSize ? static_cast<std::size_t>(frontiers - beforeSize) : 0;
}

// The row's frontiers at the places streamSplits divides it into (noTarget: none).
std::vector<std::uint64_t> splitsOf(const StreamRow& row) {
    std::vector<std::uint64_t> splits(streamSplits, noTarget);
    for (std::size_t q = 0; q < streamSplits && row.size > 0; ++q) {
        splits[q] = row.keys[row.size * q / streamSplits];
    }
    return splits;
}

// The merge of the rows without residues, and what it has found.
struct StreamSearch {
    const CellStrip& strip;
    const FrontierLimits& limits;
    std::size_t threads;
    std::vector<std::size_t> latest;                 // each row's frontiers when last made
    std::vector<std::vector<std::uint64_t>> splits;  // each row's when last made
    std::size_t largest = 1;
    std::size_t stableCells = 0;  // cells in a row that made as many as a column before

    // The row after the cell; false, with the problem, past a limit.
    bool step(std::size_t cell, StreamRow& before, StreamRow& after, std::string* problem) {
        const auto width = static_cast<std::size_t>(strip.width);
        const std::size_t next = (cell + 1) % width;
        const Step move{before, strip.movesByRow[cell % width], nullptr, nullptr, 0};
        RowParts parts = partsOfRow(before, partsFor(before.size, threads));
        std::size_t made = 0;
        if (!stepKernel(0)(move, parts, threads, rowRoom(limits, before.size), true, after,
                           &made)) {
            *problem = "more than " + figures(cell, strip, made - 1) +
                       ": with the row before, more than " +
                       mebibytesText((made + before.size) * leastBytesPerFrontier) +
                       " for two rows of frontiers with one prime, more than the memory "
                       "this process may use";
            return false;
        }
        const bool growsOnly = monomerOnEveryRow(strip);
        const bool same = cell + 1 >= width && made == latest[next];
        stableCells = growsOnly && same ? stableCells + 1 : 0;
        latest[next] = growsOnly ? made : std::max(latest[next], made);
        splits[next] = splitsOf(after);
        largest = std::max(largest, made);
        if (frontiersOf(latest) > limits.maxFrontiers) {
            *problem = "more than " + std::to_string(limits.maxFrontiers) + " frontiers (" +
                       figures(cell, strip, made) + ")";
            return false;
        }
        return true;
    }
};

}  // namespace

bool planStreamedFrontiers(const CellStrip& strip, int length, const FrontierLimits& limits,
                           std::size_t threads, FrontierPlan* plan, std::string* problem) {
    *plan = FrontierPlan();
    const auto width = static_cast<std::size_t>(strip.width);
    StreamSearch search{strip, limits, std::max<std::size_t>(threads, 1),
                        std::vector<std::size_t>(width, 0),
                        std::vector<std::vector<std::uint64_t>>(width)};
    search.latest[0] = 1;
    StreamRow before = emptyFrontierRow(0), after;
    const std::size_t cells = width * static_cast<std::size_t>(length);
    std::size_t cell = 0;
    for (; cell < cells && search.stableCells < width; ++cell) {
        if (stopAsked(limits.stop)) {
            plan->end = RunEnd::stopped;
            return false;
        }
        if (!search.step(cell, before, after, problem)) {
            plan->reached = frontiersOf(search.latest);
            plan->end = RunEnd::limit;
            return false;
        }
        std::swap(before, after);
    }
    plan->streamed = true;
    plan->counts = search.latest;
    plan->largestRow = search.largest;
    plan->total = frontiersOf(search.latest);
    plan->reached = plan->total;
    plan->indexBytes = 2 * plan->largestRow * sizeof(std::uint64_t);
    plan->searchBytes = plan->indexBytes;
    if (search.stableCells == width) {
        // The rows after the cells from cell - 2 width on are the rows after their
        // cells a column before: every later column repeats them.
        plan->stableFrom = cell >= 2 * width ? cell - 2 * width : 0;
        plan->splits = std::move(search.splits);
    }
    return true;
}

namespace {

// The row after the cell of the sweep: by the plan's splits where the row is stable,
// by counted parts otherwise (or when the splits do not give it). Throws
// std::bad_alloc when the row would pass the capacity.
void sweepStep(const SweepRequest& request, std::size_t cell, const Step& step,
               StreamRow& after) {
    const FrontierPlan& plan = *request.plan;
    const std::size_t next = (cell + 1) % plan.counts.size();
    const std::size_t threads = std::max<std::size_t>(request.threads, 1);
    std::size_t made = 0;
    if (!plan.splits.empty() && cell >= plan.stableFrom) {
        const std::size_t count = plan.counts[next];
        RowParts parts = partsOfStableRow(plan.splits[next], count, partsFor(count, threads));
        if (stepKernel(request.primes.size())(step, parts, threads, plan.largestRow, false,
                                              after, &made)) {
            return;
        }
    }
    RowParts parts = partsOfRow(step.before, partsFor(step.before.size, threads));
    if (!stepKernel(request.primes.size())(step, parts, threads, plan.largestRow, false, after,
                                           &made)) {
        throw std::bad_alloc();
    }
}

}  // namespace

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
    for (std::size_t cell = 0; cell < cells; ++cell) {
        if (request.stop != nullptr && request.stop->load()) {
            return {};
        }
        const std::size_t row = cell % width;
        sweepStep(request, cell,
                  {before, strip.movesByRow[row], factors[row].data(), request.primes.data(),
                   primes},
                  after);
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
