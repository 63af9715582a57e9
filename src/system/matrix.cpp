/*
 * Builds, fills and gives back the records of one matrix. Rows lie in a single array and are also
 * chained, so they can be reached by number or by walking; entries come from fixed-size chunks, so
 * their addresses hold while more are added. The Terms are not owned by this storage, so both ways
 * of giving records back walk the chains for them before the storage goes.
 */
#include "system/matrix.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "runtime/accounting.h"

namespace {

constexpr std::size_t entriesPerChunk = 4096;

}  // namespace

void createRowsIn(MatrixRecords& records, std::int32_t unknowns, std::int64_t* memory) {
    records = MatrixRecords{};
    records.rowsBuilt = std::max(std::int32_t{1}, unknowns);
    auto rows = static_cast<std::size_t>(records.rowsBuilt);
    records.rowStorage = std::make_unique<MatrixRow[]>(rows);
    // make_unique zeroes the rows, so the last one's next stays null and ends the chain.
    for (std::size_t index = 0; index + 1 < rows; ++index) {
        records.rowStorage[index].next = &records.rowStorage[index + 1];
    }
    *memory += matrixRowWeight * records.rowsBuilt;
    records.rows = &records.rowStorage[0];
}

MatrixRow* rowByNumberIn(MatrixRecords& records, std::int32_t number) {
    assert(records.rowsBuilt > 0);
    std::int32_t index = std::clamp(number, std::int32_t{1}, records.rowsBuilt) - 1;
    return &records.rowStorage[static_cast<std::size_t>(index)];
}

MatrixEntry* allocateEntryIn(MatrixRecords& records) {
    if (records.unusedInLastEntryChunk == 0) {
        // The new entries are uninitialized: the caller must set row, column and polynomial before
        // filing one; insertEntryIn sets next.
        records.entryChunks.push_back(
            std::make_unique_for_overwrite<MatrixEntry[]>(entriesPerChunk));
        records.unusedInLastEntryChunk = entriesPerChunk;
    }
    // With 4096 unused this gives index 0 and leaves 4095, which next gives index 1.
    return &records.entryChunks.back()[entriesPerChunk - records.unusedInLastEntryChunk--];
}

MatrixEntry* insertEntryIn(MatrixRecords& records, MatrixEntry* entry) {
    MatrixRow* row = rowByNumberIn(records, entry->row);
    // Strictly smaller, so an equal column takes the walk below, where the duplicate is found.
    if (row->lastEntry != nullptr && row->lastEntry->column < entry->column) {
        entry->next = nullptr;
        row->lastEntry->next = entry;
        row->lastEntry = entry;
        return nullptr;
    }
    MatrixEntry* before = nullptr;
    MatrixEntry* current = row->firstEntry;
    while (current != nullptr && current->column < entry->column) {
        before = current;
        current = current->next;
    }
    entry->next = current;
    (before == nullptr ? row->firstEntry : before->next) = entry;
    if (current == nullptr) {
        row->lastEntry = entry;
    }
    // A duplicate is reported after linking: the new entry already stands in front of the one
    // returned.
    return current != nullptr && current->column == entry->column ? current : nullptr;
}

void discardRecords(MatrixRecords& records) {
    // A move empties rowStorage but only copies the raw pointer rows, which must not be followed
    // here.
    if (records.rowStorage == nullptr) {  // moved from: the rows are another's
        records = MatrixRecords{};
        return;
    }
    for (MatrixRow* row = records.rows; row != nullptr; row = row->next) {
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            discardTerms(entry->polynomial);
        }
    }
    records = MatrixRecords{};
}

TermChain disposeRecords(MatrixRecords records) {
    TermChain terms;
    for (MatrixRow* row = records.rows; row != nullptr; row = row->next) {
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            appendToChain(terms, entry->polynomial);
        }
    }
    // Freed before malloc_trim, which can return only memory already given back to the heap.
    records.entryChunks.clear();
    records.rowStorage.reset();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return terms;
}
