#include "driver/run.h"

#include <unistd.h>

#include <cstdint>

#include "driver/accounting.h"
#include "driver/console.h"
#include "driver/dialogue.h"
#include "driver/key_wait.h"
#include "driver/progress.h"
#include "driver/run_state.h"
#include "iteration/vectors.h"
#include "report/report.h"

int runProgram() {
    installOutOfMemoryStop();
    usedMemory = 0;
    try {
        runDialogue();
    } catch (const AnswersEnded&) {
        return 1;
    }
    createVectors();
    ProgressLine progress = startProgress(STDERR_FILENO);
    startTicks = readTicks();
    if (progress.descriptor >= 0) {
        iterate([&progress](std::int32_t done, std::int32_t total) {
            if (progressCheckDue(progress)) {
                updateProgress(progress, done, total, ProgressClock::now());
            }
        });
    } else {
        iterate();
    }
    endTicks = readTicks();
    clearProgress(progress);
    bool saved = writeResults();
    if (saved) {
        consoleWrite("'Kelvorant' has generated the following file: \n " + resultsFileName);
    }
    consoleWrite("\n\nPress any key to exit...");
    waitForKey();
    return saved ? 0 : 2;
}
