#include "exact/degree_solve.h"

#include <algorithm>
#include <barrier>
#include <thread>

namespace {

// Whether going degree by degree is the less work, and the ring no more memory than
// the iteration's two vectors: per term of A(t), (order + 1) / stride degrees against
// the iterations times the average window of a component.
bool degreeSolvePays(const ExactPlanData& data, std::size_t layers) {
    double components = static_cast<double>(std::max<std::size_t>(data.componentCount, 1));
    double averageWindow = static_cast<double>(data.largestVector) / components;
    double degrees =
        static_cast<double>(data.truncationOrder + 1) / static_cast<double>(data.stride);
    return degrees <= static_cast<double>(data.iterationCount) * averageWindow &&
           static_cast<double>(layers) <= 2.0 * averageWindow + 2.0;
}

// The rows sorted by their residue class modulo the stride, and the classes that
// occur: at degree d only the rows of class d mod stride can be nonzero. (The stride
// may be far larger than the number of rows.)
void groupRowsByClass(const ExactPlanData& data, PrimeWorkspace& workspace) {
    std::vector<std::size_t>& rows = workspace.classRows;
    rows.resize(data.componentCount);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        rows[row] = row;
    }
    std::stable_sort(rows.begin(), rows.end(), [&data](std::size_t a, std::size_t b) {
        return data.residueClass[a] < data.residueClass[b];
    });
    workspace.classes.clear();
    workspace.classStart.clear();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        std::int64_t r = data.residueClass[rows[at]];
        if (workspace.classes.empty() || workspace.classes.back() != r) {
            workspace.classes.push_back(r);
            workspace.classStart.push_back(at);
        }
    }
    workspace.classStart.push_back(rows.size());
}

// One degree of the rows classRows[begin, end): each a sum over its terms c·t^k of
// c·x_col(d - k), read from the layer layerOfShift[-k], that of degree d - k.
__attribute__((target_clones("avx2", "default"))) void solveRows(
    const ExactPlanData& data, std::uint64_t p, const std::vector<ModularFactor>& factors,
    const std::uint64_t* const* layerOfShift, std::uint64_t* layer, std::int64_t degree,
    const std::size_t* rows, std::size_t count) {
    const std::int64_t* exponents = data.termExponents.data();
    for (std::size_t at = 0; at < count; ++at) {
        std::size_t row = rows[at];
        std::uint64_t sum = row == 0 && degree == 0 ? 1 % p : 0;
        for (std::size_t e = data.rowStart[row]; e < data.rowStart[row + 1]; ++e) {
            const ExactEntry& entry = data.entries[e];
            for (std::size_t t = entry.firstTerm; t < entry.firstTerm + entry.termCount; ++t) {
                std::int64_t shift = exponents[t];
                if (shift > degree) {
                    break;  // the exponents ascend
                }
                std::uint64_t x = layerOfShift[-shift][entry.column];
                const ModularFactor& factor = factors[t];
                switch (factor.kind) {
                    case ModularFactor::one:
                        sum = addModulo(sum, x, p);
                        break;
                    case ModularFactor::minusOne:
                        sum = subtractModulo(sum, x, p);
                        break;
                    case ModularFactor::general:
                        sum = addModulo(sum, shoupMultiply(factor, x, p), p);
                        break;
                }
            }
        }
        layer[row] = sum;
    }
}

struct DegreeRun {
    const ExactPlanData& data;
    std::uint64_t prime;
    PrimeWorkspace& workspace;
    std::vector<std::uint64_t> x1;  // of every degree 0..N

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

    // The share [begin, end) of the rows of the degree's class, for member of teamSize.
    void solveShare(std::int64_t degree, std::size_t member, std::size_t teamSize) {
        const std::vector<std::int64_t>& classes = workspace.classes;
        auto found = std::lower_bound(classes.begin(), classes.end(), degree % data.stride);
        if (found == classes.end() || *found != degree % data.stride) {
            return;  // no component holds this degree
        }
        auto classIndex = static_cast<std::size_t>(found - classes.begin());
        std::size_t first = workspace.classStart[classIndex];
        std::size_t count = workspace.classStart[classIndex + 1] - first;
        std::size_t begin = first + count * member / teamSize;
        std::size_t end = first + count * (member + 1) / teamSize;
        solveRows(data, prime, workspace.factors, layersBelow(degree), layerOfDegree(degree),
                  degree, workspace.classRows.data() + begin, end - begin);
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

}  // namespace

void chooseDegreeSolve(ExactPlanData& data) {
    data.solveByDegree = false;
    if (data.sparse || data.truncationOrder < 0 || data.termExponents.empty()) {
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
    if (!degreeSolvePays(data, layers)) {
        return;
    }
    data.solveByDegree = true;
    data.degreeLayers = layers;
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
    workspace.factors.resize(data.termCoefficients.size());
    for (std::size_t t = 0; t < data.termCoefficients.size(); ++t) {
        workspace.factors[t] = modularFactor(data.termCoefficients[t], prime);
    }
    // A component that x1 reaches is read only at degrees of its class, each written
    // before it is read (the classes of a row and of its columns differ by k). One
    // that x1 does not reach is zero, but its class is arbitrary: it may be read at a
    // degree it never writes, so the ring starts at zero, whatever the workspace held
    // before (another plan's run on the same thread).
    workspace.residues[0].assign(data.degreeLayers * data.componentCount, 0);
    groupRowsByClass(data, workspace);
    DegreeRun run{
        data, prime, workspace,
        std::vector<std::uint64_t>(static_cast<std::size_t>(data.truncationOrder) + 1, 0)};
    std::int64_t last = data.truncationOrder;
    auto members = static_cast<std::size_t>(std::max(teamSize, 1));
    run.pointLayers();
    if (members == 1) {
        for (std::int64_t degree = 0; degree <= last; ++degree) {
            run.solveShare(degree, 0, 1);
            run.finishDegree(degree, iterationsDone);
        }
    } else {
        std::int64_t degree = 0;
        auto degreeDone = [&]() noexcept {
            run.finishDegree(degree, iterationsDone);
            ++degree;
        };
        std::barrier solved(static_cast<std::ptrdiff_t>(members), degreeDone);
        auto member = [&](std::size_t index) {
            while (degree <= last) {
                run.solveShare(degree, index, members);
                solved.arrive_and_wait();
            }
        };
        std::vector<std::jthread> helpers;
        for (std::size_t index = 1; index < members; ++index) {
            helpers.emplace_back(member, index);
        }
        member(0);
    }
    PrimeResidues result{data.finalLow, data.stride, {}};
    result.residues.resize(data.finalSlots);
    for (std::size_t slot = 0; slot < data.finalSlots; ++slot) {
        auto exponent = data.finalLow + static_cast<std::int64_t>(slot) * data.stride;
        result.residues[slot] = exponent <= last ? run.x1[static_cast<std::size_t>(exponent)] : 0;
    }
    return result;
}
