/*
 * Keeps one matrix in file-local records and mirrors its first row in the global rowList, so each
 * function that replaces or takes the records sets rowList again. The row and entry functions
 * forward to the matrix code on those records, which need rows, from installSystem or createRows,
 * before a row is looked up.
 */
#include "system/installed_system.h"

#include <utility>

#include "runtime/run_state.h"

namespace {

// The run state's matrix; rowList is its first row.
MatrixRecords installed;

}  // namespace

SystemView installedSystem() {
    return {seriesKind, wExponentFactor, unknownCount, rowList};
}

void installSystem(LoadedSystem system) {
    seriesKind = system.view.seriesKind;
    wExponentFactor = system.view.wExponentFactor;
    unknownCount = system.view.unknownCount;
    // Comes before the move, which frees the old entries and with them the only pointers to their
    // Terms.
    discardRecords(installed);
    installed = std::move(system.records);
    rowList = installed.rows;
}

void forgetSystem(std::int64_t usedMemoryAfter) {
    releaseMatrix();
    seriesKind = 0;
    wExponentFactor = 0;
    unknownCount = 0;
    // Assigned last, so the figure stands whatever releaseMatrix did to the account.
    usedMemory = usedMemoryAfter;
}

void createRows() {
    createRowsIn(installed, unknownCount, &usedMemory);
    rowList = installed.rows;
}

std::int32_t rowCount() {
    return installed.rowsBuilt;
}

MatrixRow* rowByNumber(std::int32_t number) {
    return rowByNumberIn(installed, number);
}

MatrixEntry* allocateEntry() {
    return allocateEntryIn(installed);
}

MatrixEntry* insertEntry(MatrixEntry* entry) {
    return insertEntryIn(installed, entry);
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
    MatrixRecords records = std::move(installed);
    installed = MatrixRecords{};  // a moved-from record is valid but unspecified
    rowList = nullptr;
    return records;
}
