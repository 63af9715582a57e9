#pragma once

// Waits for one key press on the controlling terminal, without echo and without
// Enter; the standard input is not read. Returns at once when there is no terminal.
void waitForKey();
