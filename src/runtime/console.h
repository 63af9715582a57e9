// The console: every message of the program goes out through consoleWrite, every
// answer comes in through readAnswerWord, and the errors of a run from the command
// line through errorWrite. Tests may point all three at string streams.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// Writes the text to the console and flushes it, so it is visible at once.
void consoleWrite(std::string_view text);

// The error number of the first write to the console that failed (ENOSPC for a full
// disk, EPIPE for a closed pipe, ...), or 0 while every write went through.
int consoleWriteError();

// Writes "kelvorant: " and the text, then a line feed, to the standard error.
void errorWrite(std::string_view text);

// Reads one blank-free word of the user's answers, skipping white space before it.
// Returns false, leaving word empty, when the answers have ended.
bool readAnswerWord(std::string& word);

// Writes the whole text to the file descriptor with write(2), retrying short writes
// and interruptions; allocates nothing, so it serves when memory is exhausted. Stops
// quietly at an error.
void writeToDescriptor(int descriptor, std::string_view text);

// Redirects the console; null restores the standard output, input or error.
void setConsoleOutput(std::ostream* out);
void setConsoleInput(std::istream* in);
void setErrorOutput(std::ostream* errors);
