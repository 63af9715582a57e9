/*
 * Passes console text and answer words through two replaceable stream pointers. The streams are
 * not owned, so a redirected one must outlive its use here. writeToDescriptor ignores both
 * pointers.
 */
#include "driver/console.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace {

std::ostream* consoleOut = &std::cout;
std::istream* consoleIn = &std::cin;

}  // namespace

void consoleWrite(std::string_view text) {
    consoleOut->write(text.data(), static_cast<std::streamsize>(text.size()));
    consoleOut->flush();
}

bool readAnswerWord(std::string& word) {
    word.clear();
    return static_cast<bool>(*consoleIn >> word);
}

void writeToDescriptor(int descriptor, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(descriptor, text.data(), text.size());
        // An interrupted call is repeated with the same text; any other error, or a zero result,
        // ends the loop with the rest unwritten.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void setConsoleOutput(std::ostream* out) {
    consoleOut = out != nullptr ? out : &std::cout;
}

void setConsoleInput(std::istream* in) {
    consoleIn = in != nullptr ? in : &std::cin;
}
