// --bfile: x1's exact series as an OEIS b-file, one line "n a(n)" for every n from 0
// to the order, zeros included, and nothing else. The OEIS takes no term of more
// than 1000 digits, so the file ends before the first such term.
#pragma once

#include <atomic>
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

// Whether the b-file can be written (see canWriteOutput of output/output_file.h):
// refused when it names the run's input file `input` (when given); otherwise *reason
// says why.
bool canWriteBFile(const std::string& name, std::string* reason, const std::string& input = "");

// Writes the text as output/output_file.h writes every file: a regular file through a
// temporary file in the same folder and a rename, so that the name holds either the
// whole text or what it held before; a device or FIFO in place; a path that is the
// input refused. False with *reason on a failure, leaving nothing behind; also once
// *stop holds true ("interrupted"; null: see OutputFile::stop).
bool writeBFile(const std::string& name, const std::string& text, std::string* reason,
                const std::string& input = "", const std::atomic<bool>* stop = nullptr);
