// A straightforward model of the arithmetic and the iteration, written the slow way
// the program's design describes them (every placement walks from the first Term,
// nothing is released but the spent vector), with its own memory count. The
// program's fast code must give the same lists, the same bits and the same figure.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "poly/term.h"

namespace model {

struct ModelTerm {
    std::int32_t exponent;
    double coefficient;
    ModelTerm* next;
};

struct Model {
    // Terms of exponent above it are never formed (the exact exponent of a product).
    std::int64_t maxDegree = std::numeric_limits<std::int64_t>::max();
    std::int64_t memory = 0;
    std::deque<ModelTerm> storage;  // never shrinks: released Terms just stop counting

    ModelTerm* insert(ModelTerm* list, std::int32_t exponent, double coefficient);
    ModelTerm* add(ModelTerm* first, ModelTerm* second);
    ModelTerm* multiply(ModelTerm* first, ModelTerm* second);
    ModelTerm* fromValues(const std::vector<TermValue>& values);  // inserted in order
    void release(ModelTerm* list);
};

std::vector<TermValue> valuesOf(const ModelTerm* list);
std::vector<TermValue> valuesOf(Polynomial list);

struct ModelEntry {
    std::int32_t column;                // 1-based
    std::vector<TermValue> polynomial;  // in list order
};

// Rows in order, each row's entries in ascending column order.
using ModelSystem = std::vector<std::vector<ModelEntry>>;

struct ModelRun {
    std::vector<std::vector<TermValue>> components;  // x after the iterations
    std::int64_t iterationMemory;  // what the vectors and the iteration account for
};

// Both vectors as e, then the iterations; a row without entries gets its starting sum.
// With a degree limit every product and every sum leaves out the terms above it.
ModelRun iterateSystem(const ModelSystem& system, std::int32_t iterations,
                       std::int64_t maxDegree = std::numeric_limits<std::int64_t>::max());

// Bitwise equality of coefficient lists, NaN payloads included.
bool sameTerms(const std::vector<TermValue>& a, const std::vector<TermValue>& b);

}  // namespace model
