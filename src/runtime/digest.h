// A 64-bit FNV-1a digest of words and bytes, for telling whether two runs, or a run and
// a file, describe the same thing (not a defence against forgery).
#pragma once

#include <cstdint>
#include <string_view>

struct Digest {
    std::uint64_t hash = 14695981039346656037ull;

    void mixByte(unsigned char byte) { hash = (hash ^ byte) * 1099511628211ull; }
    // The word's eight bytes, least significant first, whatever the machine's order.
    void mix(std::uint64_t value) {
        for (int byte = 0; byte < 8; ++byte) {
            mixByte(static_cast<unsigned char>((value >> (8 * byte)) & 0xff));
        }
    }
    void mix(std::string_view text) {
        mix(text.size());
        for (char c : text) {
            mixByte(static_cast<unsigned char>(c));
        }
    }
};
