#include "core_session.h"

#include <limits>
#include <sstream>

#include "runtime/console.h"
#include "runtime/run_state.h"
#include "system/exponent_range.h"
#include "system/matrix.h"
#include "system/reader.h"

namespace {

bool fail(CallFault* fault, FaultKind kind, const std::string& fileName, std::int64_t line,
          const std::string& problem) {
    std::string where = line > 0 ? ": line " + std::to_string(line) + ": " : ": ";
    *fault = {kind, fileName + where + problem, line};
    return false;
}

// The run state as a new process of the command line has it, in exact mode.
void startAfresh(std::int32_t threads) {
    forgetSystem(0);
    iterationCount = 0;
    resultsFileName.clear();
    threadCount = threads;
    exactMode = true;
    truncationOrder = -1;
    rationalMode = false;
    autoIterations = true;
    scriptedRun = true;
}

// Reads the text into the run state; the reader's notices go to *notices.
bool readText(const std::string& text, const std::string& fileName, std::string* notices,
              CallFault* fault) {
    std::istringstream stream(text);
    std::ostringstream console;
    setConsoleOutput(&console);
    SystemFileFault fileFault;
    bool valid = readSystemOrFault(stream, &fileFault);
    setConsoleOutput(nullptr);
    if (notices != nullptr) {
        *notices = console.str();
    }
    if (!valid) {
        return fail(fault, FaultKind::systemFile, fileName, fileFault.line,
                    "not a valid system file: " + fileFault.problem);
    }
    return true;
}

// The count of ITERATIONS auto with --order, and the same refusals.
bool setAutomaticIterations(const std::string& fileName, CallFault* fault) {
    ExponentRange range = matrixExponentRange();
    if (!range.anyTerm) {
        iterationCount = 0;
        return true;
    }
    if (range.smallest < 0) {
        return fail(fault, FaultKind::refused, fileName, range.smallestLine,
                    "--order does not allow negative exponents in A(t), and this record has "
                    "the exponent " +
                        std::to_string(range.smallest));
    }
    if (range.smallest == 0) {
        return fail(fault, FaultKind::refused, fileName, range.smallestLine,
                    "ITERATIONS auto needs every exponent of A(t) to be 1 or more, and this "
                    "record has the exponent 0");
    }
    std::int64_t count = truncationOrder / range.smallest;
    if (count > std::numeric_limits<std::int32_t>::max()) {
        return fail(fault, FaultKind::refused, fileName, 0,
                    "ITERATIONS auto would need " + std::to_string(count) +
                        " iterations for --order " + std::to_string(truncationOrder) +
                        ", more than 2147483647");
    }
    iterationCount = static_cast<std::int32_t>(count);
    return true;
}

bool runExact(const std::string& fileName, const char* option, ExactSeries& series,
              CallFault* fault) {
    ExactPlan plan;
    std::string problem;
    if (!planExactRun(plan, &problem)) {
        return fail(fault, FaultKind::refused, fileName, 0, std::string(option) + ": " + problem);
    }
    series = iterateExact(plan);
    if (stopRequested.load()) {
        *fault = {FaultKind::stopped, "the computation was stopped", 0};
        return false;
    }
    return true;
}

std::int64_t recordCount() {
    std::int64_t records = 0;
    for (const MatrixRow* row = rowList; row != nullptr; row = row->next) {
        for (const MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            ++records;
        }
    }
    return records;
}

// Gives the run state back as it was found, whatever the call's outcome.
struct ForgetOnExit {
    ForgetOnExit(const ForgetOnExit&) = delete;
    ForgetOnExit& operator=(const ForgetOnExit&) = delete;
    ForgetOnExit() = default;
    ~ForgetOnExit() { startAfresh(1); }
};

}  // namespace

std::mutex& runStateLock() {
    static std::mutex lock;
    return lock;
}

bool inspectSystem(const std::string& text, const std::string& fileName, SystemShape& shape,
                   CallFault* fault) {
    ForgetOnExit forget;
    startAfresh(1);
    if (!readText(text, fileName, &shape.notices, fault)) {
        return false;
    }
    shape.unknowns = unknownCount;
    shape.records = recordCount();
    return true;
}

bool seriesOfText(const std::string& text, const std::string& fileName, std::int64_t order,
                   std::int32_t threads, ExactSeries& series, CallFault* fault) {
    ForgetOnExit forget;
    startAfresh(threads);
    truncationOrder = order;
    return readText(text, fileName, nullptr, fault) && setAutomaticIterations(fileName, fault) &&
           runExact(fileName, "--exact", series, fault);
}

bool closedFormOfText(const std::string& text, const std::string& fileName, std::int32_t threads,
                       RationalFunction& closedForm, CallFault* fault) {
    ForgetOnExit forget;
    startAfresh(threads);
    rationalMode = true;
    if (!readText(text, fileName, nullptr, fault)) {
        return false;
    }
    // As the command line plans --rational: the exact run only where the degree
    // bound proves the closed form.
    ClosedFormPlan plan;
    ExactPlan exact;
    std::string problem;
    if (!prepareClosedForm(plan, &problem) ||
        (!plan.byIdentity && !planExactRun(exact, &problem))) {
        return fail(fault, FaultKind::refused, fileName, 0, "--rational: " + problem);
    }
    bool found = computeClosedForm(plan, exact, closedForm, &problem);
    if (stopRequested.load()) {
        *fault = {FaultKind::stopped, "the computation was stopped", 0};
        return false;
    }
    if (!found) {
        // A search that would pass the hour is refused, as the preparation refuses
        // one; the message stays the command line's.
        bool outOfReach = problem.rfind("the closed form of this system is out of reach", 0) == 0;
        return fail(fault, outOfReach ? FaultKind::refused : FaultKind::noClosedForm, fileName, 0,
                    "--rational: no closed form was found: " + problem);
    }
    return true;
}

bool growthOfFraction(const RationalFunction& closedForm, const std::string& fileName,
                      GrowthFigures& figures, CallFault* fault) {
    std::string problem;
    if (!growthOfClosedForm(closedForm, figures, &problem)) {
        return fail(fault, FaultKind::noGrowth, fileName, 0, "growth: " + problem);
    }
    return true;
}
