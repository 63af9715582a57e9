// kelvorant-monomer-dimer: writes the ".gf" system of the monomer-dimer tilings of a
// strip of width w (1×1 squares and dominoes in both directions), column by column.
//
// A state is the bitmask of the cells of the current column already covered by
// horizontal dominoes from the previous column. Each free cell takes a square, a
// vertical domino with the free cell above it, or a horizontal domino into the next
// column. Every column step is weighted t; the coefficient of an entry counts the
// fillings that lead from one state to the other, so x1 (the empty state) is
// sum_n M(w, n) t^n, M(w, n) the number of monomer-dimer tilings of the w × n rectangle.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace {

using Mask = std::uint32_t;

void collect(int width, Mask s, int cell, Mask next, std::map<Mask, long>& out) {
    if (cell == width) {
        ++out[next];
        return;
    }
    const Mask bit = Mask{1} << cell;
    if ((s & bit) != 0) {
        collect(width, s, cell + 1, next, out);
        return;
    }
    collect(width, s, cell + 1, next, out);        // a square
    collect(width, s, cell + 1, next | bit, out);  // a horizontal domino
    if (cell + 1 < width && (s & (bit << 1)) == 0) {
        collect(width, s, cell + 2, next, out);  // a vertical domino
    }
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    if (argc < 2 || argc > 3 ||
        std::from_chars(argv[1], argv[1] + std::string_view(argv[1]).size(), width).ec !=
            std::errc{} ||
        width < 1 || width > 16) {
        std::fprintf(stderr, "usage: %s WIDTH [OUTPUT.gf]  (WIDTH from 1 to 16)\n", argv[0]);
        return 2;
    }
    std::FILE* out = argc == 3 ? std::fopen(argv[2], "w") : stdout;
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot open %s for writing\n", argv[0], argv[2]);
        return 1;
    }
    // Every state is reachable from the empty one and back; unknown s + 1 is state s.
    const Mask states = Mask{1} << width;
    std::size_t records = 0;
    std::fprintf(out, "d 0 %u\n", states);
    for (Mask s = 0; s < states; ++s) {
        std::map<Mask, long> targets;
        collect(width, s, 0, 0, targets);
        for (const auto& [target, count] : targets) {
            std::fprintf(out, "%u %u (1,%ld)\n", s + 1, target + 1, count);
            ++records;
        }
    }
    bool ok = std::fflush(out) == 0 && std::ferror(out) == 0;
    if (out != stdout && std::fclose(out) != 0) {
        ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "%s: write error\n", argv[0]);
        return 1;
    }
    std::fprintf(stderr, "width %d: %u unknowns, %zu records\n", width, states, records);
    return 0;
}
