// The tests' program runner: a program that cannot be started says why, with the
// errno, instead of ending with a bare status.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

struct StartCase {
    const char* name;
    fs::path executable;        // relative to the scratch folder
    fs::path workingDirectory;  // likewise
    int exitStatus;
    std::string message;  // after "runExecutable: ", SCRATCH for the scratch folder
};

std::string withFolder(std::string text, const fs::path& folder) {
    const std::string mark = "SCRATCH";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), folder.string());
    }
    return text;
}

TEST(ProcessTest, AProgramThatCannotStartSaysWhyWithTheErrno) {
    const std::vector<StartCase> cases = {
        {"a missing executable", "missing", ".", 127,
         "cannot execute SCRATCH/missing: No such file or directory (errno 2)\n"},
        // No execute bit at all stops the superuser too.
        {"a file that is not executable", "plain", ".", 127,
         "cannot execute SCRATCH/plain: Permission denied (errno 13)\n"},
        {"a missing working folder", "plain", "nowhere", 126,
         "cannot enter SCRATCH/nowhere: No such file or directory (errno 2)\n"},
    };
    const fs::path folder = makeScratchFolder();
    writeFile(folder / "plain", "#!/bin/sh\n");
    fs::permissions(folder / "plain", fs::perms(0644));
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessOptions options;
        options.workingDirectory = folder / c.workingDirectory;
        const ProcessResult r = runExecutable(folder / c.executable, "", options);
        EXPECT_EQ(r.exitStatus, c.exitStatus);
        EXPECT_EQ(r.errors, "runExecutable: " + withFolder(c.message, folder));
    }
    fs::remove_all(folder);
}

}  // namespace
