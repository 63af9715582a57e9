#include "exact/degree_solve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "exact/degree_team.h"
#include "runtime/cloned_kernel.h"

namespace {

// Beyond this many residues in the ring, the iteration's windows are left to decide.
constexpr double largestRing = 1 << 25;

// Whether going degree by degree is the less work: per term of A(t), (order + 1) /
// stride degrees, against the iteration's windows, which after k iterations reach up
// to about k times the largest exponent (cut at the order).
bool degreeSolvePays(const ExactPlanData& data, std::int64_t largest, std::size_t layers) {
    auto stride = static_cast<double>(data.stride);
    double kept = static_cast<double>(data.truncationOrder + 1);
    if (static_cast<double>(layers) * static_cast<double>(data.componentCount) > largestRing) {
        return false;
    }
    // Iterations 1..growing reach k·largest + 1 < kept; the later ones all of kept.
    auto widest = static_cast<double>(largest);
    double growing =
        std::min(std::ceil((kept - 1.0) / widest) - 1.0, static_cast<double>(data.iterationCount));
    double iterationWork = (widest * growing * (growing + 1.0) / 2.0 + growing +
                            (static_cast<double>(data.iterationCount) - growing) * kept) /
                           stride;
    return kept / stride <= iterationWork;
}

enum TermGroup { ones, minusOnes, generals };

TermGroup groupOf(std::int64_t coefficient) {
    return coefficient == 1 ? ones : coefficient == -1 ? minusOnes : generals;
}

// The rows of one residue class, appended to the layout with their terms grouped.
void layOutRows(const ExactPlanData& data, const std::vector<std::size_t>& rowsOfClass,
                DegreeLayout& layout) {
    struct Found {
        TermGroup group;
        DegreeTerm term;
        std::int64_t coefficient;
    };
    std::vector<Found> found;
    for (std::size_t row : rowsOfClass) {
        found.clear();
        for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
            const ExactEntry& entry = data.entries[at];
            for (std::size_t t = entry.firstTerm; t < entry.firstTerm + entry.termCount; ++t) {
                if (data.termExponents[t] > data.truncationOrder) {
                    break;  // never reaches a kept degree
                }
                found.push_back({groupOf(data.termCoefficients[t]),
                                 {entry.column, static_cast<std::uint32_t>(data.termExponents[t])},
                                 data.termCoefficients[t]});
            }
        }
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return a.group != b.group ? a.group < b.group : a.term.shift < b.term.shift;
        });
        DegreeRow laid{static_cast<std::uint32_t>(row),  0, 0, 0, layout.terms.size(),
                       layout.generalCoefficients.size()};
        for (const Found& f : found) {
            layout.terms.push_back(f.term);
            if (f.group == ones) {
                ++laid.ones;
            } else if (f.group == minusOnes) {
                ++laid.minusOnes;
            } else {
                ++laid.generals;
                layout.generalCoefficients.push_back(f.coefficient);
            }
        }
        layout.rows.push_back(laid);
    }
}

std::shared_ptr<const DegreeLayout> layOut(const ExactPlanData& data) {
    std::vector<std::size_t> order(data.componentCount);
    for (std::size_t row = 0; row < order.size(); ++row) {
        order[row] = row;
    }
    std::stable_sort(order.begin(), order.end(), [&data](std::size_t a, std::size_t b) {
        return data.residueClass[a] < data.residueClass[b];
    });
    auto layout = std::make_shared<DegreeLayout>();
    for (std::size_t at = 0; at < order.size();) {
        std::int64_t r = data.residueClass[order[at]];
        std::vector<std::size_t> rowsOfClass;
        for (; at < order.size() && data.residueClass[order[at]] == r; ++at) {
            rowsOfClass.push_back(order[at]);
        }
        layout->classes.push_back(r);
        layout->classStart.push_back(layout->rows.size());
        layOutRows(data, rowsOfClass, *layout);
    }
    layout->classStart.push_back(layout->rows.size());
    return layout;
}

// One degree of the given rows: each a sum over its terms c·t^k of c·x_col(d - k),
// read from below[-k], the layer of degree d - k. Below the largest shift a term may
// reach under degree 0, so `checked` stops each group at the first shift > d.
template <bool checked>
void solveRowsOf(const DegreeLayout& layout, std::uint64_t p, const ModularFactor* factors,
                 const std::uint64_t* const* below, std::uint64_t* layer, std::int64_t degree,
                 std::uint64_t source, std::size_t rowBegin, std::size_t rowEnd) {
    for (std::size_t at = rowBegin; at < rowEnd; ++at) {
        const DegreeRow& row = layout.rows[at];
        const DegreeTerm* term = layout.terms.data() + row.firstTerm;
        // Two sums, so that the additions of neighbouring terms do not wait on each other.
        std::uint64_t even = row.row == 0 ? source : 0;
        std::uint64_t odd = 0;
        std::uint32_t k = 0;
        for (; k + 1 < row.ones; k += 2) {
            if (checked && term[k + 1].shift > degree) {
                break;
            }
            even = addModulo(even,
                             below[-static_cast<std::ptrdiff_t>(term[k].shift)][term[k].column], p);
            odd = addModulo(
                odd, below[-static_cast<std::ptrdiff_t>(term[k + 1].shift)][term[k + 1].column], p);
        }
        for (; k < row.ones && (!checked || term[k].shift <= degree); ++k) {
            even = addModulo(even,
                             below[-static_cast<std::ptrdiff_t>(term[k].shift)][term[k].column], p);
        }
        term += row.ones;
        for (k = 0; k < row.minusOnes && (!checked || term[k].shift <= degree); ++k) {
            odd = subtractModulo(
                odd, below[-static_cast<std::ptrdiff_t>(term[k].shift)][term[k].column], p);
        }
        term += row.minusOnes;
        const ModularFactor* factor = factors + row.firstGeneral;
        for (k = 0; k < row.generals && (!checked || term[k].shift <= degree); ++k) {
            std::uint64_t x = below[-static_cast<std::ptrdiff_t>(term[k].shift)][term[k].column];
            even = addModulo(even, shoupMultiply(factor[k], x, p), p);
        }
        layer[row.row] = addModulo(even, odd, p);
    }
}

KELVORANT_CLONED_KERNEL void solveRows(
    const DegreeLayout& layout, std::uint64_t p, const ModularFactor* factors,
    const std::uint64_t* const* below, std::uint64_t* layer, std::int64_t degree,
    std::int64_t largestShift, std::uint64_t source, std::size_t rowBegin, std::size_t rowEnd) {
    if (degree < largestShift) {
        solveRowsOf<true>(layout, p, factors, below, layer, degree, source, rowBegin, rowEnd);
    } else {
        solveRowsOf<false>(layout, p, factors, below, layer, degree, source, rowBegin, rowEnd);
    }
}

// What the rows of [rowBegin, rowEnd) hold at one degree: the sum of weight·residue
// and whether any is nonzero.
struct LayerSummary {
    std::uint64_t projection = 0;
    bool nonzero = false;
};

LayerSummary summarizeRows(const DegreeLayout& layout, const std::uint64_t* layer,
                           const std::vector<ModularFactor>& weights, std::uint64_t p,
                           std::size_t rowBegin, std::size_t rowEnd) {
    LayerSummary summary;
    std::uint64_t any = 0;
    for (std::size_t at = rowBegin; at < rowEnd; ++at) {
        std::uint64_t value = layer[layout.rows[at].row];
        any |= value;
        if (!weights.empty()) {
            summary.projection =
                addModulo(summary.projection, shoupMultiply(weights[layout.rows[at].row], value, p), p);
        }
    }
    summary.nonzero = any != 0;
    return summary;
}

struct DegreeRun {
    const ExactPlanData& data;
    std::uint64_t prime;
    PrimeWorkspace& workspace;
    std::vector<std::uint64_t> x1;  // of every degree 0..N
    const std::vector<std::uint64_t>* source = nullptr;  // row 0's term by degree; null: e
    std::vector<ModularFactor> weights;                   // for a projection
    std::vector<LayerSummary> summaries;                  // one per team member

    std::uint64_t sourceAt(std::int64_t degree) const {
        if (source == nullptr) {
            return degree == 0 ? 1 % prime : 0;
        }
        auto at = static_cast<std::size_t>(degree);
        return at < source->size() ? (*source)[at] : 0;
    }

    std::uint64_t* layerOfDegree(std::int64_t degree) {
        auto layers = static_cast<std::int64_t>(data.degreeLayers);
        return workspace.residues[0].data() +
               static_cast<std::size_t>(degree % layers) * data.componentCount;
    }

    // The ring twice over, so that the layer of degree d - k is ringTwice[L + d mod L - k]
    // for every k in [0, L]: one pointer per layer, set once.
    void pointLayers() {
        auto& pointers = workspace.layerOfShift;
        pointers.resize(2 * data.degreeLayers);
        for (std::size_t at = 0; at < pointers.size(); ++at) {
            pointers[at] = layerOfDegree(static_cast<std::int64_t>(at));
        }
    }

    const std::uint64_t* const* layersBelow(std::int64_t degree) const {
        auto layers = static_cast<std::int64_t>(data.degreeLayers);
        return workspace.layerOfShift.data() + layers + degree % layers;
    }

    // The share of member of teamSize in the rows of the degree's class.
    void solveShare(std::int64_t degree, std::size_t member, std::size_t teamSize) {
        const DegreeLayout& layout = *data.degreeLayout;
        if (!summaries.empty()) {
            summaries[member] = {};
        }
        DegreeRowShare rows = degreeRowShare(layout, data.stride, degree, member, teamSize);
        if (!rows.held) {
            return;
        }
        solveRows(layout, prime, workspace.generalFactors.data(), layersBelow(degree),
                  layerOfDegree(degree), degree, static_cast<std::int64_t>(data.degreeLayers) - 1,
                  sourceAt(degree), rows.begin, rows.end);
        if (!summaries.empty()) {
            summaries[member] =
                summarizeRows(layout, layerOfDegree(degree), weights, prime, rows.begin, rows.end);
        }
    }

    void finishDegree(std::int64_t degree, std::atomic<std::int64_t>* iterationsDone) {
        x1[static_cast<std::size_t>(degree)] = layerOfDegree(degree)[0];
        // Progress in iterations' worth: iterationCount in all over the degrees.
        auto degrees = data.truncationOrder + 1;
        std::int64_t before = data.iterationCount * degree / degrees;
        std::int64_t after = data.iterationCount * (degree + 1) / degrees;
        iterationsDone->fetch_add(after - before, std::memory_order_relaxed);
    }
};

// Degrees 0..last of the run by teamSize threads (the calling one among them); after
// each degree, once every member is done with it, finish(degree) on one of them.
template <typename Finish>
void runDegrees(DegreeRun& run, std::int64_t last, std::int32_t teamSize, Finish finish) {
    run.pointLayers();
    walkDegrees(
        last, static_cast<std::size_t>(std::max(teamSize, 1)), run.workspace.runThreads,
        run.data.stop,
        [&run](std::int64_t degree, std::size_t member, std::size_t members) {
            run.solveShare(degree, member, members);
        },
        finish);
}

}  // namespace

DegreeRowShare degreeRowShare(const DegreeLayout& layout, std::int64_t stride,
                              std::int64_t degree, std::size_t member, std::size_t members) {
    auto found = std::lower_bound(layout.classes.begin(), layout.classes.end(), degree % stride);
    if (found == layout.classes.end() || *found != degree % stride) {
        return {};
    }
    auto classIndex = static_cast<std::size_t>(found - layout.classes.begin());
    std::size_t first = layout.classStart[classIndex];
    std::size_t count = layout.classStart[classIndex + 1] - first;
    return {true, first + count * member / members, first + count * (member + 1) / members};
}

void chooseDegreeSolve(ExactPlanData& data) {
    data.solveByDegree = false;
    data.degreeLayout.reset();
    if (data.sparse || data.truncationOrder < 0 || data.termExponents.empty() ||
        data.componentCount > std::numeric_limits<std::uint32_t>::max()) {
        return;
    }
    std::int64_t smallest = *std::min_element(data.termExponents.begin(), data.termExponents.end());
    std::int64_t largest = *std::max_element(data.termExponents.begin(), data.termExponents.end());
    // Terms beyond the order never reach a kept degree.
    largest = std::min(largest, data.truncationOrder);
    if (smallest < 1 || data.iterationCount < data.truncationOrder / smallest) {
        return;
    }
    auto layers = static_cast<std::size_t>(largest) + 1;
    if (!degreeSolvePays(data, largest, layers)) {
        return;
    }
    data.solveByDegree = true;
    data.degreeLayers = layers;
    data.degreeLayout = layOut(data);
    // x1 holds the exponents of its class, 0, stride, 2 stride, ... up to the order.
    data.finalLow = data.residueClass[0];
    data.finalSlots =
        static_cast<std::size_t>((data.truncationOrder - data.finalLow) / data.stride) + 1;
}

double degreeSolveWork(const ExactPlanData& data) {
    std::int64_t order = data.truncationOrder;
    std::int64_t stride = data.stride;
    double work = 0.0;
    for (std::size_t row = 0; row < data.componentCount; ++row) {
        std::int64_t r = data.residueClass[row];
        if (r > order) {
            continue;
        }
        std::int64_t lastSlot = (order - r) / stride;
        for (std::size_t e = data.rowStart[row]; e < data.rowStart[row + 1]; ++e) {
            const ExactEntry& entry = data.entries[e];
            for (std::size_t t = entry.firstTerm; t < entry.firstTerm + entry.termCount; ++t) {
                std::int64_t k = data.termExponents[t];
                std::int64_t firstSlot = k <= r ? 0 : (k - r + stride - 1) / stride;
                work += static_cast<double>(std::max<std::int64_t>(0, lastSlot - firstSlot + 1));
            }
        }
    }
    return work;
}

PrimeResidues solveByDegreeIn(const ExactPlanData& data, std::uint64_t prime,
                              PrimeWorkspace& workspace, std::int32_t teamSize,
                              std::atomic<std::int64_t>* iterationsDone) {
    const DegreeLayout& layout = *data.degreeLayout;
    workspace.generalFactors.resize(layout.generalCoefficients.size());
    for (std::size_t g = 0; g < layout.generalCoefficients.size(); ++g) {
        workspace.generalFactors[g] = modularFactor(layout.generalCoefficients[g], prime);
    }
    // A component that x1 reaches is read only at degrees of its class, each written
    // before it is read (the classes of a row and of its columns differ by k). One
    // that x1 does not reach is zero, but its class is arbitrary: it may be read at a
    // degree it never writes, so the ring starts at zero, whatever the workspace held
    // before (another plan's run on the same thread).
    workspace.residues[0].assign(data.degreeLayers * data.componentCount, 0);
    DegreeRun run{
        data, prime, workspace,
        std::vector<std::uint64_t>(static_cast<std::size_t>(data.truncationOrder) + 1, 0),
        nullptr, {}, {}};
    std::int64_t last = data.truncationOrder;
    runDegrees(run, data.truncationOrder, teamSize,
               [&](std::int64_t degree) { run.finishDegree(degree, iterationsDone); });
    PrimeResidues result{data.finalLow, data.stride, {}};
    result.residues.resize(data.finalSlots);
    for (std::size_t slot = 0; slot < data.finalSlots; ++slot) {
        auto exponent = data.finalLow + static_cast<std::int64_t>(slot) * data.stride;
        result.residues[slot] = exponent <= last ? run.x1[static_cast<std::size_t>(exponent)] : 0;
    }
    return result;
}

bool layOutDegreeSeries(ExactPlanData& data) {
    data.solveByDegree = false;
    data.degreeLayout.reset();
    if (data.truncationOrder < 0 ||
        data.componentCount > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    std::int64_t largest = 0;
    for (std::int64_t exponent : data.termExponents) {
        if (exponent < 1) {
            return false;
        }
        largest = std::max(largest, exponent);
    }
    largest = std::min(largest, data.truncationOrder);
    data.solveByDegree = true;
    data.degreeLayers = static_cast<std::size_t>(largest) + 1;
    data.degreeLayout = layOut(data);
    data.finalLow = data.residueClass[0];
    data.finalSlots =
        static_cast<std::size_t>((data.truncationOrder - data.finalLow) / data.stride) + 1;
    return true;
}

DegreeSeries solveDegreeSeriesIn(const ExactPlanData& data, const DegreeSeriesRequest& request,
                                 PrimeWorkspace& workspace, std::int32_t teamSize,
                                 std::atomic<std::int64_t>* degreesDone) {
    const DegreeLayout& layout = *data.degreeLayout;
    std::uint64_t prime = request.prime;
    workspace.generalFactors.resize(layout.generalCoefficients.size());
    for (std::size_t g = 0; g < layout.generalCoefficients.size(); ++g) {
        workspace.generalFactors[g] = modularFactor(layout.generalCoefficients[g], prime);
    }
    workspace.residues[0].assign(data.degreeLayers * data.componentCount, 0);
    std::int64_t last = std::min(request.lastDegree, data.truncationOrder);
    DegreeRun run{data, prime, workspace, {}, &request.source, {}, {}};
    for (std::uint64_t weight : request.weights) {
        run.weights.push_back(modularFactor(static_cast<std::int64_t>(weight % prime), prime));
    }
    run.summaries.resize(static_cast<std::size_t>(std::max(teamSize, 1)));
    DegreeSeries series;
    series.sequence.assign(static_cast<std::size_t>(std::max<std::int64_t>(last + 1, 0)), 0);
    bool project = !request.weights.empty();
    runDegrees(run, last, teamSize, [&](std::int64_t degree) {
        std::uint64_t projection = 0;
        bool nonzero = false;
        for (const LayerSummary& summary : run.summaries) {
            projection = addModulo(projection, summary.projection, prime);
            nonzero = nonzero || summary.nonzero;
        }
        auto at = static_cast<std::size_t>(degree);
        std::int64_t r = data.residueClass[0];
        bool x1Here = (degree - r) % data.stride == 0 && degree >= r;
        series.sequence[at] = project ? projection : (x1Here ? run.layerOfDegree(degree)[0] : 0);
        if (nonzero) {
            series.lastNonzeroDegree = degree;
        }
        degreesDone->fetch_add(1, std::memory_order_relaxed);
    });
    return series;
}
