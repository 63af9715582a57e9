#include "tiles/transfer_system.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Bytes per profile while building (hash slots, tables, the pruning's arrays) and per
// record (column, coefficient, reverse column), for the limits. The record arrays
// are counted at three times their capacity: growing them holds the old and the
// new array at once.
constexpr std::uint64_t bytesPerState = 96;
constexpr std::uint64_t bytesPerRecord = 16;
constexpr std::uint32_t noUnknown = std::numeric_limits<std::uint32_t>::max();

std::uint64_t mixed(std::uint64_t x) {
    x ^= x >> 31;
    x *= 0x7fb5d329728ea185ULL;
    x ^= x >> 27;
    x *= 0x81dadef4bc2dd44dULL;
    return x ^ (x >> 33);
}

// Profiles to unknowns: open addressing, at most half full; an empty slot holds
// noUnknown. The capacity is a power of two.
struct StateIndex {
    std::vector<std::uint64_t> keys = std::vector<std::uint64_t>(1024);
    std::vector<std::uint32_t> values = std::vector<std::uint32_t>(1024, noUnknown);
    std::size_t size = 0;
};

// The slot of the state, or the empty one where it would go.
std::size_t stateSlot(const StateIndex& index, std::uint64_t state) {
    const std::size_t mask = index.keys.size() - 1;
    std::size_t at = static_cast<std::size_t>(mixed(state)) & mask;
    while (index.values[at] != noUnknown && index.keys[at] != state) {
        at = (at + 1) & mask;
    }
    return at;
}

void resizeIndex(StateIndex& index, std::size_t capacity) {
    std::vector<std::uint64_t> oldKeys(capacity);
    std::vector<std::uint32_t> oldValues(capacity, noUnknown);
    oldKeys.swap(index.keys);
    oldValues.swap(index.values);
    for (std::size_t i = 0; i < oldKeys.size(); ++i) {
        if (oldValues[i] != noUnknown) {
            const std::size_t at = stateSlot(index, oldKeys[i]);
            index.keys[at] = oldKeys[i];
            index.values[at] = oldValues[i];
        }
    }
}

// The unknown of the state, or `fresh` after filing it as that.
std::uint32_t findOrAddState(StateIndex& index, std::uint64_t state, std::uint32_t fresh) {
    const std::size_t at = stateSlot(index, state);
    if (index.values[at] != noUnknown) {
        return index.values[at];
    }
    index.keys[at] = state;
    index.values[at] = fresh;
    if (++index.size * 2 > index.keys.size()) {
        resizeIndex(index, index.keys.size() * 2);
    }
    return fresh;
}

// The unknown of the state; noUnknown when it is not filed.
std::uint32_t findState(const StateIndex& index, std::uint64_t state) {
    return index.values[stateSlot(index, state)];
}

struct Successor {
    std::uint64_t state;
    std::int64_t weight;
};

// What the build holds while it explores: the system so far, the index of its
// profiles and the limits.
struct Build {
    TransferSystem& system;
    StateIndex index;
    const BuildLimits& limits;
    std::uint64_t maxStates = 0;
    std::uint64_t maxRecords = 0;
};

constexpr std::string_view coefficientTooLarge =
    "a coefficient of the system would pass 2^53 in magnitude";

std::string countsReached(const TransferSystem& system) {
    return std::to_string(system.states.size()) + " states and " +
           std::to_string(system.columns.size()) + " records";
}

bool stateLimitFault(const Build& build, std::uint64_t statesReached, TileFault* fault) {
    return tileFault(fault, 0,
                     "the profiles pass the limit of " + std::to_string(build.maxStates) +
                         " states (reached " + std::to_string(statesReached) + " states and " +
                         std::to_string(build.system.columns.size()) +
                         " records); --max-states sets the limit");
}

// Sorts the successors by profile and adds up the weights of each; drops zero sums.
// False when a sum passes 2^63 in magnitude.
bool mergeSuccessors(std::vector<Successor>& out) {
    std::sort(out.begin(), out.end(),
              [](const Successor& a, const Successor& b) { return a.state < b.state; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size();) {
        Successor merged = out[i];
        for (++i; i < out.size() && out[i].state == merged.state; ++i) {
            if (__builtin_add_overflow(merged.weight, out[i].weight, &merged.weight)) {
                return false;
            }
        }
        if (merged.weight != 0) {
            out[kept++] = merged;
        }
    }
    out.resize(kept);
    return true;
}

// The merged successors that the index does not hold yet.
std::uint64_t freshSuccessors(const Build& build, const std::vector<Successor>& merged) {
    std::uint64_t fresh = 0;
    for (const Successor& s : merged) {
        fresh += findState(build.index, s.state) == noUnknown ? 1u : 0u;
    }
    return fresh;
}

// Why a walk over a profile's fillings ended early.
enum class WalkEnd { done, overflow, stateLimit };

bool walkFault(const Build& build, const FillingWalk& walk, WalkEnd end, TileFault* fault) {
    if (walk.stopped) {
        return tileStopped(fault);
    }
    if (end == WalkEnd::stateLimit) {
        return stateLimitFault(build, build.maxStates, fault);
    }
    return tileFault(fault, 0, std::string(coefficientTooLarge));
}

// The last merge of a profile's successors, and the check of their coefficients.
bool finishSuccessors(std::vector<Successor>& out, TileFault* fault) {
    if (!mergeSuccessors(out)) {
        return tileFault(fault, 0, std::string(coefficientTooLarge));
    }
    for (const Successor& s : out) {
        if (s.weight > largestWeight || s.weight < -largestWeight) {
            return tileFault(fault, 0,
                             "a coefficient of the system would be " + std::to_string(s.weight) +
                                 ", beyond 2^53 in magnitude");
        }
    }
    return true;
}

// The orbits one column away from `state` into `out`, ascending, with their summed
// weights. The list is merged whenever it doubles, so that it never holds much more
// than twice the distinct successors, however many fillings lead to them; each merge
// also checks the state limit (on the successors not known yet) and shows progress.
bool successorsOf(Build& build, std::size_t row, std::vector<Successor>& out, TileFault* fault) {
    const TileStrip& strip = build.system.strip;
    out.clear();
    std::size_t mergeAt = 1 << 16;
    WalkEnd end = WalkEnd::done;
    const auto visit = [&](std::uint64_t next, std::int64_t weight, const auto&) {
        out.push_back({canonicalState(strip, next), weight});
        if (out.size() < mergeAt) {
            return true;
        }
        if (!mergeSuccessors(out)) {
            end = WalkEnd::overflow;
            return false;
        }
        // The successors not known yet, counted only when they could pass the limit.
        const std::uint64_t known = build.system.states.size();
        if (known + out.size() > build.maxStates &&
            known + freshSuccessors(build, out) > build.maxStates) {
            end = WalkEnd::stateLimit;
            return false;
        }
        mergeAt = std::max(mergeAt, 2 * out.size());
        if (build.limits.progress) {
            build.limits.progress(row, build.system.states.size());
        }
        return true;
    };
    FillingWalk walk;
    walk.stop = build.limits.stop;
    if (!forEachFilling(strip, build.system.states[row], walk, visit)) {
        return walkFault(build, walk, end, fault);
    }
    return finishSuccessors(out, fault);
}

// Files the row of `row` from its successors, adding the profiles not seen yet.
bool fileRow(Build& build, const std::vector<Successor>& successors,
             std::vector<std::pair<std::uint32_t, std::int64_t>>& entries, TileFault* fault) {
    TransferSystem& system = build.system;
    entries.clear();
    for (const Successor& s : successors) {
        const auto fresh = static_cast<std::uint32_t>(system.states.size());
        const std::uint32_t j = findOrAddState(build.index, s.state, fresh);
        if (j == fresh) {
            if (system.states.size() >= build.maxStates) {
                return stateLimitFault(build, system.states.size(), fault);
            }
            system.states.push_back(s.state);
        }
        entries.emplace_back(j, s.weight);
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& [j, weight] : entries) {
        system.columns.push_back(j);
        system.coefficients.push_back(weight);
    }
    system.rowStart.push_back(system.columns.size());
    return true;
}

bool withinMemory(const Build& build, TileFault* fault) {
    const TransferSystem& system = build.system;
    if (3 * system.columns.capacity() + system.states.size() * bytesPerState / bytesPerRecord >
        build.maxRecords) {
        return tileFault(fault, 0,
                         "the system outgrows the memory this process may use (reached " +
                             countsReached(system) + ")");
    }
    return true;
}

// Every orbit reachable from the empty profile, breadth first.
bool exploreFromEmpty(Build& build, TileFault* fault) {
    TransferSystem& system = build.system;
    std::vector<Successor> successors;
    std::vector<std::pair<std::uint32_t, std::int64_t>> entries;
    findOrAddState(build.index, 0, 0);
    system.states.push_back(0);
    system.rowStart.push_back(0);
    for (std::size_t i = 0; i < system.states.size(); ++i) {
        // Between profiles too: each may have far fewer fillings than a walk's check
        // interval.
        if (build.limits.stop != nullptr && build.limits.stop->load(std::memory_order_relaxed)) {
            return tileStopped(fault);
        }
        if (!successorsOf(build, i, successors, fault) ||
            !fileRow(build, successors, entries, fault) || !withinMemory(build, fault)) {
            return false;
        }
        if (build.limits.progress) {
            build.limits.progress(i + 1, system.states.size());
        }
    }
    return true;
}

// The unknowns with a record into each unknown: sources[start[j]..start[j+1]−1].
void reverseRecords(const TransferSystem& system, std::vector<std::size_t>& start,
                    std::vector<std::uint32_t>& sources) {
    const std::size_t n = system.states.size();
    start.assign(n + 1, 0);
    for (std::uint32_t j : system.columns) {
        ++start[j + 1];
    }
    for (std::size_t j = 0; j < n; ++j) {
        start[j + 1] += start[j];
    }
    sources.assign(system.columns.size(), 0);
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = system.rowStart[i]; k < system.rowStart[i + 1]; ++k) {
            sources[fill[system.columns[k]]++] = static_cast<std::uint32_t>(i);
        }
    }
}

// Which unknowns can reach the empty profile: a search backwards over the records.
std::vector<bool> reachingEmpty(const TransferSystem& system) {
    std::vector<std::size_t> start;
    std::vector<std::uint32_t> sources;
    reverseRecords(system, start, sources);
    std::vector<bool> reaches(system.states.size(), false);
    std::vector<std::uint32_t> queue{0};
    reaches[0] = true;
    while (!queue.empty()) {
        const std::uint32_t j = queue.back();
        queue.pop_back();
        for (std::size_t k = start[j]; k < start[j + 1]; ++k) {
            if (!reaches[sources[k]]) {
                reaches[sources[k]] = true;
                queue.push_back(sources[k]);
            }
        }
    }
    return reaches;
}

// Copies row i's records among the kept unknowns to the front, from `written` on.
std::size_t keepRecordsOfRow(TransferSystem& system, std::size_t i,
                             const std::vector<std::uint32_t>& renumbered, std::size_t written) {
    for (std::size_t k = system.rowStart[i]; k < system.rowStart[i + 1]; ++k) {
        const std::uint32_t j = renumbered[system.columns[k]];
        if (j == noUnknown) {
            continue;
        }
        system.columns[written] = j;
        system.coefficients[written] = system.coefficients[k];
        ++written;
    }
    return written;
}

// Keeps the unknowns that reach the empty profile, in their order, and their records
// among themselves.
void keepOnly(TransferSystem& system, const std::vector<bool>& keep) {
    const std::size_t n = system.states.size();
    std::vector<std::uint32_t> renumbered(n, noUnknown);
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i]) {
            renumbered[i] = kept++;
        }
    }
    std::size_t written = 0;
    std::size_t rowsWritten = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep[i]) {
            continue;
        }
        const std::size_t rowBegin = written;
        written = keepRecordsOfRow(system, i, renumbered, written);
        system.rowStart[rowsWritten] = rowBegin;
        system.states[rowsWritten] = system.states[i];
        ++rowsWritten;
    }
    system.rowStart[rowsWritten] = written;
    system.rowStart.resize(rowsWritten + 1);
    system.states.resize(rowsWritten);
    system.columns.resize(written);
    system.coefficients.resize(written);
}

}  // namespace

std::uint64_t tileBuildMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::uint64_t bytes = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                          static_cast<std::uint64_t>(pageSize)
                                                    : std::uint64_t{1} << 32;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            bytes = std::min<std::uint64_t>(bytes, limit.rlim_cur);
        }
    }
    return bytes;
}

std::uint64_t memoryBudget(std::uint64_t asked) {
    return asked != 0 ? asked : tileBuildMemory() / 4 * 3;
}

std::uint64_t defaultMaxStates(std::uint64_t memoryBytes) {
    // A profile brings a few records at least; leave them room.
    return std::max<std::uint64_t>(1, memoryBytes / (bytesPerState + 4 * bytesPerRecord));
}

bool buildTransferSystem(TileStrip strip, const BuildLimits& limits, TransferSystem& system,
                         TileFault* fault) {
    const std::uint64_t memoryBytes =
        memoryBudget(limits.memoryBytes);
    system = TransferSystem{};
    system.strip = std::move(strip);
    Build build{system, StateIndex{}, limits};
    build.maxStates = std::min<std::uint64_t>(
        limits.maxStates != 0 ? limits.maxStates : defaultMaxStates(memoryBytes), noUnknown - 1);
    build.maxRecords = memoryBytes / bytesPerRecord;
    try {
        if (!exploreFromEmpty(build, fault)) {
            return false;
        }
        build.index = StateIndex{};
        keepOnly(system, reachingEmpty(system));
    } catch (const std::bad_alloc&) {
        return tileFault(fault, 0, "out of memory after " + countsReached(system));
    }
    return true;
}
