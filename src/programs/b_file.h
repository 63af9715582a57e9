// --bfile: x1's exact series as an OEIS b-file, one line "n a(n)" for every n from 0
// to the order, zeros included, and nothing else. The OEIS takes no term of more
// than 1000 digits, so the file ends before the first such term.
#pragma once

#include <cstdint>
#include <string>

#include "exact/exact_run.h"

inline constexpr std::size_t bFileDigitLimit = 1000;

struct BFileText {
    std::string text;
    bool cut = false;           // ended before a term of more than bFileDigitLimit digits
    std::int64_t cutIndex = 0;  // that term's n
    std::size_t cutDigits = 0;  // and its digits
};

// The lines for n = 0..order; terms of the series beyond the order are left out.
BFileText bFileText(const ExactSeries& series, std::int64_t order);

// Whether a file can be created in the b-file's folder; otherwise *reason says why.
bool canWriteBFile(const std::string& name, std::string* reason);

// Writes the text to a temporary file in the same folder and renames it to the name,
// so that the name holds either the whole text or what it held before. False with
// *reason on a failure, leaving nothing behind.
bool writeBFile(const std::string& name, const std::string& text, std::string* reason);
