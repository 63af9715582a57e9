/*
 * Keeps the state of a count in a file so that the same run can go on from it. openCheckpoint
 * prepares the state and replaces it by the file's when program and run digest agree;
 * sweepWithCheckpoint then answers each width from that state, resumes it or sweeps it afresh,
 * recording each batch of primes as it is reported. All of them share one CheckpointRun, which
 * must be opened before any sweep and outlive the CheckpointSweeper that refers to it. Writes in
 * mid-run depend on the time since the last one, and a failed write does not end the run.
 */
#include "programs/tiles/tiles_checkpoint.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "output/output_file.h"
#include "runtime/digest.h"

namespace {

// Compared as a whole string, so a checkpoint written by any other version is refused.
const std::string programName = std::string("kelvorant ") + KELVORANT_VERSION;

// What a checkpoint must have been written for: the tile set's placements, the flags,
// the shape and the sizes (not the threads nor the memory, which change no count).
std::uint64_t runDigest(const TilesArguments& a, const TileSet& set,
                        const RectangleRequest& request) {
    Digest digest;
    digest.mix(std::string_view("kelvorant-tiles counts"));
    digest.mix(static_cast<std::uint64_t>(request.shape));
    for (int value : {request.width, request.length, request.from, request.cylinder ? 1 : 0,
                      a.flags.turn ? 1 : 0, a.flags.mirror ? 1 : 0}) {
        digest.mix(static_cast<std::uint64_t>(value));
    }
    // Each list's size is mixed in before its items, so the same numbers divided differently among
    // the placements form another sequence.
    digest.mix(set.placements.size());
    for (const Placement& p : set.placements) {
        digest.mix(static_cast<std::uint64_t>(p.weight));
        digest.mix(p.cells.size());
        for (const TileCell& cell : p.cells) {
            digest.mix(static_cast<std::uint64_t>(cell.row));
            digest.mix(static_cast<std::uint64_t>(cell.column));
        }
    }
    return digest.hash;
}

// The message promises that nothing was overwritten, which holds because openCheckpoint writes
// nothing; a caller must not write the checkpoint after a refusal.
TilesFault refusal(const CheckpointRun& run, const std::string& reason) {
    return {tilesFaultStatus,
            run.path + ": the checkpoint is refused, " + reason + "; nothing was overwritten"};
}

// The file's text; false (with the fault) when it exists and cannot be read, *exists
// false when there is none.
bool readCheckpointFile(const CheckpointRun& run, std::string* text, bool* exists,
                        TilesFault* fault) {
    struct stat info {};
    *exists = false;
    if (stat(run.path.c_str(), &info) != 0) {
        // Only a missing file means a fresh run. Any other error, such as a folder that may not be
        // searched, is refused, since a checkpoint may be there and a later write would replace
        // it.
        if (errno == ENOENT) {
            return true;
        }
        *fault = refusal(run, std::strerror(errno));
        return false;
    }
    *exists = true;
    std::ifstream in(run.path, std::ios::binary);
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (S_ISDIR(info.st_mode) || (!in.good() && !in.eof())) {
        *fault = refusal(run, "it cannot be read");
        return false;
    }
    return true;
}

}  // namespace

void writeCheckpoint(CheckpointRun& run) {
    std::string problem;
    // The write is tried before the warned flag is looked at, so later writes are still attempted
    // after a failure and only the message is held back.
    if (!writeDurableOutput(run.path, checkpointText(run.state), {run.tilePath}, &problem) &&
        !run.warned) {
        std::cerr << "kelvorant-tiles: " << run.path << ": the checkpoint cannot be written ("
                  << problem << "); the run goes on\n";
        run.warned = true;
    }
    // Set after a failed write too, so the next attempt waits the full interval instead of
    // following at the next batch.
    run.written = std::chrono::steady_clock::now();
}

namespace {

void writeWhenDue(CheckpointRun& run) {
    // With everySeconds 0 this always holds, as the steady clock never runs backwards.
    if (std::chrono::steady_clock::now() - run.written >= std::chrono::seconds(run.everySeconds)) {
        writeCheckpoint(run);
    }
}

std::string anotherPlan(int width) {
    return "width " + std::to_string(width) +
           ": the checkpoint holds another plan of this width (another tile set, flags or "
           "version); nothing was overwritten";
}

}  // namespace

bool openCheckpoint(const TilesArguments& a, const TileSet& set, const RectangleRequest& request,
                    CheckpointRun* run, TilesFault* fault) {
    run->path = a.checkpointPath;
    run->tilePath = a.tilePath;
    run->everySeconds = a.checkpointEvery;
    run->written = std::chrono::steady_clock::now();
    // The state is made complete for a fresh run first, so that a missing file needs nothing more.
    run->state = CountCheckpoint();
    run->state.program = programName;
    run->state.run = runDigest(a, set, request);
    std::string text;
    bool exists = false;
    if (!readCheckpointFile(*run, &text, &exists, fault)) {
        return false;
    }
    if (!exists) {
        return true;  // a fresh run
    }
    // Parsed apart from run->state, which is replaced only after every check has passed.
    CountCheckpoint held;
    std::string problem;
    if (!parseCheckpoint(text, &held, &problem)) {
        *fault = refusal(*run, problem);
        return false;
    }
    // Tested before the digest, so that a file of another version is reported as that and not as
    // another run.
    if (held.program != programName) {
        *fault = refusal(*run, "it was written by " + held.program + ", not " + programName);
        return false;
    }
    if (held.run != run->state.run) {
        *fault = refusal(*run, "it is of another run (tile set, flags, shape or sizes)");
        return false;
    }
    run->state = std::move(held);
    return true;
}

RunOutcome sweepWithCheckpoint(CheckpointRun& run, const CellCountPlan& plan,
                               const CellCountOptions& cells, std::vector<mpz_class>* counts) {
    const int width = plan.strip.width;
    const std::uint64_t digest = cellPlanDigest(plan);
    const RunOutcome ofAnotherPlan{RunEnd::failed, anotherPlan(width), "", 0};
    for (const SweptWidth& swept : run.state.widths) {
        // A finished width is returned without a sweep. If its digest differs the outcome is a
        // failure, and *counts then holds the other plan's numbers, which must not be used.
        if (swept.width == width) {
            *counts = swept.counts;
            return swept.plan == digest ? RunOutcome() : ofAnotherPlan;
        }
    }
    CellCountOptions options = cells;
    const bool resumes = run.state.sweepingWidth == width;
    // The partial sweep must fit this plan exactly: the same digest, one entry for each prime, and
    // length + 1 terms, so 11 for length 10.
    if (resumes && (run.state.sweepingPlan != digest ||
                    run.state.sweeping.swept.size() != plan.primeCount ||
                    run.state.sweepingTerms != static_cast<std::size_t>(plan.length) + 1)) {
        return ofAnotherPlan;
    }
    options.resumed = resumes ? &run.state.sweeping : nullptr;
    // Width, digest and terms are recorded along with the primes because a resumed run compares
    // them above. They are set before the write, so that the file gets the newest batch.
    options.primesSwept = [&run, &plan, width, digest](const SweptPrimes& swept) {
        run.state.sweepingWidth = width;
        run.state.sweepingPlan = digest;
        run.state.sweepingTerms = static_cast<std::size_t>(plan.length) + 1;
        run.state.sweeping = swept;
        writeWhenDue(run);
    };
    const RunOutcome outcome = runCellCounts(plan, options, counts);
    // After a stop or a failure the last batch stays in run.state as a partial sweep, and the
    // width is not listed as finished.
    if (!outcome.done()) {
        return outcome;
    }
    // The width joins the finished ones and the partial sweep is cleared before the write, so the
    // file does not hold it both ways. Width 0 marks that no sweep is under way.
    run.state.widths.push_back({width, digest, *counts});
    run.state.sweepingWidth = 0;
    run.state.sweeping = SweptPrimes();
    writeWhenDue(run);
    return outcome;
}

RunOutcome CheckpointSweeper::sweep(const CellCountPlan& plan, const CellCountOptions& cells,
                                    std::vector<mpz_class>* counts) {
    return sweepWithCheckpoint(run_, plan, cells, counts);
}
