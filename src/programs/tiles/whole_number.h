// The whole numbers of kelvorant-tiles' option values and arguments.
#pragma once

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

// The whole text as one integer of the type (decimal digits, a '-' where the type is
// signed), without a blank, sign or trailing character it does not take; false when
// the text is empty, malformed or out of the type's range.
template <class Integer>
bool parseWhole(const char* text, Integer& value) {
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc{} && at == end && *text != '\0';
}

// A whole number from least to most, converted into *to; false with *problem
// "WHAT 'TEXT' is not a whole number from LEAST to MOST".
template <class Number>
bool takeWholeFromTo(const std::string& what, const char* text, long least, long most, Number* to,
                     std::string* problem) {
    long number = 0;
    if (!parseWhole(text, number) || number < least || number > most) {
        *problem = what + " '" + text + "' is not a whole number from " + std::to_string(least) +
                   " to " + std::to_string(most);
        return false;
    }
    *to = static_cast<Number>(number);
    return true;
}
