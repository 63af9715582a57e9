// A plan's counts for tests that expect the run to pass its check.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell_transfer/cell_counts.h"

// The plan's counts by runCellCounts; empty when the run stopped or a count failed its
// check (the problem then fails the test unless the run stopped).
inline std::vector<mpz_class> cellCountsOf(const CellCountPlan& plan,
                                           const CellCountOptions& options = {}) {
    std::vector<mpz_class> counts;
    const RunOutcome outcome = runCellCounts(plan, options, &counts);
    if (!outcome.done()) {
        EXPECT_EQ(outcome.end, RunEnd::stopped) << outcome.problem;
    }
    return counts;
}
