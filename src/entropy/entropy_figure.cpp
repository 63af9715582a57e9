/*
 * Builds the SVG text of the entropy table by joining strings, so the order of joining is the
 * order of painting and later pieces cover earlier ones. For the upper panel the table is reduced
 * to series of points and to horizontal levels, which together fix the vertical range. The lower
 * panel takes its range from the log10 of the interval widths, or shows a sentence when it has no
 * points. In both, xOf and yOf carry data values to picture coordinates, so a panel's ranges must
 * be final before anything is drawn in it.
 */
#include "entropy/entropy_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double pictureWidth = 880;
constexpr double pictureHeight = 820;
constexpr double legendLeft = 640;  // the legend stands right of both panels

// Where a panel's frame lies in the picture.
struct Frame {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Both frames end at x = 610, left of the legend at 640. The upper one ends at y = 440, which
// leaves 90 units for its tick texts, its axis name and the lower panel's heading.
constexpr Frame figuresFrame{90, 50, 520, 390};
constexpr Frame intervalFrame{90, 530, 520, 220};

// A point in a panel's data units, not in picture coordinates; for the lower panel y is already a
// log10.
struct Point {
    double x = 0;
    double y = 0;
};

struct Series {
    std::string name;
    std::string colour;
    std::vector<Point> points;
};

// A panel's ranges: x from xLow to xHigh, y from yLow to yHigh (their log10 on a
// log scale), in its frame.
struct Panel {
    Frame frame;
    // The two ends of each range must differ, because xOf and yOf divide by their difference.
    double xLow = 0;
    double xHigh = 1;
    double yLow = 0;
    double yHigh = 1;
};

// A horizontal line of the upper panel at y, drawn in a style of its own.
struct Level {
    std::string name;
    double y = 0;
    std::string colour;
    std::string dash;  // the stroke-dasharray, empty for a solid line
};

// A coordinate to two decimals, a hundredth of a picture unit.
std::string number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

// x to `digits` significant digits, for the legend.
std::string label(double x, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    return text;
}

// Makes text fit for the content of an element; quotes stay as they are, so it does not serve for
// attribute values. The bytes of a UTF-8 letter such as λ pass through unchanged, as none of them
// equals one of the three replaced characters.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    }
    return out;
}

double middle(RealInterval r) {
    // Each end is halved before the addition, so the sum of two large ends cannot overflow.
    return r.low / 2 + r.high / 2;
}

double xOf(const Panel& p, double x) {
    return p.frame.left + p.frame.width * (x - p.xLow) / (p.xHigh - p.xLow);
}

// SVG's y grows downward, so the range is turned over: yHigh falls on the frame's top edge. In the
// lower frame with a range from -3 to -1, y = -2 lands at 530 + 220/2 = 640.
double yOf(const Panel& p, double y) {
    return p.frame.top + p.frame.height * (p.yHigh - y) / (p.yHigh - p.yLow);
}

// The round step, 1, 2 or 5 times a power of 10, that cuts the span into at most
// about `count` parts.
double roundStep(double span, int count) {
    // The span must be positive for the logarithm. A span of 10 in 8 parts gives raw 1.25 and
    // decade 1, hence the step 2.
    const double raw = span / count;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * decade >= raw) {
            return m * decade;
        }
    }
    // Reached when raw exceeds 5 decades: a span of 0.5 in 6 parts gives raw 0.083 and decade
    // 0.01, and since 0.05 is too small the step is 0.1.
    return 10 * decade;
}

// The multiples of the round step from low to high.
std::vector<double> roundTicks(double low, double high, int count) {
    const double step = roundStep(high - low, count);
    std::vector<double> ticks;
    // Each tick is a multiple k * step rather than a running sum, so rounding errors do not pile
    // up. The small allowance keeps a tick that should fall exactly on the high end.
    for (double k = std::ceil(low / step); k * step <= high + step * 1e-9; k += 1) {
        // For a low end just below zero std::ceil gives negative zero, which would be printed with
        // a minus sign.
        ticks.push_back(k * step == 0 ? 0.0 : k * step);
    }
    return ticks;
}

// A tick's text, with the decimals its step needs.
std::string tickText(double x, double step) {
    // Step 0.05 has the logarithm -1.3, floor -2, hence 2 decimals; step 20 would give -1 and is
    // held at 0. The 1e-9 keeps a power of 10 whose logarithm comes out a hair low from gaining a
    // decimal.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

// The content is escaped here, so callers pass it plain; y is the text's baseline.
std::string text(double x, double y, const std::string& anchor, const std::string& content) {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\">" +
           escaped(content) + "</text>\n";
}

std::string frameOf(const Frame& f) {
    return "<rect x=\"" + number(f.left) + "\" y=\"" + number(f.top) + "\" width=\"" +
           number(f.width) + "\" height=\"" + number(f.height) +
           "\" fill=\"none\" stroke=\"#444\"/>\n";
}

std::string xTick(const Panel& p, double x, const std::string& content) {
    const double at = xOf(p, x);
    const double bottom = p.frame.top + p.frame.height;
    return "<line x1=\"" + number(at) + "\" y1=\"" + number(bottom) + "\" x2=\"" + number(at) +
           "\" y2=\"" + number(bottom - 5) + "\" stroke=\"#444\"/>\n" +
           text(at, bottom + 16, "middle", content);
}

std::string yTick(const Panel& p, double y, const std::string& content) {
    const double at = yOf(p, y);
    // The mark points into the frame, and the text's baseline lies 4 units below it so that the
    // digits stand about level with the mark.
    return "<line x1=\"" + number(p.frame.left) + "\" y1=\"" + number(at) + "\" x2=\"" +
           number(p.frame.left + 5) + "\" y2=\"" + number(at) + "\" stroke=\"#444\"/>\n" +
           text(p.frame.left - 6, at + 4, "end", content);
}

// The frame and the round ticks of both linear axes, with the x axis' name.
std::string linearAxes(const Panel& p, const std::string& xName) {
    std::string svg = frameOf(p.frame);
    // The count must be the one given to roundTicks below, or the texts would have the decimals of
    // another step.
    const double xStep = roundStep(p.xHigh - p.xLow, 6);
    for (const double x : roundTicks(p.xLow, p.xHigh, 6)) {
        svg += xTick(p, x, tickText(x, xStep));
    }
    const double yStep = roundStep(p.yHigh - p.yLow, 6);
    for (const double y : roundTicks(p.yLow, p.yHigh, 6)) {
        svg += yTick(p, y, tickText(y, yStep));
    }
    return svg + text(p.frame.left + p.frame.width / 2, p.frame.top + p.frame.height + 36, "middle",
                      xName);
}

// The series from width 2 on (width 1 lies far off on most sets).
std::vector<Series> seriesOf(const EntropyTable& table) {
    Series strips{"strips: log(λ)/W", "#1f5fa8", {}};
    Series cylinders{"cylinders: log(λ)/W", "#c0392b", {}};
    Series steps{"cylinders: log(λ_W/λ_W-1)", "#27864a", {}};
    // Starting at 1 also makes the row before, used for the steps, exist for each i.
    for (std::size_t i = 1; i < table.rows.size(); ++i) {
        const EntropyRow& row = table.rows[i];
        // Plotted against 1/W, growing widths move left towards the limit at x = 0.
        const double x = 1.0 / row.width;
        if (row.strip.present) {
            strips.points.push_back({x, middle(perCellOf(row.strip, row.width))});
        }
        if (row.cylinder.present) {
            cylinders.points.push_back({x, middle(perCellOf(row.cylinder, row.width))});
            // A step needs both neighbouring rows, so one absent cylinder leaves out the step at
            // its own row and at the next.
            if (table.rows[i - 1].cylinder.present) {
                steps.points.push_back(
                    {x, middle(stepOf(row.cylinder, table.rows[i - 1].cylinder))});
            }
        }
    }
    return {strips, cylinders, steps};
}

// The lower bound is entered unconditionally, so the list is never empty; figuresPanel relies on
// this.
std::vector<Level> levelsOf(const EntropyTable& table) {
    std::vector<Level> levels{
        {"lower bound " + label(table.bound.value, 12), table.bound.value, "#000", ""}};
    if (table.upper.present) {
        levels.push_back(
            {"upper bound " + label(table.upper.value, 12), table.upper.value, "#000", "9 5"});
    }
    if (table.estimate.present) {
        levels.push_back({"estimate " + label(table.estimate.value, 12), table.estimate.value,
                          "#8e44ad", "2 3"});
    }
    return levels;
}

Panel figuresPanel(const std::vector<Series>& series, const std::vector<Level>& levels,
                   std::size_t widths) {
    std::vector<double> ys;
    for (const Level& l : levels) {
        ys.push_back(l.y);
    }
    for (const Series& s : series) {
        for (const Point& p : s.points) {
            ys.push_back(p.y);
        }
    }
    // Dereferencing is valid because the levels give at least one value.
    const auto [low, high] = std::minmax_element(ys.begin(), ys.end());
    // The least span gives equal values a margin too, so that the range does not shrink to a
    // point.
    const double span = std::max(*high - *low, 1e-12);
    // A twentieth of the span is left free at each end: values from 0.2 to 0.6 give the range 0.18
    // to 0.62. The points start at width 2, so 1/W reaches at most 0.5.
    return {figuresFrame, 0, widths >= 2 ? 0.5 : 1.0, *low - span / 20, *high + span / 20};
}

std::string lineAcross(const Panel& p, const Level& l) {
    return "<line x1=\"" + number(xOf(p, p.xLow)) + "\" y1=\"" + number(yOf(p, l.y)) + "\" x2=\"" +
           number(xOf(p, p.xHigh)) + "\" y2=\"" + number(yOf(p, l.y)) + "\" stroke=\"" + l.colour +
           "\" stroke-width=\"1.5\"" +
           (l.dash.empty() ? std::string() : " stroke-dasharray=\"" + l.dash + "\"") + "/>\n";
}

// The estimate's apparent error as a band behind its line.
std::string estimateBand(const Panel& p, const EntropyEstimate& e) {
    if (!e.present) {
        return "";
    }
    // The error took no part in choosing the panel's range, so the band is cut to it here; the
    // estimate itself lies inside, which keeps low at or below high. The height of at least 0.5
    // below keeps a tiny error visible.
    const double low = std::max(e.value - e.error, p.yLow);
    const double high = std::min(e.value + e.error, p.yHigh);
    return "<rect x=\"" + number(xOf(p, p.xLow)) + "\" y=\"" + number(yOf(p, high)) +
           "\" width=\"" + number(p.frame.width) + "\" height=\"" +
           number(std::max(yOf(p, low) - yOf(p, high), 0.5)) +
           "\" fill=\"#8e44ad\" fill-opacity=\"0.2\"/>\n";
}

std::string points(const Panel& p, const std::vector<Series>& series) {
    std::string svg;
    for (const Series& s : series) {
        for (const Point& point : s.points) {
            svg += "<circle cx=\"" + number(xOf(p, point.x)) + "\" cy=\"" +
                   number(yOf(p, point.y)) + "\" r=\"3\" fill=\"" + s.colour + "\"/>\n";
        }
    }
    return svg;
}

// The legend, right of the panels where it covers nothing: a dot per series, a
// stretch of line in its style per level.
std::string legend(const std::vector<Series>& series, const std::vector<Level>& levels) {
    std::string svg;
    double y = figuresFrame.top + 10;
    for (const Series& s : series) {
        svg += "<circle cx=\"" + number(legendLeft + 12) + "\" cy=\"" + number(y - 4) +
               "\" r=\"4\" fill=\"" + s.colour + "\"/>\n" +
               text(legendLeft + 30, y, "start", s.name);
        y += 20;
    }
    for (const Level& l : levels) {
        // Borrows lineAcross with a small panel of its own, 24 wide and 1 high with both ranges 0
        // to 1, so the level's real y is replaced by 0.5. After the three series y is 120, and the
        // first sample runs from x = 640 to 664 at height 116.5.
        svg +=
            lineAcross({{legendLeft, y - 4, 24, 1}, 0, 1, 0, 1}, {l.name, 0.5, l.colour, l.dash});
        svg += text(legendLeft + 30, y, "start", l.name);
        y += 20;
    }
    return svg;
}

std::string figuresPicture(const EntropyTable& table) {
    const std::vector<Series> series = seriesOf(table);
    const std::vector<Level> levels = levelsOf(table);
    const Panel p = figuresPanel(series, levels, table.rows.size());
    // The band comes before the levels and the points, which would otherwise lie under its tint.
    std::string svg = linearAxes(p, "1/W") + estimateBand(p, table.estimate);
    for (const Level& l : levels) {
        svg += lineAcross(p, l);
    }
    return svg + points(p, series) + legend(series, levels);
}

// The decades' ticks of a log axis from 10^low to 10^high: 1, 2 and 5 times each
// power of 10 where few decades are shown, the powers alone (every so many) else.
std::string logTicks(const Panel& p) {
    const int first = static_cast<int>(std::floor(p.yLow));
    const int last = static_cast<int>(std::ceil(p.yHigh));
    // The division rounds up so that about eight powers remain: 20 decades give 27 / 8 = 3, a tick
    // at each exponent divisible by 3, while up to 8 decades give 1.
    const int every = std::max(1, (last - first + 7) / 8);
    const bool fine = last - first <= 3;
    std::string svg;
    for (int k = first; k <= last; ++k) {
        for (const double m : {1.0, 2.0, 5.0}) {
            const double y = k + std::log10(m);
            // Powers of 10 follow the thinning, the multiples 2 and 5 appear only on a short axis.
            // The range test drops multiples beyond the top, such as 2 times the last power.
            if ((m == 1 ? k % every == 0 : fine) && y >= p.yLow && y <= p.yHigh) {
                char content[32];
                std::snprintf(content, sizeof content, "%ge%d", m, k);
                svg += yTick(p, y, content);
            }
        }
    }
    return svg;
}

std::string intervalPanelFrame(const Panel& p) {
    std::string svg = frameOf(p.frame) + logTicks(p);
    // The same count, 8, goes to roundTicks, so texts and ticks share one step.
    const double step = roundStep(p.xHigh - p.xLow, 8);
    for (const double w : roundTicks(p.xLow, p.xHigh, 8)) {
        svg += xTick(p, w, tickText(w, step));
    }
    return svg +
           text(p.frame.left + p.frame.width / 2, p.frame.top + p.frame.height + 36, "middle",
                "W (the widths and circumferences used, 1 to W)") +
           text(p.frame.left, p.frame.top - 10, "start",
                "HIGH - LOW, the width of the proven interval (log scale)");
}

std::string intervalPicture(const EntropyTable& table) {
    std::vector<Point> widths;
    for (const WidthInterval& w : intervalsByWidth(table)) {
        // An interval of width zero has no logarithm, so it gets no point.
        if (w.high > w.low) {
            widths.push_back({static_cast<double>(w.width), std::log10(w.high - w.low)});
        }
    }
    // The x range reaches at least 2 even for a table of one row; the y range is a placeholder
    // until the points are known.
    Panel p{intervalFrame, 0, static_cast<double>(std::max<std::size_t>(table.rows.size(), 2)), -1,
            0};
    // This return must come before the search for the extremes, which on an empty list would yield
    // end iterators.
    if (widths.empty()) {
        return frameOf(p.frame) + text(p.frame.left + 12, p.frame.top + 24, "start",
                                       "no upper bound: " + table.upper.absence);
    }
    const auto [low, high] = std::minmax_element(widths.begin(), widths.end(),
                                                 [](Point a, Point b) { return a.y < b.y; });
    // The range is widened to whole decades: widths from 4e-6 to 3e-3 have logarithms -5.4 and
    // -2.5 and give -6 to -2. When all equal one power of 10, floor and ceiling coincide, and the
    // added 1 keeps the range from being empty.
    p.yLow = std::floor(low->y);
    p.yHigh = std::max(std::ceil(high->y), p.yLow + 1);
    std::string line;
    for (const Point& w : widths) {
        // The line joins successive points of the list, so a width left out above is bridged by a
        // straight stretch.
        line += number(xOf(p, w.x)) + "," + number(yOf(p, w.y)) + " ";
    }
    std::string svg = intervalPanelFrame(p) + "<polyline points=\"" + line +
                      "\" fill=\"none\" stroke=\"#000\"/>\n";
    for (const Point& w : widths) {
        svg += "<circle cx=\"" + number(xOf(p, w.x)) + "\" cy=\"" + number(yOf(p, w.y)) +
               "\" r=\"3\" fill=\"#000\"/>\n";
    }
    return svg;
}

}  // namespace

// The XML declaration has to open the text, and the white ground must precede the panels, which it
// would otherwise hide. The title is escaped here because it does not pass through text().
std::string entropyPicture(const EntropyTable& table, const std::string& title) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           number(pictureWidth) + "\" height=\"" + number(pictureHeight) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n"
           "<text x=\"" +
           number(figuresFrame.left) + "\" y=\"28\" font-size=\"15\">" + escaped(title) +
           "</text>\n" + figuresPicture(table) + intervalPicture(table) + "</svg>\n";
}
