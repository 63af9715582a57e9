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
#include <sstream>
#include <string>

#include "mpi_runner/cell_count_shares.h"
#include "mpi_runner/job_checks.h"
#include "programs/tiles_count_arguments.h"
#include "programs/tiles_counts.h"
#include "runtime/console.h"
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

int usageError(const std::string& problem) {
    rankZeroMessage(problem + "\nTry '" + program + " --help'.");
    return usageErrorStatus;
}

// The count modes' lines of kelvorant-tiles' --help but --growth's, in this
// program's name.
std::string countLines() {
    std::istringstream lines(countModeHelp());
    std::string text;
    bool inGrowth = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  --")) {
            inGrowth = line.starts_with("  --growth");
        }
        constexpr std::string_view oneProcess = "kelvorant-tiles --";
        if (const std::size_t at = line.find(oneProcess); at != std::string::npos) {
            line.replace(at, oneProcess.size() - 3, program);
        }
        if (!inGrowth) {
            text += line + "\n";
        }
    }
    return text;
}

std::string helpText() {
    return std::string("Usage: mpirun -np R ") + program +
           " --count N [OPTIONS] TILES WIDTH\n"
           "       mpirun -np R " + program + " --squares N [OPTIONS] TILES\n"
           "       mpirun -np R " + program + " --table M N [OPTIONS] TILES\n"
           "\n"
           "The count modes of kelvorant-tiles with the primes of every width shared out\n"
           "over the R ranks of an MPI job, each rank sweeping its own on --threads\n"
           "threads. Rank 0 prints the lines, the same as kelvorant-tiles' for the same\n"
           "arguments. TILES, --turn, --mirror and --cylinder are kelvorant-tiles' (see\n"
           "kelvorant-tiles --help); writing a system, --list, --sample and --growth are\n"
           "kelvorant-tiles' alone.\n" +
           countLines();
}

// The usage problem of a mode that does not run over MPI.
std::string notOnRanks(const std::string& mode) {
    return mode + " does not run over MPI (it is kelvorant-tiles'): " + program +
           " takes --count, --squares or --table";
}

// The first flag of a mode that does not run over MPI, or empty.
std::string modeNotOnRanks(int argc, char** argv) {
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view word = argv[i];
        for (const char* flag : {"--growth", "--entropy", "--list", "--sample", "--seed", "--svg"}) {
            if (word == flag || word.starts_with(std::string(flag) + "=")) {
                return flag;
            }
        }
    }
    return {};
}

bool hasWord(int argc, char** argv, std::string_view wanted) {
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (argv[i] == wanted) {
            return true;
        }
    }
    return false;
}

// A command line with no count mode: --help, --version, or what kelvorant-tiles alone does.
int noCountMode(int argc, char** argv) {
    if (hasWord(argc, argv, "--help")) {
        if (rankNumber == 0) {
            writeToDescriptor(STDOUT_FILENO, helpText());
        }
        return 0;
    }
    if (hasWord(argc, argv, "--version")) {
        if (rankNumber == 0) {
            writeToDescriptor(STDOUT_FILENO,
                              std::string(program) + " " + KELVORANT_VERSION + "\n");
        }
        return 0;
    }
    if (argc < 2) {
        return usageError(std::string("no count mode given: ") + program +
                          " takes --count, --squares or --table");
    }
    const std::string flag = modeNotOnRanks(argc, argv);
    return usageError(notOnRanks(flag.empty() ? std::string("writing a system") : flag));
}

// Whether every rank succeeded; on rank 0 the messages of the ranks that failed.
bool agreeOnRanks(bool succeeded, CountFault* fault) {
    if (allRanksSucceeded(succeeded, succeeded ? std::string() : fault->message + "\n",
                          MPI_COMM_WORLD, program)) {
        return true;
    }
    *fault = {countFaultStatus, ""};
    return false;
}

std::string plural(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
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

bool countOnRanks(const CellCountPlan& plan, const CellCountOptions& options,
                  std::vector<mpz_class>* counts, CountFault* fault) {
    const std::string width = "width " + std::to_string(plan.strip.width);
    if (!ranksAgreeOnPlan(cellPlanDigest(plan), MPI_COMM_WORLD)) {
        *fault = {countFaultStatus, width +
                                        ": the ranks planned different counts (is the tile "
                                        "file the same on every machine?)"};
        return false;
    }
    rankZeroMessage(width + ": " + plural(plan.primeCount, "prime") + " on " +
                  plural(static_cast<std::size_t>(rankCount), "rank") + " (" +
                  sharesText(plan.primeCount) + ")");
    std::uint64_t bytesSent = 0;
    std::string problem;
    if (!runCellCountsOnRanks(plan, options, MPI_COMM_WORLD, counts, &bytesSent, &problem)) {
        *fault = {countFaultStatus, problem};  // empty but on rank 0
        return false;
    }
    return true;
}

// The arguments of a count mode on every rank; false (on every rank, rank 0 having
// written the usage error) when a rank's are not those of a count mode over MPI.
bool parseOnRanks(int argc, char** argv, CountArguments* arguments) {
    CountFault fault;
    bool parsed = parseCountArguments(argc, argv, arguments, &fault);
    const bool growth = parsed && arguments->mode == CountMode::growth;
    if (growth || (parsed && arguments->mode == CountMode::entropy)) {
        parsed = false;
        fault.message = notOnRanks(growth ? "--growth" : "--entropy");
    } else if (parsed && !arguments->checkpointPath.empty()) {
        parsed = false;
        fault.message = notOnRanks("--checkpoint");
    }
    int mine = parsed ? 1 : 0;
    int all = 0;
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (all == 0) {
        usageError(parsed ? "another rank's command line is not this one's" : fault.message);
    }
    return all == 1;
}

int runJob(int argc, char** argv) {
    if (!isCountMode(argc, argv)) {
        return noCountMode(argc, argv);
    }
    CountArguments arguments;
    if (!parseOnRanks(argc, argv, &arguments)) {
        return usageErrorStatus;
    }
    CountFault fault;
    CountSteps steps;
    steps.program = program;
    steps.writes = rankNumber == 0;
    steps.primesName = "rank 0's primes";  // the line is rank 0's, of its own share
    steps.agree = agreeOnRanks;
    steps.count = countOnRanks;
    steps.writing = installStopSignals;
    steps.writeStop = &writeStopRequested;
    const bool counted = runCountSteps(arguments, steps, &fault);
    if (writeStopRequested.load()) {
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
