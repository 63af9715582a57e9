// The Chinese remainder theorem, signed: each coefficient c of x1 is rebuilt from its
// residues r_k modulo p_0, ..., p_(P-1) incrementally (x <- x + M_k * ((r_k - x) / M_k
// mod p_k), M_k the product of the primes before p_k), giving the x in [0, M) with
// x = c modulo every prime; as |c| <= B and M > 2B + 1, c is x when x <= M / 2 and
// x - M otherwise.
#include <gmpxx.h>

#include <stdexcept>

#include "exact/exact_plan_data.h"
#include "exact/modular.h"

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

}  // namespace

void combineResidues(const ExactPlan& plan, const std::vector<PrimeResidues>& residues) {
    const ExactPlanData& data = *plan.data;
    std::size_t primeCount = plan.primes.size();
    if (residues.size() != primeCount) {
        throw std::invalid_argument("one set of residues per prime is needed");
    }
    for (const PrimeResidues& set : residues) {
        if (set.residues.size() != data.finalSlots || set.lowExponent != data.finalLow) {
            throw std::invalid_argument("the residues do not cover the plan's window");
        }
    }
    std::vector<mpz_class> products(primeCount);  // products[k] = p_0 * ... * p_(k-1)
    std::vector<std::uint64_t> inverses(primeCount, 1);
    mpz_class product = 1;
    for (std::size_t k = 0; k < primeCount; ++k) {
        products[k] = product;
        std::uint64_t p = plan.primes[k];
        inverses[k] = inverseModulo(mpz_fdiv_ui(product.get_mpz_t(), p), p);
        product *= mpz_class(static_cast<unsigned long>(p));
    }
    mpz_class half = product / 2;
    exactSeries.clear();
    mpz_class value;
    mpz_realloc2(value.get_mpz_t(), static_cast<mp_bitcnt_t>(64 * data.productLimbs));
    for (std::size_t slot = 0; slot < data.finalSlots; ++slot) {
        value = static_cast<unsigned long>(residues[0].residues[slot]);
        for (std::size_t k = 1; k < primeCount; ++k) {
            std::uint64_t p = plan.primes[k];
            std::uint64_t x = mpz_fdiv_ui(value.get_mpz_t(), p);
            std::uint64_t step =
                multiplyModulo(subtractModulo(residues[k].residues[slot], x, p), inverses[k], p);
            mpz_addmul_ui(value.get_mpz_t(), products[k].get_mpz_t(), step);
        }
        if (value > half) {
            value -= product;
        }
        if (value != 0) {
            exactSeries.push_back(
                {data.finalLow + static_cast<std::int64_t>(slot) * data.stride, value});
        }
    }
}
