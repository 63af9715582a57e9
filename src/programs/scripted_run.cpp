/*
 * Carries one run from its command line to an exit status: the results file is tested, the system
 * file read, the modes checked and planned, then the computation run. The first step that fails
 * writes one error line and ends the run, with 1 before the computation, 2 for a report that could
 * not be saved, and noClosedFormStatus when no closed form is found. Settings reach the rest of
 * the program through the globals usedMemory, resultsFileName and iterationCount, so each is set
 * before the step that follows it.
 */
#include "programs/scripted_run.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "runtime/console.h"
#include "programs/results_file.h"
#include "programs/run.h"
#include "programs/run_modes.h"
#include "runtime/run_state.h"
#include "system/reader.h"

void systemFileError(const std::string& fileName, std::int64_t line, const std::string& problem) {
    std::string where = line > 0 ? ": line " + std::to_string(line) + ": " : ": ";
    errorWrite(fileName + where + problem);
}

bool readScriptedSystem(const std::string& fileName) {
    // Cleared so that an error left by an earlier call is not given as the reason when the open
    // fails without setting errno.
    errno = 0;
    std::ifstream stream(fileName, std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        std::string reason = errno != 0 ? std::strerror(errno) : "it does not open";
        systemFileError(fileName, 0, "the file cannot be opened (" + reason + ")");
        return false;
    }
    SystemFileFault fault;
    if (readSystemOrFault(stream, &fault)) {
        return true;
    }
    systemFileError(fileName, fault.line, "not a valid system file: " + fault.problem);
    return false;
}

int runScripted(const CommandLine& commandLine) {
    usedMemory = 0;
    resultsFileName = commandLine.resultsName + ".se";
    std::string reason;
    if (!canAppendTo(resultsFileName, &reason)) {
        errorWrite(resultsFileName + ": the results file cannot be written (" + reason + ")");
        return 1;
    }
    const std::string& fileName = commandLine.systemFileName;
    if (!readScriptedSystem(fileName)) {
        return 1;
    }
    iterationCount = commandLine.iterations;
    RunPlan plan;
    ModeRefusal refusal;
    // The modes are planned only once the system passes the check, so the refusal reported is that
    // of the first of the two to fail.
    if (!checkSystemForModes(&refusal) || !planModes(plan, &refusal)) {
        systemFileError(fileName, refusal.line, refusal.problem);
        return 1;
    }
    std::string problem;
    switch (runComputation(plan, &problem)) {
        case ComputationOutcome::saved:
            return 0;
        case ComputationOutcome::notSaved:
            errorWrite(resultsFileName + ": the report could not be saved");
            return 2;
        case ComputationOutcome::noClosedForm:
            break;
    }
    systemFileError(fileName, 0, "--rational: no closed form was found: " + problem);
    return noClosedFormStatus;
}
