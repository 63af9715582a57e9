/*
 * Turns a transfer system into its .gf text, and can work out the length of that text by
 * arithmetic alone. The size is checked before anything is written; after that the records run row
 * by row through one buffer that empties into the sink in large pieces. A refusal is remembered
 * with the buffer, and the writing loops test it to end early. The counting functions mirror the
 * writing ones byte for byte, so a change of format has to be made in both.
 */
#include "tiles/gf_writer.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace {

constexpr std::int64_t largestGroup = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t pieceBytes = 1 << 16;

// Text gathered in a buffer and handed to the sink in large pieces; once the sink
// has refused a piece, nothing more is handed on.
struct GfText {
    // Held by reference, so the function object has to outlive the GfText.
    const std::function<bool(std::string_view)>& sink;
    std::string buffer;
    bool refused = false;
};

bool flushText(GfText& text) {
    if (!text.refused && !text.buffer.empty()) {
        text.refused = !text.sink(text.buffer);
    }
    // Cleared even after a refusal, so the buffer cannot go on growing while the callers wind
    // down.
    text.buffer.clear();
    return !text.refused;
}

void addText(GfText& text, std::string_view piece) {
    text.buffer.append(piece);
    if (text.buffer.size() >= pieceBytes) {
        flushText(text);
    }
}

void addNumber(GfText& text, std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so the conversion fits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    addText(text, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

std::uint64_t magnitude(std::int64_t value) {
    // Negating in unsigned arithmetic gives 2^63 for the least 64-bit value, whose signed negation
    // would overflow.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

std::uint64_t digitCount(std::uint64_t value) {
    std::uint64_t digits = 1;
    for (; value >= 10; value /= 10) {
        ++digits;
    }
    return digits;
}

// Groups of at most largestGroup, the last one taking what is left.
void addToken(GfText& text, std::int64_t coefficient) {
    const std::string_view sign = coefficient < 0 ? "-" : "";
    std::uint64_t rest = magnitude(coefficient);
    // The body runs once even for 0, which gives "(1,0)". Each group repeats the sign: -2147483650
    // becomes "(1,-2147483647)(1,-3)".
    do {
        const std::uint64_t group = std::min<std::uint64_t>(rest, largestGroup);
        addText(text, "(1,");
        addText(text, sign);
        addNumber(text, group);
        addText(text, ")");
        rest -= group;
    } while (rest > 0 && !text.refused);
}

std::uint64_t tokenBytes(std::int64_t coefficient) {
    const std::uint64_t sign = coefficient < 0 ? 1 : 0;
    const std::uint64_t whole = magnitude(coefficient) / largestGroup;
    const std::uint64_t rest = magnitude(coefficient) % largestGroup;
    // The 4 is "(1," and ")". For -2147483650 the full group takes 4 + 1 + 10 = 15 bytes and the
    // rest, 3, takes 4 + 1 + 1 = 6, so 21 in all.
    const std::uint64_t fullGroups = whole * (4 + sign + digitCount(largestGroup));
    return fullGroups + (rest != 0 || whole == 0 ? 4 + sign + digitCount(rest) : 0);
}

void addRecord(GfText& text, std::size_t row, std::uint64_t column, std::int64_t coefficient) {
    addNumber(text, row + 1);
    addText(text, " ");
    addNumber(text, column + 1);
    addText(text, " ");
    addToken(text, coefficient);
    addText(text, "\n");
}

}  // namespace

std::uint64_t gfByteCount(const TransferSystem& system) {
    std::uint64_t bytes = 5 + digitCount(system.states.size());  // "d 0 N\n"
    for (std::size_t i = 0; i < system.states.size(); ++i) {
        const std::size_t begin = system.rowStart[i], end = system.rowStart[i + 1];
        if (begin == end) {
            bytes += 2 * digitCount(i + 1) + 8;  // "i i (1,0)\n"
        }
        for (std::size_t k = begin; k < end; ++k) {
            bytes += digitCount(i + 1) + digitCount(std::uint64_t{system.columns[k]} + 1) + 3 +
                     tokenBytes(system.coefficients[k]);
        }
    }
    return bytes;
}

bool checkGfSize(const TransferSystem& system, TileFault* fault) {
    const std::uint64_t bytes = gfByteCount(system);
    if (bytes > largestGfBytes) {
        return tileFault(fault, 0,
                         "the system's .gf file would take " + std::to_string(bytes) +
                             " bytes, more than the limit of 2^30 (1 GiB)");
    }
    return true;
}

bool writeGf(const TransferSystem& system, const std::function<bool(std::string_view)>& sink,
             TileFault* fault) {
    if (!checkGfSize(system, fault)) {
        return false;
    }
    GfText text{sink, {}, false};
    // A piece goes out once it reaches pieceBytes and each addition is shorter than 64 bytes, so
    // the buffer need not reallocate.
    text.buffer.reserve(pieceBytes + 64);
    addText(text, "d 0 ");
    addNumber(text, system.states.size());
    addText(text, "\n");
    for (std::size_t i = 0; i < system.states.size() && !text.refused; ++i) {
        const std::size_t begin = system.rowStart[i], end = system.rowStart[i + 1];
        // A row without coefficients gets a zero on its diagonal; gfByteCount adds the same bytes
        // for it.
        if (begin == end) {
            addRecord(text, i, i, 0);
        }
        for (std::size_t k = begin; k < end && !text.refused; ++k) {
            addRecord(text, i, system.columns[k], system.coefficients[k]);
        }
    }
    // Hands on the last partial piece, and also reports a refusal from earlier in the loop.
    if (!flushText(text)) {
        return tileFault(fault, 0, "");
    }
    return true;
}

bool gfText(const TransferSystem& system, std::string& text, TileFault* fault) {
    std::string whole;
    const auto append = [&whole](std::string_view piece) {
        whole.append(piece);
        return true;
    };
    if (!writeGf(system, append, fault)) {
        return false;
    }
    text = std::move(whole);
    return true;
}

std::string coefficientToken(std::int64_t coefficient) {
    std::string token;
    const std::function<bool(std::string_view)> sink = [&token](std::string_view piece) {
        token.append(piece);
        return true;
    };
    GfText text{sink, {}, false};
    addToken(text, coefficient);
    // A short token does not fill a piece, so without this flush it would stay in the buffer.
    flushText(text);
    return token;
}
