/*
 * Message text is built in fresh strings, the shorter forms delegating to the fuller ones.
 */
#include "runtime/figure_text.h"

std::string countOf(std::uint64_t count, const std::string& noun) {
    return countOf(count, noun, noun + "s");
}

std::string countOf(std::uint64_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::uint64_t mebibytesAbove(std::uint64_t bytes) {
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    // Rounding up after the division cannot overflow near 2^64; 2^20 + 1 bytes give 1 + 1 = 2.
    return bytes / mebibyte + (bytes % mebibyte != 0 ? 1 : 0);
}

std::string mebibytesText(std::uint64_t bytes) {
    return std::to_string(mebibytesAbove(bytes)) + " MiB";
}
