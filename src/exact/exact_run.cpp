#include "exact/exact_run.h"

#include <stdexcept>

std::vector<ExactTerm> exactSeries;

bool planExactRun(ExactPlan&, std::string* problem) {
    *problem = "the exact mode is not built yet";
    return false;
}

PrimeResidues runPrime(const ExactPlan&, std::size_t, std::int32_t) {
    throw std::logic_error("the exact mode is not built yet");
}

void combineResidues(const ExactPlan&, const std::vector<PrimeResidues>&) {
    throw std::logic_error("the exact mode is not built yet");
}

std::int64_t exactMemoryFigure(const ExactPlan&) { return 0; }

void iterateExact(const ExactPlan&, const std::function<void(std::int32_t, std::int32_t)>&) {
    throw std::logic_error("the exact mode is not built yet");
}
