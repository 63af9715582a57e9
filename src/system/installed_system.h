// The dialogue's system: a system value installed into the run state (seriesKind,
// wExponentFactor, unknownCount and the matrix from rowList), where the dialogue, the
// scripted run, the double iteration and the report read it. This file and the
// reader's readSystem and readSystemOrFault, which install what they read, are the
// only writers of those variables; the computations take a SystemView instead.
#pragma once

#include <cstdint>

#include "system/matrix.h"
#include "system/system_value.h"

// The run state's system as a view, for the programs that installed it.
SystemView installedSystem();

// Makes the system the run state's: seriesKind, wExponentFactor, unknownCount and the
// matrix (rowList). Its weight is not added anywhere: the reader counted it already.
// The records of the system installed before are given back as discardRecords does,
// their weight left counted.
void installSystem(LoadedSystem system);

// Forgets the system: gives back the matrix and its Terms, zeroes seriesKind,
// wExponentFactor and unknownCount, and sets usedMemory to the given figure.
void forgetSystem(std::int64_t usedMemoryAfter);

// The run state's matrix, built in place (for tests, which build it as the reader
// would): max(1, unknownCount) empty rows, rowList set and matrixRowWeight per row
// added to usedMemory.
void createRows();

// The number of rows of the run state's matrix.
std::int32_t rowCount();

// rowByNumberIn, allocateEntryIn and insertEntryIn on the run state's matrix.
MatrixRow* rowByNumber(std::int32_t number);
MatrixEntry* allocateEntry();
MatrixEntry* insertEntry(MatrixEntry* entry);

// Gives back every record of the matrix and the Terms of its polynomials (with their
// weight) and resets rowList.
void releaseMatrix();

// Takes the records out of the run state (rowList null, rowCount() 0), so that
// another thread can give them back (disposeRecords) while the run goes on.
MatrixRecords detachMatrix();
