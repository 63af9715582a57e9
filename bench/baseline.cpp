// kelvorant-baseline: the floor of the fixed-point computation, for comparison
// with kelvorant.  It reads a ".gf" system x = e + A(t) x and runs the same
// iteration x <- e + A(t) x from x = e, but holds every component as a dense
// array of doubles indexed by exponent.  Exponents are assumed non-negative.
//
// Usage: kelvorant-baseline FILE.gf ITERATIONS

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Term {
    int exponent = 0;
    double coefficient = 0.0;
};

// An entry without terms keeps maxExponent 0 and adds nothing to its row.
struct Entry {
    int column = 0;           // 0-based
    std::vector<Term> terms;  // in file order
    int maxExponent = 0;
};

struct System {
    int unknowns = 0;
    std::vector<std::vector<Entry>> rows;
};

using Series = std::vector<double>;  // coefficient of t^e at index e

// strtol stops at the first character that is not part of the number, so "3,-2)" yields 3. Text
// without a leading number yields 0, as does a position at or past the end, which occurs when a
// token ends in "(" or ",".
long leadingInteger(const std::string& text, std::size_t pos) {
    return pos < text.size() ? std::strtol(text.c_str() + pos, nullptr, 10) : 0;
}

// Each "(" starts one term: "(1,2)(3,-1)" gives 2 at exponent 1, -1 at exponent 3 and maxExponent
// 3. Coefficients are read as integers and then stored as doubles.
Entry parseToken(int column, const std::string& token) {
    Entry entry{column, {}, 0};
    for (std::size_t open = token.find('('); open != std::string::npos;
         open = token.find('(', open + 1)) {
        const std::size_t comma = token.find(',', open + 1);
        Term term{static_cast<int>(leadingInteger(token, open + 1)),
                  comma == std::string::npos
                      ? 0.0
                      : static_cast<double>(leadingInteger(token, comma + 1))};
        entry.maxExponent = std::max(entry.maxExponent, term.exponent);
        entry.terms.push_back(term);
    }
    return entry;
}

// A negative exponent would turn into a huge index when multiplyAdd casts it to size_t, so
// readSystem rejects such entries up front.
bool nonNegative(const Entry& entry) {
    return std::all_of(entry.terms.begin(), entry.terms.end(),
                       [](const Term& term) { return term.exponent >= 0; });
}

// On false, sys may already be partly filled and must not be used.
bool readSystem(const char* path, System& sys) {
    std::ifstream in(path);
    if (!in)
        return false;
    char kind = 0;
    int wFactor = 0;
    // The leading character and wFactor are read only to get past them to the number of unknowns.
    in.get(kind);
    in >> wFactor >> sys.unknowns;
    if (!in || sys.unknowns < 1)
        return false;
    sys.rows.resize(static_cast<std::size_t>(sys.unknowns));
    int row = 0;
    int column = 0;
    std::string token;
    while (in >> row >> column >> token) {
        // Rows and columns count from 1 in the file and from 0 in memory; this check keeps the
        // later casts and indexing in range.
        if (row < 1 || row > sys.unknowns || column < 1 || column > sys.unknowns)
            return false;
        Entry entry = parseToken(column - 1, token);
        if (!nonNegative(entry))
            return false;
        sys.rows[static_cast<std::size_t>(row - 1)].push_back(std::move(entry));
    }
    // Sorting by column fixes the order in which computeRow adds floating-point values, and the
    // stable sort keeps repeated columns in file order. Repeated entries are not merged; their
    // contributions simply add up.
    for (auto& entries : sys.rows)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.column < b.column; });
    // The loop also stops on malformed input, such as a word in place of a row number. That leaves
    // the stream short of its end, so the result is false.
    return in.eof();
}

// The length covers the highest index multiplyAdd can write: a series of 3 slots (exponents 0..2)
// with maxExponent 2 needs 5 slots, 0..4. The minimum of 1 leaves room for the constant that
// computeRow puts in the first row. An empty series stands for zero and is ignored.
std::size_t rowLength(const std::vector<Entry>& entries, const std::vector<Series>& x) {
    std::size_t length = 1;
    for (const Entry& entry : entries) {
        const Series& xj = x[static_cast<std::size_t>(entry.column)];
        if (!xj.empty())
            length = std::max(length, xj.size() + static_cast<std::size_t>(entry.maxExponent));
    }
    return length;
}

// acc += x_j * coefficient, outer loop over the exponents of x_j.
void multiplyAdd(Series& acc, const Series& xj, const Entry& entry) {
    for (std::size_t e1 = 0; e1 < xj.size(); ++e1) {
        const double x = xj[e1];
        // Skipping zeros saves the inner loop on sparse series. NaN does not compare equal to
        // zero, so it still propagates.
        if (x == 0.0)
            continue;
        for (const Term& term : entry.terms) {
            const std::size_t e = e1 + static_cast<std::size_t>(term.exponent);
            acc[e] = acc[e] + x * term.coefficient;
        }
    }
}

void computeRow(std::size_t i, const std::vector<Entry>& entries, const std::vector<Series>& x,
                Series& acc) {
    // assign both resizes and clears, so whatever the buffer held from an earlier iteration is
    // gone. acc must not be one of the series in x, which are still being read.
    acc.assign(rowLength(entries, x), 0.0);
    if (i == 0)
        acc[0] = 1.0;
    for (const Entry& entry : entries)
        multiplyAdd(acc, x[static_cast<std::size_t>(entry.column)], entry);
}

// Every row reads the previous iterate and writes to next, so no row sees a value from its own
// pass. For the single equation x = 1 + t x, the passes give [1], [1, 1], [1, 1, 1].
std::vector<Series> iterate(const System& sys, int iterations) {
    const auto n = static_cast<std::size_t>(sys.unknowns);
    std::vector<Series> current(n);
    std::vector<Series> next(n);
    // This is x = e: the other components stay empty, meaning zero. With 0 iterations it is the
    // result.
    current[0] = {1.0};
    for (int k = 0; k < iterations; ++k) {
        for (std::size_t i = 0; i < n; ++i)
            computeRow(i, sys.rows[i], current, next[i]);
        // The swap exchanges the vectors without copying coefficients, and the old iterate becomes
        // the buffer for the next pass.
        std::swap(current, next);
    }
    return current;
}

void printSummary(double seconds, const Series& x1) {
    std::printf("baseline computation time [seconds]: %.3f\n", seconds);
    // The series size counts slots, zeros included, so the nonzero terms are counted separately.
    const auto nonzero = std::count_if(x1.begin(), x1.end(), [](double c) { return c != 0.0; });
    std::printf("x1: %zu exponents, %td nonzero terms\n", x1.size(), nonzero);
    std::printf("x1 first coefficients:");
    for (std::size_t e = 0; e < std::min<std::size_t>(x1.size(), 10); ++e)
        std::printf(" %.17g", x1[e]);
    std::printf("\n");
    if (!x1.empty())
        std::printf("x1 last coefficient: %.17g*t^%zu\n", x1.back(), x1.size() - 1);
    // Coefficients beyond the range of a double become infinite, and later sums of opposite
    // infinities become NaN; isfinite catches both. The exponent printed shows where the doubles
    // stop being usable.
    const auto overflow =
        std::find_if(x1.begin(), x1.end(), [](double c) { return !std::isfinite(c); });
    if (overflow != x1.end())
        std::printf("x1 first non-finite coefficient: t^%td\n", overflow - x1.begin());
}

// The whole text must be a number. Values too large for long are clamped by strtol and then fail
// the range test. iterations is written only on success.
bool parseIterations(const char* text, int& iterations) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000000)
        return false;
    iterations = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = 0;
    if (argc != 3 || !parseIterations(argv[2], iterations)) {
        std::fprintf(stderr, "usage: %s FILE.gf ITERATIONS (0..1000000)\n", argv[0]);
        return 2;
    }
    System sys;
    if (!readSystem(argv[1], sys)) {
        std::fprintf(stderr, "%s: cannot read the system in %s\n", argv[0], argv[1]);
        return 1;
    }
    // Only the iteration is timed; reading and parsing the file are excluded.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Series> x = iterate(sys, iterations);
    const auto stop = std::chrono::steady_clock::now();
    printSummary(std::chrono::duration<double>(stop - start).count(), x[0]);
    return 0;
}
