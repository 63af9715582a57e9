// The one way the programs write a file. A regular file (or the regular file a
// symbolic link names, the link kept) is written to a temporary file in its folder
// and renamed over it when complete, so that the name holds either the whole new
// text or what it held before; a device or a FIFO is written in place; the standard
// output is written as it is. A path that is one of the run's inputs is refused.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

// A file being written. The holder closes its descriptor and removes its temporary
// file unless commitOutput has renamed it.
struct OutputFile {
    std::string path;       // as given: what messages name
    std::string target;     // the file replaced: path, or what its symbolic links name
    std::string temporary;  // beside target; empty when written in place
    int descriptor = -1;
    bool ownDescriptor = false;  // false for the standard output
    // Writing ends with "interrupted" once this holds true (null: never), looked at
    // before every piece of at most a MB and before the rename. Without a stop flag
    // the signals that end a program (SIGINT, SIGTERM, SIGHUP) are held back while
    // the temporary file exists: one that comes ends the writing the same way, the
    // temporary file removed, and is then let come; after the rename they come as
    // they would.
    const std::atomic<bool>* stop = nullptr;
    std::vector<int> heldSignals;  // the signals held back by this file, to let come
    bool failed = false;           // a write has failed: commitOutput will not rename
    // commitOutput flushes the temporary file to the disk before the rename, and the
    // folder after it, so that a power cut leaves the old file or the whole new one.
    bool durable = false;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Opens the path for writing into `file` (which must be fresh). inputs: the files the
// run reads; a path that names one of them (the same file, links followed) is
// refused. stop: see OutputFile. False with *problem, e.g. "No such file or
// directory" or "it is one of the run's inputs", leaving nothing behind.
bool openOutput(OutputFile& file, const std::string& path, const std::vector<std::string>& inputs,
                const std::atomic<bool>* stop, std::string* problem);

// The standard output as an OutputFile, written in place and never closed.
void openStandardOutput(OutputFile& file, const std::atomic<bool>* stop);

// Appends the bytes, a piece of at most a MB at a time, the stop looked at before
// each. False with *problem (the system's text, or "interrupted"); the file is then
// abandoned: its temporary file removed, commitOutput refused.
bool writeOutput(OutputFile& file, std::string_view bytes, std::string* problem);

// Completes the file: closes it (a fault the close reports, such as a full disk seen
// late, is a failure) and renames the temporary file over the target. False with
// *problem, and nothing left behind, when that fails or an earlier write did, or when
// the stop has come by then ("interrupted"): once it returns true the file is whole.
bool commitOutput(OutputFile& file, std::string* problem);

// Removes the temporary file and closes the descriptor; the target keeps what it held.
void abandonOutput(OutputFile& file);

// openOutput, one writeOutput and commitOutput.
bool writeWholeOutput(const std::string& path, std::string_view text,
                      const std::vector<std::string>& inputs, const std::atomic<bool>* stop,
                      std::string* problem);

// writeWholeOutput of a file that must survive a power cut: flushed to the disk before
// and after the rename (see OutputFile::durable).
bool writeDurableOutput(const std::string& path, std::string_view text,
                        const std::vector<std::string>& inputs, std::string* problem);

// Whether the file could be opened for writing now (what openOutput would refuse),
// without creating or changing anything; false with *problem.
bool canWriteOutput(const std::string& path, const std::vector<std::string>& inputs,
                    std::string* problem);
