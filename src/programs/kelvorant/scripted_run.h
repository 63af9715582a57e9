// The run of `kelvorant [OPTIONS] FILE.gf ITERATIONS RESULTS`: no banner, no prompts,
// no key wait; its errors go to the standard error, each naming the program.
#pragma once

#include <cstdint>
#include <string>

#include "programs/kelvorant/command_line.h"

// Runs with the options already applied. Returns 0 for a saved report, 1 when the
// run ended before the computation (the results file, the input file or a mode
// refused: no results file created or changed), 2 when the report could not be
// saved, noClosedFormStatus (run.h) when no closed form was found.
int runScripted(const CommandLine& commandLine);

// "kelvorant: FILE: line L: PROBLEM" on the standard error; no line part for line 0.
void systemFileError(const std::string& fileName, std::int64_t line, const std::string& problem);

// Reads the system of the scripted run; false after the error message.
bool readScriptedSystem(const std::string& fileName);
