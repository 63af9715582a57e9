#include <cstring>
#include <new>
#include <string>

#include "runtime/accounting.h"
#include "programs/kelvorant/command_line.h"
#include "runtime/console.h"
#include "programs/kelvorant/run.h"
#include "programs/kelvorant/scripted_run.h"

namespace {

// The status of a run from the command line, once its output is out: a failed write
// to the standard output is said on the standard error and makes the status 1.
int afterOutput(int status) {
    int error = consoleWriteError();
    if (error == 0) {
        return status;
    }
    errorWrite(std::string("standard output: cannot be written (") + std::strerror(error) + ")");
    return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        installOutOfMemoryStop();
        CommandLine commandLine = parseCommandLine(argc, argv);
        switch (commandLine.action) {
            case CommandAction::showHelp:
                consoleWrite(usageText());
                return afterOutput(0);
            case CommandAction::showVersion:
                consoleWrite(versionText());
                return afterOutput(0);
            case CommandAction::usageError:
                errorWrite(commandLine.problem + "\nTry 'kelvorant --help' for more information.");
                return usageErrorStatus;
            case CommandAction::dialogue:
                applyOptions(commandLine);
                return runProgram();
            case CommandAction::scriptedRun:
                applyOptions(commandLine);
                return afterOutput(runScripted(commandLine));
        }
        return usageErrorStatus;
    } catch (const std::bad_alloc&) {
        outOfMemory();  // an allocation that failed without the new-handler
    }
}
