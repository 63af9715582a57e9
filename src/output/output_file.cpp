#include "output/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace {

constexpr int mostLinks = 40;  // as the kernel's own limit on a path's links

// The most one write call is given: a stop is looked at between two such pieces, so a
// text of a GB is abandoned within a moment of the request, not once it is all out.
constexpr std::size_t writePiece = std::size_t{1} << 20;

bool fail(std::string* problem, const std::string& text) {
    if (problem != nullptr) {
        *problem = text;
    }
    return false;
}

bool failWithError(std::string* problem, int error) {
    return fail(problem, std::strerror(error));
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file that the path's symbolic links lead to, into `target` (the path itself
// when it is no link); it need not exist. False with *problem on a loop.
bool followLinks(const std::string& path, std::string& target, std::string* problem) {
    target = path;
    for (int hop = 0; hop < mostLinks; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::string link(static_cast<std::size_t>(info.st_size) + 256, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0) {
            return failWithError(problem, errno);
        }
        link.resize(static_cast<std::size_t>(length));
        target = !link.empty() && link.front() == '/' ? link : folderOf(target) + link;
    }
    return failWithError(problem, ELOOP);
}

bool isInput(const struct stat& output, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        struct stat info {};
        if (::stat(input.c_str(), &info) == 0 && info.st_dev == output.st_dev &&
            info.st_ino == output.st_ino) {
            return true;
        }
    }
    return false;
}

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds back those of the ending signals that were not held back already.
void holdSignals(OutputFile& file) {
    sigset_t ending;
    sigset_t before;
    sigemptyset(&ending);
    for (int signal : endingSignals) {
        sigaddset(&ending, signal);
    }
    if (::pthread_sigmask(SIG_BLOCK, &ending, &before) != 0) {
        return;
    }
    file.heldSignals.clear();
    for (int signal : endingSignals) {
        if (sigismember(&before, signal) == 0) {
            file.heldSignals.push_back(signal);
        }
    }
}

// Lets the signals held back here come: the temporary file is gone by now.
void releaseSignals(OutputFile& file) {
    if (file.heldSignals.empty()) {
        return;
    }
    sigset_t held;
    sigemptyset(&held);
    for (int signal : file.heldSignals) {
        sigaddset(&held, signal);
    }
    file.heldSignals.clear();
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

// Whether one of the signals this file holds back has come and waits.
bool heldSignalCame(const OutputFile& file) {
    sigset_t waiting;
    if (file.heldSignals.empty() || ::sigpending(&waiting) != 0) {
        return false;
    }
    for (int signal : file.heldSignals) {
        if (sigismember(&waiting, signal) == 1) {
            return true;
        }
    }
    return false;
}

// Whether the writing is to end: the stop flag is set, or a signal held back came
// (which abandonOutput then lets come).
bool stopAsked(const OutputFile& file) {
    return (file.stop != nullptr && file.stop->load()) || heldSignalCame(file);
}

// A new file ".NAME.XXXXXX" beside the target, with the mode a new file gets (the
// umask applied by open itself).
bool createTemporary(OutputFile& file, std::string* problem) {
    const std::size_t slash = file.target.rfind('/');
    const std::string base =
        slash == std::string::npos ? file.target : file.target.substr(slash + 1);
    std::mt19937_64 random(static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            folderOf(file.target) + "." + base + "." + std::to_string(random() % 1000000000);
        const int descriptor =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (descriptor >= 0) {
            file.temporary = name;
            file.descriptor = descriptor;
            file.ownDescriptor = true;
            return true;
        }
        if (errno != EEXIST) {
            return failWithError(problem, errno);
        }
    }
    return failWithError(problem, EEXIST);
}

// A file that is not a regular one (a device, a FIFO): opened as it is. Ctrl-C while
// a FIFO waits for its reader ends the wait when a stop flag is given.
bool openInPlace(OutputFile& file, std::string* problem) {
    for (;;) {
        const int descriptor = ::open(file.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (descriptor >= 0) {
            file.descriptor = descriptor;
            file.ownDescriptor = true;
            return true;
        }
        if (errno != EINTR) {
            return failWithError(problem, errno);
        }
        if (stopAsked(file)) {
            return fail(problem, "interrupted");
        }
    }
}

// A regular file, or one that does not exist yet: a temporary file beside it, given
// the existing file's permissions.
bool openReplacement(OutputFile& file, std::string* problem) {
    if (!followLinks(file.path, file.target, problem)) {
        return false;
    }
    if (file.stop == nullptr) {
        holdSignals(file);
    }
    if (!createTemporary(file, problem)) {
        releaseSignals(file);
        return false;
    }
    struct stat existing {};
    if (::stat(file.target.c_str(), &existing) == 0) {
        ::fchmod(file.descriptor, existing.st_mode & 07777);
    }
    return true;
}

// What openOutput finds at the path: false with *problem when it cannot be written
// there at all; *inPlace when it is written as it is.
bool examinePath(const std::string& path, const std::vector<std::string>& inputs, bool* inPlace,
                 std::string* problem) {
    struct stat info {};
    *inPlace = false;
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || failWithError(problem, errno);
    }
    if (isInput(info, inputs)) {
        return fail(problem, "it is one of the run's inputs");
    }
    if (S_ISDIR(info.st_mode)) {
        return failWithError(problem, EISDIR);
    }
    *inPlace = !S_ISREG(info.st_mode);
    return true;
}

// The folder that holds the path, flushed to the disk so that a rename in it lasts
// (nothing is done where it cannot be opened).
void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

OutputFile::~OutputFile() {
    abandonOutput(*this);
}

bool openOutput(OutputFile& file, const std::string& path, const std::vector<std::string>& inputs,
                const std::atomic<bool>* stop, std::string* problem) {
    file.path = path;
    file.target = path;
    file.stop = stop;
    bool inPlace = false;
    if (!examinePath(path, inputs, &inPlace, problem)) {
        return false;
    }
    return inPlace ? openInPlace(file, problem) : openReplacement(file, problem);
}

void openStandardOutput(OutputFile& file, const std::atomic<bool>* stop) {
    file.path = "standard output";
    file.target.clear();
    file.descriptor = STDOUT_FILENO;
    file.ownDescriptor = false;
    file.stop = stop;
}

bool writeOutput(OutputFile& file, std::string_view bytes, std::string* problem) {
    while (!bytes.empty() && !file.failed) {
        if (stopAsked(file)) {
            abandonOutput(file);
            return fail(problem, "interrupted");
        }
        const ssize_t count =
            ::write(file.descriptor, bytes.data(), std::min(bytes.size(), writePiece));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            const int error = count == 0 ? EIO : errno;
            abandonOutput(file);
            return failWithError(problem, error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return !file.failed || fail(problem, "an earlier write failed");
}

bool commitOutput(OutputFile& file, std::string* problem) {
    if (file.failed || file.descriptor < 0) {
        abandonOutput(file);
        return fail(problem, "an earlier write failed");
    }
    if (!file.ownDescriptor) {
        return true;
    }
    if (stopAsked(file)) {
        abandonOutput(file);
        return fail(problem, "interrupted");
    }
    // No fsync unless durable: the rename already shows readers the old file or the
    // whole new one, and a system of tens of MB would wait longer for the disk than it
    // took to make.
    const bool replacing = !file.temporary.empty();
    if (file.durable && replacing && ::fsync(file.descriptor) != 0) {
        const int error = errno;
        abandonOutput(file);
        return failWithError(problem, error);
    }
    if (::close(file.descriptor) != 0) {
        const int error = errno;
        file.descriptor = -1;
        abandonOutput(file);
        return failWithError(problem, error);
    }
    file.descriptor = -1;
    if (replacing && ::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        const int error = errno;
        abandonOutput(file);
        return failWithError(problem, error);
    }
    file.temporary.clear();
    if (file.durable && replacing) {
        syncFolderOf(file.target);
    }
    releaseSignals(file);
    return true;
}

void abandonOutput(OutputFile& file) {
    if (file.ownDescriptor && file.descriptor >= 0) {
        ::close(file.descriptor);
    }
    file.descriptor = file.ownDescriptor ? -1 : file.descriptor;
    file.failed = true;
    if (!file.temporary.empty()) {
        ::unlink(file.temporary.c_str());
        file.temporary.clear();
    }
    releaseSignals(file);
}

bool writeWholeOutput(const std::string& path, std::string_view text,
                      const std::vector<std::string>& inputs, const std::atomic<bool>* stop,
                      std::string* problem) {
    OutputFile file;
    return openOutput(file, path, inputs, stop, problem) && writeOutput(file, text, problem) &&
           commitOutput(file, problem);
}

bool writeDurableOutput(const std::string& path, std::string_view text,
                        const std::vector<std::string>& inputs, std::string* problem) {
    OutputFile file;
    if (!openOutput(file, path, inputs, nullptr, problem)) {
        return false;
    }
    file.durable = true;
    return writeOutput(file, text, problem) && commitOutput(file, problem);
}

bool canWriteOutput(const std::string& path, const std::vector<std::string>& inputs,
                    std::string* problem) {
    bool inPlace = false;
    if (!examinePath(path, inputs, &inPlace, problem)) {
        return false;
    }
    if (inPlace) {
        return ::access(path.c_str(), W_OK) == 0 || failWithError(problem, errno);
    }
    OutputFile file;
    file.path = path;
    return openReplacement(file, problem);  // the holder removes the temporary file
}
