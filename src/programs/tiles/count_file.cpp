/*
 * Reads a whole file into a string, turning a missing path, a folder or a failed read into a fault
 * that names the path.
 */
#include "programs/tiles/count_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

bool readCountFile(const std::string& path, std::string* text, CountFault* fault) {
    struct stat info {};
    // The record starts zeroed, so after a failed stat the folder test is false and the message
    // takes errno's text.
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        *fault = {countFaultStatus, path + ": cannot be read (" +
                                        (S_ISDIR(info.st_mode) ? std::string("it is a folder")
                                                               : std::strerror(errno)) +
                                        ")"};
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed open sets failbit without eofbit and is caught here, while an empty file passes
    // with an empty text.
    if (!in.good() && !in.eof()) {
        *fault = {countFaultStatus, path + ": cannot be read"};
        return false;
    }
    return true;
}

