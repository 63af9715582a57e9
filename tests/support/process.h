// Runs the real kelvorant executable as a user would with the answers piped in: in a
// session of its own, without a controlling terminal (so the final key wait returns
// at once), in a given working folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct ProcessResult {
    std::string output;     // everything written on the standard output
    std::string errors;     // the standard error
    // A child that cannot become the program (a user it cannot take, a folder it
    // cannot enter, an executable it cannot run) ends with 125, 126 or 127 and says
    // "runExecutable: WHAT: REASON (errno N)" on the standard error.
    int exitStatus = -1;    // when it exited
    int signal = 0;         // when a signal ended it
    bool timedOut = false;  // it was killed after ProcessOptions::timeoutSeconds
};

struct ProcessOptions {
    std::filesystem::path workingDirectory = ".";
    std::size_t addressSpaceLimit = 0;  // bytes; 0 for none
    bool closeStandardInput = false;    // run with the standard input closed
    // The standard error is a pseudo-terminal, read into ProcessResult::errors. It is
    // not the controlling terminal, so the key wait still returns at once.
    bool standardErrorTerminal = false;
};

// More of the run's setting, for the tests of signals, limits and output files.
struct ProcessControls {
    // The standard output goes to this file (e.g. /dev/full) instead of being read
    // into ProcessResult::output; empty: read.
    std::filesystem::path standardOutputFile;
    int interruptAfterMilliseconds = 0;  // sends SIGINT then; 0: never
    int timeoutSeconds = 0;              // kills it (SIGKILL) then; 0: waits for good
    int userId = -1;                     // runs it as this user and group (when root); -1: as is
    // Called about every millisecond while it runs, with its process id; null: never.
    std::function<void(pid_t child)> watch;
};

// The kelvorant executable that this build made.
std::filesystem::path kelvorantExecutable();

// The domino-strip generator that this build made.
std::filesystem::path dominoGenerator();

// The names of the entries of the folder.
std::set<std::string> folderContents(const std::filesystem::path& folder);

// The domino-strip generator's system of the strip of the given width (of monomers
// and dimers when asked), as the text of a system file; a failed expectation and
// whatever it wrote when the generator fails.
std::string dominoStripText(int width, bool monomers = false);

// The same system written to `file`; whether the generator succeeded.
bool writeDominoStrip(int width, const std::filesystem::path& file, bool monomers = false);

// The tile-set generator that this build made.
std::filesystem::path tilesGenerator();

ProcessResult runExecutable(const std::filesystem::path& executable, const std::string& input,
                            const ProcessOptions& options = {},
                            const std::vector<std::string>& arguments = {},
                            const ProcessControls& controls = {});

// A pseudo-terminal pair, opened so that it becomes nobody's controlling terminal.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
};
PseudoTerminal openPseudoTerminal();

// A fresh, empty folder below the system's temporary folder.
std::filesystem::path makeScratchFolder();

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);
