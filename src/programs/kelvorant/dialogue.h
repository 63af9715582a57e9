// The console dialogue: banner, input file, iteration count, results name.
#pragma once

#include <fstream>
#include <stdexcept>

#include "programs/kelvorant/run_modes.h"

// Thrown when the answers end before the dialogue is complete.
struct AnswersEnded : std::runtime_error {
    AnswersEnded() : std::runtime_error("the answers ended") {}
};

// Runs the whole dialogue: prints the banner, reads the system from the first file
// that opens, is valid and suits the options' modes (checkSystemForModes right after
// reading, planModes, which fills *plan, after the iteration count; a refusal is
// a message and the input file is asked for again), and sets iterationCount and
// resultsFileName. Throws AnswersEnded, after a message, when the standard input
// ends at a prompt.
void runDialogue(RunPlan& plan);

void printBanner();

// Asks for an input file until one opens; returns it open, with its name.
std::ifstream openSystemFile(std::string& fileName);

// Asks for the number of iterations until a word of digits that fits 32 bits is typed.
void readIterationCount();

// Asks for the results name until a name whose ".se" file can be written is typed.
void readResultsFileName();
