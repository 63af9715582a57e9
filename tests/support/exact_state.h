// Running the exact mode in-process, for its tests.
#pragma once

#include <string>

#include "exact/exact_run.h"
#include "support/exact_model.h"
#include "support/program_state.h"

// A fresh run state with the options of the exact mode reset.
class ExactStateTest : public ProgramStateTest {
  protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        truncationOrder = -1;
        threadCount = 1;
        exactMode = true;
        exactSeries.clear();
    }
    void TearDown() override {
        exactMode = false;
        truncationOrder = -1;
        threadCount = 1;
        ProgramStateTest::TearDown();
    }

    // Plans and runs the exact iteration of the system already loaded; false, with
    // the problem, when the plan is refused.
    bool runLoaded(std::int32_t iterations, std::int64_t order, std::int32_t threads,
                   std::string* problem = nullptr) {
        iterationCount = iterations;
        truncationOrder = order;
        threadCount = threads;
        std::string refused;
        if (!planExactRun(installedSystem(), {iterations, order, threads, nullptr}, plan,
                          &refused)) {
            if (problem != nullptr) {
                *problem = refused;
            }
            return false;
        }
        exactSeries = iterateExact(plan, threadCount);
        usedMemory = exactMemoryFigure(plan);
        return true;
    }

    // The same for a model system, loaded as the reader would.
    bool runSystem(const model::ModelSystem& system, std::int32_t iterations,
                   std::int64_t order = -1, std::int32_t threads = 1,
                   std::string* problem = nullptr) {
        forgetSystem(0);
        loadSystem(system);
        if (system.empty()) {
            unknownCount = 0;
        }
        return runLoaded(iterations, order, threads, problem);
    }

    // Runs the plan again with an observer; the last (done, total) it was told, and
    // whether done never went down.
    struct ObservedProgress {
        std::int32_t done = 0;
        std::int32_t total = 0;
        bool rising = true;
    };
    ObservedProgress observeRun() {
        ObservedProgress seen;
        iterateExact(plan, threadCount, [&seen](std::int32_t done, std::int32_t total) {
            seen.rising = seen.rising && done >= seen.done;
            seen.done = done;
            seen.total = total;
        });
        return seen;
    }

    // x1 as exponent -> coefficient.
    model::ExactPolynomial exactSeriesAsMap() const {
        model::ExactPolynomial series;
        for (const ExactTerm& term : exactSeries) {
            series[term.exponent] = term.coefficient;
        }
        return series;
    }

    // Whether x1 is in ascending order without zero coefficients.
    bool exactSeriesIsWellFormed() const {
        for (std::size_t index = 0; index < exactSeries.size(); ++index) {
            if (exactSeries[index].coefficient == 0 ||
                (index > 0 && exactSeries[index - 1].exponent >= exactSeries[index].exponent)) {
                return false;
            }
        }
        return true;
    }

    ExactPlan plan;
    ExactSeries exactSeries;  // x1 of the last run
};
