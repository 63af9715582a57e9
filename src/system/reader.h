// The ".gf" system file reader.
//
// Format: the file's very first character is the kind ('t' selects output in t and
// w); then, each after any white space, the w factor and the number of unknowns, and
// records "row column token" to the end of the file. A token is a run of non-blank
// characters holding one group "(exponent,coefficient)" per term.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "poly/term.h"

// Where and how a file breaks the format.
struct SystemFileFault {
    std::int64_t line = 0;
    std::string problem;  // e.g. "the column 3 lies outside 1..2"
};

// Reads the whole system from the stream: sets seriesKind, wExponentFactor and
// unknownCount, builds the matrix and accounts for it. Returns true when the file
// is a valid system. Otherwise it describes the fault in *fault, keeps nothing of
// the file (usedMemory and the run state are as before) and returns false, as it does
// when a stop is asked (stop_request.h) while the records are read. The notices of
// the format (a polynomial without terms, a large system) go to the console either
// way.
bool readSystemOrFault(std::istream& stream, SystemFileFault* fault);

// readSystemOrFault that writes the fault to the console as one message naming the
// file, the line and what is wrong.
bool readSystem(std::istream& stream, std::string_view fileName);

// Forgets the system: gives back the matrix and its Terms, zeroes seriesKind,
// wExponentFactor and unknownCount, and sets usedMemory to the given figure.
void forgetSystem(std::int64_t usedMemoryAfter);

enum class TermTextProblem { none, missingComma, exponentOutOfRange, coefficientOutOfRange };

// Reads one group from text that starts at its '(': the exponent is the leading
// integer after the '(', the coefficient the leading integer after the first ','
// that follows (which need not lie before the next ')' or '(').
TermTextProblem parseTermText(std::string_view textFromParenthesis, std::int32_t& exponent,
                              double& coefficient);

// The polynomial of a token: one Term per '(' (see parseTermText), placed as
// insertTerm places it. Writes "The polinomial is 0\n" when the token has no group.
// On a malformed group, returns null, keeps no Term and describes it in *problem.
Polynomial parsePolynomial(std::string_view token, std::string* problem);
