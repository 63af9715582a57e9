// kelvorant-closed-form-bench FILE.gf...: for each system, the first 2D+1 coefficients
// of x1 exactly (degree by degree: x_n = [n = 0]·e + sum of c·x_(n-e) over the terms
// c·t^e of A, which needs every exponent at least 1), then findRationalFunction timed,
// with the degrees found and the estimate that prepareRationalRun makes. With --all
// first, a system that prepareRationalRun refuses is run all the same.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "closed_form/closed_form.h"
#include "closed_form/rational_cost.h"
#include "closed_form/system_bounds.h"
#include "driver/run_state.h"
#include "exact/exact_run.h"
#include "system/matrix.h"
#include "system/reader.h"

namespace {

using Layer = std::vector<mpz_class>;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Coefficients 0..order of x1; only the last largestExponent + 1 layers are kept.
std::vector<mpz_class> leadingCoefficients(std::int64_t order, std::int64_t largestExponent) {
    std::vector<const MatrixRow*> rows;
    for (const MatrixRow* row = rowList; row != nullptr; row = row->next) {
        rows.push_back(row);
    }
    auto depth = static_cast<std::size_t>(largestExponent + 1);
    std::vector<Layer> ring(depth, Layer(rows.size(), 0));
    std::vector<mpz_class> x1;
    for (std::int64_t n = 0; n <= order; ++n) {
        Layer& layer = ring[static_cast<std::size_t>(n) % depth];
        for (std::size_t i = 0; i < rows.size(); ++i) {
            mpz_class sum = (i == 0 && n == 0) ? 1 : 0;
            for (const MatrixEntry* entry = rows[i]->firstEntry; entry != nullptr;
                 entry = entry->next) {
                for (const Term* term = entry->polynomial; term != nullptr; term = term->next) {
                    if (term->exponent <= n) {
                        const Layer& earlier =
                            ring[static_cast<std::size_t>(n - term->exponent) % depth];
                        mpz_class factor(term->coefficient);
                        sum += factor * earlier[static_cast<std::size_t>(entry->column - 1)];
                    }
                }
            }
            layer[i] = sum;  // the layers it read lie below n, never in this slot
        }
        x1.push_back(layer[0]);
    }
    return x1;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf(
        "| system | unknowns | records | D | series s | coefficient bits | deg P | deg Q "
        "| largest Q bits | findRationalFunction s | estimate s (15 threads) |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    bool all = argc > 1 && std::string(argv[1]) == "--all";
    for (int index = all ? 2 : 1; index < argc; ++index) {
        forgetSystem(0);
        std::ifstream file(argv[index]);
        if (!readSystem(file, argv[index])) {
            return 1;
        }
        autoIterations = true;
        threadCount = 15;
        std::string problem;
        auto start = Clock::now();
        bool prepared = prepareRationalRun(&problem);
        std::printf("%s: prepareRationalRun %.2f s%s%s\n", argv[index], secondsSince(start),
                    prepared ? "" : ": ", problem.c_str());
        SystemBounds bounds = scanSystemBounds();
        if (!prepared && !all) {
            continue;
        }
        if (!prepared) {
            truncationOrder = 2 * bounds.degreeBound;
            iterationCount = static_cast<std::int32_t>(truncationOrder / bounds.smallestExponent);
            closedFormPlan = {bounds.degreeBound, bounds.denominatorBits};
            rationalResult.degreeBound = bounds.degreeBound;
        }
        RationalCost cost = estimateRationalCost(bounds, iterationCount, threadCount);
        start = Clock::now();
        std::vector<mpz_class> series =
            leadingCoefficients(truncationOrder, bounds.largestExponent);
        double seriesSeconds = secondsSince(start);
        exactSeries.clear();
        for (std::size_t n = 0; n < series.size(); ++n) {
            if (series[n] != 0) {
                exactSeries.push_back({static_cast<std::int64_t>(n), series[n]});
            }
        }
        start = Clock::now();
        bool found = findRationalFunction(&problem);
        double findSeconds = secondsSince(start);
        if (!found) {
            std::printf("%s: %s\n", argv[index], problem.c_str());
            return 1;
        }
        std::size_t qBits = 0;
        for (const mpz_class& c : rationalResult.denominator) {
            qBits = std::max(qBits, mpz_sizeinbase(c.get_mpz_t(), 2));
        }
        std::printf("| %s | %d | %lld | %lld | %.2f | %zu | %zu | %zu | %zu | %.3f | %.0f |\n",
                    argv[index], unknownCount, static_cast<long long>(bounds.recordCount),
                    static_cast<long long>(bounds.degreeBound), seriesSeconds,
                    mpz_sizeinbase(series.back().get_mpz_t(), 2),
                    rationalResult.numerator.size() - 1, rationalResult.denominator.size() - 1,
                    qBits, findSeconds, cost.seconds);
        std::string text = rationalReportText();
        if (text.size() < 400) {
            std::printf("\n%s\n", text.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
