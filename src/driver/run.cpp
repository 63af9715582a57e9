/*
 * Drives a whole run and turns its outcome into an exit status. runProgram takes its settings from
 * the dialogue, while runScripted takes them from the command line and a system file; both then
 * hand an ExactPlan to runComputation. The rest of the state, such as exactMode, rationalMode,
 * iterationCount and resultsFileName, travels in shared variables, so these must be settled before
 * runComputation is called.
 */
#include "driver/run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>

#include "closed_form/closed_form.h"
#include "driver/accounting.h"
#include "driver/console.h"
#include "driver/dialogue.h"
#include "driver/key_wait.h"
#include "driver/progress.h"
#include "driver/results_file.h"
#include "driver/run_modes.h"
#include "driver/run_state.h"
#include "iteration/vectors.h"
#include "report/report.h"
#include "system/reader.h"

namespace {

// The exact run's announcement: the text that createVectors writes for the double run.
constexpr std::string_view computationAnnouncement =
    "\n\n\n**************** COMPUTATION IN PROGRESS!!! ****************\n\n";

using ProgressObserver = std::function<void(std::int32_t done, std::int32_t total)>;

// Nothing to observe when the line shows nothing, so the iteration skips the calls.
ProgressObserver observerOf(ProgressLine& progress) {
    if (progress.descriptor < 0) {
        return {};
    }
    // The lambda holds a reference, so the ProgressLine must outlive the observer. A call that is
    // not due reads no clock here.
    return [&progress](std::int32_t done, std::int32_t total) {
        if (progressCheckDue(progress)) {
            updateProgress(progress, done, total, ProgressClock::now());
        }
    };
}

// "kelvorant: FILE: line L: PROBLEM" on the standard error; no line part for line 0.
void systemFileError(const std::string& fileName, std::int64_t line, const std::string& problem) {
    std::string where = line > 0 ? ": line " + std::to_string(line) + ": " : ": ";
    errorWrite(fileName + where + problem);
}

// Reads the system of the scripted run; false after the error message.
bool readScriptedSystem(const std::string& fileName) {
    // Cleared so that an error left by an earlier call is not reported as the reason; if it is
    // still 0 after a failed open, the general wording is used.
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

}  // namespace

ComputationOutcome runComputation(const ExactPlan& plan, std::string* problem) {
    if (exactMode) {
        consoleWrite(computationAnnouncement);
    } else {
        createVectors();
    }
    ProgressLine progress = startProgress(STDERR_FILENO);
    ProgressObserver observer = observerOf(progress);
    bool closedFormFound = true;
    // Creating the vectors and announcing the run happen before this reading; clearing the
    // progress line and writing the report happen after the second one, so none of them is timed.
    startTicks = readTicks();
    if (exactMode) {
        iterateExact(plan, observer);
        // rationalMode counts only within an exact run; in a double run closedFormFound keeps its
        // initial true.
        if (rationalMode) {
            closedFormFound = findRationalFunction(problem);
        }
    } else {
        iterate(observer);
    }
    endTicks = readTicks();
    // Done ahead of both returns, so that the messages of either outcome start on a clean line.
    clearProgress(progress);
    if (!closedFormFound) {
        return ComputationOutcome::noClosedForm;
    }
    return writeResults() ? ComputationOutcome::saved : ComputationOutcome::notSaved;
}

int runProgram() {
    usedMemory = 0;
    ExactPlan plan;
    try {
        runDialogue(plan);
    } catch (const AnswersEnded&) {
        return 1;
    }
    std::string problem;
    ComputationOutcome outcome = runComputation(plan, &problem);
    // This outcome returns without the key prompt. The other two both wait for a key and then end
    // with 0 or 2.
    if (outcome == ComputationOutcome::noClosedForm) {
        consoleWrite("\nATTENTION!!! No closed form was found: " + problem + "\n");
        return noClosedFormStatus;
    }
    bool saved = outcome == ComputationOutcome::saved;
    if (saved) {
        consoleWrite("'Kelvorant' has generated the following file: \n " + resultsFileName);
    }
    consoleWrite("\n\nPress any key to exit...");
    waitForKey();
    return saved ? 0 : 2;
}

int runScripted(const CommandLine& commandLine) {
    usedMemory = 0;
    resultsFileName = commandLine.resultsName + ".se";
    std::string reason;
    // Checked before the system is read, so that an unwritable results file is refused before any
    // computation is spent on it.
    if (!canAppendTo(resultsFileName, &reason)) {
        errorWrite(resultsFileName + ": the results file cannot be written (" + reason + ")");
        return 1;
    }
    const std::string& fileName = commandLine.systemFileName;
    if (!readScriptedSystem(fileName)) {
        return 1;
    }
    iterationCount = commandLine.iterations;
    ExactPlan plan;
    ModeRefusal refusal;
    // The order matters: planModes runs only on a system that checkSystemForModes has accepted,
    // and whichever of them refuses supplies the line and problem reported below.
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
            // Only this case leaves the switch; its message and status follow below.
            break;
    }
    systemFileError(fileName, 0, "--rational: no closed form was found: " + problem);
    return noClosedFormStatus;
}
