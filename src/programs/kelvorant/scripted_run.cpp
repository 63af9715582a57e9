/*
 * Runs one computation without prompts, taking its input from the command line and reporting
 * errors through errorWrite. runScripted first tries the output files, then reads the system,
 * checks the modes and plans, and only then computes; the b-file comes last, once the report is
 * saved. The steps share the run state, such as resultsFileName and iterationCount, so their order
 * matters.
 */
#include "programs/kelvorant/scripted_run.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "programs/kelvorant/b_file.h"
#include "programs/kelvorant/results_file.h"
#include "programs/kelvorant/run.h"
#include "programs/kelvorant/run_modes.h"
#include "runtime/console.h"
#include "runtime/run_state.h"
#include "runtime/stop_signal.h"
#include "system/reader.h"

void systemFileError(const std::string& fileName, std::int64_t line, const std::string& problem) {
    std::string where = line > 0 ? ": line " + std::to_string(line) + ": " : ": ";
    errorWrite(fileName + where + problem);
}

bool readScriptedSystem(const std::string& fileName) {
    // Cleared first so that an old error is not reported as the reason; if the failed open leaves
    // errno at 0, the general wording is used.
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

namespace {

// After the report: the b-file of x1, or a note of why it ends early. Returns the
// exit status. SIGINT and SIGTERM stop the writing (the temporary file removed, an
// existing file kept) and then end the program by their signal; one that comes once
// the file is renamed into place ends nothing: the run succeeded.
int finishBFile(const std::string& name, const ExactSeries& series) {
    BFileText bFile = bFileText(series, truncationOrder);
    if (bFile.cut) {
        // cutIndex is the first term left out: with cutIndex 40 the file ends at n = 39. The
        // shorter file is still written, and the note does not change the exit status.
        errorWrite(name + ": the b-file ends at n = " + std::to_string(bFile.cutIndex - 1) +
                   ": a(" + std::to_string(bFile.cutIndex) + ") has " +
                   std::to_string(bFile.cutDigits) + " digits, more than the " +
                   std::to_string(bFileDigitLimit) + " an OEIS b-file takes");
    }
    std::string reason;
    installStopSignals();
    if (!writeBFile(name, bFile.text, &reason, "", &stopSignalRequest())) {
        // A write that fails while a stop is requested is put down to the signal, so no write
        // error is reported for it.
        if (stopSignalRequest().load()) {
            endByStopSignal();
        }
        errorWrite(name + ": the b-file could not be written (" + reason + ")");
        return 2;
    }
    return 0;
}

}  // namespace

int runScripted(const CommandLine& commandLine) {
    usedMemory = 0;
    resultsFileName = commandLine.resultsName + ".se";
    std::string reason;
    // Both output names are tried before the system is read, so a name that cannot be written
    // costs no computation.
    if (!canAppendTo(resultsFileName, &reason)) {
        errorWrite(resultsFileName + ": the results file cannot be written (" + reason + ")");
        return 1;
    }
    const std::string& bFileName = commandLine.bFileName;
    if (!bFileName.empty() && !canWriteBFile(bFileName, &reason, commandLine.systemFileName)) {
        errorWrite(bFileName + ": the b-file cannot be written (" + reason + ")");
        return 1;
    }
    const std::string& fileName = commandLine.systemFileName;
    if (!readScriptedSystem(fileName)) {
        return 1;
    }
    iterationCount = commandLine.iterations;
    RunPlan plan;
    ModeRefusal refusal;
    // The order matters: checkSystemForModes may replace iterationCount, which checkSystemForBFile
    // then judges and planModes uses. Evaluation stops at the first refusal, so refusal describes
    // that one.
    if (!checkSystemForModes(&refusal) || (!bFileName.empty() && !checkSystemForBFile(&refusal)) ||
        !planModes(plan, &refusal)) {
        systemFileError(fileName, refusal.line, refusal.problem);
        return 1;
    }
    std::string problem;
    ExactSeries series;
    switch (runComputation(plan, &problem, &series)) {
        case ComputationOutcome::saved:
            // The report is already saved here, so a b-file that fails gives status 2 with the
            // results file in place.
            return bFileName.empty() ? 0 : finishBFile(bFileName, series);
        case ComputationOutcome::notSaved:
            errorWrite(resultsFileName + ": the report could not be saved");
            return 2;
        case ComputationOutcome::noClosedForm:
            break;
    }
    systemFileError(fileName, 0, "--rational: no closed form was found: " + problem);
    return noClosedFormStatus;
}
