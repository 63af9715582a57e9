/*
 * Reads the input files of a run, tries its outputs in advance and words the faults of both. The
 * functions that build a fault return false, so a caller can fill the fault and fail in one
 * expression. readTileFileSet goes through readWholeFile and then the tile library, and whichever
 * of them fails supplies the message.
 */
#include "programs/tiles/tiles_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "output/output_file.h"

namespace {

bool cannotBeRead(const std::string& path, const std::string& reason, TilesFault* fault) {
    *fault = {tilesFaultStatus, path + ": cannot be read (" + reason + ")"};
    return false;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string* text, TilesFault* fault) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return cannotBeRead(path, std::strerror(errno), fault);
    }
    // Tested beforehand because on Linux fopen can open a folder for reading, and the failure
    // would only come at the first read.
    if (S_ISDIR(info.st_mode)) {
        return cannotBeRead(path, "it is a folder", fault);
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               std::fclose);
    if (!file) {
        return cannotBeRead(path, std::strerror(errno), fault);
    }
    char buffer[1 << 16];
    std::size_t count = 0;
    // Cleared so that a value left by an earlier call is not reported as the cause of a read
    // error; if it is still 0 after one, EIO stands in.
    errno = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // Appends without clearing, so *text should be empty on entry if it is to hold this file
        // alone.
        text->append(buffer, count);
    }
    if (std::ferror(file.get()) != 0) {
        return cannotBeRead(path, std::strerror(errno != 0 ? errno : EIO), fault);
    }
    return true;
}


bool readTileFileSet(const TilesArguments& a, TileSet* set, TilesFault* fault) {
    std::string text;
    if (!readWholeFile(a.tilePath, &text, fault)) {
        return false;
    }
    TileFault tileFault;
    // The right side runs only when parsing failed; it fills the fault and yields the false that
    // is returned.
    return readTileSet(text, a.flags, *set, &tileFault) ||
           tileFileFault(a.tilePath, tileFault, fault);
}

bool tileFileFault(const std::string& path, const TileFault& tileFault, TilesFault* fault) {
    const std::string line = tileFault.line > 0 ? ": line " + std::to_string(tileFault.line) : "";
    *fault = {tilesFaultStatus, path + line + ": " + tileFault.problem};
    return false;
}

bool outputFault(const std::string& path, const std::string& reason, TilesFault* fault) {
    *fault = {tilesFaultStatus, path + ": cannot be written (" + reason + ")"};
    return false;
}

std::vector<std::string> inputsOf(const TilesArguments& a) {
    std::vector<std::string> inputs{a.tilePath};
    if (!a.boardPath.empty()) {
        inputs.push_back(a.boardPath);
    }
    return inputs;
}

bool outputsWritable(const TilesArguments& a, TilesFault* fault) {
    std::string reason;
    // The first output that fails ends the check, and an empty path means that the output was not
    // asked for.
    for (const std::string* path : {&a.outputPath, &a.bfilePath, &a.svgPath}) {
        if (!path->empty() && !canWriteOutput(*path, inputsOf(a), &reason)) {
            return outputFault(*path, reason, fault);
        }
    }
    // Tried apart from the others because its failure counts as a usage error, with another status
    // and the flag in the message.
    if (!a.checkpointPath.empty() && !canWriteOutput(a.checkpointPath, {a.tilePath}, &reason)) {
        *fault = {usageErrorStatus,
                  "--checkpoint " + a.checkpointPath + ": cannot be written (" + reason + ")"};
        return false;
    }
    return true;
}
