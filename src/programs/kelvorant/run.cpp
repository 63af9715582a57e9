/*
 * Carries a planned run from its announcement to the written report, and wraps that in the console
 * dialogue. runComputation picks one of three paths by rationalMode and exactMode; it takes its
 * input from the plan and from the run state, so the system must be installed and planned first.
 * runProgram gets both from runDialogue and turns the outcome into messages and an exit status.
 */
#include "programs/kelvorant/run.h"

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "closed_form/closed_form.h"
#include "system/installed_system.h"
#include "exact/exact_text.h"
#include "iteration/vectors.h"
#include "programs/kelvorant/dialogue.h"
#include "report/report.h"
#include "runtime/accounting.h"
#include "runtime/console.h"
#include "runtime/key_wait.h"
#include "runtime/progress.h"
#include "runtime/run_state.h"

namespace {

using ProgressObserver = std::function<void(std::int32_t done, std::int32_t total)>;

// Nothing to observe when the line shows nothing, so the iteration skips the calls.
ProgressObserver observerOf(ProgressLine& progress) {
    if (progress.descriptor < 0) {
        return {};
    }
    // The callback keeps a reference to progress, so it must not outlive the ProgressLine it was
    // made from.
    return [&progress](std::int32_t done, std::int32_t total) {
        if (progressCheckDue(progress)) {
            updateProgress(progress, done, total, ProgressClock::now());
        }
    };
}

ClosedFormProgress closedFormObserverOf(ProgressLine& progress) {
    if (progress.descriptor < 0) {
        return {};
    }
    return [&progress](const std::string& phase, std::int32_t done, std::int32_t total) {
        if (progressCheckDue(progress)) {
            updateProgress(progress, done, total, ProgressClock::now(), phase);
        }
    };
}

}  // namespace

ComputationOutcome runComputation(const RunPlan& plan, std::string* problem,
                                  ExactSeries* exactSeriesOut) {
    // The double iteration's order of the unknowns goes with reading the system, as
    // the exact run's plan does, outside the computation time.
    UnknownOrder order;
    // A rational run has exactMode set too, so it takes this branch: order stays as constructed
    // and no vectors are created.
    if (exactMode) {
        announceComputation();
    } else {
        order = chooseIterationOrder(installedSystem(), threadCount);
        createVectors();
    }
    ProgressLine progress = startProgress(STDERR_FILENO);
    ProgressObserver observer = observerOf(progress);
    bool closedFormFound = true;
    ExactSeries exactSeries;
    RationalFunction closedForm;
    std::string series;
    startTicks = readTicks();
    // Tested before exactMode, which is also true in a rational run and would otherwise select the
    // plain exact iteration.
    if (rationalMode) {
        closedFormFound = runClosedForm(installedSystem(), plan, runStateOptions(), closedForm,
                                        problem, closedFormObserverOf(progress));
        usedMemory = closedForm.memoryFigure;
        // The growth figures are part of the computation.
        series = closedFormFound ? rationalReportText(closedForm) : "";
    } else if (exactMode) {
        exactSeries = iterateExact(plan.exact, threadCount, observer);
        usedMemory = exactMemoryFigure(plan.exact);
    } else {
        iterate(order, threadCount, truncationOrder, observer);
    }
    // The clock is read before the progress line is cleared and, outside rational mode, before the
    // series is turned into text, so neither counts as computation time.
    endTicks = readTicks();
    clearProgress(progress);
    if (!closedFormFound) {
        return ComputationOutcome::noClosedForm;
    }
    if (!rationalMode) {
        series = exactMode ? exactSeriesText(exactSeries, installedSystem()) : seriesText(currentVector->polynomial);
    }
    // Moved out only after the text was made from it. A double or rational run hands back a series
    // that was never filled.
    if (exactSeriesOut != nullptr) {
        *exactSeriesOut = std::move(exactSeries);
    }
    return writeResults(series) ? ComputationOutcome::saved : ComputationOutcome::notSaved;
}

int runProgram() {
    usedMemory = 0;
    RunPlan plan;
    try {
        runDialogue(plan);
    } catch (const AnswersEnded&) {
        return 1;
    }
    std::string problem;
    ComputationOutcome outcome = runComputation(plan, &problem);
    // This ending returns at once, without the key prompt that follows a saved or unsaved report.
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
