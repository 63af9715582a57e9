// kelvorant-closed-form-steps [--threads N] FILE.gf...: the closed form of each system
// (the path of `kelvorant --rational FILE.gf auto R`) timed step by step: the
// projections' series, Berlekamp-Massey, Q rebuilt by the CRT, the proven bound, the
// check's first prime and the rest (or the degree bound's series of x1), P rebuilt by
// the CRT, the degree bound's exact check, the gcd, and the growth figures; one row
// of a Markdown table each, with the load average before and after. N defaults to 15.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "closed_form/closed_form.h"
#include "closed_form/growth.h"
#include "system/reader.h"
#include "system/installed_system.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return one;
}

std::size_t degreeOf(const std::vector<mpz_class>& polynomial) {
    return polynomial.empty() ? 0 : polynomial.size() - 1;
}

bool benchSystem(const char* name, std::int32_t threads) {
    std::ifstream file(name);
    if (!readSystem(file, name)) {
        return false;
    }
    std::string load = loadAverage();
    ClosedFormOptions options{true, 0, threads, nullptr, {}, nullptr};
    ProofStepTimes times;
    options.times = &times;
    ClosedFormPlan plan;
    std::string problem;
    RationalFunction result;
    auto start = Clock::now();
    bool found = prepareClosedForm(installedSystem(), options, plan, &problem) &&
                 computeClosedForm(installedSystem(), plan, {}, options, result, &problem);
    double computation = secondsSince(start);
    if (!found) {
        std::fprintf(stderr, "%s: %s\n", name, problem.c_str());
        return false;
    }
    start = Clock::now();
    GrowthFigures figures;
    bool grown = growthOfClosedForm(result, figures, &problem);
    double growth = secondsSince(start);
    const IdentityFacts& facts = result.identity;
    std::printf("| %s | %s | %zu | %zu | %lld / %lld | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | "
                "%.2f | %.2f | %.2f | %.2f | %.2f | %s | %s, %s |\n",
                name, facts.used ? "identity" : "degree bound", degreeOf(result.numerator),
                degreeOf(result.denominator), static_cast<long long>(facts.projectionPrimes),
                static_cast<long long>(facts.used ? facts.primes : times.seriesPrimes),
                times.projection, times.recurrence,
                times.denominator, times.bound, times.checkFirst, times.check, times.combine,
                times.exactCheck, times.gcd, growth, computation + growth,
                grown ? figures.growthRate.c_str() : problem.c_str(), load.c_str(),
                loadAverage().c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::int32_t threads = 15;
    int index = 1;
    if (index + 1 < argc && std::string(argv[index]) == "--threads") {
        threads = static_cast<std::int32_t>(std::stoi(argv[index + 1]));
        index += 2;
    }
    if (index >= argc) {
        std::fprintf(stderr, "usage: %s [--threads N] FILE.gf...\n", argv[0]);
        return 64;
    }
    std::printf("| system | proof | deg P | deg Q | primes: projection / check (or x1's) | "
                "projection s | "
                "Berlekamp-Massey s | Q by CRT s | bound s | check, first prime s | "
                "check, the rest s | P by CRT s | exact check s | gcd s | growth s | total s | "
                "growth rate | load before, after |\n"
                "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|\n");
    for (; index < argc; ++index) {
        if (!benchSystem(argv[index], threads)) {
            return 1;
        }
    }
    return 0;
}
