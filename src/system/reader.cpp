/*
 * Turns the character stream of a system file into a LoadedSystem, or into a fault with a line
 * number. The text passes through one scanner: header first, then the rows built from its count of
 * unknowns, then one matrix entry per record, whose token becomes a polynomial. The helpers pass
 * the first failure up through a shared ReadFailure, and an empty problem text there means a plain
 * end of file. The weight of everything read goes into the caller's counter, which is set back if
 * the reading fails. The run state is changed only by the outer functions, after the reading has
 * ended.
 */
#include "system/reader.h"

#include <ios>
#include <limits>
#include <utility>
#include <vector>

#include "runtime/accounting.h"
#include "runtime/console.h"
#include "runtime/run_state.h"
#include "runtime/stop_flag.h"
#include "system/matrix.h"

namespace {

constexpr std::int32_t largeSystemThreshold = 8000;

// Takes the int that peek returns, so a byte above 127 is compared as a positive number. The fixed
// list keeps the result independent of the locale.
bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Accumulates a signed decimal integer digit by digit, remembering whether it left
// the 32-bit range (the magnitude saturates, so no digit count can overflow it).
struct IntegerDigits {
    bool negative = false;
    bool anyDigit = false;
    bool tooLarge = false;
    std::int64_t magnitude = 0;

    void addDigit(char digit) {
        anyDigit = true;
        magnitude = magnitude * 10 + (digit - '0');
        // The bound is 2^31 and not 2^31 - 1 because the sign is applied later: "-2147483648" is a
        // valid number, and its magnitude is exactly 2^31. Clamping keeps the next multiplication
        // by ten far inside 64 bits.
        if (magnitude > std::int64_t{1} << 31) {
            tooLarge = true;
            magnitude = std::int64_t{1} << 31;
        }
    }

    // False when the value does not fit a 32-bit signed integer.
    bool value(std::int32_t& result) const {
        std::int64_t signedValue = negative ? -magnitude : magnitude;
        // tooLarge must be tested on its own: "-2147483649" is clamped to a magnitude of 2^31 and
        // would otherwise pass as -2147483648. The second test catches "2147483648", which is not
        // clamped but has no positive 32-bit form.
        if (tooLarge || signedValue > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        result = static_cast<std::int32_t>(signedValue);
        return true;
    }
};

// The leading integer of a text: an optional sign, then digits up to the first
// non-digit; 0 when there are no digits. False when it lies outside 32 bits.
bool leadingInteger(std::string_view text, std::int32_t& value) {
    // White space is not skipped here, so " 5" gives 0. Text after the digits is ignored: "12,3"
    // gives 12.
    IntegerDigits digits;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        digits.negative = text[at] == '-';
        ++at;
    }
    for (; at < text.size() && isDigit(text[at]); ++at) {
        digits.addDigit(text[at]);
    }
    return digits.value(value);
}

std::string shortened(std::string_view text) {
    // A token may be as long as the file itself, so messages quote only its beginning.
    constexpr std::size_t shown = 40;
    return text.size() <= shown ? std::string(text) : std::string(text.substr(0, shown)) + "...";
}

// A notice of the format, to the console or to the caller's text.
void notice(std::string* notices, std::string_view text) {
    if (notices == nullptr) {
        consoleWrite(text);
    } else {
        notices->append(text);
    }
}

enum class FieldStatus { ok, endOfFile, notInteger, outOfRange };

// Walks the stream character by character, counting lines.
struct GfScanner {
    // Not owned. Reading goes straight to the buffer and past the stream's formatted input, so
    // reaching the end sets no flag on the stream.
    std::streambuf* source;
    std::int64_t line = 1;

    int peek() { return source->sgetc(); }
    // The only place that consumes a character, which keeps the line count right. Callers check
    // atEnd first, for at the end the cast would turn the end marker into an ordinary char.
    char take() {
        char c = static_cast<char>(source->sbumpc());
        line += c == '\n' ? 1 : 0;
        return c;
    }
    // Compares the int before any cast to char, so a byte of value 255 in the file is not mistaken
    // for the end.
    bool atEnd() { return peek() == std::char_traits<char>::eof(); }

    void skipBlanks() {
        while (!atEnd() && isBlank(peek())) {
            take();
        }
    }

    // A decimal integer after any white space, as "%d" reads it.
    FieldStatus readInteger(std::int32_t& value) {
        skipBlanks();
        if (atEnd()) {
            return FieldStatus::endOfFile;
        }
        IntegerDigits digits;
        if (peek() == '+' || peek() == '-') {
            digits.negative = take() == '-';
        }
        // The character that ends the number is only looked at, never taken. A line feed after the
        // number is therefore not counted yet, and scanner.line still names the number's own line.
        // It also means no blank is needed before the next field: in "1 2(0,5)" the column is 2
        // and the token "(0,5)".
        while (!atEnd() && isDigit(static_cast<char>(peek()))) {
            digits.addDigit(take());
        }
        if (!digits.anyDigit) {
            return FieldStatus::notInteger;
        }
        return digits.value(value) ? FieldStatus::ok : FieldStatus::outOfRange;
    }

    // A run of non-blank characters after any white space, as "%s" reads it.
    bool readToken(std::string& token) {
        token.clear();
        skipBlanks();
        while (!atEnd() && !isBlank(peek())) {
            token += take();
        }
        return !token.empty();
    }
};

// An empty problem stands for no failure, and readRecords relies on this to tell the end of the
// file from a malformed record. Assigning only a line and a text leaves end at failed.
struct ReadFailure {
    std::int64_t line;
    std::string problem;
    RunEnd end = RunEnd::failed;
};

std::string integerProblem(FieldStatus status, const char* field) {
    if (status == FieldStatus::outOfRange) {
        return std::string("the ") + field + " lies outside the range of 32-bit integers";
    }
    return std::string("the ") + field + " is not an integer";
}

bool readHeader(GfScanner& scanner, SystemView& header, ReadFailure& failure) {
    // The kind is taken without skipping blanks, so a file that starts with a space has the space
    // as its kind. An empty file leaves it 0.
    if (!scanner.atEnd()) {
        header.seriesKind = scanner.take();
    }
    // The order of this table is the order of the numbers in the file.
    struct {
        std::int32_t* target;
        const char* name;
    } const fields[] = {{&header.wExponentFactor, "w factor"},
                        {&header.unknownCount, "number of unknowns"}};
    for (const auto& field : fields) {
        FieldStatus status = scanner.readInteger(*field.target);
        if (status == FieldStatus::endOfFile) {
            // A file holding just "t 5" is thus a valid system with a w factor of 5 and no
            // unknowns. The record loop then meets the end of the file at once.
            return true;  // a missing header field stays zero
        }
        if (status != FieldStatus::ok) {
            failure = {scanner.line, integerProblem(status, field.name)};
            return false;
        }
    }
    return true;
}

bool checkIndex(std::int32_t value, std::int32_t unknowns, const char* name, std::int64_t line,
                ReadFailure& failure) {
    // With a count of unknowns of zero or less no value passes. The matrix still has one row then,
    // but any record is refused.
    if (value >= 1 && value <= unknowns) {
        return true;
    }
    failure = {line, std::string("the ") + name + " " + std::to_string(value) +
                         " lies outside 1.." + std::to_string(unknowns)};
    return false;
}

// Reads one record into entry. False at the end of the file (nothing read) or on a
// malformed record (failure set).
// What reading one file needs beside the scanner.
struct RecordReading {
    std::int32_t unknowns;
    std::string* notices;  // null: the console
    const std::atomic<bool>* stop;
    // Kept here, and not local to readRecord, so that its buffer can be reused from one record to
    // the next.
    std::string token;
};

bool readRecord(GfScanner& scanner, MatrixEntry& entry, RecordReading& reading,
                ReadFailure& failure) {
    // Blanks are skipped before the line is noted, so that sourceLine is the line the record
    // starts on and not the one where the previous record ended.
    scanner.skipBlanks();
    entry.sourceLine = scanner.line;
    FieldStatus status = scanner.readInteger(entry.row);
    if (status == FieldStatus::endOfFile) {
        return false;
    }
    if (status != FieldStatus::ok) {
        failure = {scanner.line, integerProblem(status, "row number")};
        return false;
    }
    if (!checkIndex(entry.row, reading.unknowns, "row", entry.sourceLine, failure)) {
        return false;
    }
    status = scanner.readInteger(entry.column);
    // A record may spread over several lines, so a bad column is reported on the line of the
    // column, while a file that breaks off is reported on the line where the record began.
    std::int64_t line = scanner.line;
    if (status == FieldStatus::endOfFile) {
        failure = {entry.sourceLine, "the file ends inside a record, before its column number"};
        return false;
    }
    if (status != FieldStatus::ok) {
        failure = {line, integerProblem(status, "column number")};
        return false;
    }
    if (!checkIndex(entry.column, reading.unknowns, "column", line, failure)) {
        return false;
    }
    if (!scanner.readToken(reading.token)) {
        failure = {entry.sourceLine, "the file ends inside a record, before its polynomial"};
        return false;
    }
    std::string problem;
    entry.polynomial = parsePolynomial(reading.token, &problem, reading.notices);
    // The null polynomial does not tell a fault from zero, since a token without groups gives null
    // as well. Only the problem text separates the two.
    if (!problem.empty()) {
        failure = {scanner.line, problem};
        return false;
    }
    return true;
}

bool readRecords(GfScanner& scanner, MatrixRecords& records, RecordReading& reading,
                 std::int64_t* memory, ReadFailure& failure) {
    while (true) {
        // Asked once per record, so a stop request waits for the record in progress, however long
        // its token is.
        if (stopAsked(reading.stop)) {
            failure = {scanner.line, stoppedProblem, RunEnd::stopped};
            return false;
        }
        // The entry is allocated and weighed before it is known whether another record follows. A
        // valid file with three records therefore counts four entries.
        MatrixEntry* entry = allocateEntryIn(records);
        *memory += matrixEntryWeight;
        failure.problem.clear();
        if (!readRecord(scanner, *entry, reading, failure)) {
            return failure.problem.empty();  // the last record stays allocated, unfilled
        }
        if (MatrixEntry* twin = insertEntryIn(records, entry)) {
            failure = {entry->sourceLine, "column " + std::to_string(entry->column) +
                                              " appears twice in row " +
                                              std::to_string(entry->row) + ", on lines " +
                                              std::to_string(twin->sourceLine) + " and " +
                                              std::to_string(entry->sourceLine)};
            return false;
        }
    }
}

// Reads the header and the records into the system; false with the failure set.
bool readInto(GfScanner& scanner, LoadedSystem& system, std::int64_t* memory,
              std::string* notices, const std::atomic<bool>* stop, ReadFailure& failure) {
    if (!readHeader(scanner, system.view, failure)) {
        return false;
    }
    // The notice goes out before the rows are built and the records checked, so it can also
    // precede a failed reading.
    if (system.view.unknownCount > largeSystemThreshold) {
        notice(notices,
               "\n\n********************** READING OF MATRIX IN PROGRESS!!! "
               "**********************\n\n");
    }
    // Needs the header's count and must precede the records, because each entry is filed into an
    // existing row.
    createRowsIn(system.records, system.view.unknownCount, memory);
    RecordReading reading{system.view.unknownCount, notices, stop, {}};
    return readRecords(scanner, system.records, reading, memory, failure);
}

}  // namespace

// The text must not be empty, since substr(1) would throw. The comma is looked for first, so
// exponent and coefficient keep their old values when it is missing. Both numbers are cut at the
// first non-digit: "(2.7,1.9)" gives exponent 2 and coefficient 1. A 32-bit integer is exact as a
// double.
TermTextProblem parseTermText(std::string_view textFromParenthesis, std::int32_t& exponent,
                              double& coefficient) {
    std::string_view afterParenthesis = textFromParenthesis.substr(1);
    std::size_t comma = afterParenthesis.find(',');
    if (comma == std::string_view::npos) {
        return TermTextProblem::missingComma;
    }
    if (!leadingInteger(afterParenthesis, exponent)) {
        return TermTextProblem::exponentOutOfRange;
    }
    std::int32_t wholeCoefficient = 0;
    if (!leadingInteger(afterParenthesis.substr(comma + 1), wholeCoefficient)) {
        return TermTextProblem::coefficientOutOfRange;
    }
    coefficient = static_cast<double>(wholeCoefficient);
    return TermTextProblem::none;
}

Polynomial parsePolynomial(std::string_view token, std::string* problem, std::string* notices) {
    std::vector<TermValue> terms;
    // Many groups may share one comma ("((((1,2"): the coefficient after it is read once,
    // so that a token costs time linear in its length.
    std::size_t lastComma = std::string_view::npos;
    double coefficientAfterLastComma = 0.0;
    for (std::size_t open = token.find('('); open != std::string_view::npos;
         open = token.find('(', open + 1)) {
        std::int32_t exponent = 0;
        bool inRange = true;
        // A new comma is looked for only when the last one lies before this '('. In "((((1,2" the
        // comma is at position 5, so the groups at 1, 2 and 3 reuse the coefficient 2 and read
        // just their exponents. The result is the terms (0,2), (0,2), (0,2) and (1,2).
        if (lastComma == std::string_view::npos || lastComma <= open) {
            lastComma = token.find(',', open + 1);
            TermTextProblem status =
                parseTermText(token.substr(open), exponent, coefficientAfterLastComma);
            if (status == TermTextProblem::missingComma) {
                *problem = "a '(' has no ',' after it in the polynomial " + shortened(token);
                return nullptr;
            }
            inRange = status == TermTextProblem::none;
        } else {
            inRange = leadingInteger(token.substr(open + 1), exponent);
        }
        if (!inRange) {
            *problem = "a number lies outside the range of 32-bit integers in the polynomial " +
                       shortened(token);
            return nullptr;
        }
        // The values are gathered first and the Terms built after the loop, so a fault in a late
        // group leaves no Term to give back.
        terms.push_back({exponent, coefficientAfterLastComma});
    }
    // A token without '(' is not a fault: "0" is read as the zero polynomial.
    if (terms.empty()) {
        notice(notices, "The polinomial is 0\n");
        return nullptr;
    }
    return buildPolynomial(terms);
}

bool readSystemValue(std::istream& stream, LoadedSystem& system, std::int64_t* memory,
                     SystemFileFault* fault, std::string* notices,
                     const std::atomic<bool>* stop) {
    std::int64_t memoryBefore = *memory;
    GfScanner scanner{stream.rdbuf()};
    ReadFailure failure{};
    // Gives back whatever the caller's system held. Its weight stays in *memory, since discarding
    // changes no account.
    system = LoadedSystem{};
    // The Terms of the polynomials count in the caller's counter, as the records do.
    std::int64_t* accountBefore = &memoryAccount();
    // The account belongs to the thread, so it is switched only for the reading and set back
    // before the result is looked at.
    setThreadMemoryAccount(memory);
    bool valid = false;
    try {
        valid = readInto(scanner, system, memory, notices, stop, failure);
    } catch (const std::ios_base::failure&) {
        // A name that opens but cannot be read, such as a folder: the file stream
        // throws from its first read.
        failure = {scanner.line, "the file cannot be read"};
        valid = false;
    }
    setThreadMemoryAccount(accountBefore == &usedMemory ? nullptr : accountBefore);
    if (valid) {
        // Set only now, so the view shows no rows while the matrix is still being read.
        system.view.rows = system.records.rows;
        system.bytes = *memory - memoryBefore;
        return true;
    }
    // Discarding leaves the counter alone, which is why *memory is set back by hand below.
    discardRecords(system.records);
    system = LoadedSystem{};
    *memory = memoryBefore;
    *fault = {failure.line, std::move(failure.problem), failure.end};
    return false;
}

bool readSystemOrFault(std::istream& stream, SystemFileFault* fault) {
    std::int64_t memoryBefore = usedMemory;
    LoadedSystem system;
    // The system is read into a local value while the installed one stays in place, so both exist
    // in memory until the reading has ended.
    if (readSystemValue(stream, system, &usedMemory, fault)) {
        installSystem(std::move(system));
        return true;
    }
    forgetSystem(memoryBefore);
    return false;
}

bool readSystem(std::istream& stream, std::string_view fileName) {
    SystemFileFault fault;
    if (readSystemOrFault(stream, &fault)) {
        return true;
    }
    consoleWrite("\nATTENTION!!! The file " + std::string(fileName) +
                 " is not a valid system file: line " + std::to_string(fault.line) + ": " +
                 fault.problem + "\n");
    return false;
}
