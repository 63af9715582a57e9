// The ".gf" system file reader.
//
// Format: the file's very first character is the kind ('t' selects output in t and
// w); then, each after any white space, the w factor and the number of unknowns, and
// records "row column token" to the end of the file. A token is a run of non-blank
// characters holding one group "(exponent,coefficient)" per term.
#pragma once

#include <atomic>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "poly/term.h"
#include "runtime/run_outcome.h"
#include "system/installed_system.h"

// Where and how a file breaks the format, or that the stop request ended the reading
// (end stopped, the problem stoppedProblem).
struct SystemFileFault {
    std::int64_t line = 0;
    std::string problem;  // e.g. "the column 3 lies outside 1..2"
    RunEnd end = RunEnd::failed;
};

// Reads the whole system from the stream into *system, counting the weight of its
// records and Terms (by accounting.h) into *memory, which the caller owns: several
// threads may read at once, each into its own system and counter. The notices of the
// format (a polynomial without terms, a large system) are appended to *notices, or
// written to the console when it is null. Returns true when the file is a valid
// system; otherwise describes the fault in *fault, leaves *system empty and *memory
// as before, and returns false, as it does when the stop request (null: never) ends
// the reading between two records. Touches no run state.
bool readSystemValue(std::istream& stream, LoadedSystem& system, std::int64_t* memory,
                     SystemFileFault* fault, std::string* notices = nullptr,
                     const std::atomic<bool>* stop = nullptr);

// For the dialogue and the scripted run: readSystemValue counted in usedMemory, the
// system then installed into the run state (installSystem), which sets seriesKind,
// wExponentFactor, unknownCount and rowList. Returns true when the file is a valid
// system. Otherwise it describes the fault in *fault, keeps nothing of the file,
// forgets the system installed before (forgetSystem) with usedMemory as it was before
// the read, and returns false. The notices of the format (a polynomial without terms,
// a large system) go to the console either way.
bool readSystemOrFault(std::istream& stream, SystemFileFault* fault);

// readSystemOrFault that writes the fault to the console as one message naming the
// file, the line and what is wrong.
bool readSystem(std::istream& stream, std::string_view fileName);

enum class TermTextProblem { none, missingComma, exponentOutOfRange, coefficientOutOfRange };

// Reads one group from text that starts at its '(': the exponent is the leading
// integer after the '(', the coefficient the leading integer after the first ','
// that follows (which need not lie before the next ')' or '(').
TermTextProblem parseTermText(std::string_view textFromParenthesis, std::int32_t& exponent,
                              double& coefficient);

// The polynomial of a token: one Term per '(' (see parseTermText), placed as
// insertTerm places it. Writes "The polinomial is 0\n" when the token has no group,
// to *notices or, when that is null, to the console. On a malformed group, returns
// null, keeps no Term and describes it in *problem.
Polynomial parsePolynomial(std::string_view token, std::string* problem,
                           std::string* notices = nullptr);
