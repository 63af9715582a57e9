// kelvorant-tiles-mpi: kelvorant-tiles' count modes (--count, --squares, --table)
// with the primes of every width shared out over the ranks of an MPI job.
//
//     mpirun -np R kelvorant-tiles-mpi --count N [OPTIONS] TILES WIDTH
//
// Every rank reads the tile file and plans each width itself; no prime of a width
// runs until all ranks have planned it and agree on the plan. Rank 0 alone prints the
// figures (and, when its standard error is a terminal, a progress line through its
// own share of the primes) and writes the counts, once every residue has arrived, so
// a job that fails anywhere writes nothing and keeps an existing --bfile. SIGINT or SIGTERM on rank 0
// while it writes stops the writing, leaving no temporary file, and ends rank 0 (and
// with it the job) by that signal.
#include <mpi.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "mpi_runner/cell_count_shares.h"
#include "mpi_runner/job_checks.h"
#include "programs/tiles/tiles_counts.h"
#include "programs/tiles/tiles_files.h"
#include "programs/tiles/tiles_help.h"
#include "programs/tiles/tiles_parser.h"
#include "runtime/console.h"
#include "runtime/figure_text.h"
#include "runtime/process_memory.h"
#include "runtime/stop_signal.h"

namespace {

constexpr const char* program = "kelvorant-tiles-mpi";

int rankNumber = 0;
int rankCount = 1;

// Set by SIGINT and SIGTERM once rank 0 writes the counts: before it writes, rank 0
// installs the handler, so that an ending signal stops the writing instead of ending
// the process with its temporary file in place.
std::atomic<bool>& writeStopRequested = stopSignalRequest();

void rankZeroMessage(const std::string& text) {
    if (rankNumber == 0) {
        writeToDescriptor(STDERR_FILENO, std::string(program) + ": " + text + "\n");
    }
}

std::string sharesText(std::size_t primeCount) {
    std::string text;
    for (int rank = 0; rank < rankCount; ++rank) {
        const PrimeShare share = cellPrimesOfRank(primeCount, rank, rankCount);
        text += rank == 0 ? "" : " ";
        text += std::to_string(share.last - share.first);
    }
    return text;
}

// Each width's primes shared out over the ranks, once they agree on its plan.
class RankSweeper : public WidthSweeper {
  public:
    // Whether every rank succeeded; on rank 0 the messages of the ranks that failed.
    RunOutcome agree(const RunOutcome& planned) override {
        if (allRanksSucceeded(planned.done(), planned.done() ? std::string()
                                                             : planned.problem + "\n",
                              MPI_COMM_WORLD, program)) {
            return {};
        }
        return {RunEnd::failed, "", "", 0};  // rank 0 has written every rank's message
    }
    RunOutcome sweep(const CellCountPlan& plan, const CellCountOptions& options,
                     std::vector<mpz_class>* counts) override {
        const std::string width = "width " + std::to_string(plan.strip.width);
        if (!ranksAgreeOnPlan(cellPlanDigest(plan), MPI_COMM_WORLD)) {
            rankZeroMessage(width + ": the ranks planned different counts (is the tile file "
                                    "the same on every machine?)");
            return {RunEnd::failed, "", "", 0};  // reported
        }
        rankZeroMessage(width + ": " + countOf(plan.primeCount, "prime") + " on " +
                        countOf(static_cast<std::size_t>(rankCount), "rank") + " (" +
                        sharesText(plan.primeCount) + ")");
        std::uint64_t bytesSent = 0;
        std::string problem;  // rank 0's: a count that failed its check
        if (!runCellCountsOnRanks(plan, options, MPI_COMM_WORLD, counts, &bytesSent, &problem)) {
            return {RunEnd::failed, problem, "", 0};
        }
        return {};
    }
};

// The command line on every rank; a usage error (on every rank, rank 0 having
// written it) when a rank's is not that of a count this program runs.
ParsedTiles parseOnRanks(int argc, char** argv) {
    ParsedTiles parsed = parseTilesArguments(tilesMpiProgram(), argc, argv);
    if (parsed.action == TilesAction::run && !parsed.arguments.checkpointPath.empty()) {
        parsed.action = TilesAction::usageError;
        parsed.fault.message = std::string("--checkpoint") + tilesMpiProgram().foreignMode;
    }
    int mine = parsed.action == TilesAction::usageError ? 0 : 1;
    int all = 0;
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (all == 0) {
        const std::string problem =
            mine == 1 ? "another rank's command line is not this one's" : parsed.fault.message;
        rankZeroMessage(problem + "\nTry '" + program + " --help'.");
        parsed.action = TilesAction::usageError;
    }
    return parsed;
}

// --help and --version on rank 0.
int showInformation(TilesAction action) {
    if (rankNumber == 0) {
        const TilesProgram& self = tilesMpiProgram();
        writeToDescriptor(STDOUT_FILENO, action == TilesAction::showHelp ? tilesHelpText(self)
                                                                         : tilesVersionText(self));
    }
    return 0;
}

int runJob(int argc, char** argv) {
    const ParsedTiles parsed = parseOnRanks(argc, argv);
    if (parsed.action == TilesAction::usageError) {
        return usageErrorStatus;
    }
    if (parsed.action != TilesAction::run) {
        return showInformation(parsed.action);
    }
    // Rank 0 writes: its outputs are checked before any rank reads the tile file.
    TilesFault fault;
    RankSweeper ranks;
    const bool writable = rankNumber != 0 || outputsWritable(parsed.arguments, &fault);
    if (!ranks.agree(writable ? RunOutcome() : RunOutcome{RunEnd::failed, fault.message, "", 0})
             .done()) {
        return tilesFaultStatus;
    }
    CountRun run;
    run.program = program;
    run.writes = rankNumber == 0;
    run.primesName = "rank 0's primes";  // the line is rank 0's, of its own share
    run.writing = installStopSignals;
    run.writeStop = &writeStopRequested;
    const bool counted = runCountRun(parsed.arguments, run, &ranks, &fault);
    if (!counted && writeStopRequested.load()) {
        endByStopSignal();
    }
    if (counted) {
        return 0;
    }
    if (!fault.message.empty()) {
        rankZeroMessage(fault.message);
    }
    return fault.status;
}

}  // namespace

int main(int argc, char** argv) {
    int provided = 0;
    // Only the thread that called MPI_Init makes MPI calls.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &rankNumber);
    MPI_Comm_size(MPI_COMM_WORLD, &rankCount);
    installRankOutOfMemoryStop(program, rankNumber, "counts");
    keepLargeBlocksMapped();  // the peak the plan foretells is that of the widest sweep
    return runRankJob(runJob, argc, argv, usageErrorStatus);
}
