/*
 * Sends text through three replaceable stream pointers, and also straight to a descriptor without
 * using the streams. The first failed console write is remembered until the process ends, so a
 * caller can ask once after many writes.
 */
#include "runtime/console.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>

namespace {

std::ostream* consoleOut = &std::cout;
std::istream* consoleIn = &std::cin;
std::ostream* errorOut = &std::cerr;
int firstWriteError = 0;

}  // namespace

void consoleWrite(std::string_view text) {
    // Cleared first, so that an old error number is not taken for this write's; a stream that
    // fails without setting errno counts as EIO.
    errno = 0;
    consoleOut->write(text.data(), static_cast<std::streamsize>(text.size()));
    consoleOut->flush();
    if (!consoleOut->good() && firstWriteError == 0) {
        firstWriteError = errno != 0 ? errno : EIO;
    }
}

int consoleWriteError() { return firstWriteError; }

void errorWrite(std::string_view text) {
    std::string line = "kelvorant: ";
    line.append(text).append(1, '\n');
    errorOut->write(line.data(), static_cast<std::streamsize>(line.size()));
    errorOut->flush();
}

bool readAnswerWord(std::string& word) {
    word.clear();
    return static_cast<bool>(*consoleIn >> word);
}

void writeToDescriptor(int descriptor, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(descriptor, text.data(), text.size());
        // An interrupted write sent nothing, so the same text is tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        // After a short write only the unsent rest remains.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void setConsoleOutput(std::ostream* out) {
    consoleOut = out != nullptr ? out : &std::cout;
}

void setConsoleInput(std::istream* in) {
    consoleIn = in != nullptr ? in : &std::cin;
}

void setErrorOutput(std::ostream* errors) {
    errorOut = errors != nullptr ? errors : &std::cerr;
}
