// kelvorant-closed-form-bench [--all | --estimate] [--threads N] FILE.gf...: for each
// system, the estimate that prepareRationalRun makes and the closed form's own path
// timed part by part: planExactRun, iterateExact in its two parts (every prime, degree
// by degree when the plan says so, then the rebuilding of the coefficients) and
// findRationalFunction, on N threads (15 by default). With --all, a system that
// prepareRationalRun refuses is run all the same; with --estimate, none is run.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "closed_form/closed_form.h"
#include "closed_form/rational_cost.h"
#include "closed_form/system_bounds.h"
#include "runtime/run_state.h"
#include "exact/exact_run.h"
#include "system/reader.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The sign does not count: 5 and -9 take 3 and 4 bits, giving 4. An empty polynomial gives 0,
// while a zero coefficient counts as 1 bit.
std::size_t largestBits(const std::vector<mpz_class>& polynomial) {
    std::size_t bits = 0;
    for (const mpz_class& c : polynomial) {
        bits = std::max(bits, mpz_sizeinbase(c.get_mpz_t(), 2));
    }
    return bits;
}

// All figures are in seconds. A part that was not reached, or a failed search, leaves its figure
// at 0.
struct Timings {
    double plan = 0.0;
    double run = 0.0;  // every prime
    double combine = 0.0;
    double find = 0.0;
};

// What the closed form's path found.
struct PathResult {
    ExactSeries series;
    RationalFunction closedForm;
};

// The closed form's path after prepareRationalRun; false with a message when a part
// fails.
bool timePath(const char* name, const ClosedFormPlan& closedFormPlan, Timings& timings,
              ExactPlan& plan, PathResult& found) {
    // Planning and the search both report through this one string, which the shared failure exit
    // prints.
    std::string problem;
    auto start = Clock::now();
    // The iteration count, order and threads come from globals, so benchSystem must set them
    // before calling timePath.
    bool planned = planExactRun(installedSystem(),
                                {iterationCount, truncationOrder, threadCount, nullptr}, plan,
                                &problem);
    timings.plan = secondsSince(start);
    if (planned) {
        // iterateExact in its two parts.
        std::vector<std::size_t> indices(plan.primes.size());
        // The list 0, 1, 2, .. selects every prime of the plan. It is built before the clock
        // restarts, so it is not charged to the run.
        for (std::size_t at = 0; at < indices.size(); ++at) {
            indices[at] = at;
        }
        start = Clock::now();
        std::vector<PrimeResidues> residues = runPrimes(plan, indices, threadCount);
        timings.run = secondsSince(start);
        start = Clock::now();
        found.series = combineResidues(plan, residues, threadCount);
        timings.combine = secondsSince(start);
        start = Clock::now();
        // The search takes the series just rebuilt, together with the closed form's plan rather
        // than the exact run's plan.
        if (findRationalFunction(closedFormPlan, found.series, found.closedForm, &problem)) {
            timings.find = secondsSince(start);
            return true;
        }
    }
    std::fprintf(stderr, "%s: %s\n", name, problem.c_str());
    return false;
}

// Runs one system; false when the closed form could not be found.
bool benchSystem(const char* name, bool all, bool estimateOnly, std::int32_t threads) {
    forgetSystem(0);
    std::ifstream file(name);
    if (!readSystem(file, name)) {
        return false;
    }
    // These globals are shared by all the files of one invocation, so they are set again for each
    // system.
    autoIterations = true;
    threadCount = threads;
    std::string problem;
    ClosedFormPlan closedFormPlan;
    bool prepared =
        prepareRationalRun(installedSystem(), {true, 0, threadCount, nullptr}, closedFormPlan,
                           &problem);
    if (prepared) {
        // An accepted plan passes its order and iteration count on through the globals, which both
        // the estimate and timePath read.
        truncationOrder = closedFormPlan.truncationOrder;
        iterationCount = closedFormPlan.iterations;
    }
    // The bounds are scanned even after a refusal, since the --all path and the printed row need
    // them.
    SystemBounds bounds = scanSystemBounds(installedSystem());
    if (prepared) {
        RationalCost estimate =
            estimateRationalCost(installedSystem(), bounds, iterationCount, threadCount);
        // From here problem holds either the refusal or the accepted estimate. It goes to standard
        // error, so standard output carries only the table.
        problem = "accepted: " + costText(estimate, threadCount);
    }
    std::fprintf(stderr, "%s: %s\n", name, problem.c_str());
    // A refused or merely estimated system is not a failure: returning true lets main go on to the
    // next file. When both options are given, --estimate wins over --all.
    if (estimateOnly || (!prepared && !all)) {
        return true;
    }
    if (!prepared) {
        // A refused system gets its settings from the bounds instead. With degreeBound 100 and
        // smallestExponent 3, the order is 200 and the iteration count 200 / 3 = 66, rounded down.
        truncationOrder = 2 * bounds.degreeBound;
        iterationCount = static_cast<std::int32_t>(truncationOrder / bounds.smallestExponent);
        // Only the degree bound and the denominator bits are given here; timePath takes the order
        // and iterations from the globals set just above.
        closedFormPlan = {bounds.degreeBound, bounds.denominatorBits};
    }
    // The estimate is made here for both cases, because a refused system has its iteration count
    // only now.
    RationalCost cost =
        estimateRationalCost(installedSystem(), bounds, iterationCount, threadCount);
    Timings timings;
    ExactPlan plan;
    PathResult found;
    if (!timePath(name, closedFormPlan, timings, plan, found)) {
        return false;
    }
    // The row must keep the column order of the header printed in main. Each pair is estimate /
    // measured, and the measured total is the sum of the four timed parts, without
    // prepareRationalRun. A polynomial's degree is its size minus 1, which requires it to be
    // non-empty.
    std::printf(
        "| %s | %d | %lld | %lld | %zu | %zu | %.0f | %.2f / %.2f | %.2f / %.2f | %.2f / %.2f | "
        "%.2f / %.2f | %.2f / %.2f | %zu | %zu | %zu |\n",
        name, unknownCount, static_cast<long long>(bounds.recordCount),
        static_cast<long long>(bounds.degreeBound),
        mpz_sizeinbase(found.series.back().coefficient.get_mpz_t(), 2), plan.primes.size(),
        cost.primes, cost.planSeconds, timings.plan, cost.runSeconds, timings.run,
        cost.combineSeconds, timings.combine, cost.searchSeconds, timings.find, cost.seconds,
        timings.plan + timings.run + timings.combine + timings.find,
        found.closedForm.numerator.size() - 1, found.closedForm.denominator.size() - 1,
        largestBits(found.closedForm.denominator));
    // Flushing after each row makes finished results visible while a later, possibly long, system
    // is still running.
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool all = false;
    bool estimateOnly = false;
    std::int32_t threads = 15;
    int index = 1;
    // Options must precede the files: the first argument without a leading dash ends this loop,
    // and everything from there on is taken as a file name.
    for (; index < argc && argv[index][0] == '-'; ++index) {
        std::string option = argv[index];
        if (option == "--all") {
            all = true;
        } else if (option == "--estimate") {
            estimateOnly = true;
        } else if (option == "--threads" && index + 1 < argc) {
            // The increment consumes the value as well. A final --threads without a value fails
            // the condition above and ends in the usage message; a value that is not a number
            // makes stoi throw.
            threads = static_cast<std::int32_t>(std::stoi(argv[++index]));
        } else {
            std::fprintf(stderr, "usage: %s [--all | --estimate] [--threads N] FILE.gf...\n",
                         argv[0]);
            return 64;
        }
    }
    // The header comes first even with --estimate, where no rows follow.
    std::printf(
        "| system | unknowns | records | D | bits of x1's t^2D | primes | primes, estimate | "
        "plan s, estimate / measured | primes s, estimate / measured | "
        "rebuilding s, estimate / measured | "
        "findRationalFunction s, estimate / measured | total s, estimate / measured | "
        "deg P | deg Q | bits of Q |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (; index < argc; ++index) {
        // The first system that cannot be read or solved ends the whole run, leaving the remaining
        // files untried.
        if (!benchSystem(argv[index], all, estimateOnly, threads)) {
            return 1;
        }
    }
    return 0;
}
