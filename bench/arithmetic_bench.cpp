// Micro-benchmarks of the term-list arithmetic: the sum is linear in the lengths of
// its arguments and the product proportional to its contributions plus its result,
// where placing every Term by a walk from the first Term would be quadratic.
#include <benchmark/benchmark.h>

#include "runtime/run_state.h"
#include "poly/arithmetic.h"

namespace {

// Exponents are index * step, so with a positive step they reach append in strictly increasing
// order. For example, ascending(3, 2, -3.0) builds -3 at exponent 0, -2 at 2 and -1 at 4.
Polynomial ascending(std::int64_t terms, std::int32_t step, double coefficient) {
    TermAppender list;
    for (std::int64_t index = 0; index < terms; ++index) {
        // The exponent is computed in 32 bits. The largest here is 1023 * 2^20 = 1072693248 in
        // spreadProduct, which still fits.
        list.append(static_cast<std::int32_t>(index) * step,
                    coefficient + static_cast<double>(index));
    }
    return list.first;
}

// The lists overlap in part: exponents 0..n-1 meet 0, 2, .., 2(n-1), so the sum has both shared
// and one-sided exponents.
void sumOfTwoLists(benchmark::State& state) {
    Polynomial first = ascending(state.range(0), 1, 1.0);
    Polynomial second = ascending(state.range(0), 2, -3.0);
    for (auto _ : state) {
        Polynomial sum = addPolynomials(first, second);
        benchmark::DoNotOptimize(sum);
        // Releasing inside the loop keeps memory from growing with the iteration count, and its
        // cost is part of the measured time.
        releaseTerms(sum);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(sumOfTwoLists)->RangeMultiplier(4)->Range(64, 65536)->Complexity(benchmark::oN);

void productWithOneTerm(benchmark::State& state) {
    Polynomial component = ascending(state.range(0), 1, 1.0);
    // One term, the constant 1 at exponent 0, leaves n contributions, hence the linear N below.
    Polynomial coefficient = ascending(1, 1, 1.0);
    for (auto _ : state) {
        Polynomial product = multiplyPolynomials(component, coefficient);
        benchmark::DoNotOptimize(product);
        releaseTerms(product);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(productWithOneTerm)->RangeMultiplier(4)->Range(64, 65536)->Complexity(benchmark::oN);

// Contributions pile up here: for n = 1024, 1048576 of them fall on only 2047 exponents.
void productOfTwoLists(benchmark::State& state) {
    Polynomial first = ascending(state.range(0), 1, 1.0);
    Polynomial second = ascending(state.range(0), 1, 0.5);
    for (auto _ : state) {
        Polynomial product = multiplyPolynomials(first, second);
        benchmark::DoNotOptimize(product);
        releaseTerms(product);
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(productOfTwoLists)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);

// No two contributions share an exponent: the second list ends at 3 * 1023 = 3069, below the 2^20
// spacing of the first, so the product has n * n separate exponents.
void spreadProduct(benchmark::State& state) {
    Polynomial first = ascending(state.range(0), 1 << 20, 1.0);
    Polynomial second = ascending(state.range(0), 3, 0.5);
    for (auto _ : state) {
        Polynomial product = multiplyPolynomials(first, second);
        benchmark::DoNotOptimize(product);
        releaseTerms(product);
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(spreadProduct)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
