// The process-wide run state: each phase of the run leaves its results here for
// the later phases. Everything starts zero or null.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

struct MatrixRow;
struct VectorSlot;

// Set by the system reader from the header of the ".gf" file.
extern char seriesKind;
extern std::int32_t wExponentFactor;
extern std::int32_t unknownCount;

// Set by createRows: the first row of the matrix.
extern MatrixRow* rowList;

// Set by the dialogue.
extern std::int32_t iterationCount;
extern std::string resultsFileName;

// Set by createVectors; exchanged after every iteration.
extern VectorSlot* currentVector;
extern VectorSlot* nextVector;

// Clock readings around the iteration, in milliseconds since the process started.
extern std::int32_t startTicks;
extern std::int32_t endTicks;

// Bytes held by the program's records, by the fixed weights of accounting.h.
// 64 bits wide: big runs account for more than 2^31 bytes.
extern std::int64_t usedMemory;

// The results stream, open only while the report is being written.
extern std::FILE* resultsFile;

// Set from the command line before the run; the plain dialogue leaves the defaults.
extern std::int32_t threadCount;      // threads of the computation, at least 1
extern bool exactMode;                // --exact: integer coefficients
extern std::int64_t truncationOrder;  // --order N: terms of degree > N are dropped; -1: none
extern bool rationalMode;             // --rational: the closed form P/Q in place of the series
extern bool autoIterations;           // ITERATIONS given as "auto"
extern bool scriptedRun;              // FILE.gf ITERATIONS RESULTS given: no dialogue

// Asks a running exact computation to end early: its loops look at it once per
// iteration (or per degree) and stop, and whatever it then returns is meant to be
// thrown away. The Python module sets it on Ctrl-C and clears it before each run.
extern std::atomic<bool> stopRequested;
