#include "iteration/unknown_order.h"

#include <metis.h>

#include <algorithm>
#include <limits>

#include "system/installed_system.h"

namespace {

// The matrix's pattern as an undirected graph without loops, in the compressed form
// METIS reads: the neighbours of unknown i are adjacency[start[i] .. start[i+1]).
struct PatternGraph {
    std::vector<idx_t> start;
    std::vector<idx_t> adjacency;
    std::vector<idx_t> weight;  // 1 + the row's entries: the row's share of the work
};

PatternGraph patternGraph(const std::vector<const MatrixRow*>& rows) {
    std::size_t unknowns = rows.size();
    PatternGraph graph;
    graph.weight.assign(unknowns, 1);
    std::vector<std::size_t> degree(unknowns + 1, 0);
    for (std::size_t row = 0; row < unknowns; ++row) {
        for (const MatrixEntry* entry = rows[row]->firstEntry; entry != nullptr; entry = entry->next) {
            auto column = static_cast<std::size_t>(entry->column - 1);
            ++graph.weight[row];
            if (column != row) {
                ++degree[row];
                ++degree[column];
            }
        }
    }
    std::vector<std::size_t> fill(unknowns + 1, 0);
    for (std::size_t row = 0; row < unknowns; ++row) {
        fill[row + 1] = fill[row] + degree[row];
    }
    if (fill[unknowns] > static_cast<std::size_t>(std::numeric_limits<idx_t>::max())) {
        return graph;  // more than METIS's indices reach: no edges, the file's order
    }
    graph.adjacency.resize(fill[unknowns]);
    std::vector<std::size_t> at(fill.begin(), fill.end() - 1);
    for (std::size_t row = 0; row < unknowns; ++row) {
        for (const MatrixEntry* entry = rows[row]->firstEntry; entry != nullptr; entry = entry->next) {
            auto column = static_cast<std::size_t>(entry->column - 1);
            if (column != row) {
                graph.adjacency[at[row]++] = static_cast<idx_t>(column);
                graph.adjacency[at[column]++] = static_cast<idx_t>(row);
            }
        }
    }
    // An edge read both ways appears twice: keep one, moving the lists down in place.
    graph.start.reserve(unknowns + 1);
    graph.start.push_back(0);
    auto kept = graph.adjacency.begin();
    for (std::size_t row = 0; row < unknowns; ++row) {
        auto first = graph.adjacency.begin() + static_cast<std::ptrdiff_t>(fill[row]);
        auto last = graph.adjacency.begin() + static_cast<std::ptrdiff_t>(fill[row + 1]);
        std::sort(first, last);
        for (auto distinct = first, end = std::unique(first, last); distinct != end; ++distinct) {
            *kept++ = *distinct;
        }
        graph.start.push_back(static_cast<idx_t>(kept - graph.adjacency.begin()));
    }
    graph.adjacency.erase(kept, graph.adjacency.end());
    return graph;
}

// The part of each unknown, or nothing when METIS fails.
std::vector<idx_t> partOfUnknowns(PatternGraph& graph, std::size_t parts) {
    auto unknowns = static_cast<idx_t>(graph.weight.size());
    idx_t constraints = 1;
    auto count = static_cast<idx_t>(parts);
    idx_t cut = 0;
    idx_t options[METIS_NOPTIONS];
    METIS_SetDefaultOptions(options);
    options[METIS_OPTION_SEED] = 1;  // the same order on every run
    // Fewest components read across parts, rather than fewest entries that cross: a
    // component read by many rows of another part crosses once. On dense patterns
    // that objective costs METIS five times as long (0.87 s against 0.17 s for 8192
    // unknowns of 195 neighbours each), where no partition keeps many reads at home.
    constexpr std::size_t denseDegree = 64;
    if (graph.adjacency.size() <= denseDegree * graph.weight.size()) {
        options[METIS_OPTION_OBJTYPE] = METIS_OBJTYPE_VOL;
    }
    std::vector<idx_t> part(graph.weight.size());
    int status = METIS_PartGraphKway(&unknowns, &constraints, graph.start.data(),
                                     graph.adjacency.data(), graph.weight.data(), nullptr, nullptr,
                                     &count, nullptr, nullptr, options, &cut, part.data());
    if (status != METIS_OK) {
        return {};
    }
    return part;
}

}  // namespace

UnknownOrder fileOrder(std::size_t unknowns) {
    UnknownOrder order;
    order.unknownAt.resize(unknowns);
    for (std::size_t position = 0; position < unknowns; ++position) {
        order.unknownAt[position] = static_cast<std::uint32_t>(position);
    }
    order.positionOf = order.unknownAt;
    order.partStart = {0, unknowns};
    return order;
}

UnknownOrder chooseUnknownOrder(const MatrixRow* matrixRows, std::size_t parts) {
    std::vector<const MatrixRow*> rows;
    for (const MatrixRow* row = matrixRows; row != nullptr; row = row->next) {
        rows.push_back(row);
    }
    std::size_t unknowns = rows.size();
    // A partition into parts of a few unknowns gains nothing, and METIS fails on too
    // many parts for the graph with messages of its own on the standard output, where
    // they would break into the console's text.
    constexpr std::size_t leastUnknownsPerPart = 8;
    if (parts <= 1 || unknowns < leastUnknownsPerPart * parts) {
        return fileOrder(unknowns);
    }
    PatternGraph graph = patternGraph(rows);
    if (graph.adjacency.empty()) {
        return fileOrder(unknowns);
    }
    std::vector<idx_t> part = partOfUnknowns(graph, parts);
    if (part.empty()) {
        return fileOrder(unknowns);
    }
    UnknownOrder order;
    order.partStart.assign(parts + 1, 0);
    for (idx_t of : part) {
        ++order.partStart[static_cast<std::size_t>(of) + 1];
    }
    for (std::size_t m = 0; m < parts; ++m) {
        order.partStart[m + 1] += order.partStart[m];
    }
    std::vector<std::size_t> next(order.partStart.begin(), order.partStart.end() - 1);
    order.unknownAt.resize(unknowns);
    order.positionOf.resize(unknowns);
    for (std::size_t unknown = 0; unknown < unknowns; ++unknown) {
        std::size_t position = next[static_cast<std::size_t>(part[unknown])]++;
        order.unknownAt[position] = static_cast<std::uint32_t>(unknown);
        order.positionOf[unknown] = static_cast<std::uint32_t>(position);
    }
    return order;
}
