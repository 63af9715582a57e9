#include "tiles/transfer_system.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace tiles {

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

// Profiles to unknowns: open addressing, at most half full.
class StateIndex {
  public:
    StateIndex() { resize(1024); }

    // The unknown of the state, or `fresh` after filing it as that.
    std::uint32_t findOrAdd(std::uint64_t state, std::uint32_t fresh) {
        std::size_t at = slot(state);
        if (values_[at] != noUnknown)
            return values_[at];
        keys_[at] = state;
        values_[at] = fresh;
        if (++size_ * 2 > keys_.size())
            resize(keys_.size() * 2);
        return fresh;
    }

    std::uint32_t find(std::uint64_t state) const { return values_[slot(state)]; }

  private:
    std::size_t slot(std::uint64_t state) const {
        const std::size_t mask = keys_.size() - 1;
        std::size_t at = static_cast<std::size_t>(mixed(state)) & mask;
        while (values_[at] != noUnknown && keys_[at] != state)
            at = (at + 1) & mask;
        return at;
    }

    void resize(std::size_t capacity) {
        std::vector<std::uint64_t> oldKeys(capacity);
        std::vector<std::uint32_t> oldValues(capacity, noUnknown);
        oldKeys.swap(keys_);
        oldValues.swap(values_);
        for (std::size_t i = 0; i < oldKeys.size(); ++i)
            if (oldValues[i] != noUnknown) {
                const std::size_t at = slot(oldKeys[i]);
                keys_[at] = oldKeys[i];
                values_[at] = oldValues[i];
            }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> values_;
    std::size_t size_ = 0;
};

struct Successor {
    std::uint64_t state;
    std::int64_t weight;
};

std::int64_t checkedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw TilesError(0, "a coefficient of the system would pass 2^63 in magnitude");
    return sum;
}

// Sorts the successors by profile and adds up the weights of each; drops zero sums.
void mergeSuccessors(std::vector<Successor>& out) {
    std::sort(out.begin(), out.end(),
              [](const Successor& a, const Successor& b) { return a.state < b.state; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size();) {
        Successor merged = out[i];
        for (++i; i < out.size() && out[i].state == merged.state; ++i)
            merged.weight = checkedSum(merged.weight, out[i].weight);
        if (merged.weight != 0)
            out[kept++] = merged;
    }
    out.resize(kept);
}

// The orbits one column away from `state`, ascending, with their summed weights.
// The list is merged whenever it doubles, so that it never holds much more than
// twice the distinct successors, however many fillings lead to them.
void successorsOf(const Strip& strip, std::uint64_t state, std::vector<Successor>& out) {
    out.clear();
    std::size_t mergeAt = 1 << 16;
    forEachFilling(strip, state, [&](std::uint64_t next, std::int64_t weight, const auto&) {
        out.push_back({canonicalState(strip, next), weight});
        if (out.size() >= mergeAt) {
            mergeSuccessors(out);
            mergeAt = std::max(mergeAt, 2 * out.size());
        }
    });
    mergeSuccessors(out);
    for (const Successor& s : out)
        if (s.weight > largestWeight || s.weight < -largestWeight)
            throw TilesError(0, "a coefficient of the system would be " + std::to_string(s.weight) +
                                    ", beyond 2^53 in magnitude");
}

std::string countsReached(const TransferSystem& system) {
    return std::to_string(system.states.size()) + " states and " +
           std::to_string(system.columns.size()) + " records";
}

// Every orbit reachable from the empty profile, breadth first.
void exploreFromEmpty(TransferSystem& system, StateIndex& index, const BuildLimits& limits,
                      std::uint64_t maxStates) {
    const std::uint64_t maxRecords = limits.memoryBytes / bytesPerRecord;
    std::vector<Successor> successors;
    std::vector<std::pair<std::uint32_t, std::int64_t>> row;
    index.findOrAdd(0, 0);
    system.states.push_back(0);
    system.rowStart.push_back(0);
    for (std::size_t i = 0; i < system.states.size(); ++i) {
        successorsOf(system.strip, system.states[i], successors);
        row.clear();
        for (const Successor& s : successors) {
            const auto fresh = static_cast<std::uint32_t>(system.states.size());
            const std::uint32_t j = index.findOrAdd(s.state, fresh);
            if (j == fresh) {
                if (system.states.size() >= maxStates)
                    throw TilesError(0, "the profiles pass the limit of " +
                                            std::to_string(maxStates) + " states (reached " +
                                            countsReached(system) +
                                            "); --max-states sets the limit");
                system.states.push_back(s.state);
            }
            row.emplace_back(j, s.weight);
        }
        std::sort(row.begin(), row.end());
        for (const auto& [j, weight] : row) {
            system.columns.push_back(j);
            system.coefficients.push_back(weight);
        }
        system.rowStart.push_back(system.columns.size());
        if (3 * system.columns.capacity() + system.states.size() * bytesPerState / bytesPerRecord >
            maxRecords)
            throw TilesError(0, "the system outgrows the memory this process may use (reached " +
                                    countsReached(system) + ")");
        if (limits.progress)
            limits.progress(i + 1, system.states.size());
    }
}

// Which unknowns can reach the empty profile: a search backwards over the records.
std::vector<bool> reachingEmpty(const TransferSystem& system) {
    const std::size_t n = system.states.size();
    std::vector<std::size_t> start(n + 1, 0);
    for (std::uint32_t j : system.columns)
        ++start[j + 1];
    for (std::size_t j = 0; j < n; ++j)
        start[j + 1] += start[j];
    std::vector<std::uint32_t> sources(system.columns.size());
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = system.rowStart[i]; k < system.rowStart[i + 1]; ++k)
            sources[fill[system.columns[k]]++] = static_cast<std::uint32_t>(i);
    std::vector<bool> reaches(n, false);
    std::vector<std::uint32_t> queue{0};
    reaches[0] = true;
    while (!queue.empty()) {
        const std::uint32_t j = queue.back();
        queue.pop_back();
        for (std::size_t k = start[j]; k < start[j + 1]; ++k)
            if (!reaches[sources[k]]) {
                reaches[sources[k]] = true;
                queue.push_back(sources[k]);
            }
    }
    return reaches;
}

// Keeps the unknowns that reach the empty profile, in their order, and their records
// among themselves.
void keepOnly(TransferSystem& system, const std::vector<bool>& keep) {
    const std::size_t n = system.states.size();
    std::vector<std::uint32_t> renumbered(n, noUnknown);
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            renumbered[i] = kept++;
    std::size_t written = 0;
    std::size_t rowsWritten = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t begin = system.rowStart[i], end = system.rowStart[i + 1];
        if (!keep[i])
            continue;
        system.rowStart[rowsWritten] = written;
        system.states[rowsWritten] = system.states[i];
        ++rowsWritten;
        for (std::size_t k = begin; k < end; ++k) {
            const std::uint32_t j = renumbered[system.columns[k]];
            if (j == noUnknown)
                continue;
            system.columns[written] = j;
            system.coefficients[written] = system.coefficients[k];
            ++written;
        }
    }
    system.rowStart[rowsWritten] = written;
    system.rowStart.resize(rowsWritten + 1);
    system.states.resize(rowsWritten);
    system.columns.resize(written);
    system.coefficients.resize(written);
}

}  // namespace

std::uint64_t availableMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::uint64_t bytes = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                          static_cast<std::uint64_t>(pageSize)
                                                    : std::uint64_t{1} << 32;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            bytes = std::min<std::uint64_t>(bytes, limit.rlim_cur);
    }
    return bytes;
}

std::uint64_t defaultMaxStates(std::uint64_t memoryBytes) {
    // A profile brings a few records at least; leave them room.
    return std::max<std::uint64_t>(1, memoryBytes / (bytesPerState + 4 * bytesPerRecord));
}

TransferSystem buildTransferSystem(Strip strip, const BuildLimits& given) {
    BuildLimits limits = given;
    if (limits.memoryBytes == 0)
        limits.memoryBytes = availableMemory() / 4 * 3;
    const std::uint64_t maxStates = std::min<std::uint64_t>(
        limits.maxStates != 0 ? limits.maxStates : defaultMaxStates(limits.memoryBytes),
        noUnknown - 1);
    TransferSystem system;
    system.strip = std::move(strip);
    StateIndex index;
    try {
        exploreFromEmpty(system, index, limits, maxStates);
        index = StateIndex{};
        keepOnly(system, reachingEmpty(system));
    } catch (const std::bad_alloc&) {
        throw TilesError(0, "out of memory after " + countsReached(system));
    }
    return system;
}

}  // namespace tiles
