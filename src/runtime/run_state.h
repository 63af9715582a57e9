// The process-wide run state of the dialogue run and of the scripted command-line
// run: what one phase of such a run leaves for the later ones (the system read, the
// answers, the vectors, the clock readings, the memory figure) and the options of the
// command line. It belongs to the dialogue, the report and the memory accounting; the
// computations (exact mode, closed form, run paths) take their inputs as arguments and
// never read or write it, and the Python module touches none of it.
//
// Every variable starts zero, null, empty or false, except threadCount (1) and
// truncationOrder (-1: no order), the values of a run without options.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct MatrixRow;
struct VectorSlot;

// The system of the run, set by installSystem (system/installed_system.h) from what
// the reader read: the header of the ".gf" file and the first row of the matrix.
extern char seriesKind;
extern std::int32_t wExponentFactor;
extern std::int32_t unknownCount;
extern MatrixRow* rowList;

// The iterations of the run: the dialogue's answer or the command line's ITERATIONS,
// then, once planned, the run's own count (ITERATIONS auto, the closed form's), set
// by the programs; the report prints it.
extern std::int32_t iterationCount;

// The results file "NAME.se", set by the dialogue or the command line.
extern std::string resultsFileName;

// The double iteration's vectors: set by createVectors, exchanged after every
// iteration.
extern VectorSlot* currentVector;
extern VectorSlot* nextVector;

// Clock readings around the computation, in milliseconds since the process started,
// taken by the programs.
extern std::int32_t startTicks;
extern std::int32_t endTicks;

// Bytes held by the program's records, by the fixed weights of accounting.h: counted
// by the accounting of Terms, matrix records and vector slots, or set by the programs
// to the figure that a computation returns (exactMemoryFigure, the closed form's).
// 64 bits wide: big runs account for more than 2^31 bytes.
extern std::int64_t usedMemory;

// The results stream, open only while the report is being written.
extern std::FILE* resultsFile;

// Set from the command line by applyOptions before the run; the plain dialogue
// leaves the defaults. The programs copy them into the computations' options.
extern std::int32_t threadCount;      // threads of the computation, at least 1
extern bool exactMode;                // --exact: integer coefficients
extern std::int64_t truncationOrder;  // --order N: terms of degree > N are dropped; -1: none
extern bool rationalMode;             // --rational: the closed form P/Q in place of the series
extern bool autoIterations;           // ITERATIONS given as "auto"
extern bool scriptedRun;              // FILE.gf ITERATIONS RESULTS given: no dialogue
