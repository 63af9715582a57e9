// The transfer system of a strip: one unknown per orbit of profiles that can be
// reached from the empty profile and can reach it again, x_i = [i = 1] + Σ_j c_ij·t·x_j,
// c_ij the weighted number of column fillings from the representative of orbit i
// into orbit j. The empty profile is unknown 1, and x1 = Σ a(n)·t^n, a(n) the
// weighted number of tilings of the width × n strip.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "tiles/strip.h"

struct TransferSystem {
    TileStrip strip;
    std::vector<std::uint64_t> states;       // each unknown's representative; states[0] = 0
    std::vector<std::size_t> rowStart;       // row i holds records rowStart[i]..rowStart[i+1]−1
    std::vector<std::uint32_t> columns;      // 0-based unknowns, ascending within a row
    std::vector<std::int64_t> coefficients;  // of t^1; never zero, within −2^53..2^53

    std::size_t unknownCount() const { return states.size(); }
    std::size_t recordCount() const { return columns.size(); }
};

struct BuildLimits {
    std::uint64_t maxStates =
        0;  // profiles kept before the stop; 0: defaultMaxStates of the memory
    std::uint64_t memoryBytes =
        0;  // what the build may use; 0: memoryBudget(0)
    // Called now and then (also while one profile's column has very many fillings)
    // with the profiles whose rows are done and those found.
    std::function<void(std::size_t done, std::size_t found)> progress;
    // The build stops within a few milliseconds once this holds true (null: never).
    const std::atomic<bool>* stop = nullptr;
};

// The memory this process may use: the least of the physical memory and the limits
// on the address space and data segment.
std::uint64_t tileBuildMemory();

// What a run may use: `asked` when it is not 0, otherwise three quarters of
// tileBuildMemory(), leaving the rest to the process's other needs and the system.
std::uint64_t memoryBudget(std::uint64_t asked);
// The state limit that fits in the given memory.
std::uint64_t defaultMaxStates(std::uint64_t memoryBytes);

// Builds the system into `system`. False with *fault when a coefficient would leave
// −2^53..2^53, when the profiles pass the state limit or the records outgrow the
// memory (the message gives the counts reached), or when the stop request came
// (fault->stopped). Every limit is checked while a column's fillings are walked too,
// so a profile with very many fillings never holds the build past it.
bool buildTransferSystem(TileStrip strip, const BuildLimits& limits, TransferSystem& system,
                         TileFault* fault);
