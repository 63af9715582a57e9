// Threads that cannot be started: at every place where the computation starts threads,
// a start the system refuses (made to fail by the test hook of runtime/thread_start.h:
// each start in turn, every one from the first, every one from the middle on) leaves
// its work to the calling thread, and the result keeps every bit of the one-thread run.
// Covered: the exact run by iteration (its prime workers, prime teams, progress runner,
// CRT rebuild and, in its plan, the coefficient bound beside the windows), the run
// degree by degree, the closed form by the identity, and the double iteration's team.
// Then the real program in every mode with 64 threads under limits on its address
// space: it prints what one thread prints, or takes the documented stop.
#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "closed_form/closed_form.h"
#include "exact/exact_plan_data.h"
#include "iteration/packed.h"
#include "iteration/vectors.h"
#include "run_paths/run_plan.h"
#include "runtime/thread_start.h"
#include "system/installed_system.h"
#include "support/exact_state.h"
#include "support/process.h"

namespace {

using model::ModelEntry;
using model::ModelSystem;

// 256 unknowns, each row reaching two others with coefficients near the 32-bit limits:
// rows enough for a team in the coefficient bound, and primes enough for whole rounds
// and teams on four threads.
ModelSystem wideSystem() {
    const std::int32_t unknowns = 256;
    ModelSystem system(unknowns);
    for (std::int32_t row = 0; row < unknowns; ++row) {
        std::map<std::int32_t, std::vector<TermValue>> entries;
        entries[(row + 1) % unknowns + 1] = {{1, 2147483647.0}};
        entries[(row * 5 + 3) % unknowns + 1].push_back({1, -1000000007.0});
        entries[(row * 5 + 3) % unknowns + 1].push_back({2, 3.0});
        for (auto& [column, polynomial] : entries) {
            system[static_cast<std::size_t>(row)].push_back(ModelEntry{column, polynomial});
        }
    }
    return system;
}

// What an exact run leaves: x1, the memory figure, the last progress told, the plan's
// bound and primes.
struct ExactOutcome {
    std::map<std::int64_t, mpz_class> series;
    std::int64_t memory = 0;
    std::int32_t progressDone = 0;
    std::int32_t progressTotal = 0;
    std::int64_t boundBits = 0;
    std::vector<std::uint64_t> primes;
    bool operator==(const ExactOutcome&) const = default;
};

// The double iteration's components, each coefficient as its bits, and the memory figure.
struct DoubleOutcome {
    std::vector<std::vector<std::pair<std::int32_t, std::uint64_t>>> components;
    std::int64_t memory = 0;
    bool operator==(const DoubleOutcome&) const = default;
};

// The closed form's fraction and what its proof checked.
struct FormOutcome {
    std::vector<mpz_class> numerator;
    std::vector<mpz_class> denominator;
    std::int64_t coefficientsChecked = 0;
    std::int64_t projectionOrder = 0;
    std::int64_t checkedOrder = 0;
    bool operator==(const FormOutcome&) const = default;
};

class ThreadStartTest : public ExactStateTest {
  protected:
    void TearDown() override {
        endThreadStartRefusalsForTest();
        autoIterations = false;
        ExactStateTest::TearDown();
    }

    // Runs run() once counting the thread starts, then once with each start refused in
    // turn, once with every start refused and once with every start from the middle on
    // refused: each time the outcome must be the one-thread run's `alone`.
    template <typename Outcome, typename Run>
    void expectEveryRefusalKeeps(const Outcome& alone, Run run) {
        refuseThreadStartsForTest(0, 0);
        EXPECT_TRUE(run() == alone) << "no start refused";
        std::int64_t starts = threadStartsSeenForTest();
        ASSERT_GT(starts, 0) << "no thread started";
        std::vector<std::pair<std::int64_t, std::int64_t>> refusals = {{0, -1}, {starts / 2, -1}};
        for (std::int64_t start = 0; start < starts; ++start) {
            refusals.emplace_back(start, 1);
        }
        for (const auto& [first, count] : refusals) {
            refuseThreadStartsForTest(first, count);
            bool same = run() == alone;
            EXPECT_TRUE(same) << "starts refused from " << first << ", " << count
                              << " of them (-1: all)";
            EXPECT_GT(threadStartsSeenForTest(), first) << "the start to refuse never came";
        }
        endThreadStartRefusalsForTest();
    }

    // The exact run of the loaded system, on the given threads.
    ExactOutcome exactRun(std::int32_t iterations, std::int64_t order, std::int32_t threads) {
        ExactOutcome outcome;
        std::string problem;
        EXPECT_TRUE(runLoaded(iterations, order, threads, &problem)) << problem;
        if (plan.data == nullptr) {
            return outcome;
        }
        ObservedProgress seen = observeRun();
        outcome.series = exactSeriesAsMap();
        outcome.memory = usedMemory;
        outcome.progressDone = seen.done;
        outcome.progressTotal = seen.total;
        outcome.boundBits = plan.data->boundBits;
        outcome.primes = plan.primes;
        return outcome;
    }

    // The same for a model system.
    ExactOutcome exactRunOf(const ModelSystem& system, std::int32_t iterations, std::int64_t order,
                            std::int32_t threads) {
        forgetSystem(0);
        loadSystem(system);
        return exactRun(iterations, order, threads);
    }

    // The double iteration of the domino strip's system on the given threads.
    DoubleOutcome doubleRun(const std::string& text, std::int32_t threads) {
        forgetSystem(0);
        EXPECT_TRUE(readSystemText(text));
        iterationCount = 30;
        threadCount = threads;
        exactMode = false;
        createVectors();
        iterate(threads, -1);
        DoubleOutcome outcome{{}, usedMemory};
        for (VectorSlot* slot = currentVector; slot != nullptr; slot = slot->next) {
            auto& component = outcome.components.emplace_back();
            for (const TermValue& term : componentTerms(slot->polynomial)) {
                component.emplace_back(term.exponent,
                                       std::bit_cast<std::uint64_t>(term.coefficient));
            }
        }
        return outcome;
    }

    // The closed form of the system's text on the given threads.
    static FormOutcome closedForm(const std::string& text, std::int32_t threads) {
        forgetSystem(0);
        EXPECT_TRUE(readSystemText(text));
        RationalFunction form;
        std::string problem;
        EXPECT_TRUE(closedFormOfSystem(installedSystem(), threads, nullptr, form, &problem))
            << problem;
        EXPECT_TRUE(form.identity.used);
        return {form.numerator, form.denominator, form.coefficientsChecked,
                form.identity.projectionOrder, form.identity.checkedOrder};
    }
};

TEST_F(ThreadStartTest, TheExactRunByIterationKeepsItsBits) {
    ModelSystem system = wideSystem();
    ExactOutcome alone = exactRunOf(system, 12, -1, 1);
    ASSERT_FALSE(plan.data->solveByDegree);
    ASSERT_FALSE(plan.data->sparse);
    ASSERT_GT(plan.primes.size(), 4u);  // whole rounds, then teams
    ASSERT_FALSE(alone.series.empty());
    expectEveryRefusalKeeps(alone, [&]() { return exactRunOf(system, 12, -1, 4); });
}

TEST_F(ThreadStartTest, TheRunDegreeByDegreeKeepsItsBits) {
    ModelSystem system = wideSystem();
    ExactOutcome alone = exactRunOf(system, 40, 12, 1);
    ASSERT_TRUE(plan.data->solveByDegree);
    ASSERT_GT(plan.primes.size(), 4u);
    expectEveryRefusalKeeps(alone, [&]() { return exactRunOf(system, 40, 12, 4); });
}

TEST_F(ThreadStartTest, TheRebuildFromTheResiduesKeepsItsBits) {
    forgetSystem(0);
    loadSystem(wideSystem());
    exactRun(12, -1, 1);
    std::vector<std::size_t> indices(plan.primes.size());
    for (std::size_t index = 0; index < indices.size(); ++index) {
        indices[index] = index;
    }
    std::vector<PrimeResidues> residues = runPrimes(plan, indices, 1);
    auto rebuilt = [&](std::int32_t threads) {
        std::map<std::int64_t, mpz_class> series;
        for (ExactTerm& term : combineResidues(plan, residues, threads)) {
            series[term.exponent] = term.coefficient;
        }
        return series;
    };
    expectEveryRefusalKeeps(rebuilt(1), [&]() { return rebuilt(8); });
}

TEST_F(ThreadStartTest, TheClosedFormByTheIdentityKeepsItsBits) {
    std::string strip = dominoStripText(8);
    autoIterations = true;
    FormOutcome alone = closedForm(strip, 1);
    ASSERT_FALSE(alone.denominator.empty());
    expectEveryRefusalKeeps(alone, [&]() { return closedForm(strip, 6); });
}

TEST_F(ThreadStartTest, TheDoubleIterationsTeamKeepsItsBits) {
    std::string strip = dominoStripText(8);
    DoubleOutcome alone = doubleRun(strip, 1);
    ASSERT_FALSE(alone.components.empty());
    expectEveryRefusalKeeps(alone, [&]() { return doubleRun(strip, 6); });
}

// The elapsed time, the one line that may differ from run to run.
std::string maskTime(const std::string& text) {
    static const std::regex time(R"(Computation time \[seconds\]: \d+\.\d{3} )");
    return std::regex_replace(text, time, "Computation time [seconds]: T ");
}

class ThreadStartEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef KELVORANT_SANITIZED
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
        folder = makeScratchFolder();
        ASSERT_TRUE(writeDominoStrip(8, folder / "d8.gf"));
        ASSERT_TRUE(writeDominoStrip(6, folder / "m6.gf", true));
    }
    void TearDown() override {
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }

    // What a run left: its streams and status, its report and its b-file (when asked).
    struct Run {
        ProcessResult process;
        std::string report;
        std::string bFile;
    };

    // kelvorant --threads THREADS ARGUMENTS... NAME, "B" among the arguments standing for
    // the b-file NAME.b, under the given limit on the address space (0: none).
    Run run(const std::string& threads, std::vector<std::string> arguments, const std::string& name,
            std::size_t limit) {
        std::filesystem::remove(folder / (name + ".se"));
        std::filesystem::remove(folder / (name + ".b"));
        for (std::string& argument : arguments) {
            argument = argument == "B" ? name + ".b" : argument;
        }
        arguments.insert(arguments.begin(), {"--threads", threads});
        arguments.push_back(name);
        ProcessOptions options;
        options.workingDirectory = folder;
        options.addressSpaceLimit = limit;
        Run result{runExecutable(kelvorantExecutable(), "", options, arguments), "", ""};
        result.process.output = maskTime(result.process.output);
        if (std::filesystem::exists(folder / (name + ".se"))) {
            result.report = maskTime(readFile(folder / (name + ".se")));
        }
        if (std::filesystem::exists(folder / (name + ".b"))) {
            result.bFile = readFile(folder / (name + ".b"));
        }
        return result;
    }

    std::filesystem::path folder;
};

// A run on 64 threads under a limit on its address space ends as the run on one
// thread does, or takes the documented stop when memory runs out (SIGABRT after the
// notice on both streams), or ends with status 1 and its reason: never with an
// exception that nobody catches. At the smallest limit no second thread fits, and the
// run ends as the one-thread run; at the others some threads fit and others not (each
// takes its stack and a heap of its own: 64 of them would take more than 4 GB).
TEST_F(ThreadStartEndToEnd, EveryModeUnderAnAddressSpaceLimitEndsAsOnOneThread) {
    const std::vector<std::vector<std::string>> modes = {
        {"d8.gf", "30"},
        {"--exact", "--order", "40", "d8.gf", "auto"},
        {"--exact", "--order", "40", "m6.gf", "auto"},
        {"--exact", "--order", "60", "--bfile", "B", "d8.gf", "auto"},
        {"--rational", "d8.gf", "auto"},
        {"--rational", "m6.gf", "auto"},
    };
    constexpr std::size_t megabyte = std::size_t{1} << 20;
    const std::size_t smallest = 40 * megabyte;
    const std::size_t limits[] = {smallest, 300 * megabyte, 600 * megabyte, 1024 * megabyte};
    for (const std::vector<std::string>& mode : modes) {
        std::string what;
        for (const std::string& argument : mode) {
            what += argument + " ";
        }
        Run alone = run("1", mode, "alone", 0);
        ASSERT_EQ(alone.process.exitStatus, 0) << what << alone.process.errors;
        for (std::size_t limit : limits) {
            SCOPED_TRACE(what + "under " + std::to_string(limit / megabyte) + " MB");
            Run crowded = run("64", mode, "crowded", limit);
            const ProcessResult& process = crowded.process;
            EXPECT_EQ(process.errors.find("terminate called"), std::string::npos) << process.errors;
            bool same = process.exitStatus == 0 && process.errors == alone.process.errors &&
                        process.output == alone.process.output && crowded.report == alone.report &&
                        crowded.bFile == alone.bFile;
            bool memoryStop =
                process.signal == SIGABRT &&
                process.output.ends_with("\nINSUFFICIENT MEMORY!!!\n") &&
                process.errors == "kelvorant: memory ran out; the run is aborted, with no report\n";
            bool refused = process.exitStatus == 1 && !process.errors.empty();
            if (limit == smallest) {
                EXPECT_TRUE(same) << process.exitStatus << " " << process.signal << "\n"
                                  << process.errors << process.output;
            } else {
                EXPECT_TRUE(same || memoryStop || refused)
                    << process.exitStatus << " " << process.signal << "\n"
                    << process.errors << process.output;
            }
        }
    }
}

}  // namespace
