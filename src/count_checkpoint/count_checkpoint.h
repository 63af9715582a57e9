// The state of a count run that a checkpoint file holds, so that the same command line
// resumes where a killed run was: the widths swept whole with their counts, and the
// width in sweep with the primes swept so far and their residues. Its text form ends
// with a digest of everything before it, so that a file cut short or changed is told
// from a whole one, and it names the run it belongs to by the run's digest.
//
//   kelvorant-tiles checkpoint 1
//   program kelvorant 1.2.0
//   run 0123456789abcdef
//   width 3 plan 89abcdef01234567 terms 5
//   1 3 22 131 823
//   sweeping 4 plan 0123456789abcdef terms 5 primes 3 swept 0 2
//   1 1
//   ...                                   (one line a term: the swept primes' residues)
//   end fedcba9876543210
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cell_transfer/cell_counts.h"

// A width swept whole: a(0) ... a(length) of its plan.
struct SweptWidth {
    int width = 0;
    std::uint64_t plan = 0;  // cellPlanDigest of the plan swept
    std::vector<mpz_class> counts;
};

struct CountCheckpoint {
    std::string program;          // the program and version that wrote it
    std::uint64_t run = 0;        // the digest of the run: tile set, flags, shape, sizes
    std::vector<SweptWidth> widths;  // in the order swept
    int sweepingWidth = 0;        // the width in sweep; 0: none
    std::uint64_t sweepingPlan = 0;
    std::size_t sweepingTerms = 0;
    SweptPrimes sweeping;  // its primes (all of its plan's flags) and their residues
};

// The text of the checkpoint, ending with its "end" line.
std::string checkpointText(const CountCheckpoint& checkpoint);

// The checkpoint of the text. False with the reason when it is not a checkpoint of
// kelvorant-tiles, is of another format, is cut short or damaged (its end digest does
// not match), or is malformed.
bool parseCheckpoint(const std::string& text, CountCheckpoint* checkpoint, std::string* problem);
