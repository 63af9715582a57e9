// kelvorant-random-rows: writes a ".gf" system whose rows are long, for the
// benchmarks: UNKNOWNS rows, each drawing DRAWS columns uniformly at random
// (with replacement, so a row keeps slightly fewer distinct columns than
// DRAWS), every entry the one-term coefficient t.  The same arguments give the
// same file on every machine: the generator is std::mt19937_64, whose output
// sequence is fixed by the C++ standard, and columns are taken from it by a
// plain remainder (no library distribution, whose algorithm is not fixed).
//
// Usage: kelvorant-random-rows [UNKNOWNS [DRAWS [SEED]]] [-o OUT.gf]
//   defaults 8192 197 1 (about 1.59M records), standard output.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

namespace {

struct Shape {
    std::uint32_t unknowns = 8192;
    std::uint32_t draws = 197;
    std::uint64_t seed = 1;
    const char* outputName = nullptr;
};

template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end;
}

bool parseArguments(int argc, char** argv, Shape& shape) {
    int position = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            shape.outputName = argv[++i];
        } else if (position == 0 && parseNumber(arg, shape.unknowns)) {
            ++position;
        } else if (position == 1 && parseNumber(arg, shape.draws)) {
            ++position;
        } else if (position == 2 && parseNumber(arg, shape.seed)) {
            ++position;
        } else {
            return false;
        }
    }
    return shape.unknowns >= 1 && shape.unknowns <= 100000000 && shape.draws >= 1 &&
           shape.draws <= shape.unknowns;
}

// The distinct columns (0-based, ascending) of one row.
std::vector<std::uint32_t> drawRow(std::mt19937_64& random, const Shape& shape) {
    std::vector<std::uint32_t> columns(shape.draws);
    for (std::uint32_t& column : columns)
        column = static_cast<std::uint32_t>(random() % shape.unknowns);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

// Writes the file; returns the number of records, or -1 on a write error.
long long writeSystem(std::FILE* out, const Shape& shape) {
    std::mt19937_64 random(shape.seed);
    long long records = 0;
    std::fprintf(out, "d 0 %u\n", shape.unknowns);
    for (std::uint32_t row = 1; row <= shape.unknowns; ++row) {
        for (std::uint32_t column : drawRow(random, shape)) {
            std::fprintf(out, "%u %u (1,1)\n", row, column + 1);
            ++records;
        }
    }
    if (std::fflush(out) != 0 || std::ferror(out) != 0)
        return -1;
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    Shape shape;
    if (!parseArguments(argc, argv, shape)) {
        std::fprintf(stderr,
                     "usage: %s [UNKNOWNS [DRAWS [SEED]]] [-o OUT.gf]\n"
                     "  UNKNOWNS rows (default 8192), DRAWS random columns drawn per row\n"
                     "  (default 197, at most UNKNOWNS), SEED of the generator (default 1)\n",
                     argv[0]);
        return 2;
    }
    std::FILE* out = shape.outputName ? std::fopen(shape.outputName, "w") : stdout;
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot open %s for writing: %s\n", argv[0], shape.outputName,
                     std::strerror(errno));
        return 1;
    }
    const long long records = writeSystem(out, shape);
    if ((out != stdout && std::fclose(out) != 0) || records < 0) {
        std::fprintf(stderr, "%s: write error\n", argv[0]);
        return 1;
    }
    std::fprintf(stderr, "%u unknowns, %lld records (%.1f per row)\n", shape.unknowns, records,
                 static_cast<double>(records) / shape.unknowns);
    return 0;
}
