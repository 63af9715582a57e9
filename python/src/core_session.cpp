/*
 * Runs one request from start to finish: parse the text into a system local to the call, check the
 * options and plan the run, compute, then copy the outcome into the caller's result object. The
 * growth figures skip the first two steps, since they start from a closed form already found.
 * Every entry point returns true on success; on false the reason is in *fault, where a stop
 * request is kept apart from a real failure by its end value.
 */
#include "core_session.h"

#include <sstream>

#include "iteration/vectors.h"
#include "run_paths/run_plan.h"
#include "runtime/stop_flag.h"
#include "system/reader.h"
#include "system/system_value.h"

namespace {

// Returns false so that a caller can fill the fault and leave in one statement. The fault pointer
// is dereferenced unchecked, so it must not be null.
bool fail(CallFault* fault, FaultKind kind, const std::string& fileName, std::int64_t line,
          const std::string& problem) {
    std::string where = line > 0 ? ": line " + std::to_string(line) + ": " : ": ";
    *fault = {RunEnd::failed, kind, fileName + where + problem, line};
    return false;
}

// The kind set here carries no meaning, because it is read only together with RunEnd::failed.
bool stopped(CallFault* fault) {
    *fault = {RunEnd::stopped, FaultKind::systemFile, stoppedProblem, 0};
    return false;
}

// Reads the text into the call's own system; the reader's notices go to *notices.
bool readText(const std::string& text, const std::string& fileName,
              const std::atomic<bool>* stop, LoadedSystem& system, std::string* notices,
              CallFault* fault) {
    std::istringstream stream(text);
    std::int64_t memory = 0;
    std::string noticesOfRead;
    SystemFileFault fileFault;
    bool valid = readSystemValue(stream, system, &memory, &fileFault, &noticesOfRead, stop);
    // Copied before validity is looked at, so the caller gets the notices of a failed read too.
    if (notices != nullptr) {
        *notices = noticesOfRead;
    }
    // A stopped read also comes back as not valid, so it has to be told apart first or it would be
    // reported as a bad file.
    if (!valid && fileFault.end == RunEnd::stopped) {
        return stopped(fault);
    }
    if (!valid) {
        return fail(fault, FaultKind::systemFile, fileName, fileFault.line,
                    "not a valid system file: " + fileFault.problem);
    }
    return true;
}

// The options checked and the run planned, as the command line does it.
bool planCall(const SystemView& system, const std::string& fileName, RunOptions& options,
              RunPlan& plan, CallFault* fault) {
    ModeRefusal refusal;
    // The check may rewrite options.iterations, so it must come before the planning, which reads
    // the same options; if it refuses, no planning takes place.
    if (!checkRunOptions(system, options, &options.iterations, &refusal) ||
        !planRun(system, options, plan, &refusal)) {
        return refusal.end == RunEnd::stopped
                   ? stopped(fault)
                   : fail(fault, FaultKind::refused, fileName, refusal.line, refusal.problem);
    }
    return true;
}

// Walks every row and entry, so the time grows with the size of the system; a system without rows
// gives 0.
std::int64_t recordCount(const SystemView& system) {
    std::int64_t records = 0;
    for (const MatrixRow* row = system.rows; row != nullptr; row = row->next) {
        for (const MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            ++records;
        }
    }
    return records;
}

}  // namespace

bool inspectSystem(const std::string& text, const std::string& fileName,
                   const std::atomic<bool>* stop, SystemShape& shape, CallFault* fault) {
    LoadedSystem system;
    if (!readText(text, fileName, stop, system, &shape.notices, fault)) {
        return false;
    }
    // Set only after a successful read; on failure these two keep the values the caller passed in.
    shape.unknowns = system.view.unknownCount;
    shape.records = recordCount(system.view);
    return true;
}

bool seriesOfText(const std::string& text, const std::string& fileName, std::int64_t order,
                  std::int32_t threads, const std::atomic<bool>* stop, ExactSeries& series,
                  CallFault* fault) {
    LoadedSystem system;
    RunOptions options{true, false, true, 0, order, threads, stop};
    RunPlan plan;
    if (!readText(text, fileName, stop, system, nullptr, fault) ||
        !planCall(system.view, fileName, options, plan, fault)) {
        return false;
    }
    series = iterateExact(plan.exact, threads);
    // Asked after the run because iterateExact returns only a series, with no sign of having been
    // cut short. A request that arrives just as the run completes therefore also counts as
    // stopped.
    return stopAsked(stop) ? stopped(fault) : true;
}

bool closedFormOfText(const std::string& text, const std::string& fileName, std::int32_t threads,
                      const std::atomic<bool>* stop, RationalFunction& closedForm,
                      CallFault* fault) {
    LoadedSystem system;
    RunOptions options{true, true, true, 0, -1, threads, stop};
    RunPlan plan;
    if (!readText(text, fileName, stop, system, nullptr, fault) ||
        !planCall(system.view, fileName, options, plan, fault)) {
        return false;
    }
    std::string problem;
    bool found = runClosedForm(system.view, plan, options, closedForm, &problem);
    // Tested before found, so that an interrupted search is not reported as a missing closed form.
    if (closedForm.end == RunEnd::stopped) {
        return stopped(fault);
    }
    if (!found) {
        // A search that would pass the hour is refused, as the preparation refuses
        // one; the message stays the command line's.
        bool outOfReach = closedForm.failure == ClosedFormFailure::outOfReach;
        return fail(fault, outOfReach ? FaultKind::refused : FaultKind::noClosedForm, fileName, 0,
                    "--rational: no closed form was found: " + problem);
    }
    return true;
}

bool growthOfFraction(const RationalFunction& closedForm, const std::string& fileName,
                      const std::atomic<bool>* stop, GrowthFigures& figures, CallFault* fault) {
    std::string problem;
    if (!growthOfClosedForm(closedForm, figures, &problem, stop)) {
        // A false result covers both a stop and undecidable figures; the stop flag itself decides
        // which is reported.
        if (stopAsked(stop)) {
            return stopped(fault);
        }
        return fail(fault, FaultKind::noGrowth, fileName, 0, "growth: " + problem);
    }
    return true;
}

bool doubleIterationOfText(const std::string& text, const std::string& fileName,
                           std::int32_t iterations, std::int32_t threads,
                           const std::atomic<bool>* stop, DoubleSeries& series,
                           CallFault* fault) {
    LoadedSystem system;
    if (!readText(text, fileName, stop, system, nullptr, fault)) {
        return false;
    }
    // The report's figure: the records read, then the vectors and the Terms of the run.
    std::int64_t memory = system.bytes;
    const UnknownOrder order = chooseIterationOrder(system.view, threads);
    IterationVectors vectors;
    buildVectors(vectors, vectorSlotsOf(system.view), memory);
    IterationRun run{system.view, iterations, threads, -1, stop, {}};
    // If a stop was asked while reading or building, the iteration is not started, but control
    // still passes through the release below.
    const bool finished = !stopAsked(stop) && iterateVectors(run, order, vectors, memory, nullptr);
    if (finished) {
        // The terms have to be taken from the vectors before these are released.
        series.terms = componentTerms(vectors.current->polynomial);
        series.memoryFigure = memory;
    }
    // The release works on a copy of the figure, separate from the one reported in
    // series.memoryFigure.
    std::int64_t released = memory;
    releaseVectors(vectors, released);
    // An unfinished iteration is reported as stopped, whatever made iterateVectors return false.
    return finished || stopped(fault);
}
