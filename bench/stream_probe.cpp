// What the machine gives several threads at once, independent of the program: each
// of THREADS threads runs the loop a[i] = b[i] + s*c[i] over arrays of its own
// (KIB kibibytes each, first touched by the thread itself) for PASSES passes, and the
// probe prints each thread's time and bytes a second. With KIB small enough for the
// second-level cache the loop measures the cores; far beyond the third-level cache,
// the memory bandwidth.
//
//     kelvorant-stream-probe THREADS KIB PASSES
#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double runPasses(std::size_t count, long passes, std::barrier<>& start) {
    std::vector<double> a(count, 0.0);
    std::vector<double> b(count, 1.0);
    std::vector<double> c(count, 2.0);
    start.arrive_and_wait();
    auto begin = std::chrono::steady_clock::now();
    for (long pass = 0; pass < passes; ++pass) {
        double s = 1.0 + 1e-9 * static_cast<double>(pass);
        for (std::size_t i = 0; i < count; ++i) {
            a[i] = b[i] + s * c[i];
        }
        std::swap(a, b);
    }
    auto end = std::chrono::steady_clock::now();
    if (b[count / 2] < 0.0) {  // keeps the loop
        std::puts("");
    }
    return std::chrono::duration<double>(end - begin).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kelvorant-stream-probe THREADS KIB PASSES\n");
        return 2;
    }
    auto threads = static_cast<std::size_t>(std::atol(argv[1]));
    auto count = static_cast<std::size_t>(std::atol(argv[2])) * 1024 / sizeof(double);
    long passes = std::atol(argv[3]);
    if (threads == 0 || count == 0 || passes <= 0) {
        std::fprintf(stderr, "kelvorant-stream-probe: THREADS, KIB and PASSES must be positive\n");
        return 2;
    }
    std::vector<double> seconds(threads);
    std::barrier<> start(static_cast<std::ptrdiff_t>(threads));
    {
        std::vector<std::jthread> team;
        for (std::size_t member = 0; member < threads; ++member) {
            team.emplace_back([&, member] { seconds[member] = runPasses(count, passes, start); });
        }
    }
    double bytes = 3.0 * sizeof(double) * static_cast<double>(count) * static_cast<double>(passes);
    double slowest = 0.0;
    double total = 0.0;
    for (std::size_t member = 0; member < threads; ++member) {
        std::printf("thread %zu: %.3f s, %.2f GB/s\n", member, seconds[member],
                    bytes / seconds[member] / 1e9);
        slowest = std::max(slowest, seconds[member]);
        total += bytes / seconds[member];
    }
    std::printf("%zu threads: slowest %.3f s, together %.2f GB/s\n", threads, slowest, total / 1e9);
    return 0;
}
