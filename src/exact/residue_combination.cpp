// x1's coefficients rebuilt from their residues by the signed Chinese remainder theorem
// (modular/signed_crt.h): as |c| <= B and the product of the primes exceeds 2B + 1,
// each coefficient c is the signed value of its residues.
#include <gmpxx.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "exact/exact_plan_data.h"
#include "modular/signed_crt.h"
#include "runtime/team_threads.h"

namespace {

// The coefficients of the slots [from, to) of x1's window.
void rebuildSlots(const ExactPlan& plan, const CrtBasis& basis,
                  const std::vector<PrimeResidues>& residues, std::size_t from, std::size_t to,
                  std::vector<mpz_class>& values) {
    // Each coefficient gets room for the product of the primes, which bounds every
    // value the rebuilding reaches.
    auto room = static_cast<mp_bitcnt_t>(64 * plan.data->productLimbs);
    for (std::size_t slot = from; slot < to; ++slot) {
        mpz_class& value = values[slot];
        mpz_realloc2(value.get_mpz_t(), room);
        combineSigned(
            basis, [&](std::size_t k) { return residues[k].residues[slot]; }, value);
    }
}

}  // namespace

ExactSeries combineResidues(const ExactPlan& plan, const std::vector<PrimeResidues>& residues,
                     std::int32_t threads) {
    const ExactPlanData& data = *plan.data;
    if (residues.size() != plan.primes.size()) {
        throw std::invalid_argument("one set of residues per prime is needed");
    }
    for (const PrimeResidues& set : residues) {
        if (set.residues.size() != data.finalSlots || set.lowExponent != data.finalLow) {
            throw std::invalid_argument("the residues do not cover the plan's window");
        }
    }
    CrtBasis basis = crtBasis(plan.primes);
    std::vector<mpz_class> values(data.finalSlots);
    std::size_t parts =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), data.finalSlots);
    runParts(parts, [&](std::size_t part) {
        rebuildSlots(plan, basis, residues, data.finalSlots * part / parts,
                     data.finalSlots * (part + 1) / parts, values);
    });
    ExactSeries series;
    for (std::size_t slot = 0; slot < data.finalSlots; ++slot) {
        if (values[slot] != 0) {
            series.push_back(
                {data.sparse ? data.finalExponents[slot]
                             : data.finalLow + static_cast<std::int64_t>(slot) * data.stride,
                 std::move(values[slot])});
        }
    }
    return series;
}
