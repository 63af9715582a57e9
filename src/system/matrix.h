// The sparse matrix A(t): one row per equation, each a chain of entries in
// ascending column order, each entry holding its coefficient as a Polynomial.
//
// Invariants after reading: the chain from the first row (a SystemView's rows, or
// rowList) holds max(1, n) rows in order, n the header's number of unknowns; within a
// row the columns ascend; each entry's `row` is the number of the row that holds it.
// The reader also guarantees columns in 1..n and no column twice in a row. The matrix is not changed after reading; the iteration
// lays it out anew and then gives these records back (they stay counted).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "poly/term.h"

struct MatrixEntry {
    std::int32_t row;
    std::int32_t column;
    Polynomial polynomial;
    MatrixEntry* next;
    std::int64_t sourceLine;  // line of the ".gf" file the record began on
};

struct MatrixRow {
    MatrixEntry* firstEntry;
    MatrixRow* next;
    MatrixEntry* lastEntry;  // lets records that come in column order be appended at once
};

// The records of one matrix: its rows and the storage of the rows and of their
// entries. A system value (system_value.h) owns one; the run state's matrix (rowList,
// installed_system.h) is another.
struct MatrixRecords {
    MatrixRow* rows = nullptr;
    std::unique_ptr<MatrixRow[]> rowStorage;
    std::vector<std::unique_ptr<MatrixEntry[]>> entryChunks;
    std::size_t unusedInLastEntryChunk = 0;
    std::int32_t rowsBuilt = 0;
};

// Builds max(1, unknowns) empty rows into the records, replacing what they held,
// and adds matrixRowWeight per row to *memory.
void createRowsIn(MatrixRecords& records, std::int32_t unknowns, std::int64_t* memory);

// The row of the records with the given 1-based number, reached without walking the
// chain. Numbers of 1 or less give the first row, numbers past the end the last.
MatrixRow* rowByNumberIn(MatrixRecords& records, std::int32_t number);

// A new entry record of the records, not yet filed; the accounting of its weight is
// the caller's.
MatrixEntry* allocateEntryIn(MatrixRecords& records);

// Files the entry into its row, in front of the first entry whose column is not
// smaller. The records take ownership. Returns the entry already in the row with the
// same column, if any, so that the caller can reject the record.
MatrixEntry* insertEntryIn(MatrixRecords& records, MatrixEntry* entry);

// Gives back the Terms of every polynomial of the records to the calling thread's
// allocator without changing any account, and empties the records.
void discardRecords(MatrixRecords& records);

// Gives back the records without changing usedMemory, for the records stay counted
// as the program's design holds them to the end of the run, and returns the pages
// they held to the system, for the iteration's vectors lie elsewhere. Returns the
// Terms of their polynomials as one chain, for the caller to give back on a thread
// that lives on (discardChain): Terms given back on a thread that then ends would
// never be used again.
TermChain disposeRecords(MatrixRecords records);
