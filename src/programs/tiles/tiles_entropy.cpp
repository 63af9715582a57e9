/*
 * Turns the growth rates of a set's strips and cylinders into the text of --entropy and, when
 * asked, its picture. entropyText has the table computed once, under a progress line on the
 * standard error, then joins the blocks in a fixed order: table, growth rates, lower bound, upper
 * bound, estimate. The helpers below it only read that finished table, so they share no other
 * state. A figure that could not be had appears as a dash or with its reason. Low ends go through
 * decimalBelow and high ends through decimalAbove, while the table's narrower columns show
 * midpoints, which are for reading and prove nothing.
 */
#include "programs/tiles/tiles_entropy.h"
#include "programs/tiles/tiles_limits.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "entropy/entropy_figure.h"
#include "entropy/entropy_table.h"
#include "runtime/figure_text.h"
#include "runtime/progress.h"
#include "strip_growth/strip_growth.h"

namespace {

// The significant digits of a proven end.
constexpr int provenDigits = entropyBoundDigits;

// At most 63 characters are kept, since snprintf stops at the end of the buffer.
std::string fixed(double x, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

// The text and blanks to fill `width` columns (a character of several bytes, such as
// λ, takes one), or one blank after it when it is as wide.
std::string padded(std::string text, std::size_t width) {
    // Columns are counted, not bytes: in UTF-8 each byte after a character's first has the form
    // 10xxxxxx and is skipped. "strip λ_W" has 10 bytes but 9 columns, so a width of 20 adds 11
    // blanks; counting bytes would shift every column after a λ.
    std::size_t shown = 0;
    for (const char c : text) {
        shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    // The extra blank keeps two neighbouring cells apart even when the first one overflows its
    // column.
    return shown < width ? text + std::string(width - shown, ' ') : text + " ";
}

// The digits both ends of λ share, or the interval when they share none.
std::string lambdaCell(const WidthGrowth& g) {
    // A missing rate shows the reason it is missing, or a dash when no reason was recorded.
    if (!g.present) {
        return g.absence.empty() ? std::string("-") : g.absence;
    }
    // The low end is written from below and the high end from above before they are compared, so
    // digits common to both texts hold for the whole interval.
    const std::string certain =
        sharedDigits(decimalBelow(g.low, provenDigits), decimalAbove(g.high, provenDigits));
    if (!certain.empty()) {
        return certain;
    }
    // With no digit in common, the midpoint stands in, and the "~" marks it as approximate.
    std::string text = "~";
    // Each end is halved before the sum, so that two very large ends cannot overflow.
    text += fixed(g.low / 2 + g.high / 2, 6);
    return text;
}

// The midpoint to 13 decimals, or a dash; the interval's width is not shown, so these digits are
// not all certain.
std::string figureCell(bool present, RealInterval r) {
    return present ? fixed(r.low / 2 + r.high / 2, 13) : "-";
}

// One row holds the width, then the same three cells for the strip and for the cylinder: λ, the
// logarithm per cell, and the step from the row before.
std::string tableLine(const EntropyTable& t, std::size_t i) {
    const EntropyRow& row = t.rows[i];
    std::string line = padded(std::to_string(row.width), 4);
    for (const bool cylinder : {false, true}) {
        const WidthGrowth& g = cylinder ? row.cylinder : row.strip;
        // The step compares like with like, strip with strip and cylinder with cylinder. The first
        // row has no row before it, and the null pointer keeps i - 1 from wrapping round.
        const WidthGrowth* narrower = i == 0     ? nullptr
                                      : cylinder ? &t.rows[i - 1].cylinder
                                                 : &t.rows[i - 1].strip;
        // The step needs both rates; a gap in one row therefore leaves a dash in its own step and
        // in that of the next row.
        const bool stepPresent = g.present && narrower != nullptr && narrower->present;
        line += padded(lambdaCell(g), 20) +
                padded(figureCell(g.present, g.present ? perCellOf(g, row.width) : RealInterval{}),
                       17) +
                padded(figureCell(stepPresent, stepPresent ? stepOf(g, *narrower) : RealInterval{}),
                       17);
    }
    // The last cell is padded too, so its blanks are taken off to leave no line with trailing
    // blanks.
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line + "\n";
}

// The first line names the ranges; the cylinders' end is written out only where it differs from
// the strips', and otherwise reads "up".
std::string tableText(const TilesArguments& a, const EntropyTable& t) {
    std::string text = "Growth rates of " + a.tilePath + ": strips of width 1 to " +
                       std::to_string(t.stripTo) + ", cylinders of circumference " +
                       std::to_string(t.cylinderFrom) +
                       (t.cylinderTo == t.stripTo ? std::string(" up")
                                                  : " to " + std::to_string(t.cylinderTo)) +
                       "\n";
    // These widths must stay equal to those in tableLine, or the headings drift from their
    // columns. Only the last heading goes without padding, as nothing follows it.
    text += padded("W", 4) + padded("strip λ_W", 20) + padded("log(λ)/W", 17) +
            padded("log(λ_W/λ_W-1)", 17) + padded("cylinder λ_W", 20) + padded("log(λ)/W", 17) +
            "log(λ_W/λ_W-1)\n";
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        text += tableLine(t, i);
    }
    return text;
}

// One line for each rate that is present, all strips first and then all cylinders; absent rates
// are left out instead of being marked.
std::string growthLines(const EntropyTable& t) {
    std::string text;
    for (const bool cylinder : {false, true}) {
        for (const EntropyRow& row : t.rows) {
            const WidthGrowth& g = cylinder ? row.cylinder : row.strip;
            if (g.present) {
                text += "Growth rate: " + decimalBelow(g.low, provenDigits) + " .. " +
                        decimalAbove(g.high, provenDigits) +
                        (cylinder ? " (cylinder, circumference " : " (strip, width ") +
                        std::to_string(row.width) + ")\n";
            }
        }
    }
    return text;
}

// Names the quotient behind the lower bound. With width 6, belowWidth 4 and divisor 2 on strips it
// reads "(log λ_6 - log λ_4)/2 of the strips (Calkin–Wilf)".
std::string boundSource(const EntropyTable& t) {
    const EntropyBound& b = t.bound;
    const std::string w = std::to_string(b.width);
    // A belowWidth of 0 means that no second width took part: the bound is a single strip's
    // logarithm divided by its width.
    if (b.belowWidth == 0) {
        return "log(λ_" + w + ")/" + w + " of the strip of width " + w;
    }
    if (b.fromCylinders) {
        return "(log λ_" + w + " - log λ_" + std::to_string(b.belowWidth) + ")/" +
               std::to_string(b.divisor) +
               " of the cylinders (the traces of the symmetric transfer, a monomer placed)";
    }
    return "(log λ_" + w + " - log λ_" + std::to_string(b.belowWidth) + ")/" +
           std::to_string(b.divisor) + " of the strips (Calkin–Wilf)";
}

std::string boundLines(const EntropyTable& t) {
    // The bound goes in as an interval of one point, and only the low end of its exponential is
    // printed, which keeps the growth per cell a lower bound after rounding.
    const RealInterval perCell = expOf({t.bound.value, t.bound.value});
    return std::string("Width transfer: ") +
           (t.symmetry.symmetric ? "symmetric, " : "not known to be symmetric, ") +
           t.symmetry.reason + "\n" +
           "Entropy lower bound: " + signedDecimal(t.bound.value, false, provenDigits) + "\n" +
           "Lower bound from: " + boundSource(t) + "\n" +
           "Growth per cell lower bound: " + decimalBelow(perCell.low, provenDigits) + "\n";
}

// What makes the even cylinder that an upper bound needs: a larger MAXWIDTH, or
// --entropy-cylinders where the strips stop at MAXWIDTH (that alone where it is given).
std::string neededText(int circumference, bool cylindersGiven) {
    const std::string m = std::to_string(circumference);
    return cylindersGiven ? "; --entropy-cylinders " + m + " gives one"
                          : "; MAXWIDTH " + m + " (or --entropy-cylinders " + m + ") gives one";
}

// "Entropy upper bound: none: ..." with the reason, or the bound, where it comes
// from, the growth per cell it gives and the interval with its certain digits.
std::string upperLines(const EntropyTable& t, bool cylindersGiven) {
    const EntropyUpperBound& u = t.upper;
    // Without a bound the text is the reason alone, followed by the option that would give one
    // when a circumference is known (neededCircumference above 0).
    if (!u.present) {
        const std::string needed =
            u.neededCircumference > 0 ? neededText(u.neededCircumference, cylindersGiven) : "";
        return "Entropy upper bound: none: " + u.absence + needed + "\n";
    }
    const std::string m = std::to_string(u.circumference);
    // The bound's own line and the closing interval both take interval.high, so the two show the
    // same digits.
    const EntropyInterval interval = entropyIntervalOf(t);
    const RealInterval perCell = expOf({u.value, u.value});
    const int digits = interval.certainDigits;
    return "Entropy upper bound: " + interval.high + "\n" + "Upper bound from: log(λ_" + m +
           ")/" + m + " of the cylinder of circumference " + m +
           " (the trace of the symmetric transfer)\n" +
           "Growth per cell upper bound: " + decimalAbove(perCell.high, provenDigits) + "\n" +
           "Entropy: [" + interval.low + ", " + interval.high + "] (" + countOf(static_cast<std::uint64_t>(digits), "certain digit") + ")\n";
}

// The decimals that show x to the second significant digit of its error.
int decimalsFor(double error) {
    // Written as a negation so that a NaN error lands here along with zero and negative ones,
    // before the logarithm is taken.
    if (!(error > 0)) {
        return 16;
    }
    // For an error of 0.0032 the logarithm is about -2.5, its floor -3, and the result 4 decimals,
    // the place of the 2. An error of 300 gives -1, which the next line raises to 0.
    const int decimals = 1 - static_cast<int>(std::floor(std::log10(error)));
    return std::max(0, std::min(decimals, 16));
}

// The value is rounded to the place where its error, shown with two digits, ends: 1.33643 with an
// error of 0.0013 becomes "1.3364 +- 1.3e-03".
std::string plusMinus(double x, double error) {
    char e[32];
    std::snprintf(e, sizeof e, "%.1e", error);
    return fixed(x, decimalsFor(error)) + " +- " + e;
}

// Where the fit in 1/W replaced the one in 1/W^2, the line that says so; else empty.
std::string estimateCheckLine(const EntropyEstimate& e) {
    if (!e.inverseWidth) {
        return "";
    }
    // Rounded by the estimate's own error, so both figures carry the same number of decimals and
    // can be compared digit by digit.
    return "Estimate check: the extrapolation in 1/W^2 gives " +
           fixed(e.inSquares, decimalsFor(e.error)) +
           ", beyond its own error: log(λ)/W does not converge like 1/W^2 here, and the error "
           "covers both\n";
}

// The estimate is labelled "not a bound" in its own text, so that it is not taken for one of the
// proven lines above it.
std::string estimateLines(const EntropyTable& t) {
    const EntropyEstimate& e = t.estimate;
    if (!e.present) {
        return "Entropy estimate: none (fewer than three cylinders; a larger MAXWIDTH gives "
               "one)\n";
    }
    const std::string parity = e.fromWidth % 2 == 0 ? "even" : "odd";
    const std::string how =
        e.method == "geometric"
            ? "Aitken's extrapolation (twice) of log(λ)/W, geometric convergence"
        : e.inverseWidth
            ? "Richardson's extrapolation in 1/W of log(λ)/W, " + parity + " circumferences"
            : "Richardson's extrapolation in 1/W^2 of log(λ)/W, " + parity + " circumferences";
    // To first order, an error d in the exponent changes exp(x) by exp(x) * d, hence the product
    // used as the error below.
    const double perCell = std::exp(e.value);
    return "Entropy estimate: " + plusMinus(e.value, e.error) + "\n" +
           "Estimate from: cylinders of circumference " + std::to_string(e.fromWidth) + " to " +
           std::to_string(e.toWidth) + ", " + how + " (not a bound)\n" +
           estimateCheckLine(e) +
           "Growth per cell estimate: " + plusMinus(perCell, perCell * e.error) + "\n";
}

// The callback keeps the pointer to the progress line, so that line must outlive the computation
// that uses these options. The --max-states value serves here as the limit on frontiers.
EntropyOptions optionsOf(const TilesArguments& a, ProgressLine* line) {
    EntropyOptions options;
    options.threads = a.threads;
    options.maxFrontiers = a.maxStates;
    options.stop = a.stop;
    options.cylinderWidth = a.cylinderWidth;
    options.progress = [line](int width, bool cylinder, int done, int total) {
        const std::string label = std::string(cylinder ? "cylinder " : "strip ") +
                                  std::to_string(width) + ", growth rates";
        updateProgress(*line, done, total, ProgressClock::now(), label);
    };
    return options;
}

}  // namespace

bool entropyText(const TilesArguments& a, const TileSet& set, std::string* text, std::string* svg,
                 TilesFault* fault) {
    ProgressLine line = startProgress(STDERR_FILENO);
    EntropyTable table;
    EntropyFault problem;
    const bool computed =
        computeEntropyTable(set.placements, a.width, optionsOf(a, &line), &table, &problem);
    // Cleared on success and failure alike, before the caller can print a message or the result.
    clearProgress(line);
    if (!computed) {
        *fault = {tilesFaultStatus,
                  a.tilePath + ": " +
                      (problem.frontierLimit ? withFrontierOption(problem.problem) : problem.problem)};
        return false;
    }
    *text = tableText(a, table) + growthLines(table) + boundLines(table) +
            upperLines(table, a.cylinderWidth != 0) + estimateLines(table);
    // Without an --svg path *svg is left as the caller passed it.
    if (!a.svgPath.empty()) {
        *svg = entropyPicture(table, "Entropy per cell of " + a.tilePath);
    }
    return true;
}
