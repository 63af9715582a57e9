// SIGINT or SIGTERM while a program writes a result file ends the writing within a
// moment: the temporary file removed, the old file kept, the program ended by the
// signal. One that comes once the file is renamed into place ends nothing: the run
// succeeds and the file is whole. Each case stops the program (SIGSTOP) at the moment
// it looks for, sends the signal and lets it go on, so that the outcome does not
// depend on how fast the machine writes.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// A run that writes a file of tens of MB to "out", which holds "old\n" before.
struct LongWrite {
    const char* name;
    fs::path (*executable)();
    std::string input;  // the file it reads, made in the folder
    std::string inputText;
    std::vector<std::string> arguments;
    std::set<std::string> alsoMade;  // files the run makes besides the output
};

constexpr const char* fibonacciTiles = "#\n\n##\n";  // a monomer and a domino
constexpr const char* dominoTiles = "##\n\n#\n#\n";

std::vector<LongWrite> longWrites() {
    return {
        {"kelvorant-tiles --count --bfile",
         tilesGenerator,
         "fib.txt",
         fibonacciTiles,
         {"--threads", "2", "--count", "20000", "--bfile", "out", "fib.txt", "1"},
         {}},
        {"kelvorant-tiles --table --bfile",
         tilesGenerator,
         "fib.txt",
         fibonacciTiles,
         {"--threads", "2", "--bfile", "out", "--table", "3", "6000", "fib.txt"},
         {}},
        {"kelvorant-tiles --sample --svg",
         tilesGenerator,
         "dominoes.txt",
         dominoTiles,
         {"--sample", "300000", "--svg", "out", "dominoes.txt", "3"},
         {}},
        {"kelvorant --bfile",
         kelvorantExecutable,
         "ones.gf",
         "d 0 1\n1 1 (1,1)\n",  // x1 = 1 + t x1: a(n) = 1
         {"--threads", "2", "--exact", "--order", "1000000", "--bfile", "out", "ones.gf", "auto",
          "res"},
         {"res.se"}},
    };
}

enum class Moment { writing, renamed };

struct Signalling {
    Moment moment;
    int signal;
};

bool temporaryPresent(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".out.", 0) == 0) {
            return true;
        }
    }
    return false;
}

ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

bool childRunning(pid_t child) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// What the program was doing when it was stopped.
struct Caught {
    bool writing = false;  // the temporary file was there
    bool renamed = false;  // it was gone and "out" replaced, the program still running
};

// Waits for the moment, stops the program, sends the signal and lets it go on.
Caught signalAt(pid_t child, const fs::path& folder, Signalling s) {
    const ino_t old = inodeOf(folder / "out");
    const auto came = [&] {
        return s.moment == Moment::writing ? temporaryPresent(folder)
                                           : inodeOf(folder / "out") != old;
    };
    // Looked at as often as the machine lets: the instant after the rename is short.
    while (childRunning(child) && !came()) {
        ::sched_yield();
    }
    Caught caught;
    ::kill(child, SIGSTOP);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WEXITED | WNOWAIT);
    if (info.si_code == CLD_STOPPED) {
        caught.writing = temporaryPresent(folder);
        caught.renamed = !caught.writing && inodeOf(folder / "out") != old;
    }
    ::kill(child, s.signal);
    ::kill(child, SIGCONT);
    return caught;
}

fs::path folderFor(const LongWrite& write) {
    const fs::path folder = makeScratchFolder();
    writeFile(folder / write.input, write.inputText);
    writeFile(folder / "out", "old\n");
    return folder;
}

ProcessResult runSignalled(const LongWrite& write, const fs::path& folder, Signalling s,
                           Caught* caught) {
    ProcessOptions options;
    options.workingDirectory = folder;
    ProcessControls controls;
    bool watched = false;
    controls.watch = [&](pid_t child) {
        if (!watched) {
            watched = true;
            *caught = signalAt(child, folder, s);
        }
    };
    return runExecutable(write.executable(), "", options, write.arguments, controls);
}

// What the run writes when nothing stops it.
std::string wholeOutput(const LongWrite& write) {
    const fs::path folder = folderFor(write);
    ProcessOptions options;
    options.workingDirectory = folder;
    const ProcessResult r = runExecutable(write.executable(), "", options, write.arguments);
    EXPECT_EQ(r.exitStatus, 0) << r.errors;
    const std::string text = readFile(folder / "out");
    fs::remove_all(folder);
    return text;
}

std::set<std::string> expectedContents(const LongWrite& write) {
    std::set<std::string> names = write.alsoMade;
    names.insert(write.input);
    names.insert("out");
    return names;
}

// Whether a run caught while writing ended as one whose signal came only after its last
// look at the stop, just before the rename: a success with the whole file. That is a
// sound end (the stop comes after the file's last piece), but it tests nothing, so the
// run is tried again.
bool endedPastItsLastLook(const ProcessResult& r, const fs::path& folder,
                          const std::string& whole) {
    return r.signal == 0 && r.exitStatus == 0 && readFile(folder / "out") == whole;
}

// Runs until the program is caught at the moment (a number of tries: on a loaded machine
// it may end first, or be caught in the instant between its last look at the stop and
// the rename); then checks the outcome.
void checkSignalled(const LongWrite& write, Signalling s, const std::string& whole) {
    for (int attempt = 0; attempt < 30; ++attempt) {
        const fs::path folder = folderFor(write);
        Caught caught;
        const ProcessResult r = runSignalled(write, folder, s, &caught);
        bool atMoment = s.moment == Moment::writing ? caught.writing : caught.renamed;
        if (atMoment && s.moment == Moment::writing && endedPastItsLastLook(r, folder, whole)) {
            atMoment = false;
        }
        if (atMoment) {
            if (s.moment == Moment::writing) {
                EXPECT_EQ(r.signal, s.signal) << r.exitStatus << " " << r.errors;
                EXPECT_TRUE(readFile(folder / "out") == "old\n") << "the old file was replaced";
            } else {
                EXPECT_EQ(r.signal, 0);
                EXPECT_EQ(r.exitStatus, 0) << r.errors;
                EXPECT_TRUE(readFile(folder / "out") == whole) << "the file is not whole";
            }
            EXPECT_EQ(folderContents(folder), expectedContents(write));
        }
        fs::remove_all(folder);
        if (atMoment) {
            return;
        }
    }
    ADD_FAILURE() << "the program was never caught at the moment: it ended first";
}

TEST(InterruptedWriteTest, AStopWhileWritingKeepsTheOldFileAndOneAfterTheRenameEndsNothing) {
    const std::vector<Signalling> signallings = {
        {Moment::writing, SIGINT},
        {Moment::writing, SIGTERM},
        {Moment::renamed, SIGINT},
    };
    for (const LongWrite& write : longWrites()) {
        const std::string whole = wholeOutput(write);
        for (const Signalling& s : signallings) {
            SCOPED_TRACE(std::string(write.name) + ", " + strsignal(s.signal) +
                         (s.moment == Moment::writing ? " while writing" : " after the rename"));
            checkSignalled(write, s, whole);
        }
    }
}

}  // namespace
