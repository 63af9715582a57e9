// kelvorant-closed-form-steps [--threads N] [--reports] FILE.gf...: the closed form of each system
// (the path of `kelvorant --rational FILE.gf auto R`) timed step by step: the
// projections' series, Berlekamp-Massey, Q rebuilt by the CRT, the proven bound, the
// check's first prime and the rest (or the degree bound's series of x1), P rebuilt by
// the CRT, the degree bound's exact check, the gcd, and the growth figures; one row
// of a Markdown table each, with the load average before and after. N defaults to 15.
// With --reports, each system's report text (the fraction, its proof and growth) goes
// to the standard error after its row, and each phase of the computation as it starts,
// with the seconds since the system's start.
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

bool benchSystem(const char* name, std::int32_t threads, bool report) {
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
    std::string phase;
    ClosedFormProgress progress = [&](const std::string& now, std::int32_t, std::int32_t) {
        if (report && now != phase) {
            phase = now;
            std::fprintf(stderr, "%8.1f s: %s\n", secondsSince(start), now.c_str());
        }
    };
    ExactPlan exact;  // the exact run of the small systems (2D <= identityFirstOrder)
    bool found = prepareClosedForm(installedSystem(), options, plan, &problem) &&
                 (plan.byIdentity ||
                  planExactRun(installedSystem(), exactRunOptions(plan, options), exact,
                               &problem)) &&
                 computeClosedForm(installedSystem(), plan, exact, options, result, &problem,
                                   progress);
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
    if (report) {
        std::fprintf(stderr, "%s:\n%s", name, rationalReportText(result).c_str());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::int32_t threads = 15;
    int index = 1;
    bool report = false;
    for (; index < argc && argv[index][0] == '-'; ++index) {
        std::string option = argv[index];
        if (option == "--threads" && index + 1 < argc) {
            threads = static_cast<std::int32_t>(std::stoi(argv[++index]));
        } else if (option == "--reports") {
            report = true;
        } else {
            break;
        }
    }
    if (index >= argc || argv[index][0] == '-') {
        std::fprintf(stderr, "usage: %s [--threads N] [--reports] FILE.gf...\n", argv[0]);
        return 64;
    }
    std::printf("| system | proof | deg P | deg Q | primes: projection / check (or x1's) | "
                "projection s | "
                "Berlekamp-Massey s | Q by CRT s | bound s | check, first prime s | "
                "check, the rest s | P by CRT s | exact check s | gcd s | growth s | total s | "
                "growth rate | load before, after |\n"
                "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|\n");
    for (; index < argc; ++index) {
        if (!benchSystem(argv[index], threads, report)) {
            return 1;
        }
    }
    return 0;
}
