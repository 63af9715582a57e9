// One prime's run of the iteration, on one thread or on a team that shares the rows.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "exact/exact_plan_data.h"
#include "modular/residues.h"
#include "exact/sparse_run.h"

// The two solution vectors of one prime and what the multiply-adds need; reused from
// one prime to the next, so that nothing is allocated once the first prime has run.
struct PrimeWorkspace {
    WindowLayout layouts[2];
    std::vector<std::uint64_t> residues[2];
    std::vector<ModularFactor> factors;    // one per term of the matrix
    std::vector<std::size_t> rowSplit;     // rows of team member m: [rowSplit[m], rowSplit[m+1])
    std::vector<std::size_t> layoutSplit;  // the same for the layout of the windows
    std::vector<std::uint64_t> rowWork;    // of each row in the next iteration
    SparseWorkspace sparse;                // for a sparse run instead
    // For the run degree by degree: residues[0] holds the ring of layers.
    std::vector<const std::uint64_t*> layerOfShift;  // the ring's layers, twice over
    std::vector<ModularFactor> generalFactors;       // of the layout's general terms
    // The threads of the whole run that this workspace's thread is part of, its team
    // among them: its teams' barriers watch only when they fit on the processors.
    std::int32_t runThreads = 1;
};

// x1 modulo the prime after the plan's iterations, computed by teamSize threads
// (the calling one among them). Adds 1 to *iterationsDone after each iteration.
PrimeResidues runPrimeIn(const ExactPlanData& data, std::uint64_t prime, PrimeWorkspace& workspace,
                         std::int32_t teamSize, std::atomic<std::int64_t>* iterationsDone);
