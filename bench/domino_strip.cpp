// kelvorant-domino: writes the ".gf" system of the domino tilings of a strip
// of width w, built column by column with the transfer-matrix method; with
// --monomers, of its monomer-dimer tilings (every cell may also be covered by
// a square of its own).
//
// A state is the bitmask of the cells of the current column that are already
// covered by horizontal dominoes protruding from the previous column.  From
// state s the strip moves to state s' (the cells protruding into the next
// column) when s' is disjoint from s and the cells in neither s nor s' pair up
// into vertical dominoes.  Every column step is weighted t, so x1 (the empty
// state) becomes the series sum_n T(w, n) t^n, T(w, n) being the number of
// domino tilings of the w x n rectangle.  With monomers every state is
// reachable (2^w unknowns) and several fillings may lead from s to s': the
// entry's coefficient is their number, c*t.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMinWidth = 1;
constexpr int kMaxWidth = 20;

using Mask = std::uint32_t;

struct Transitions {
    std::vector<Mask> states;               // state of each unknown, BFS order
    std::vector<std::vector<int>> targets;  // 0-based target unknowns per row
    std::vector<std::vector<int>> counts;   // fillings leading to each target
    std::size_t recordCount = 0;
};

// Collects every s' reachable from s by filling the column from cell `cell`
// upwards; `next` holds the protruding cells chosen so far.
void collectSuccessors(int width, bool monomers, Mask s, int cell, Mask next,
                       std::vector<Mask>& out) {
    if (cell == width) {
        out.push_back(next);
        return;
    }
    const Mask bit = Mask{1} << cell;
    if ((s & bit) != 0) {
        collectSuccessors(width, monomers, s, cell + 1, next, out);
        return;
    }
    collectSuccessors(width, monomers, s, cell + 1, next | bit, out);
    if (monomers)
        collectSuccessors(width, monomers, s, cell + 1, next, out);
    const Mask above = bit << 1;
    if (cell + 1 < width && (s & above) == 0)
        collectSuccessors(width, monomers, s, cell + 2, next, out);
}

std::vector<Mask> successors(int width, bool monomers, Mask s) {
    std::vector<Mask> out;
    collectSuccessors(width, monomers, s, 0, 0, out);
    return out;
}

// Breadth-first search from the empty state; the empty state is unknown 1.
Transitions buildTransitions(int width, bool monomers) {
    Transitions tr;
    std::unordered_map<Mask, int> index;
    std::deque<Mask> queue{0};
    index.emplace(0, 0);
    tr.states.push_back(0);
    std::vector<std::vector<Mask>> succ;
    while (!queue.empty()) {
        const Mask s = queue.front();
        queue.pop_front();
        succ.push_back(successors(width, monomers, s));
        for (Mask n : succ.back()) {
            if (index.emplace(n, static_cast<int>(tr.states.size())).second) {
                tr.states.push_back(n);
                queue.push_back(n);
            }
        }
    }
    tr.targets.resize(succ.size());
    tr.counts.resize(succ.size());
    for (std::size_t i = 0; i < succ.size(); ++i) {
        std::vector<int> all;
        for (Mask n : succ[i])
            all.push_back(index.at(n));
        std::sort(all.begin(), all.end());
        for (int j : all) {
            if (!tr.targets[i].empty() && tr.targets[i].back() == j) {
                ++tr.counts[i].back();
            } else {
                tr.targets[i].push_back(j);
                tr.counts[i].push_back(1);
            }
        }
        tr.recordCount += tr.targets[i].size();
    }
    return tr;
}

bool writeSystem(std::FILE* out, const Transitions& tr) {
    std::fprintf(out, "d 0 %zu\n", tr.states.size());
    for (std::size_t i = 0; i < tr.targets.size(); ++i)
        for (std::size_t k = 0; k < tr.targets[i].size(); ++k)
            std::fprintf(out, "%zu %d (1,%d)\n", i + 1, tr.targets[i][k] + 1, tr.counts[i][k]);
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}

bool parseWidth(std::string_view text, int& width) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, width);
    return ec == std::errc{} && ptr == end && width >= kMinWidth && width <= kMaxWidth;
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--monomers] WIDTH [OUTPUT.gf]\n"
                 "  WIDTH: strip width, an integer from %d to %d\n"
                 "  OUTPUT.gf: file to write (standard output when omitted)\n",
                 program, kMinWidth, kMaxWidth);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argv[0];
    const bool monomers = argc > 1 && std::string_view(argv[1]) == "--monomers";
    if (monomers) {
        --argc;
        ++argv;
    }
    int width = 0;
    if (argc < 2 || argc > 3 || !parseWidth(argv[1], width))
        return usage(program);
    const Transitions tr = buildTransitions(width, monomers);
    std::FILE* out = argc == 3 ? std::fopen(argv[2], "w") : stdout;
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot open %s for writing\n", program, argv[2]);
        return 1;
    }
    const bool ok = writeSystem(out, tr);
    if (out != stdout && std::fclose(out) != 0)
        return 1;
    if (!ok) {
        std::fprintf(stderr, "%s: write error\n", program);
        return 1;
    }
    std::fprintf(stderr, "width %d: %zu unknowns, %zu records\n", width, tr.states.size(),
                 tr.recordCount);
    return 0;
}
