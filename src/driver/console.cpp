#include "driver/console.h"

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

void setConsoleOutput(std::ostream* out) {
    consoleOut = out != nullptr ? out : &std::cout;
}

void setConsoleInput(std::istream* in) {
    consoleIn = in != nullptr ? in : &std::cin;
}
