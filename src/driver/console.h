// The console: every message of the program goes out through consoleWrite, every
// answer comes in through readAnswerWord. Tests may point both at string streams.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// Writes the text to the console and flushes it, so it is visible at once.
void consoleWrite(std::string_view text);

// Reads one blank-free word of the user's answers, skipping white space before it.
// Returns false, leaving word empty, when the answers have ended.
bool readAnswerWord(std::string& word);

// Redirects the console; null restores the standard output or input.
void setConsoleOutput(std::ostream* out);
void setConsoleInput(std::istream* in);
