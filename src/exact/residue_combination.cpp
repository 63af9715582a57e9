// The Chinese remainder theorem, signed: each coefficient c of x1 is rebuilt from its
// residues r_k modulo p_0, ..., p_(P-1) incrementally (x <- x + M_k * ((r_k - x) / M_k
// mod p_k), M_k the product of the primes before p_k), giving the x in [0, M) with
// x = c modulo every prime; as |c| <= B and M > 2B + 1, c is x when x <= M / 2 and
// x - M otherwise.
#include <gmpxx.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "exact/exact_plan_data.h"
#include "exact/modular.h"
#include "runtime/team_threads.h"

namespace {

// The inverse of a modulo the prime p, a not a multiple of p.
std::uint64_t inverseModulo(std::uint64_t a, std::uint64_t p) {
    std::uint64_t result = 1;
    std::uint64_t base = a % p;
    for (std::uint64_t exponent = p - 2; exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0) {
            result = multiplyModulo(result, base, p);
        }
        base = multiplyModulo(base, base, p);
    }
    return result;
}

// The products of the primes before each one, their inverses modulo it, and the
// whole product.
struct CrtBasis {
    std::vector<mpz_class> products;  // products[k] = p_0 * ... * p_(k-1)
    std::vector<std::uint64_t> inverses;
    mpz_class product = 1;
    mpz_class half;
};

CrtBasis crtBasis(const std::vector<std::uint64_t>& primes) {
    CrtBasis basis;
    for (std::uint64_t p : primes) {
        basis.products.push_back(basis.product);
        basis.inverses.push_back(inverseModulo(mpz_fdiv_ui(basis.product.get_mpz_t(), p), p));
        basis.product *= mpz_class(static_cast<unsigned long>(p));
    }
    basis.half = basis.product / 2;
    return basis;
}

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
        value = static_cast<unsigned long>(residues[0].residues[slot]);
        for (std::size_t k = 1; k < plan.primes.size(); ++k) {
            std::uint64_t p = plan.primes[k];
            std::uint64_t x = mpz_fdiv_ui(value.get_mpz_t(), p);
            std::uint64_t step = multiplyModulo(subtractModulo(residues[k].residues[slot], x, p),
                                                basis.inverses[k], p);
            mpz_addmul_ui(value.get_mpz_t(), basis.products[k].get_mpz_t(), step);
        }
        if (value > basis.half) {
            value -= basis.product;
        }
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
