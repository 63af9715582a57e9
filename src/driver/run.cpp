#include "driver/run.h"

#include "driver/accounting.h"
#include "driver/console.h"
#include "driver/dialogue.h"
#include "driver/key_wait.h"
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
    startTicks = readTicks();
    iterate();
    endTicks = readTicks();
    bool saved = writeResults();
    if (saved) {
        consoleWrite("'Kelvorant' has generated the following file: \n " + resultsFileName);
    }
    consoleWrite("\n\nPress any key to exit...");
    waitForKey();
    return saved ? 0 : 2;
}
