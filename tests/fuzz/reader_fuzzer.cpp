// Feeds arbitrary bytes to the ".gf" reader, from memory, and checks what it promises:
// a valid system leaves a well-formed matrix, a rejected one leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

#include "runtime/console.h"
#include "runtime/run_state.h"
#include "system/matrix.h"
#include "system/reader.h"

namespace {

// Systems with more unknowns ask, in their header, for megabytes of rows: that is
// what their content asks for, and the stop on exhausted memory is tested through
// the executable. The fuzzer keeps to systems whose rows it can afford in every run.
constexpr std::int64_t largestFuzzedUnknownCount = 1 << 14;

// The number of unknowns the header asks for, read as the reader reads it (the kind
// character, then two integers after white space); 0 when it cannot tell.
std::int64_t headerUnknownCount(const std::string& text) {
    std::size_t at = text.empty() ? 0 : 1;
    std::int64_t value = 0;
    for (int field = 0; field < 2; ++field) {
        while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) {
            ++at;
        }
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negative = text[at++] == '-';
        }
        value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' &&
               value < (std::int64_t{1} << 40)) {
            value = value * 10 + (text[at++] - '0');
        }
        if (negative) {
            value = -value;
        }
    }
    return value;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The matrix invariants that the iteration relies on.
void checkMatrix() {
    std::int32_t rows = 0;
    for (MatrixRow* row = rowList; row != nullptr; row = row->next) {
        ++rows;
        std::int32_t previousColumn = 0;
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            check(entry->row == rows);
            check(entry->column > previousColumn && entry->column <= unknownCount);
            previousColumn = entry->column;
            for (Term* term = entry->polynomial; term != nullptr && term->next != nullptr;
                 term = term->next) {
                check(term->exponent <= term->next->exponent);
            }
        }
    }
    check(rows == (unknownCount > 1 ? unknownCount : 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::ostream discarded(nullptr);
    setConsoleOutput(&discarded);
    std::string text(reinterpret_cast<const char*>(data), size);
    if (headerUnknownCount(text) > largestFuzzedUnknownCount) {
        return -1;  // not added to the corpus
    }
    forgetSystem(0);
    std::istringstream stream(text);
    bool valid = readSystem(stream, "fuzz.gf");
    if (valid) {
        checkMatrix();
    } else {
        check(usedMemory == 0 && rowList == nullptr && unknownCount == 0 && seriesKind == 0 &&
              wExponentFactor == 0);
    }
    forgetSystem(0);
    return 0;
}
