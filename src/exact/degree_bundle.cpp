/*
 * Solves the same system modulo several primes at once, one prime per lane, degree by degree. For
 * each degree the team members split the rows, compute them from lower degrees kept in a ring of
 * layers, and gather a summary each; the summaries are then merged into one series per lane. The
 * ring holds only the last degreeLayers degrees, so degrees must be taken in rising order, and a
 * degree must be merged before its members' summaries are cleared for the next.
 */
#include "exact/degree_bundle.h"

#include <algorithm>

#include "exact/exact_plan_data.h"
#include "modular/residues.h"
#include "exact/degree_team.h"

namespace {

constexpr std::size_t lanes = bundleLanes;

struct Lanes {
    std::uint64_t value[lanes];
};

// What one member finds in its rows at a single degree: per lane, the weighted sum of the
// components and whether one of them is nonzero.
struct LaneSummary {
    std::uint64_t projection[lanes] = {};
    bool nonzero[lanes] = {};
};

struct BundleRun {
    const ExactPlanData& data;
    const DegreeLayout& layout;
    const std::vector<DegreeSeriesRequest>& requests;
    std::vector<std::uint64_t>& ring;  // degreeLayers × componentCount × lanes
    std::uint64_t primes[lanes];
    std::vector<ModularFactor> generals;  // general term g, lane l at g·lanes + l
    std::vector<ModularFactor> weights;   // component i, lane l at i·lanes + l
    std::vector<const std::uint64_t*> layerOfShift;
    std::vector<LaneSummary> summaries;
    std::vector<DegreeSeries> results;

    std::uint64_t* layer(std::int64_t degree) {
        auto layers = static_cast<std::int64_t>(data.degreeLayers);
        return ring.data() + static_cast<std::size_t>(degree % layers) * data.componentCount * lanes;
    }

    // The table runs through the ring twice, so that stepping back from its second half needs no
    // modulo. With 4 layers, degree 6 starts at entry 4 + 2 = 6; a shift of 3 leads to entry 3,
    // the layer of degree 3.
    void pointLayers() {
        layerOfShift.resize(2 * data.degreeLayers);
        for (std::size_t at = 0; at < layerOfShift.size(); ++at) {
            layerOfShift[at] = layer(static_cast<std::int64_t>(at));
        }
    }

    const std::uint64_t* const* layersBelow(std::int64_t degree) const {
        auto layers = static_cast<std::int64_t>(data.degreeLayers);
        return layerOfShift.data() + layers + degree % layers;
    }

    // A source may be shorter than the series; beyond its end it counts as zero.
    std::uint64_t sourceAt(std::size_t lane, std::int64_t degree) const {
        const std::vector<std::uint64_t>& source = requests[lane].source;
        auto at = static_cast<std::size_t>(degree);
        return at < source.size() ? source[at] : 0;
    }

    // With checked set, each of a row's three groups of terms stops at the first shift above the
    // degree, which would reach below degree 0. This relies on the shifts rising within each
    // group.
    template <bool checked>
    void solveRows(std::int64_t degree, std::size_t begin, std::size_t end, LaneSummary& summary) {
        const std::uint64_t* const* below = layersBelow(degree);
        std::uint64_t* target = layer(degree);
        std::uint64_t p[lanes];
        for (std::size_t l = 0; l < lanes; ++l) {
            p[l] = primes[l];
        }
        for (std::size_t at = begin; at < end; ++at) {
            const DegreeRow& row = layout.rows[at];
            const DegreeTerm* term = layout.terms.data() + row.firstTerm;
            std::uint64_t even[lanes];
            // Collects the terms of coefficient -1 as a negated residue, joined to the rest by one
            // addition at the end. Modulo 7, subtracting 3 from 0 leaves 4, and an even part of 5
            // then gives 5 + 4 = 2, the same as 5 - 3.
            std::uint64_t odd[lanes] = {};
            for (std::size_t l = 0; l < lanes; ++l) {
                even[l] = row.row == 0 ? sourceAt(l, degree) : 0;
            }
            std::uint32_t k = 0;
            for (; k < row.ones && (!checked || term[k].shift <= degree); ++k) {
                const std::uint64_t* x =
                    below[-static_cast<std::ptrdiff_t>(term[k].shift)] + term[k].column * lanes;
                for (std::size_t l = 0; l < lanes; ++l) {
                    even[l] = addModulo(even[l], x[l], p[l]);
                }
            }
            // Advances by the whole group, not by k, since the loop may have stopped early.
            term += row.ones;
            for (k = 0; k < row.minusOnes && (!checked || term[k].shift <= degree); ++k) {
                const std::uint64_t* x =
                    below[-static_cast<std::ptrdiff_t>(term[k].shift)] + term[k].column * lanes;
                for (std::size_t l = 0; l < lanes; ++l) {
                    odd[l] = subtractModulo(odd[l], x[l], p[l]);
                }
            }
            term += row.minusOnes;
            // Factors run parallel to the row's general terms, so k indexes both, with the lanes
            // of one term side by side.
            const ModularFactor* factor = generals.data() + row.firstGeneral * lanes;
            for (k = 0; k < row.generals && (!checked || term[k].shift <= degree); ++k) {
                const std::uint64_t* x =
                    below[-static_cast<std::ptrdiff_t>(term[k].shift)] + term[k].column * lanes;
                for (std::size_t l = 0; l < lanes; ++l) {
                    even[l] = addModulo(even[l], shoupMultiply(factor[k * lanes + l], x[l], p[l]),
                                        p[l]);
                }
            }
            std::uint64_t* out = target + row.row * lanes;
            for (std::size_t l = 0; l < lanes; ++l) {
                out[l] = addModulo(even[l], odd[l], p[l]);
                summary.nonzero[l] = summary.nonzero[l] || out[l] != 0;
                if (!weights.empty()) {
                    summary.projection[l] = addModulo(
                        summary.projection[l],
                        shoupMultiply(weights[row.row * lanes + l], out[l], p[l]), p[l]);
                }
            }
        }
    }

    void share(std::int64_t degree, std::size_t member, std::size_t members) {
        // Cleared even when the member has no rows at this degree, or finish would add its sums
        // from an earlier degree again.
        summaries[member] = {};
        DegreeRowShare rows = degreeRowShare(layout, data.stride, degree, member, members);
        if (!rows.held) {
            return;
        }
        // Shifts must stay below degreeLayers, so from degree degreeLayers - 1 on none can reach
        // below degree 0. With 4 layers, degrees 0 to 2 are checked and degree 3 is the first that
        // is not.
        if (degree < static_cast<std::int64_t>(data.degreeLayers) - 1) {
            solveRows<true>(degree, rows.begin, rows.end, summaries[member]);
        } else {
            solveRows<false>(degree, rows.begin, rows.end, summaries[member]);
        }
    }

    void finish(std::int64_t degree, std::atomic<std::int64_t>* degreesDone) {
        auto at = static_cast<std::size_t>(degree);
        std::int64_t r = data.residueClass[0];
        // Component 0 has values only at degrees r, r + stride and so on. At other degrees its
        // slot in the ring is not this degree's value, so zero is recorded: with r = 1 and stride
        // 2, degree 3 is read and degree 4 is not.
        bool x1Here = degree >= r && (degree - r) % data.stride == 0;
        for (std::size_t l = 0; l < lanes; ++l) {
            std::uint64_t projection = 0;
            bool nonzero = false;
            for (const LaneSummary& summary : summaries) {
                projection = addModulo(projection, summary.projection[l], primes[l]);
                nonzero = nonzero || summary.nonzero[l];
            }
            DegreeSeries& series = results[l];
            series.sequence[at] =
                !weights.empty() ? projection : (x1Here ? layer(degree)[l] : 0);
            if (nonzero) {
                // Covers all components solved, not just x1; later degrees overwrite it, so the
                // highest one remains.
                series.lastNonzeroDegree = degree;
            }
        }
        // Counts one degree per lane, as if the primes had been solved separately.
        degreesDone->fetch_add(static_cast<std::int64_t>(lanes), std::memory_order_relaxed);
    }
};

}  // namespace

std::vector<DegreeSeries> solveDegreeBundleIn(const ExactPlanData& data,
                                              const std::vector<DegreeSeriesRequest>& requests,
                                              std::vector<std::uint64_t>& ring,
                                              std::int32_t teamSize, std::int32_t runThreads,
                                              std::atomic<std::int64_t>* degreesDone) {
    const DegreeLayout& layout = *data.degreeLayout;
    BundleRun run{data, layout, requests, ring, {}, {}, {}, {}, {}, {}};
    // The first request sets the length for all lanes, and below it also decides whether weights
    // are used, so the requests of a bundle must agree on both.
    std::int64_t last = std::min(requests[0].lastDegree, data.truncationOrder);
    for (std::size_t l = 0; l < lanes; ++l) {
        run.primes[l] = requests[l].prime;
    }
    run.generals.resize(layout.generalCoefficients.size() * lanes);
    for (std::size_t g = 0; g < layout.generalCoefficients.size(); ++g) {
        for (std::size_t l = 0; l < lanes; ++l) {
            run.generals[g * lanes + l] = modularFactor(layout.generalCoefficients[g], run.primes[l]);
        }
    }
    if (!requests[0].weights.empty()) {
        run.weights.resize(data.componentCount * lanes);
        for (std::size_t i = 0; i < data.componentCount; ++i) {
            for (std::size_t l = 0; l < lanes; ++l) {
                std::uint64_t p = run.primes[l];
                // Reduced first, so that the value fits the signed parameter for a prime below
                // 2^63.
                run.weights[i * lanes + l] =
                    modularFactor(static_cast<std::int64_t>(requests[l].weights[i] % p), p);
            }
        }
    }
    // Zero to start with, as in solveDegreeSeriesIn: a component that x1 does not
    // reach may be read at a degree it never writes.
    ring.assign(data.degreeLayers * data.componentCount * lanes, 0);
    run.results.resize(lanes);
    for (DegreeSeries& series : run.results) {
        // One entry per degree from 0 to last; a negative last gives an empty sequence.
        series.sequence.assign(static_cast<std::size_t>(std::max<std::int64_t>(last + 1, 0)), 0);
    }
    auto members = static_cast<std::size_t>(std::max(teamSize, 1));
    run.summaries.resize(members);
    // Must follow the assignment of the ring, which may move its storage and leave earlier
    // pointers dangling.
    run.pointLayers();
    walkDegrees(
        last, members, runThreads, data.stop,
        [&run](std::int64_t degree, std::size_t member, std::size_t count) {
            run.share(degree, member, count);
        },
        [&run, degreesDone](std::int64_t degree) { run.finish(degree, degreesDone); });
    return run.results;
}
