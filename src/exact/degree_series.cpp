#include "exact/degree_series.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "exact/degree_bundle.h"
#include "exact/exact_plan_data.h"
#include "exact/prime_workspace.h"
#include "exact/work_schedule.h"
#include "exact/degree_team.h"

namespace {

// A unit of work: one request, or bundleLanes of them run in one pass.
struct WorkItem {
    std::size_t first = 0;
    std::size_t count = 1;
};

// Bundles of bundleLanes requests where they share the last degree and the kind of
// sequence, the rest one by one.
std::vector<WorkItem> workItems(const std::vector<DegreeSeriesRequest>& requests) {
    std::vector<WorkItem> items;
    std::size_t at = 0;
    while (at < requests.size()) {
        bool bundle = at + bundleLanes <= requests.size();
        for (std::size_t l = 1; bundle && l < bundleLanes; ++l) {
            bundle = requests[at + l].lastDegree == requests[at].lastDegree &&
                     requests[at + l].weights.empty() == requests[at].weights.empty();
        }
        std::size_t count = bundle ? bundleLanes : 1;
        items.push_back({at, count});
        at += count;
    }
    return items;
}

// Whole items per thread while at least `threads` are left; the last ones, fewer
// than the threads, share them, each item's rows split over its team.
void runScheduled(const DegreeSystem& system, const std::vector<DegreeSeriesRequest>& requests,
                  std::size_t threads, std::vector<DegreeSeries>& results,
                  std::atomic<std::int64_t>& degreesDone) {
    std::vector<WorkItem> items = workItems(requests);
    std::size_t count = items.size();
    auto run = [&](std::size_t at, PrimeWorkspace& workspace, std::int32_t teamSize) {
        const WorkItem& item = items[at];
        if (item.count == 1) {
            results[item.first] = solveDegreeSeriesIn(*system.data, requests[item.first],
                                                      workspace, teamSize, &degreesDone);
            return;
        }
        std::vector<DegreeSeriesRequest> bundle(
            requests.begin() + static_cast<std::ptrdiff_t>(item.first),
            requests.begin() + static_cast<std::ptrdiff_t>(item.first + item.count));
        std::vector<DegreeSeries> solved =
            solveDegreeBundleIn(*system.data, bundle, workspace.residues[1], teamSize,
                                workspace.runThreads, &degreesDone);
        for (std::size_t l = 0; l < item.count; ++l) {
            results[item.first + l] = std::move(solved[l]);
        }
    };
    runWholeThenShared(count, threads, run, system.data->stop);
}


}  // namespace

std::vector<DegreeSeries> solveDegreeSeries(const DegreeSystem& system,
                                            const std::vector<DegreeSeriesRequest>& requests,
                                            std::int32_t threads,
                                            const ExactProgressObserver& observer) {
    std::vector<DegreeSeries> results(requests.size());
    std::atomic<std::int64_t> degreesDone{0};
    std::int64_t total = 0;
    for (const DegreeSeriesRequest& request : requests) {
        total += std::min(request.lastDegree, system.order) + 1;
    }
    runReportingProgress(
        [&]() {
            runScheduled(system, requests, static_cast<std::size_t>(std::max(threads, 1)),
                         results, degreesDone);
        },
        degreesDone, total, true, observer);
    return results;
}

namespace {

// The run over |A(t)| in doubles. Degree d's values v are kept with a power of two:
// x_(d,i) <= v_i·2^scale[d], and peak[d] >= every v_i of the degree. A degree's sums
// read each layer below it with the factor 2^(scale[d-k] - scale[d]), where scale[d]
// makes the largest of peak[d-k]·2^scale[d-k] about 1; a factor below 2^-1000 is
// taken as 2^-1000 (larger, so still a bound).
struct BoundRun {
    const ExactPlanData& data;
    const DegreeLayout& layout;
    std::vector<double> ring;                 // degreeLayers layers of componentCount values
    std::vector<double> absolute;             // |c| of the layout's general terms
    std::vector<std::int64_t> scale;          // by degree
    std::vector<double> peak;                 // by degree
    std::vector<double> factorOfShift;        // for the current degree, by shift k
    std::vector<double> memberPeaks;          // one per team member
    std::vector<const double*> layerOfShift;  // for the current degree, by shift k

    double* layer(std::int64_t degree) {
        auto layers = static_cast<std::int64_t>(data.degreeLayers);
        return ring.data() + static_cast<std::size_t>(degree % layers) * data.componentCount;
    }

    // The factors and layers that degree d reads.
    void prepare(std::int64_t degree) {
        auto layers = static_cast<std::int64_t>(data.degreeLayers);
        std::int64_t top = std::numeric_limits<std::int64_t>::min();
        for (std::int64_t k = 1; k < layers && k <= degree; ++k) {
            auto below = static_cast<std::size_t>(degree - k);
            top = std::max(top, scale[below] + std::ilogb(std::max(peak[below], 1e-300)) + 1);
        }
        auto at = static_cast<std::size_t>(degree);
        scale[at] = degree == 0 || top == std::numeric_limits<std::int64_t>::min() ? 0 : top;
        for (std::int64_t k = 1; k < layers; ++k) {
            auto index = static_cast<std::size_t>(k);
            layerOfShift[index] = layer(degree - k + (k > degree ? layers : 0));
            if (k > degree) {
                factorOfShift[index] = 0.0;
                continue;
            }
            std::int64_t exponent = scale[static_cast<std::size_t>(degree - k)] - scale[at];
            factorOfShift[index] = std::ldexp(1.0, static_cast<int>(std::max<std::int64_t>(
                                                       std::min<std::int64_t>(exponent, 1000),
                                                       -1000)));
        }
    }

    double termValue(const DegreeTerm& term, double coefficient) const {
        return coefficient * layerOfShift[term.shift][term.column] * factorOfShift[term.shift];
    }

    // Rows [begin, end) of the layout at one degree; returns their largest value.
    double solveRows(std::int64_t degree, std::size_t begin, std::size_t end) {
        double* target = layer(degree);
        double largest = 0.0;
        for (std::size_t at = begin; at < end; ++at) {
            const DegreeRow& row = layout.rows[at];
            const DegreeTerm* term = layout.terms.data() + row.firstTerm;
            std::uint32_t count = row.ones + row.minusOnes + row.generals;
            double sum = row.row == 0 && degree == 0 ? 1.0 : 0.0;
            for (std::uint32_t k = 0; k < row.ones + row.minusOnes; ++k) {
                sum += termValue(term[k], 1.0);
            }
            for (std::uint32_t k = 0; k < row.generals; ++k) {
                sum += termValue(term[row.ones + row.minusOnes + k], absolute[row.firstGeneral + k]);
            }
            // Each term was rounded at most twice, the sum count times, each by a
            // relative 2^-53 at most; 2^-900 covers the products that fell below the
            // normal range.
            sum = sum * (1.0 + static_cast<double>(count + 3) * 0x1p-50) + 0x1p-900;
            target[row.row] = sum;
            largest = std::max(largest, sum);
        }
        return largest;
    }

    void share(std::int64_t degree, std::size_t member, std::size_t members) {
        memberPeaks[member] = 0.0;
        DegreeRowShare rows = degreeRowShare(layout, data.stride, degree, member, members);
        if (rows.held) {
            memberPeaks[member] = solveRows(degree, rows.begin, rows.end);
        }
    }

    void finish(std::int64_t degree) {
        auto at = static_cast<std::size_t>(degree);
        peak[at] = *std::max_element(memberPeaks.begin(), memberPeaks.end());
    }
};

}  // namespace

double degreeSeriesBoundBits(const DegreeSystem& system, std::int64_t lastDegree,
                             std::int32_t threads) {
    const ExactPlanData& data = *system.data;
    std::int64_t last = std::min(lastDegree, system.order);
    if (last < 0) {
        return 0.0;
    }
    auto members = static_cast<std::size_t>(std::max(threads, 1));
    BoundRun run{data,
                 *data.degreeLayout,
                 std::vector<double>(data.degreeLayers * data.componentCount, 0.0),
                 {},
                 std::vector<std::int64_t>(static_cast<std::size_t>(last) + 1, 0),
                 std::vector<double>(static_cast<std::size_t>(last) + 1, 0.0),
                 std::vector<double>(data.degreeLayers, 0.0),
                 std::vector<double>(members, 0.0),
                 std::vector<const double*>(data.degreeLayers, nullptr)};
    for (std::int64_t c : run.layout.generalCoefficients) {
        run.absolute.push_back(std::fabs(static_cast<double>(c)));
    }
    // A component that x1 does not reach may be read at a degree it never writes: a
    // zero there is its value.
    run.prepare(0);
    walkDegrees(
        last, members, threads, data.stop,
        [&run](std::int64_t degree, std::size_t member, std::size_t count) {
            run.share(degree, member, count);
        },
        [&run, last](std::int64_t degree) {
            run.finish(degree);
            if (degree < last) {
                run.prepare(degree + 1);
            }
        });
    double bits = 0.0;
    for (std::size_t at = 0; at < run.peak.size(); ++at) {
        if (run.peak[at] > 0.0) {
            bits = std::max(bits, std::log2(run.peak[at]) + static_cast<double>(run.scale[at]));
        }
    }
    // log2 rounds by far less than this.
    return bits + 1e-6 * (1.0 + bits);
}
