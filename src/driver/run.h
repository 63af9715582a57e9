#pragma once

// The whole run, from the banner to the final key press. Returns the exit status:
// 0 for a completed run, 1 when the answers ended during the dialogue, 2 when the
// results could not be saved.
int runProgram();
