// The run paths as calls that take their inputs: systems read into values beside the
// run state, which stays as it was, and runs of different systems on several threads
// at once, each giving what it gives alone.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_paths/run_plan.h"
#include "support/process.h"
#include "support/program_state.h"

namespace {

class RunPathsTest : public ProgramStateTest {};

// The system value of a text, read with a counter of its own.
LoadedSystem systemOf(const std::string& text, std::int64_t* memory, std::string* notices) {
    std::istringstream stream(text);
    LoadedSystem system;
    SystemFileFault fault;
    EXPECT_TRUE(readSystemValue(stream, system, memory, &fault, notices)) << fault.problem;
    return system;
}

// What one call gives: x1's series to the order, or the closed form (order -1), as text.
std::string resultOf(const SystemView& system, std::int64_t order) {
    if (order < 0) {
        RationalFunction form;
        std::string problem;
        EXPECT_TRUE(closedFormOfSystem(system, 2, nullptr, form, &problem)) << problem;
        std::string text;
        for (const auto* side : {&form.numerator, &form.denominator}) {
            for (const mpz_class& c : *side) {
                text += c.get_str() + " ";
            }
            text += "/ ";
        }
        return text + (form.identity.used ? "identity " : "bound ") +
               std::to_string(form.memoryFigure);
    }
    RunOptions options{true, false, true, 0, order, 2, nullptr};
    RunPlan plan;
    ModeRefusal refusal;
    EXPECT_TRUE(checkRunOptions(system, options, &options.iterations, &refusal) &&
                planRun(system, options, plan, &refusal))
        << refusal.problem;
    std::string text;
    for (const ExactTerm& term : iterateExact(plan.exact, 2)) {
        text += term.coefficient.get_str() + " ";
    }
    return text + std::to_string(exactMemoryFigure(plan.exact));
}

TEST_F(RunPathsTest, AValueIsReadBesideTheRunStateWithItsOwnCounterAndNotices) {
    ASSERT_TRUE(readSystemText("t 2 1\n1 1 (1,1)\n"));
    std::int64_t memoryBefore = usedMemory;
    const MatrixRow* rowsBefore = rowList;
    std::int64_t memory = 100;
    std::string notices;
    LoadedSystem system = systemOf("n 4 3\n1 2 (1,2)(2,1)\n2 3 0\n", &memory, &notices);
    EXPECT_EQ(notices, "The polinomial is 0\n");
    EXPECT_EQ(console.str(), "");
    // 3 rows, 2 entries and the one the reader holds past the last record, 2 Terms, by
    // the fixed weights, counted where the caller said.
    EXPECT_EQ(memory, 100 + 3 * 8 + 3 * 16 + 2 * 24);
    EXPECT_EQ(system.bytes, 3 * 8 + 3 * 16 + 2 * 24);
    EXPECT_EQ(system.view.seriesKind, 'n');
    EXPECT_EQ(system.view.wExponentFactor, 4);
    EXPECT_EQ(system.view.unknownCount, 3);
    EXPECT_EQ(usedMemory, memoryBefore);
    EXPECT_EQ(rowList, rowsBefore);
    EXPECT_EQ(unknownCount, 1);
    std::istringstream broken("n 0 2\n1 3 (1,1)\n");
    SystemFileFault fault;
    EXPECT_FALSE(readSystemValue(broken, system, &memory, &fault));
    EXPECT_EQ(memory, 100 + 3 * 8 + 3 * 16 + 2 * 24);
    EXPECT_EQ(fault.problem, "the column 3 lies outside 1..2");
    EXPECT_EQ(system.view.rows, nullptr);
}

TEST_F(RunPathsTest, CallsOnDifferentSystemsAtOnceGiveWhatEachGivesAlone) {
    // Closed forms by the degree bound and by the identity, and exact series, each
    // thread with its own systems.
    struct Call {
        std::string text;
        std::int64_t order;  // -1: the closed form
    };
    const std::vector<std::vector<Call>> threads = {
        {{dominoStripText(8), -1}, {dominoStripText(5), -1}, {dominoStripText(3), 200}},
        {{dominoStripText(9), -1}, {dominoStripText(7), 300}, {dominoStripText(4, true), -1}},
        {{"d 0 2\n1 1 (1,1)\n1 2 (2,-2)\n2 1 (1,1)\n", -1}, {dominoStripText(6, true), 150}},
    };
    // Together first, so that what the process keeps from one call to the next (the
    // word primes found so far) is first made by calls at once.
    std::vector<std::vector<std::string>> together(threads.size());
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads.size(); ++t) {
        workers.emplace_back([&, t]() {
            std::int64_t memory = 0;
            for (const Call& call : threads[t]) {
                together[t].push_back(
                    resultOf(systemOf(call.text, &memory, nullptr).view, call.order));
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::vector<std::vector<std::string>> alone(threads.size());
    for (std::size_t t = 0; t < threads.size(); ++t) {
        for (const Call& call : threads[t]) {
            std::int64_t memory = 0;
            alone[t].push_back(resultOf(systemOf(call.text, &memory, nullptr).view, call.order));
        }
    }
    EXPECT_EQ(together, alone);
    std::string all;
    for (const std::vector<std::string>& results : alone) {
        for (const std::string& result : results) {
            all += result + "\n";
        }
    }
    EXPECT_NE(all.find("identity"), std::string::npos) << all;
    EXPECT_NE(all.find("bound"), std::string::npos) << all;
}

}  // namespace

namespace {

TEST_F(RunPathsTest, AReadingAndAClosedFormTellTheStopByTheirEnd) {
    const std::string text = "n 0 2\n1 1 (1,1)\n1 2 (1,1)\n2 1 (1,1)\n";
    struct Case {
        bool stop;
        RunEnd read;
        RunEnd closedForm;
    };
    const Case cases[] = {{true, RunEnd::stopped, RunEnd::stopped},
                          {false, RunEnd::done, RunEnd::done}};
    for (const Case& c : cases) {
        const std::atomic<bool> stop{c.stop};
        std::istringstream stream(text);
        LoadedSystem system;
        std::int64_t memory = 0;
        SystemFileFault fault;
        const bool read = readSystemValue(stream, system, &memory, &fault, nullptr, &stop);
        EXPECT_EQ(read ? RunEnd::done : fault.end, c.read) << fault.problem;
        if (!read) {
            EXPECT_EQ(fault.problem, stoppedProblem);
        }
        const LoadedSystem value = systemOf(text, &memory, nullptr);
        RationalFunction form;
        std::string problem;
        EXPECT_EQ(closedFormOfSystem(value.view, 1, &stop, form, &problem),
                  c.closedForm == RunEnd::done);
        EXPECT_EQ(form.end, c.closedForm) << problem;
    }
    std::istringstream broken("n 0 2\n1 3 (1,1)\n");
    LoadedSystem system;
    std::int64_t memory = 0;
    SystemFileFault fault;
    EXPECT_FALSE(readSystemValue(broken, system, &memory, &fault));
    EXPECT_EQ(fault.end, RunEnd::failed);
}

}  // namespace
