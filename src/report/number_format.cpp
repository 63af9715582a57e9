/*
 * Formats numbers with snprintf, independent of the C library's exponent width, and computes the
 * exponent of w in wrapping 32-bit arithmetic.
 */
#include "report/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string formatCoefficient(double coefficient) {
    if (std::isnan(coefficient)) {
        return "nan";
    }
    if (std::isinf(coefficient)) {
        return coefficient > 0 ? "inf" : "-inf";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.6e", coefficient);
    // The C library writes at least two exponent digits; the report always has three.
    std::string result(text);
    std::size_t mark = result.find('e');
    // Skips the 'e' and the sign: 1.500000e-07 gives "07", padded to "007". NaN and infinities
    // returned earlier, as their text has no 'e'.
    std::string digits = result.substr(mark + 2);
    while (digits.size() < 3) {
        digits.insert(digits.begin(), '0');
    }
    return result.substr(0, mark + 2) + digits;
}

std::string formatSeconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%4.3f", seconds);
    return text;
}

std::int32_t wExponent(std::int32_t factor, std::int32_t n) {
    // Unsigned multiplication wraps where signed overflow would be undefined: 65536 * 32768
    // becomes -2147483648, and the result -536870912.
    auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(factor) *
                                             static_cast<std::uint32_t>(n));
    return product / 4;
}
