/*
 * Turns the command line into one action and an exit status: help and version texts go to the
 * console, a usage error goes to errorWrite, and either kind of run starts only after applyOptions
 * has filled the run state it reads.
 */
#include <new>

#include "runtime/accounting.h"
#include "programs/command_line.h"
#include "runtime/console.h"
#include "programs/run.h"
#include "programs/scripted_run.h"

int main(int argc, char** argv) {
    try {
        // Comes before parsing so that running out of memory there is covered too.
        installOutOfMemoryStop();
        CommandLine commandLine = parseCommandLine(argc, argv);
        switch (commandLine.action) {
            case CommandAction::showHelp:
                consoleWrite(usageText());
                return 0;
            case CommandAction::showVersion:
                consoleWrite(versionText());
                return 0;
            case CommandAction::usageError:
                errorWrite(commandLine.problem + "\nTry 'kelvorant --help' for more information.");
                return usageErrorStatus;
            case CommandAction::dialogue:
                applyOptions(commandLine);
                return runProgram();
            case CommandAction::scriptedRun:
                applyOptions(commandLine);
                return runScripted(commandLine);
        }
        return usageErrorStatus;
    } catch (const std::bad_alloc&) {
        outOfMemory();  // an allocation that failed without the new-handler
    }
}
