// The whole numbers of kelvorant-tiles' option values and arguments.
#pragma once

#include <charconv>
#include <cstring>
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
