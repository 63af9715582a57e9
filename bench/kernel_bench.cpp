// Micro-benchmarks of the iteration's inner loops over dense coefficient arrays: the
// loop with the zero test and the Term count, the loop of a row that cannot cancel,
// and the two-term loop; the time per slot, with the window in the first-level cache.
#include <benchmark/benchmark.h>

#include <vector>

#include "iteration/dense_kernels.h"

namespace {

std::vector<double> ramp(std::size_t size) {
    std::vector<double> values(size);
    for (std::size_t index = 0; index < size; ++index) {
        values[index] = 1.0 + static_cast<double>(index);
    }
    return values;
}

void countSlots(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void checkedMultiplyAdd(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    std::vector<double> sum(size, 0.0);
    std::vector<double> x = ramp(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(multiplyAddChecked(sum.data(), x.data(), size, 1.0));
        benchmark::ClobberMemory();
    }
    countSlots(state);
}
BENCHMARK(checkedMultiplyAdd)->Arg(64)->Arg(200)->Arg(1000);

void plainMultiplyAdd(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    std::vector<double> sum(size, 0.0);
    std::vector<double> x = ramp(size);
    for (auto _ : state) {
        multiplyAdd(sum.data(), x.data(), size, 1.0);
        benchmark::ClobberMemory();
    }
    countSlots(state);
}
BENCHMARK(plainMultiplyAdd)->Arg(64)->Arg(200)->Arg(1000);

void plainTwoTermMultiplyAdd(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    std::vector<double> sum(size, 0.0);
    std::vector<double> x = ramp(size + 1);
    for (auto _ : state) {
        multiplyAddPair(sum.data(), x.data() + 1, 1.0, x.data(), 1.0, size);
        benchmark::ClobberMemory();
    }
    countSlots(state);
}
BENCHMARK(plainTwoTermMultiplyAdd)->Arg(64)->Arg(200)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
