/*
 * Runs a program in a forked child with its standard streams redirected, and collects what it
 * wrote and how it ended. Standard input and output pass through files in a fresh scratch folder,
 * so neither process waits on a full pipe; the standard error goes to a file there too, or to a
 * pseudo-terminal that the parent drains before it waits. The arguments and failure texts are
 * built before the fork, because the child may not allocate memory afterwards. The domino helpers
 * are thin calls of the same runner.
 */
#include "support/process.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

std::filesystem::path kelvorantExecutable() {
    return KELVORANT_EXECUTABLE;
}

std::filesystem::path dominoGenerator() {
    return KELVORANT_DOMINO_GENERATOR;
}

namespace {

// The flag comes before the width, and writeDominoStrip appends its file name after both: width 4
// with monomers gives --monomers 4 FILE.
std::vector<std::string> dominoArguments(int width, bool monomers) {
    std::vector<std::string> arguments;
    if (monomers) {
        arguments.emplace_back("--monomers");
    }
    arguments.push_back(std::to_string(width));
    return arguments;
}

}  // namespace

// Looks one level deep and keeps bare names; the set sorts them, so a comparison does not depend
// on the order in which the directory lists them.
std::set<std::string> folderContents(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string dominoStripText(int width, bool monomers) {
    ProcessResult result =
        runExecutable(dominoGenerator(), "", {}, dominoArguments(width, monomers));
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    return result.output;
}

bool writeDominoStrip(int width, const std::filesystem::path& file, bool monomers) {
    std::vector<std::string> arguments = dominoArguments(width, monomers);
    arguments.push_back(file.string());
    // A generator ended by a signal leaves exitStatus at -1, so that counts as a failure as well.
    return runExecutable(dominoGenerator(), "", {}, arguments).exitStatus == 0;
}

std::filesystem::path tilesGenerator() {
    return KELVORANT_TILES_GENERATOR;
}

// A file that cannot be opened reads as an empty string, without an error; binary mode keeps the
// bytes as they are.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    // The stream is flushed and closed on return, so a child started afterwards finds the whole
    // content. Existing content is replaced.
    std::ofstream stream(path, std::ios::binary);
    stream << content;
}

std::filesystem::path makeScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvorant-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer with its own
    // terminating null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    return buffer.data();
}

PseudoTerminal openPseudoTerminal() {
    PseudoTerminal terminal;
    // O_CLOEXEC keeps both ends out of the executed program, except for the copy that dup2 puts on
    // its standard error.
    terminal.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0 || ::grantpt(terminal.master) != 0 ||
        ::unlockpt(terminal.master) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    const char* slaveName = ::ptsname(terminal.master);
    // The slave end can be opened only after grantpt and unlockpt. A missing name becomes -1 and
    // shares the check below.
    terminal.slave = slaveName == nullptr ? -1 : ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.slave < 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    return terminal;
}

namespace {

// Everything written to the slave end until the last writer closes it.
std::string drainTerminal(int master) {
    std::string text;
    char buffer[4096];
    while (true) {
        ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return text;  // EIO once no process holds the slave end
        }
    }
}

void writeText(const char* text) {
    // A short or failed write is ignored: the child is about to end and has nowhere else to report
    // it.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Ends a child that could not become the program with "runExecutable: WHAT: REASON
// (errno N)" on its standard error and the status. Between fork and exec only
// async-signal-safe calls: the text of `what` is made before the fork.
[[noreturn]] void exitUnstarted(int status, const std::string& what) {
    // Saved first, since the writes below may change errno.
    const int error = errno;
    const char* reason = ::strerrordesc_np(error);
    char digits[16];
    char* first = digits + sizeof digits;
    *--first = '\0';
    // Digits are written backwards from the end of the buffer: 13 stores '3', then '1', and first
    // points at "13". The test on first forces one pass, so 0 still prints as "0".
    for (int rest = error < 0 ? 0 : error; first == digits + sizeof digits - 1 || rest > 0;
         rest /= 10) {
        *--first = static_cast<char>('0' + rest % 10);
    }
    writeText("runExecutable: ");
    writeText(what.c_str());
    writeText(": ");
    writeText(reason != nullptr ? reason : "unknown error");
    writeText(" (errno ");
    writeText(first);
    writeText(")\n");
    ::_exit(status);
}

// The texts a child that cannot start writes (see exitUnstarted), made before the fork.
struct StartFailures {
    std::string user;
    std::string folder;
    std::string executable;
};

StartFailures startFailures(const std::filesystem::path& executable, const ProcessOptions& options,
                            const ProcessControls& controls) {
    const std::string asUser =
        controls.userId >= 0 ? " as the user " + std::to_string(controls.userId) : "";
    // In the order of the fields user, folder, executable. The first text is used only when a user
    // was asked for; the suffix is empty otherwise.
    return {"cannot take the user " + std::to_string(controls.userId),
            "cannot enter " + options.workingDirectory.string() + asUser,
            "cannot execute " + executable.string() + asUser};
}

// Waits for the child's end, interrupting or killing it when the options say so;
// the wait status.
int waitForChild(pid_t child, const ProcessControls& options, ProcessResult& result) {
    // With nothing to do while the child runs, one blocking wait is enough.
    if (options.interruptAfterMilliseconds == 0 && options.timeoutSeconds == 0 && !options.watch) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }
    const auto start = std::chrono::steady_clock::now();
    bool interrupted = false;
    for (;;) {
        int status = 0;
        // Returns 0 while the child still runs. Once it is reaped the function returns at once, so
        // no signal goes to a process id that may have been reused.
        if (::waitpid(child, &status, WNOHANG) == child) {
            return status;
        }
        if (options.watch) {
            options.watch(child);
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // The flag limits this to one SIGINT; polling goes on, because the program may handle it
        // and the timeout still holds. With 5 ms pauses, a setting of 12 goes out in the first
        // round after 12 ms, at about 15.
        if (!interrupted && options.interruptAfterMilliseconds > 0 &&
            elapsed >= std::chrono::milliseconds(options.interruptAfterMilliseconds)) {
            ::kill(child, SIGINT);
            interrupted = true;
        }
        // SIGKILL cannot be caught, so the blocking wait that follows it ends and leaves no
        // zombie.
        if (options.timeoutSeconds > 0 && elapsed >= std::chrono::seconds(options.timeoutSeconds)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.timedOut = true;
            return status;
        }
        ::usleep(options.watch ? 1000 : 5000);
    }
}

}  // namespace

ProcessResult runExecutable(const std::filesystem::path& executable, const std::string& input,
                            const ProcessOptions& options,
                            const std::vector<std::string>& arguments,
                            const ProcessControls& controls) {
    std::filesystem::path scratch = makeScratchFolder();
    std::filesystem::path inputPath = scratch / "stdin";
    std::filesystem::path outputPath = scratch / "stdout";
    std::filesystem::path errorPath = scratch / "stderr";
    writeFile(inputPath, input);
    // Resolved here because the child changes its folder before execv, where a relative path would
    // mean another file.
    std::filesystem::path absoluteExecutable = std::filesystem::absolute(executable);
    PseudoTerminal terminal;
    if (options.standardErrorTerminal) {
        terminal = openPseudoTerminal();
    }

    // Made before the fork: the child only calls what is safe between fork and exec.
    std::vector<std::string> argumentTexts{absoluteExecutable.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    // The pointers lead into argumentTexts, which must not change from here until execv; the list
    // ends with a null pointer as execv requires.
    std::vector<char*> argv;
    for (std::string& text : argumentTexts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    const StartFailures failures = startFailures(absoluteExecutable, options, controls);

    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // The streams are opened before the change of user and folder, so they use the parent's
        // rights, and a relative standardOutputFile is taken from the parent's folder.
        int in = ::open(inputPath.c_str(), O_RDONLY);
        int out = controls.standardOutputFile.empty()
                      ? ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                      : ::open(controls.standardOutputFile.c_str(), O_WRONLY);
        int err = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (options.closeStandardInput) {
            ::close(STDIN_FILENO);
        } else {
            ::dup2(in, STDIN_FILENO);
        }
        ::dup2(out, STDOUT_FILENO);
        ::dup2(options.standardErrorTerminal ? terminal.slave : err, STDERR_FILENO);
        if (options.addressSpaceLimit > 0) {
            // Soft and hard limit are equal, so a program without privileges cannot raise it
            // again.
            rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // The group goes first: after setuid has given up root, setgid would be refused.
        if (controls.userId >= 0 &&
            (::setgid(static_cast<gid_t>(controls.userId)) != 0 ||
             ::setuid(static_cast<uid_t>(controls.userId)) != 0)) {
            exitUnstarted(125, failures.user);
        }
        // Entered after the change of user, so that user's rights decide whether the folder is
        // reachable.
        if (::chdir(options.workingDirectory.c_str()) != 0) {
            exitUnstarted(126, failures.folder);
        }
        ::execv(argv[0], argv.data());
        // Reached only when execv fails. The standard error is already redirected, so the message
        // arrives in ProcessResult::errors.
        exitUnstarted(127, failures.executable);
    }
    ProcessResult result;
    // The parent's slave end must be closed first, or the master would never report the end.
    // Draining comes before the wait because a child writing to a full terminal blocks and would
    // not end.
    if (options.standardErrorTerminal) {
        ::close(terminal.slave);
        result.errors = drainTerminal(terminal.master);
        ::close(terminal.master);
    }
    const int status = waitForChild(child, controls, result);
    result.output = controls.standardOutputFile.empty() ? readFile(outputPath) : "";
    if (!options.standardErrorTerminal) {
        result.errors = readFile(errorPath);
    }
    // The field that does not apply keeps its default: exit code 3 gives exitStatus 3 and signal
    // 0, a SIGKILL gives exitStatus -1 and signal 9.
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    std::filesystem::remove_all(scratch);
    return result;
}
