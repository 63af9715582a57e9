// Every file the programs write goes one way: a regular file, or the one a symbolic
// link names (the link kept), through a temporary file and a rename; a device or a
// FIFO in place; an input never overwritten; every failed write a message naming the
// file, and no temporary file left. Checked end to end, for kelvorant-tiles' OUT.gf
// and --svg and for kelvorant's --bfile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "output/output_file.h"
#include "support/process.h"
#include "support/tile_texts.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* dominoSystem = "d 0 2\n1 1 (1,1)\n1 2 (1,1)\n2 1 (1,1)\n";
constexpr int nobody = 65534;

// Where the runs happen. As root, whom no file mode stops, the programs run as the
// user nobody; the build may lie below a folder nobody cannot enter (a checkout in
// a 0700 folder), so copies of the programs are run from a folder open to nobody,
// below the first of the candidate bases that nobody can reach. problem: why no
// such place was found (the tests then skip).
struct RunPlace {
    fs::path base;  // the writers' folders are made below it
    fs::path tiles;
    fs::path kelvorant;
    int userId = -1;
    fs::path copies;  // the folder of the copies, removed at the end; empty: none
    std::string problem;

    RunPlace() = default;
    RunPlace(const RunPlace&) = delete;
    RunPlace& operator=(const RunPlace&) = delete;
    ~RunPlace() {
        std::error_code ignored;
        fs::remove_all(copies, ignored);
    }
};

// A fresh folder below the base that every user may enter and write.
fs::path openFolderBelow(const fs::path& base) {
    std::string pattern = (base / "kelvorant-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    fs::permissions(pattern, fs::perms(0777));
    return pattern;
}

// Copies of the programs below the base, and whether nobody can run them there
// (`--version` in a folder made as folderFor makes them); false with *problem.
bool placeCopies(RunPlace& place, const fs::path& base, std::string* problem) {
    place.copies = openFolderBelow(base);
    if (place.copies.empty()) {
        *problem = base.string() + ": cannot make a folder there";
        return false;
    }
    fs::permissions(place.copies, fs::perms(0755));
    place.tiles = place.copies / "kelvorant-tiles";
    place.kelvorant = place.copies / "kelvorant";
    fs::copy_file(tilesGenerator(), place.tiles);
    fs::copy_file(kelvorantExecutable(), place.kelvorant);
    const fs::path trial = openFolderBelow(base);
    ProcessOptions options;
    options.workingDirectory = trial;
    ProcessControls controls;
    controls.userId = nobody;
    for (const fs::path& program : {place.tiles, place.kelvorant}) {
        fs::permissions(program, fs::perms(0755));
        const ProcessResult r = runExecutable(program, "", options, {"--version"}, controls);
        if (r.exitStatus != 0) {
            const std::string said = r.errors.empty() || r.errors.back() != '\n'
                                         ? r.errors
                                         : r.errors.substr(0, r.errors.size() - 1);
            *problem = base.string() + ": " + said;
            fs::remove_all(trial);
            fs::remove_all(place.copies);
            place.copies.clear();
            return false;
        }
    }
    fs::remove_all(trial);
    place.base = base;
    return true;
}

const RunPlace& runPlace() {
    static RunPlace place;
    static bool found = false;
    if (found || !place.problem.empty()) {
        return place;
    }
    if (::geteuid() != 0) {
        place.base = fs::temp_directory_path();
        place.tiles = tilesGenerator();
        place.kelvorant = kelvorantExecutable();
        found = true;
        return place;
    }
    place.userId = nobody;
    std::string problems;
    std::set<fs::path> tried;
    for (const fs::path& base : {fs::temp_directory_path(), fs::path("/tmp"), fs::path("/var/tmp"),
                                 fs::path("/dev/shm")}) {
        std::string problem;
        if (!tried.insert(base).second || !fs::is_directory(base)) {
            continue;
        }
        if (placeCopies(place, base, &problem)) {
            found = true;
            return place;
        }
        problems += "\n  " + problem;
    }
    place.problem =
        "the tests run as root, so they run the programs as the user nobody (65534), whom "
        "file modes stop; nobody cannot run them from any of these folders:" +
        problems +
        "\nRun the tests as an ordinary user, or let nobody reach one of these folders "
        "(or TMPDIR): chmod o+x on it and on every folder above it.";
    return place;
}

// A program and one of the files it writes.
struct Writer {
    const char* name;
    fs::path executable;
    std::string input;  // the file it reads, made in the folder
    std::string inputText;
    std::function<std::vector<std::string>(const std::string& path)> arguments;
    std::string refusal;             // the words before "(reason)" when the output is refused early
    std::string lateFailure;         // and when a write fails
    int lateStatus;                  // the status then
    std::set<std::string> alsoMade;  // files the run makes besides the output
};

std::vector<Writer> writers(const RunPlace& place) {
    return {
        {"kelvorant-tiles OUT.gf",
         place.tiles,
         "tiles.txt",
         dominoes,
         [](const std::string& path) {
             return std::vector<std::string>{"tiles.txt", "3", path};
         },
         ": cannot be written (",
         ": cannot be written (",
         1,
         {}},
        {"kelvorant-tiles --svg",
         place.tiles,
         "tiles.txt",
         dominoes,
         [](const std::string& path) {
             return std::vector<std::string>{"--sample", "4", "--svg", path, "tiles.txt", "3"};
         },
         ": cannot be written (",
         ": cannot be written (",
         1,
         {}},
        {"kelvorant --bfile",
         place.kelvorant,
         "system.gf",
         dominoSystem,
         [](const std::string& path) {
             return std::vector<std::string>{"--exact", "--order",   "6",    "--bfile",
                                             path,      "system.gf", "auto", "res"};
         },
         ": the b-file cannot be written (",
         ": the b-file could not be written (",
         2,
         {"res.se"}},
    };
}

// What happens to the path: written (its text then equals a plain run's), or refused
// with the reason.
struct Target {
    const char* name;
    // Makes what the path names in the folder; returns the path to give.
    std::function<std::string(const fs::path& folder)> prepare;
    std::string reason;  // empty: written
    bool early = true;   // the reason comes before the run (not from a failed write)
    // Checks, after the run, the folder and the text written.
    std::function<void(const fs::path& folder, const std::string& expected)> check;
};

bool isCharacterDevice(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

std::vector<Target> targets(const std::string& input) {
    return {
        {"regular file",
         [](const fs::path& f) {
             writeFile(f / "out", "old\n");
             return "out";
         },
         "", true,
         [](const fs::path& f, const std::string& expected) {
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f / "out")));
             EXPECT_EQ(readFile(f / "out"), expected);
         }},
        {"symbolic link",
         [](const fs::path& f) {
             writeFile(f / "real", "old\n");
             fs::create_symlink("real", f / "out");
             return "out";
         },
         "", true,
         [](const fs::path& f, const std::string& expected) {
             EXPECT_TRUE(fs::is_symlink(f / "out"));
             EXPECT_EQ(readFile(f / "real"), expected);
         }},
        {"dangling symbolic link",
         [](const fs::path& f) {
             fs::create_symlink("made", f / "out");
             return "out";
         },
         "", true,
         [](const fs::path& f, const std::string& expected) {
             EXPECT_TRUE(fs::is_symlink(f / "out"));
             EXPECT_EQ(readFile(f / "made"), expected);
         }},
        {"/dev/null", [](const fs::path&) { return "/dev/null"; }, "", true,
         [](const fs::path&, const std::string&) { EXPECT_TRUE(isCharacterDevice("/dev/null")); }},
        {"/dev/full", [](const fs::path&) { return "/dev/full"; }, "No space left on device", false,
         [](const fs::path&, const std::string&) { EXPECT_TRUE(isCharacterDevice("/dev/full")); }},
        {"the input", [input](const fs::path&) { return input; }, "it is one of the run's inputs",
         true, [](const fs::path&, const std::string&) {}},
        {"the input through a link",
         [input](const fs::path& f) {
             fs::create_symlink(input, f / "out");
             return "out";
         },
         "it is one of the run's inputs", true, [](const fs::path&, const std::string&) {}},
        {"a missing folder", [](const fs::path&) { return "none/out"; },
         "No such file or directory", true, [](const fs::path&, const std::string&) {}},
        {"a read-only folder",
         [](const fs::path& f) {
             fs::create_directory(f / "locked");
             fs::permissions(f / "locked", fs::perms(0555));
             return "locked/out";
         },
         "Permission denied", true, [](const fs::path&, const std::string&) {}},
    };
}

// A folder with the writer's input, open to the unprivileged user the runs take
// when the tests run as root (whom no folder's mode stops).
fs::path folderFor(const Writer& writer) {
    const fs::path folder = openFolderBelow(runPlace().base);
    writeFile(folder / writer.input, writer.inputText);
    fs::permissions(folder / writer.input, fs::perms(0644));
    return folder;
}

ProcessResult runWriter(const Writer& writer, const fs::path& folder, const std::string& path) {
    ProcessOptions options;
    options.workingDirectory = folder;
    ProcessControls controls;
    controls.userId = runPlace().userId;
    return runExecutable(writer.executable, "", options, writer.arguments(path), controls);
}

// What the writer writes to a plain new file.
std::string plainOutput(const Writer& writer) {
    const fs::path folder = folderFor(writer);
    const ProcessResult r = runWriter(writer, folder, "plain");
    EXPECT_EQ(r.exitStatus, 0) << writer.name << ": " << r.errors;
    const std::string text = readFile(folder / "plain");
    EXPECT_FALSE(text.empty()) << writer.name;
    fs::remove_all(folder);
    return text;
}

// The names in the folder (and in its subfolder "locked") that the case did not make.
std::set<std::string> leftOver(const fs::path& folder, const Writer& writer) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (name != writer.input && !writer.alsoMade.count(name) && name != "out" &&
            name != "real" && name != "made" && name != "locked") {
            names.insert(name);
        }
    }
    return names;
}

void checkRefusal(const Writer& writer, const Target& target, const std::string& path,
                  const ProcessResult& r) {
    const std::string words = target.early ? writer.refusal : writer.lateFailure;
    EXPECT_EQ(r.exitStatus, target.early ? 1 : writer.lateStatus);
    EXPECT_NE(r.errors.find(path + words + target.reason + ")"), std::string::npos) << r.errors;
}

TEST(OutputFileTest, EveryProgramWritesEveryKindOfTargetOneWay) {
    const RunPlace& place = runPlace();
    if (!place.problem.empty()) {
        GTEST_SKIP() << place.problem;
    }
    for (const Writer& writer : writers(place)) {
        const std::string expected = plainOutput(writer);
        for (const Target& target : targets(writer.input)) {
            SCOPED_TRACE(std::string(writer.name) + ", " + target.name);
            const fs::path folder = folderFor(writer);
            const std::string path = target.prepare(folder);
            const ProcessResult r = runWriter(writer, folder, path);
            if (target.reason.empty()) {
                EXPECT_EQ(r.exitStatus, 0) << r.errors;
            } else {
                checkRefusal(writer, target, path, r);
            }
            target.check(folder, expected);
            EXPECT_EQ(readFile(folder / writer.input), writer.inputText);
            EXPECT_EQ(leftOver(folder, writer), std::set<std::string>{});
            std::error_code noLockedFolder;
            fs::permissions(folder / "locked", fs::perms(0755), noLockedFolder);
            fs::remove_all(folder);
        }
    }
}

TEST(OutputFileTest, AFifoIsWrittenInPlace) {
    const RunPlace& place = runPlace();
    if (!place.problem.empty()) {
        GTEST_SKIP() << place.problem;
    }
    for (const Writer& writer : writers(place)) {
        SCOPED_TRACE(writer.name);
        const std::string expected = plainOutput(writer);
        const fs::path folder = folderFor(writer);
        const fs::path fifo = folder / "out";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        fs::permissions(fifo, fs::perms(0666));
        // The reader is there first, so the program's open returns at once; its text
        // is far less than the pipe holds, so it never waits for the reading either.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        const ProcessResult r = runWriter(writer, folder, "out");
        std::string received;
        char buffer[4096];
        for (ssize_t got = 0; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(reader);
        EXPECT_EQ(r.exitStatus, 0) << r.errors;
        EXPECT_EQ(received, expected);
        struct stat info {};
        ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        fs::remove_all(folder);
    }
}

TEST(OutputFileTest, AFailedWriteToTheStandardOutputIsAMessageAndStatusOne) {
    const std::vector<std::vector<std::string>> runs = {
        {"--list", "tiles.txt"}, {"--sample", "4", "tiles.txt", "3"},
        {"tiles.txt", "3"},      {"--help"},
        {"--version"},
    };
    const fs::path folder = makeScratchFolder();
    writeFile(folder / "tiles.txt", dominoes);
    ProcessOptions options;
    options.workingDirectory = folder;
    ProcessControls controls;
    controls.standardOutputFile = "/dev/full";
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments.front());
        const ProcessResult r = runExecutable(tilesGenerator(), "", options, arguments, controls);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.errors,
                  "kelvorant-tiles: standard output: cannot be written (No space left on "
                  "device)\n");
    }
    EXPECT_EQ(folderContents(folder), std::set<std::string>{"tiles.txt"});
    fs::remove_all(folder);
}

// kelvorant's command-line form and its --help and --version alike; the results file
// of a run is still appended, as the report was computed.
TEST(OutputFileTest, KelvorantSaysAFailedWriteToTheStandardOutputWithStatusOne) {
    const std::vector<std::vector<std::string>> runs = {
        {"--exact", "domino4.gf", "9", "run"}, {"domino4.gf", "9", "run"}, {"--help"},
        {"--version"},
    };
    const fs::path folder = makeScratchFolder();
    fs::copy_file(fs::path(KELVORANT_EXAMPLES_DIR) / "domino4.gf", folder / "domino4.gf");
    ProcessOptions options;
    options.workingDirectory = folder;
    ProcessControls controls;
    controls.standardOutputFile = "/dev/full";
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments.front());
        const ProcessResult r =
            runExecutable(kelvorantExecutable(), "", options, arguments, controls);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.errors,
                  "kelvorant: standard output: cannot be written (No space left on device)\n");
    }
    EXPECT_TRUE(fs::exists(folder / "run.se"));
    fs::remove_all(folder);
}

TEST(OutputFileTest, AStopWhileWritingLeavesTheOldFileAndNoTemporaryOne) {
    const fs::path folder = makeScratchFolder();
    writeFile(folder / "out", "old\n");
    std::atomic<bool> stop{false};
    OutputFile file;
    std::string problem;
    ASSERT_TRUE(openOutput(file, (folder / "out").string(), {}, &stop, &problem)) << problem;
    ASSERT_TRUE(writeOutput(file, "new", &problem)) << problem;
    EXPECT_EQ(folderContents(folder).size(), 2u);  // out and the temporary file
    stop.store(true);
    EXPECT_FALSE(writeOutput(file, " text\n", &problem));
    EXPECT_EQ(problem, "interrupted");
    EXPECT_FALSE(commitOutput(file, &problem));
    EXPECT_EQ(folderContents(folder), std::set<std::string>{"out"});
    EXPECT_EQ(readFile(folder / "out"), "old\n");
    fs::remove_all(folder);
}

volatile sig_atomic_t terminationSeen = 0;

extern "C" void onTermination(int) {
    terminationSeen = 1;
}

// Without a stop flag the ending signals are held back while the temporary file
// exists; one that comes ends the writing the same way, and is then let come.
TEST(OutputFileTest, AnEndingSignalHeldBackWhileWritingEndsTheWriting) {
    const fs::path folder = makeScratchFolder();
    writeFile(folder / "out", "old\n");
    struct sigaction handler {};
    struct sigaction before {};
    handler.sa_handler = onTermination;
    sigemptyset(&handler.sa_mask);
    ASSERT_EQ(::sigaction(SIGTERM, &handler, &before), 0);
    terminationSeen = 0;
    {
        OutputFile file;
        std::string problem;
        ASSERT_TRUE(openOutput(file, (folder / "out").string(), {}, nullptr, &problem)) << problem;
        ::raise(SIGTERM);  // held back: it waits
        EXPECT_EQ(terminationSeen, 0);
        EXPECT_FALSE(writeOutput(file, "new text\n", &problem));
        EXPECT_EQ(problem, "interrupted");
        EXPECT_EQ(terminationSeen, 1);  // let come once the temporary file was gone
        EXPECT_FALSE(commitOutput(file, &problem));
    }
    ::sigaction(SIGTERM, &before, nullptr);
    EXPECT_EQ(folderContents(folder), std::set<std::string>{"out"});
    EXPECT_EQ(readFile(folder / "out"), "old\n");
    fs::remove_all(folder);
}

}  // namespace
