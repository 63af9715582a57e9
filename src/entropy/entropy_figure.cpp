/*
 * Builds the SVG document by joining strings. plotOf first turns the table's rows into coloured
 * series and fixes the axis ranges; xOf and yOf then map data values to picture coordinates for
 * axes, levels and points, while legend places its entries by fixed offsets. entropyPicture joins
 * the fragments in painting order, so the points lie over the estimate's band and the horizontal
 * lines. The bound is drawn unconditionally, so the table should come from a computeEntropyTable
 * call that succeeded.
 */
#include "entropy/entropy_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Sizes are in SVG units. The margins leave a plot area 780 - 90 - 260 = 430 wide and 480 - 50 -
// 60 = 370 high.
constexpr double pictureWidth = 780;
constexpr double pictureHeight = 480;
constexpr double left = 90;
constexpr double right = 260;  // room for the legend
constexpr double top = 50;
constexpr double bottom = 60;

struct Point {
    double x = 0;  // 1/W
    double y = 0;
};

struct Series {
    std::string name;
    std::string colour;
    std::vector<Point> points;
};

// What the picture plots, and the range of y it spans.
struct Plot {
    std::vector<Series> series;
    double xMax = 1;
    double yLow = 0;
    double yHigh = 1;
};

// Formats a coordinate with two decimals, so 305 becomes 305.00; data values shown to the reader
// go through label instead.
std::string number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

// x to `digits` significant digits: 6 on the axes, 12 in the legend.
std::string label(double x, int digits = 6) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    return text;
}

// Works in a single pass over the input, so the ampersands it inserts are not escaped again. The
// bytes of a multi-byte character such as λ pass through unchanged.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    }
    return out;
}

// Halves each end before adding, so that the sum of two large ends cannot overflow.
double middle(RealInterval r) {
    return r.low / 2 + r.high / 2;
}

// The series from width 2 on (width 1 lies far off on most sets).
std::vector<Series> seriesOf(const EntropyTable& table) {
    Series strips{"strips: log(λ)/W", "#1f5fa8", {}};
    Series cylinders{"cylinders: log(λ)/W", "#c0392b", {}};
    Series steps{"cylinders: log(λ_W/λ_W-1)", "#27864a", {}};
    for (std::size_t i = 1; i < table.rows.size(); ++i) {
        const EntropyRow& row = table.rows[i];
        const double x = 1.0 / row.width;
        if (row.strip.present) {
            strips.points.push_back({x, middle(perCellOf(row.strip, row.width))});
        }
        if (row.cylinder.present) {
            cylinders.points.push_back({x, middle(perCellOf(row.cylinder, row.width))});
            // A step needs the cylinder one narrower as well, so the first circumference present
            // gives a point in the cylinder series but none here. The index i - 1 is valid because
            // the loop starts at 1.
            if (table.rows[i - 1].cylinder.present) {
                steps.points.push_back(
                    {x, middle(stepOf(row.cylinder, table.rows[i - 1].cylinder))});
            }
        }
    }
    return {strips, cylinders, steps};
}

Plot plotOf(const EntropyTable& table) {
    Plot plot;
    plot.series = seriesOf(table);
    // Starting with the bound keeps the list from being empty, which the dereferences of
    // minmax_element's results rely on, and brings the bound's line into the range.
    std::vector<double> ys{table.bound.value};
    if (table.estimate.present) {
        ys.push_back(table.estimate.value);
    }
    for (const Series& s : plot.series) {
        for (const Point& p : s.points) {
            ys.push_back(p.y);
        }
    }
    const auto [low, high] = std::minmax_element(ys.begin(), ys.end());
    // Without the floor, equal figures would give a zero span and yOf would divide by zero. The
    // range is widened by a twentieth at each end: figures from 0.25 to 0.45 give an axis from
    // 0.24 to 0.46.
    const double span = std::max(*high - *low, 1e-12);
    plot.yLow = *low - span / 20;
    plot.yHigh = *high + span / 20;
    // Points start at width 2, so 1/2 is the largest abscissa. A table of one row has no points
    // and keeps the full range to 1.
    plot.xMax = table.rows.size() >= 2 ? 0.5 : 1.0;
    return plot;
}

// With xMax 0.5, x = 0.25 lands at 90 + 430 * 0.25 / 0.5 = 305.
double xOf(const Plot& plot, double x) {
    return left + (pictureWidth - left - right) * x / plot.xMax;
}

// SVG's y grows downward, so the value is measured from yHigh: yHigh maps to 50, the top edge, and
// yLow to 420, the bottom edge.
double yOf(const Plot& plot, double y) {
    return top + (pictureHeight - top - bottom) * (plot.yHigh - y) / (plot.yHigh - plot.yLow);
}

std::string axes(const Plot& plot) {
    std::string svg = "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
                      number(pictureWidth - left - right) + "\" height=\"" +
                      number(pictureHeight - top - bottom) + "\" fill=\"none\" stroke=\"#444\"/>\n";
    // Five labels on each axis, both ends included; with xMax 0.5 the horizontal ones are 0,
    // 0.125, 0.25, 0.375 and 0.5.
    for (int t = 0; t <= 4; ++t) {
        const double x = plot.xMax * t / 4;
        const double y = plot.yLow + (plot.yHigh - plot.yLow) * t / 4;
        svg += "<text x=\"" + number(xOf(plot, x)) + "\" y=\"" +
               number(pictureHeight - bottom + 18) + "\" text-anchor=\"middle\">" + label(x) +
               "</text>\n";
        svg += "<text x=\"" + number(left - 6) + "\" y=\"" + number(yOf(plot, y) + 4) +
               "\" text-anchor=\"end\">" + label(y) + "</text>\n";
    }
    svg += "<text x=\"" + number((left + pictureWidth - right) / 2) + "\" y=\"" +
           number(pictureHeight - 15) + "\" text-anchor=\"middle\">1/W</text>\n";
    return svg;
}

// dash is a complete attribute with its leading space, or empty for a solid line; it is inserted
// as it stands.
std::string horizontal(const Plot& plot, double y, const std::string& colour,
                       const std::string& dash) {
    return "<line x1=\"" + number(xOf(plot, 0)) + "\" y1=\"" + number(yOf(plot, y)) + "\" x2=\"" +
           number(xOf(plot, plot.xMax)) + "\" y2=\"" + number(yOf(plot, y)) + "\" stroke=\"" +
           colour + "\"" + dash + "/>\n";
}

std::string levels(const Plot& plot, const EntropyTable& table) {
    std::string svg = horizontal(plot, table.bound.value, "#000", "");
    if (table.estimate.present) {
        // plotOf puts the estimate's value in the range but not its error, so the band is cut at
        // the axis ends to stay inside the frame.
        const double low = std::max(table.estimate.value - table.estimate.error, plot.yLow);
        const double high = std::min(table.estimate.value + table.estimate.error, plot.yHigh);
        // The rectangle starts at the high end because that has the smaller y. Its height is at
        // least 0.5, so a tiny error still leaves a visible band.
        svg += "<rect x=\"" + number(xOf(plot, 0)) + "\" y=\"" + number(yOf(plot, high)) +
               "\" width=\"" + number(xOf(plot, plot.xMax) - xOf(plot, 0)) + "\" height=\"" +
               number(std::max(yOf(plot, low) - yOf(plot, high), 0.5)) +
               "\" fill=\"#8e44ad\" fill-opacity=\"0.2\"/>\n";
        svg += horizontal(plot, table.estimate.value, "#8e44ad", " stroke-dasharray=\"6 4\"");
    }
    return svg;
}

std::string points(const Plot& plot) {
    std::string svg;
    for (const Series& s : plot.series) {
        for (const Point& p : s.points) {
            svg += "<circle cx=\"" + number(xOf(plot, p.x)) + "\" cy=\"" + number(yOf(plot, p.y)) +
                   "\" r=\"3\" fill=\"" + s.colour + "\"/>\n";
        }
    }
    return svg;
}

std::string legend(const Plot& plot, const EntropyTable& table) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Each series is listed even when it has no points.
    for (const Series& s : plot.series) {
        entries.push_back({s.name, s.colour});
    }
    entries.push_back({"lower bound " + label(table.bound.value, 12), "#000"});
    if (table.estimate.present) {
        entries.push_back({"estimate " + label(table.estimate.value, 12), "#8e44ad"});
    }
    std::string svg;
    double y = top + 10;
    // Entries are 20 units apart starting from y = 60, so the fifth, the estimate when there is
    // one, is at 140.
    for (const auto& [name, colour] : entries) {
        const double x = pictureWidth - right + 12;
        svg += "<rect x=\"" + number(x) + "\" y=\"" + number(y - 8) +
               "\" width=\"10\" height=\"10\" fill=\"" + colour + "\"/>\n";
        svg += "<text x=\"" + number(x + 16) + "\" y=\"" + number(y + 1) + "\">" + escaped(name) +
               "</text>\n";
        y += 20;
    }
    return svg;
}

}  // namespace

std::string entropyPicture(const EntropyTable& table, const std::string& title) {
    const Plot plot = plotOf(table);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           number(pictureWidth) + "\" height=\"" + number(pictureHeight) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n"
           "<text x=\"" +
           number(left) + "\" y=\"28\" font-size=\"15\">" + escaped(title) + "</text>\n" +
           axes(plot) + levels(plot, table) + points(plot) + legend(plot, table) + "</svg>\n";
}
