// kelvorant-mpi: the command-line form of the exact and closed-form runs, with the
// primes spread over the ranks of an MPI job (the exact run's, or the identity
// proof's projection and check primes).
//
//     mpirun -np R kelvorant-mpi [OPTIONS] --exact FILE.gf ITERATIONS RESULTS
//
// Every rank reads the file and plans the run itself; no prime runs until all ranks
// have succeeded and agree on the plan. Rank 0 alone prints the report and writes
// the results file, so a job that fails anywhere leaves no results file.
#include <mpi.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "closed_form/closed_form.h"
#include "exact/degree_series.h"
#include "exact/exact_text.h"
#include "runtime/accounting.h"
#include "programs/kelvorant/command_line.h"
#include "runtime/console.h"
#include "runtime/digest.h"
#include "programs/kelvorant/results_file.h"
#include "programs/kelvorant/run.h"
#include "programs/kelvorant/run_modes.h"
#include "runtime/run_state.h"
#include "programs/kelvorant/scripted_run.h"
#include "iteration/vectors.h"
#include "mpi_runner/job_checks.h"
#include "mpi_runner/prime_shares.h"
#include "mpi_runner/series_shares.h"
#include "report/report.h"
#include "system/installed_system.h"

namespace {

constexpr int usageStatus = 64;
constexpr int refusedStatus = 1;

int rankNumber = 0;

void rankZeroError(const std::string& text) {
    if (rankNumber == 0) {
        writeToDescriptor(STDERR_FILENO, "kelvorant-mpi: " + text + "\n");
    }
}

std::string mpiUsageText() {
    return "Usage: mpirun -np R kelvorant-mpi [OPTIONS] FILE.gf ITERATIONS RESULTS\n"
           "\n"
           "The exact (--exact) and closed-form (--rational) runs of kelvorant with the\n"
           "primes shared out over the R ranks of an MPI job; each rank runs its primes\n"
           "on --threads threads. Rank 0 prints the report and appends it to RESULTS.se,\n"
           "the same text as kelvorant's for the same options. Double runs and the\n"
           "dialogue are kelvorant's alone.\n"
           "\n" +
           usageText().substr(usageText().find("Arguments:"));
}

// A digest of what the ranks must agree on.
std::uint64_t planDigest(const RunPlan& run) {
    const ExactPlan& plan = run.exact;
    Digest digest;
    auto mix = [&digest](std::uint64_t value) { digest.mix(value); };
    mix(plan.primes.size());
    for (std::uint64_t prime : plan.primes) {
        mix(prime);
    }
    mix(static_cast<std::uint64_t>(run.iterations));
    mix(static_cast<std::uint64_t>(rationalMode ? run.closedForm.truncationOrder : truncationOrder));
    mix(static_cast<std::uint64_t>(plan.data ? exactMemoryFigure(plan) : 0));
    mix(static_cast<std::uint64_t>(run.closedForm.degreeBound));
    mix(static_cast<std::uint64_t>(run.closedForm.byIdentity ? 1 : 0));
    return digest.hash;
}

// Reads and plans on this rank; the errors, in kelvorant's words, go to *messages.
bool prepareRank(const CommandLine& commandLine, RunPlan& plan, std::string* messages) {
    std::ostringstream errors;
    setErrorOutput(&errors);
    bool prepared = true;
    std::string reason;
    if (rankNumber == 0 && !canAppendTo(resultsFileName, &reason)) {
        errorWrite(resultsFileName + ": the results file cannot be written (" + reason + ")");
        prepared = false;
    }
    const std::string& fileName = commandLine.systemFileName;
    if (prepared && !readScriptedSystem(fileName)) {
        prepared = false;
    }
    iterationCount = commandLine.iterations;
    ModeRefusal refusal;
    if (prepared && (!checkSystemForModes(&refusal) || !planModes(plan, &refusal))) {
        systemFileError(fileName, refusal.line, refusal.problem);
        prepared = false;
    }
    setErrorOutput(nullptr);
    *messages = errors.str();
    if (!prepared && messages->empty()) {
        *messages = "the run could not be prepared\n";
    }
    return prepared;
}

// On a rank other than 0, for the closed form by the identity: the system laid out
// as rank 0 lays it out, then its share of each batch of primes until rank 0 ends.
int serveClosedForm(const RunPlan& plan) {
    DegreeSystem system;
    std::string problem;
    bool planned = planDegreeSystem(installedSystem(), 2 * plan.closedForm.degreeBound, nullptr,
                                    system, &problem);
    if (!allRanksSucceeded(planned, planned ? std::string() : problem + "\n", MPI_COMM_WORLD)) {
        return refusedStatus;
    }
    serveSeriesRequests(system, threadCount, MPI_COMM_WORLD);
    return 0;
}

// The closed form by the identity: its projection and check primes shared out over
// the ranks, each on its own threads; Berlekamp-Massey, the CRT, the growth and the
// report on rank 0. Returns the exit status.
int computeClosedFormOnRanks(const RunPlan& plan) {
    announceComputation();
    if (rankNumber != 0) {
        return serveClosedForm(plan);
    }
    if (!allRanksSucceeded(true, std::string(), MPI_COMM_WORLD)) {
        return refusedStatus;
    }
    startTicks = readTicks();
    RationalFunction result;
    std::string problem;
    RunOptions options = runStateOptions();
    options.runSeries = seriesRunnerOnRanks(MPI_COMM_WORLD, nullptr);
    // The check's first batch: one prime on every rank, in the time of one.
    int ranks = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    options.runnerWidth = static_cast<std::size_t>(ranks);
    bool found = runClosedForm(installedSystem(), plan, options, result, &problem);
    endSeriesService(MPI_COMM_WORLD);
    usedMemory = result.memoryFigure;
    if (!found) {
        rankZeroError("--rational: no closed form was found: " + problem);
        return noClosedFormStatus;
    }
    std::string series = rationalReportText(result);
    endTicks = readTicks();
    if (!writeResults(series)) {
        rankZeroError(resultsFileName + ": the report could not be saved");
        return 2;
    }
    return 0;
}

// The primes on every rank, then on rank 0 the coefficients, the closed form and the
// report. Returns the exit status.
int compute(const RunPlan& plan) {
    if (rationalMode && plan.closedForm.byIdentity) {
        return computeClosedFormOnRanks(plan);
    }
    announceComputation();
    startTicks = readTicks();
    std::uint64_t bytesSent = 0;
    std::vector<PrimeResidues> residues =
        runPrimesOnRanks(plan.exact, threadCount, MPI_COMM_WORLD, &bytesSent);
    if (rankNumber != 0) {
        return 0;
    }
    ExactSeries exactSeries = combineResidues(plan.exact, residues, threadCount);
    usedMemory = exactMemoryFigure(plan.exact);
    std::string problem;
    std::string series = exactSeriesText(exactSeries, installedSystem());
    if (rationalMode) {
        RationalFunction result;
        if (!findRationalFunction(plan.closedForm, exactSeries, result, &problem)) {
            rankZeroError("--rational: no closed form was found: " + problem);
            return noClosedFormStatus;
        }
        series = rationalReportText(result);
    }
    endTicks = readTicks();
    if (!writeResults(series)) {
        rankZeroError(resultsFileName + ": the report could not be saved");
        return 2;
    }
    return 0;
}

int runJob(int argc, char** argv) {
    CommandLine commandLine = parseCommandLine(argc, argv);
    switch (commandLine.action) {
        case CommandAction::showHelp:
            if (rankNumber == 0)
                consoleWrite(mpiUsageText());
            return 0;
        case CommandAction::showVersion:
            if (rankNumber == 0)
                consoleWrite("kelvorant-mpi" + versionText().substr(9));
            return 0;
        case CommandAction::usageError:
            rankZeroError(commandLine.problem +
                          "\nTry 'kelvorant-mpi --help' for more information.");
            return usageStatus;
        case CommandAction::dialogue:
        case CommandAction::scriptedRun:
            break;
    }
    if (commandLine.action != CommandAction::scriptedRun ||
        !(commandLine.exact || commandLine.rational)) {
        rankZeroError(
            "only --exact and --rational runs of the command-line form run over MPI "
            "(kelvorant-mpi [OPTIONS] --exact FILE.gf ITERATIONS RESULTS); double runs "
            "and the dialogue are kelvorant's");
        return usageStatus;
    }
    applyOptions(commandLine);
    resultsFileName = commandLine.resultsName + ".se";
    usedMemory = 0;
    RunPlan plan;
    std::string messages;
    bool prepared = prepareRank(commandLine, plan, &messages);
    if (!allRanksSucceeded(prepared, messages, MPI_COMM_WORLD)) {
        return refusedStatus;
    }
    if (!ranksAgreeOnPlan(planDigest(plan), MPI_COMM_WORLD)) {
        rankZeroError(commandLine.systemFileName +
                      ": the ranks planned different runs (is the file the same on every "
                      "machine?)");
        return refusedStatus;
    }
    return compute(plan);
}

}  // namespace

int main(int argc, char** argv) {
    int provided = 0;
    // Only the thread that called MPI_Init makes MPI calls.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &rankNumber);
    installRankOutOfMemoryStop("kelvorant-mpi", rankNumber, "report");
    static std::ostringstream quiet;
    if (rankNumber != 0) {
        setConsoleOutput(&quiet);  // the report is rank 0's
    }
    return runRankJob(runJob, argc, argv, usageStatus);
}
