// kelvorant-closed-form-bench [--all] FILE.gf...: for each system, the estimate that
// prepareRationalRun makes, the first 2D+1 coefficients of x1 solved degree by degree
// (computeSeriesByDegree, on 1 and on 15 threads), then findRationalFunction timed,
// with the degrees found. With --all, a system that prepareRationalRun refuses is run
// all the same.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "closed_form/closed_form.h"
#include "closed_form/rational_cost.h"
#include "closed_form/series_by_degree.h"
#include "closed_form/system_bounds.h"
#include "driver/run_state.h"
#include "exact/exact_run.h"
#include "system/reader.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t largestBits(const std::vector<mpz_class>& polynomial) {
    std::size_t bits = 0;
    for (const mpz_class& c : polynomial) {
        bits = std::max(bits, mpz_sizeinbase(c.get_mpz_t(), 2));
    }
    return bits;
}

// Runs one system; false when the closed form could not be found.
bool benchSystem(const char* name, bool all) {
    forgetSystem(0);
    std::ifstream file(name);
    if (!readSystem(file, name)) {
        return false;
    }
    autoIterations = true;
    threadCount = 15;
    std::string problem;
    auto start = Clock::now();
    bool prepared = prepareRationalRun(&problem);
    std::fprintf(stderr, "%s: prepareRationalRun %.2f s%s%s\n", name, secondsSince(start),
                 prepared ? "" : ": ", problem.c_str());
    SystemBounds bounds = scanSystemBounds();
    if (!prepared && !all) {
        return true;
    }
    if (!prepared) {
        truncationOrder = 2 * bounds.degreeBound;
        iterationCount = static_cast<std::int32_t>(truncationOrder / bounds.smallestExponent);
        closedFormPlan = {bounds.degreeBound, bounds.denominatorBits};
        rationalResult.degreeBound = bounds.degreeBound;
    }
    RationalCost cost = estimateRationalCost(bounds, iterationCount, threadCount);
    start = Clock::now();
    computeSeriesByDegree(truncationOrder, 1);
    double oneThread = secondsSince(start);
    start = Clock::now();
    computeSeriesByDegree(truncationOrder, threadCount);
    double threads = secondsSince(start);
    start = Clock::now();
    bool found = findRationalFunction(&problem);
    double findSeconds = secondsSince(start);
    if (!found) {
        std::fprintf(stderr, "%s: %s\n", name, problem.c_str());
        return false;
    }
    std::printf("| %s | %d | %lld | %lld | %zu | %.0f | %.2f | %.2f | %zu | %zu | %zu | %.3f |\n",
                name, unknownCount, static_cast<long long>(bounds.recordCount),
                static_cast<long long>(bounds.degreeBound),
                mpz_sizeinbase(exactSeries.back().coefficient.get_mpz_t(), 2), cost.seconds,
                oneThread, threads, rationalResult.numerator.size() - 1,
                rationalResult.denominator.size() - 1, largestBits(rationalResult.denominator),
                findSeconds);
    std::string text = rationalReportText();
    if (text.size() < 400) {
        std::fprintf(stderr, "\n%s\n", text.c_str());
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool all = argc > 1 && std::string(argv[1]) == "--all";
    std::printf(
        "| system | unknowns | records | D | bits of x1's t^2D | estimate of the exact run, s "
        "(15 threads) | by degree, 1 thread, s | by degree, 15 threads, s | deg P | deg Q | "
        "bits of Q | findRationalFunction s |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int index = all ? 2 : 1; index < argc; ++index) {
        if (!benchSystem(argv[index], all)) {
            return 1;
        }
    }
    return 0;
}
