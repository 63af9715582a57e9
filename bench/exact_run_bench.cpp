// kelvorant-exact-bench FILE.gf ITERATIONS|auto ORDER THREADS [double|team]
//
// Times the exact run of a system through the program's own functions (plan, then
// every prime, then the rebuilding of the coefficients), or with "double" the double
// iteration of the same count on one thread, and prints one line of figures. With
// "team", it times one prime on teams of 1 to 15 threads.
// ORDER -1 means no truncation; "auto" takes ORDER / m iterations, m the smallest
// exponent of the matrix (which must then be positive).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "runtime/console.h"
#include "runtime/run_state.h"
#include "exact/exact_plan_data.h"
#include "exact/exact_run.h"
#include "iteration/vectors.h"
#include "poly/term.h"
#include "system/matrix.h"
#include "system/reader.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::int64_t smallestExponent() {
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    for (MatrixRow* row = rowList; row != nullptr; row = row->next) {
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            for (Term* term = entry->polynomial; term != nullptr; term = term->next) {
                smallest = std::min<std::int64_t>(smallest, term->exponent);
            }
        }
    }
    return smallest;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s FILE.gf ITERATIONS|auto ORDER THREADS [double]\n", argv[0]);
        return 2;
    }
    std::ostringstream console;
    setConsoleOutput(&console);
    std::ifstream file(argv[1]);
    if (!readSystem(file, argv[1])) {
        std::fprintf(stderr, "%s", console.str().c_str());
        return 1;
    }
    truncationOrder = std::atoll(argv[3]);
    threadCount = std::atoi(argv[4]);
    if (std::string(argv[2]) == "auto") {
        iterationCount = static_cast<std::int32_t>(truncationOrder / smallestExponent());
    } else {
        iterationCount = std::atoi(argv[2]);
    }
    if (argc > 5 && std::string(argv[5]) == "double") {
        createVectors();
        auto start = std::chrono::steady_clock::now();
        iterate(threadCount, truncationOrder);
        std::printf("double iterations %d seconds %.3f\n", iterationCount, secondsSince(start));
        return 0;
    }
    auto start = std::chrono::steady_clock::now();
    ExactPlan plan;
    std::string problem;
    if (!planExactRun(installedSystem(), {iterationCount, truncationOrder, threadCount, nullptr},
                      plan, &problem)) {
        std::fprintf(stderr, "refused: %s\n", problem.c_str());
        return 1;
    }
    double planned = secondsSince(start);
    if (argc > 5 && std::string(argv[5]) == "team") {
        for (std::int32_t team : {1, 2, 4, 7, 15}) {
            auto begin = std::chrono::steady_clock::now();
            runPrime(plan, 0, team);
            std::printf("one prime on a team of %d: %.3f s\n", team, secondsSince(begin));
        }
        return 0;
    }
    ExactSeries exactSeries = iterateExact(plan, threadCount);
    usedMemory = exactMemoryFigure(plan);
    double total = secondsSince(start);
    std::size_t digits = 0;
    for (const ExactTerm& term : exactSeries) {
        digits = std::max(digits, term.coefficient.get_str().size());
    }
    std::printf(
        "exact iterations %d order %lld threads %d primes %zu plan %.3f s total %.3f s "
        "time*threads/primes %.3f s terms %zu largest %zu digits memory %lld\n",
        iterationCount, static_cast<long long>(truncationOrder), threadCount, plan.primes.size(),
        planned, total, total * threadCount / static_cast<double>(plan.primes.size()),
        exactSeries.size(), digits, static_cast<long long>(usedMemory));
    std::printf("bound 2^%lld, product of the primes %zu limbs\n",
                static_cast<long long>(plan.data->boundBits), plan.data->productLimbs);
    if (const char* show = std::getenv("SHOW_LAST"); show != nullptr && !exactSeries.empty()) {
        std::printf("t^%lld: %s\n", static_cast<long long>(exactSeries.back().exponent),
                    exactSeries.back().coefficient.get_str().c_str());
    }
    return 0;
}
