// A system x = e + A(t)·x as a value: the header of its ".gf" file with the matrix,
// seen through SystemView and owned by LoadedSystem. The computations take a view;
// the reader makes a LoadedSystem, which the dialogue installs into the run state
// (installed_system.h).
#pragma once

#include <cstdint>
#include <utility>

#include "system/matrix.h"

// What a computation reads of a system. The rows are max(1, unknownCount) in order
// (matrix.h's invariants); null only for a view of no system at all.
struct SystemView {
    char seriesKind = 0;  // 't': output in t and w
    std::int32_t wExponentFactor = 0;
    std::int32_t unknownCount = 0;
    const MatrixRow* rows = nullptr;
};

// A system that owns its records. Moving it keeps the view valid; destroying it gives
// the Terms back to the destroying thread's allocator without changing any account.
struct LoadedSystem {
    LoadedSystem() = default;
    LoadedSystem(LoadedSystem&& other) noexcept
        : view(other.view), records(std::move(other.records)), bytes(other.bytes) {
        other.view = {};
        other.records = MatrixRecords{};
    }
    LoadedSystem& operator=(LoadedSystem&& other) noexcept {
        if (this != &other) {
            discardRecords(records);
            view = other.view;
            records = std::move(other.records);
            bytes = other.bytes;
            other.view = {};
            other.records = MatrixRecords{};
        }
        return *this;
    }
    LoadedSystem(const LoadedSystem&) = delete;
    LoadedSystem& operator=(const LoadedSystem&) = delete;
    ~LoadedSystem() { discardRecords(records); }

    SystemView view;
    MatrixRecords records;
    std::int64_t bytes = 0;  // what the records weigh by the fixed weights of accounting.h
};
