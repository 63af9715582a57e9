#include "system/matrix.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "runtime/accounting.h"
#include "runtime/run_state.h"

namespace {

std::unique_ptr<MatrixRow[]> rowStorage;
std::int32_t rowsBuilt = 0;

constexpr std::size_t entriesPerChunk = 4096;
std::vector<std::unique_ptr<MatrixEntry[]>> entryChunks;
std::size_t unusedInLastEntryChunk = 0;

}  // namespace

void createRows() {
    rowsBuilt = std::max(std::int32_t{1}, unknownCount);
    rowStorage = std::make_unique<MatrixRow[]>(static_cast<std::size_t>(rowsBuilt));
    for (std::int32_t index = 0; index + 1 < rowsBuilt; ++index) {
        rowStorage[static_cast<std::size_t>(index)].next =
            &rowStorage[static_cast<std::size_t>(index) + 1];
    }
    usedMemory += matrixRowWeight * rowsBuilt;
    rowList = &rowStorage[0];
}

std::int32_t rowCount() {
    return rowsBuilt;
}

MatrixRow* rowByNumber(std::int32_t number) {
    assert(rowsBuilt > 0);
    std::int32_t index = std::clamp(number, std::int32_t{1}, rowsBuilt) - 1;
    return &rowStorage[static_cast<std::size_t>(index)];
}

MatrixEntry* allocateEntry() {
    if (unusedInLastEntryChunk == 0) {
        entryChunks.push_back(std::make_unique_for_overwrite<MatrixEntry[]>(entriesPerChunk));
        unusedInLastEntryChunk = entriesPerChunk;
    }
    return &entryChunks.back()[entriesPerChunk - unusedInLastEntryChunk--];
}

MatrixEntry* insertEntry(MatrixEntry* entry) {
    MatrixRow* row = rowByNumber(entry->row);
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
    return current != nullptr && current->column == entry->column ? current : nullptr;
}

void releaseMatrix() {
    MatrixRecords records = detachMatrix();
    for (MatrixRow* row = records.rows; row != nullptr; row = row->next) {
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            releaseTerms(entry->polynomial);
        }
    }
}

MatrixRecords detachMatrix() {
    MatrixRecords records{rowList, std::move(rowStorage), std::move(entryChunks)};
    entryChunks.clear();  // a moved-from vector is valid but unspecified
    unusedInLastEntryChunk = 0;
    rowsBuilt = 0;
    rowList = nullptr;
    return records;
}

TermChain disposeRecords(MatrixRecords records) {
    TermChain terms;
    for (MatrixRow* row = records.rows; row != nullptr; row = row->next) {
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            appendToChain(terms, entry->polynomial);
        }
    }
    records.entryChunks.clear();
    records.rowStorage.reset();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return terms;
}
